n = 1
DIM a$
a$ = "x" + n
