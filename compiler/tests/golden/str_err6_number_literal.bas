DIM a$
a$ = 5
