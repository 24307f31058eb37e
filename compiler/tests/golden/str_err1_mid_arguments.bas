DIM a$, b$
a$ = MID$(b$, 2)
