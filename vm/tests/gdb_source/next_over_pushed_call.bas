' A statement that calls the library while it has a value pushed
text$ = "Hello"
PRINT "Length:" + STR$(LEN(text$))
PRINT "end"
