' A string holds what its size allows and no more: the rest is cut, and
' the strings around it stay as they were.
DIMS short$ = 3
before$ = "before"
short$ = "abcdef"
after$ = "after"
PRINT "[" + short$ + "]" + before$ + after$
short$ = "x"
short$ =+ "yz"
short$ =+ "123"
PRINT "[" + short$ + "]"
SETSTRING 5
DIM five$
five$ = "0123456789"
PRINT "[" + five$ + "]" + STR$(LEN(five$))
SETSTRING 1020
long$ = STRING$(1000, "x")
long$ =+ STRING$(100, "y")
PRINT STR$(LEN(long$)) + " " + MID$(long$, 999, 5)
