DIM b$
DIM a$
n = 3
b$ = STRING$(2, 65)
b$ = STRING$(2, n)
b$ = STRING$(2, ASC("A"))
b$ = STRING$(2, CHR$(66))
b$ = STRING$(2, a$)
b$ = STRING$(2, + "x")
