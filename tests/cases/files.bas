' Text files written with OUTPUT and read back with INPUT line by line,
' SEEK and LOF, the end of a file, and reading until SEEK passes LOF.
OPEN "data.txt" FOR OUTPUT AS 1
PRINT 1, "alpha"
PRINT 1, "beta"
a$ = "gamma"
PRINT 1, a$ + " " + STR$(3)
CLOSE 1
DIM l$
OPEN "data.txt" FOR INPUT AS 2
LINE INPUT 2, l$
PRINT l$ + STR$(SEEK(2)) + STR$(LOF(2))
LINE INPUT 2, l$
PRINT l$ + STR$(SEEK(2))
LINE INPUT 2, l$
PRINT "[" + l$ + "]"
LINE INPUT 2, l$
PRINT "[" + l$ + "]" + STR$(SEEK(2))
CLOSE 2
OPEN "data.txt" FOR INPUT AS 3
n = 0
DO WHILE SEEK(3) <= LOF(3)
LINE INPUT 3, l$
n = n + 1
LOOP
CLOSE 3
PRINT STR$(n) + " lines, last " + l$
OPEN "data.txt" FOR OUTPUT AS 1
CLOSE 1
OPEN "data.txt" FOR INPUT AS 1
PRINT "emptied" + STR$(LOF(1))
CLOSE 1
