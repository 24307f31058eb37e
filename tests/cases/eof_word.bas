' The word eof: as a literal it is ordinary text; written in capitals it is
' an ordinary name (only the lower-case word is the end-of-line mark).
a$ = "eof"
PRINT a$
PRINT "eof"
IF a$ = "eof" THEN PRINT "same"
b$ = "x" + "eof" + "y"
PRINT b$ + STR$(LEN(b$))
EOF = 3
PRINT STR$(EOF + 1)
