' PRINT past the right edge goes on at the start of the next row in the
' same colour, and the next PRINT starts on the row after its end; a string
' longer than the library's buffer goes on where its first part ended; an
' empty PRINT only ends a line. Run with --screen.
CLS
COLOR 14, 1
PRINT STRING$(100, "w")
COLOR 7
PRINT ""
b$ = ""
FOR i = 1 TO 30
  b$ = b$ + "0123456789"
NEXT
PRINT b$
PRINT "end"
