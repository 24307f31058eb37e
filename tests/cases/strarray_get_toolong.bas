' GET of more characters than an element of a string array holds stops the
' program, as it does for a simple string, before anything is written.
OPEN "data.txt" FOR OUTPUT AS 1
PRINT 1, "abcdefgh"
CLOSE 1
DIM n$(1) AS STRING * 3
n$(1) = "111"
OPEN "data.txt" FOR BINARY AS 2
GET 2, 4, 1, n$(0)
PRINT "not reached [" + n$(0) + "][" + n$(1) + "]"
