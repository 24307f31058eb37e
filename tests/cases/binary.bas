' BINARY files: PUT and GET of longs, integers and strings at positions
' (counted from 1) and at the current position, SEEK after each transfer,
' and a BINARY open that creates the file.
OPEN "rec.dat" FOR BINARY AS 4
x = 1145258561
PUT 4, 1, x
PRINT STR$(SEEK(4)) + STR$(LOF(4))
y% = 31354
PUT 4, 3, y%
PUT 4, , x
PRINT STR$(SEEK(4)) + STR$(LOF(4))
z = 0
GET 4, 2, z
PRINT STR$(z) + STR$(SEEK(4))
DIM g$
GET 4, 4, 3, g$
PRINT g$ + STR$(LEN(g$)) + STR$(SEEK(4))
GET 4, 1, g$
PRINT g$ + STR$(SEEK(4))
CLOSE 4
DIM r(2)
OPEN "rec.dat" FOR BINARY AS 5
GET 5, 5, r(1)
PRINT STR$(r(1)) + STR$(r(0))
r(2) = 1684234849
PUT 5, 9, r(2)
CLOSE 5
OPEN "rec.dat" FOR INPUT AS 6
LINE INPUT 6, g$
PRINT g$ + STR$(LOF(6))
CLOSE 6
