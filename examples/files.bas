' Files: writes lines to a text file and reads them back, then reads and
' writes single bytes and records by position in binary mode.
DIMS row$
DIMS rec$ = 4
DIMINT code%
OPEN "orvik.txt" FOR OUTPUT AS 1
FOR i = 1 TO 3
  PRINT 1, "Line" + STR$(i)
NEXT
CLOSE 1
OPEN "orvik.txt" FOR INPUT AS 1
FOR i = 1 TO 3
  LINE INPUT 1, row$
  PRINT "Read back: " + row$
NEXT
CLOSE 1
OPEN "orvik.txt" FOR BINARY AS 2
PRINT "File length:" + STR$(LOF(2))
GET 2, 4, 1, rec$
PRINT "First four bytes: " + rec$
rec$ = "LINE"
PUT 2, 1, rec$
PRINT "Position after the record:" + STR$(SEEK(2))
GET 2, 2, code%
PRINT "Code of the second byte:" + STR$(code% AND 255)
CLOSE 2
OPEN "orvik.txt" FOR INPUT AS 1
LINE INPUT 1, row$
PRINT "Changed first line: " + row$
CLOSE 1
KILL "orvik.txt"
