DIM a$
a$ = "abc
