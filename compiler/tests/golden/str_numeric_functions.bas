DIM a$
DIM b$
n = LEN(a$)
n = 1 + LEN(a$ + "x")
n = ASC(a$)
n = ASC(a$, 2)
n = 1 + ASC("AB")
n = VAL(a$)
n = 2 * VAL("12")
b$ = STR$(LEN(a$))
