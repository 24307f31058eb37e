' A run-time error in the main program
OPEN "nothere.txt" FOR INPUT AS 2
