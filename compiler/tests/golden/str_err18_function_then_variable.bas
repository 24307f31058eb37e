DIM b$
DIM a$
a$ = CHR$(65) b$
