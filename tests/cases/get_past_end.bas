' GET at or past the end of a file is no failure: it reads the bytes that
' are there, the rest of the variable gets zero bytes, and the position
' moves only by the bytes read. The file holds "ab", CR and LF.
OPEN "short.dat" FOR OUTPUT AS 1
PRINT 1, "ab"
CLOSE 1
OPEN "short.dat" FOR BINARY AS 2
x = 7
GET 2, 9, x
PRINT "past the end" + STR$(x) + STR$(SEEK(2))
y = 7
GET 2, 3, y
PRINT "at the end" + STR$(y) + STR$(SEEK(2))
DIMS s$ = 8
GET 2, 4, 2, s$
PRINT "string" + STR$(LEN(s$)) + STR$(ASC(s$, 1)) + STR$(ASC(s$, 2)) + STR$(ASC(s$, 3)) + STR$(ASC(s$, 4)) + STR$(SEEK(2))
CLOSE 2
