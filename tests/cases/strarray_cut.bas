' Every statement that writes an element of a string array keeps the string
' inside its own element, at the element's size (AS STRING * n, DIMSTR = n,
' or the default size), and the elements around it stay as they were.
DIM n$(2) AS STRING * 3
n$(0) = "000"
n$(1) = "111"
n$(2) = "222"
n$(1) = "abcdefgh"
PRINT "assign [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]" + STR$(LEN(n$(1)))
n$(1) = "a"
n$(1) =+ "bcdef"
PRINT "append [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
n$(1) = "x"
n$(1) = n$(1) + "12345"
PRINT "self [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
n$(1) = STR$(12345)
PRINT "str$ [" + n$(1) + "][" + n$(2) + "]"
n$(1) = STRING$(10, "*")
PRINT "string$ [" + n$(1) + "][" + n$(2) + "]"
n$(1) = SPACE$(7) + "!"
PRINT "space$ [" + n$(1) + "][" + n$(2) + "]"
n$(1) = UCASE$("abcdef")
PRINT "ucase$ [" + n$(1) + "][" + n$(2) + "]"
n$(1) = MID$("abcdefghij", 4, 6)
PRINT "mid$ [" + n$(1) + "][" + n$(2) + "]"
n$(1) = "q"
n$(1) =+ CHR$(65)
n$(1) =+ CHR$(66)
n$(1) =+ CHR$(67)
PRINT "chr$ [" + n$(1) + "][" + n$(2) + "]"
n$(2) = "last one"
PRINT "last [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
FOR i = 0 TO 2
  n$(i) = STR$(i * 1000)
NEXT
PRINT "index [" + n$(0) + "][" + n$(1) + "][" + n$(2) + "]"
DIM d$(1)
d$(1) = "next"
d$(0) = STRING$(600, "x")
d$(0) =+ STRING$(600, "y")
PRINT "default" + STR$(LEN(d$(0))) + " [" + MID$(d$(0), 599, 4) + "][" + MID$(d$(0), 1019, 5) + "][" + d$(1) + "]"
SETSTRING 4
DIM e$(1)
SETSTRING 1020
e$(1) = "keep"
e$(0) = "123456"
PRINT "setstring [" + e$(0) + "][" + e$(1) + "]"
DIMSTR r$(1) = 2
r$(1) = "ok"
r$(0) = "abc"
PRINT "dimstr [" + r$(0) + "][" + r$(1) + "]"
DIM z$(1) AS STRING * 0
z$(0) = "abc"
z$(1) =+ "x"
PRINT "zero [" + z$(0) + "][" + z$(1) + "]" + STR$(LEN(z$(0)))
