DIM b$
DIM a$
a$ = "x" b$
