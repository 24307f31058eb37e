' A run-time error after lines -O improves
x = 1
PRINT STR$(x)
x = x + 1
OPEN "nothere.txt" FOR INPUT AS 2
PRINT STR$(x)
