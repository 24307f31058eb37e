DIM a$
a$ = nosuch$
