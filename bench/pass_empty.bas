' The start and end of a program alone, subtracted from the pass loops.
v = 0
PRINT "done"
END
