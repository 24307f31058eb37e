a$ = "x"
PRINT 1, a$, "b"
