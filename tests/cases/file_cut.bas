' LINE INPUT into a string shorter than the line keeps what fits and still
' goes on at the next line; PRINT of an empty string writes an empty line.
OPEN "t.txt" FOR OUTPUT AS 1
PRINT 1, "alpha"
PRINT 1, ""
PRINT 1, "be"
CLOSE 1
DIMS l$ = 3
OPEN "t.txt" FOR INPUT AS 1
LINE INPUT 1, l$
PRINT l$ + STR$(SEEK(1))
LINE INPUT 1, l$
PRINT ""
PRINT "[" + l$ + "]" + STR$(SEEK(1))
LINE INPUT 1, l$
PRINT l$ + STR$(SEEK(1))
CLOSE 1
