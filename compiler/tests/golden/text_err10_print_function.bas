a$ = "abc"
PRINT LEN(a$)
