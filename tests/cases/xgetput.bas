' XPUT and XGET move a count of bytes between memory and a BINARY file at
' a position; GET with a count fills a string of that length.
DIM buf(7) AS BYTE
OPEN "x.dat" FOR BINARY AS 1
MEMFILL VARPTR(buf(0)), 8, 90
XPUT 1, 8, 1, VARPTR(buf(0))
buf(0) = 65
XPUT 1, 1, 3, VARPTR(buf(0))
DIM g$
GET 1, 8, 1, g$
PRINT g$ + STR$(LEN(g$)) + STR$(LOF(1))
XGET 1, 2, 2, VARPTR(buf(4))
PRINT STR$(buf(4)) + STR$(buf(5)) + STR$(SEEK(1))
CLOSE 1
