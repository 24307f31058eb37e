' LINE INPUT and GET into an element of a string array stay inside the
' element: LINE INPUT cuts the line at the element's size and skips the
' rest of it; GET reads the element's current length or the count given.
' XPUT and XGET move raw memory: the whole block of the array at once.
DIMS big$ = 1100
big$ = STRING$(600, "p")
big$ =+ STRING$(500, "q")
OPEN "lines.txt" FOR OUTPUT AS 1
PRINT 1, "abcdefgh"
PRINT 1, "second"
PRINT 1, big$
PRINT 1, "end"
CLOSE 1
DIM n$(2) AS STRING * 3
n$(0) = "000"
n$(2) = "222"
OPEN "lines.txt" FOR INPUT AS 1
LINE INPUT 1, n$(1)
PRINT "line input [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
LINE INPUT 1, n$(1)
PRINT "line input [" + n$(1) + "]"
DIM d$(1)
d$(1) = "next"
LINE INPUT 1, d$(0)
PRINT "default" + STR$(LEN(d$(0))) + " [" + MID$(d$(0), 600, 2) + "][" + MID$(d$(0), 1019, 5) + "][" + d$(1) + "]"
LINE INPUT 1, d$(1)
PRINT "after [" + d$(1) + "]"
CLOSE 1
OPEN "lines.txt" FOR BINARY AS 2
n$(1) = "..."
GET 2, 1, n$(1)
PRINT "get [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
GET 2, 2, 5, n$(1)
PRINT "get 2 [" + n$(1) + "][" + n$(2) + "]" + STR$(LEN(n$(1)))
GET 2, 3, 3, n$(2)
PRINT "get 3 [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
CLOSE 2
OPEN "array.dat" FOR BINARY AS 3
XPUT 3, 21, 1, VARPTR(n$(0))
n$(0) = ""
n$(1) = ""
n$(2) = ""
XGET 3, 21, 1, VARPTR(n$(0))
CLOSE 3
PRINT "xget [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
