DIM a$, b$
a$ = CHR$(65) + STR$(12)
a$ = LCASE$(b$ + b$) + "!"
a$ = UCASE$(b$)
a$ = STRING$(5, "*")
a$ = SPACE$(3)
a$ = STRING$(2, b$)
a$ = MID$(b$ + b$, 2, 3)
a$ = MID$(b$, 1, 2)
a$ = INKEY$ + COMMAND$ + GETEXEPATH$()
