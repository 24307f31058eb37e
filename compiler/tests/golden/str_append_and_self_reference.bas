DIM a$, b$
a$ =+ b$
a$ = b$ + "!"
a$ = a$ + "!"
a$ =+ "x" + a$
