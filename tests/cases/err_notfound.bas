' Opening a missing file for INPUT ends the program with a message and a
' non-zero exit code; nothing after it runs.
PRINT "start"
OPEN "nothere.txt" FOR INPUT AS 1
PRINT "not printed"
