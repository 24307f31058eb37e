' String variables, concatenation and every string function.
a$ = "Hello"
b$ = a$ + ", " + "World"
PRINT b$
PRINT LCASE$(b$) + "|" + UCASE$(b$)
PRINT MID$(b$, 8, 5)
PRINT MID$(b$, 8, 100)
PRINT "[" + MID$(b$, 20, 2) + "]"
PRINT MID$(b$ + "!", 12, 2)
PRINT STR$(LEN(b$))
PRINT STR$(ASC(b$)) + STR$(ASC(b$, 2))
PRINT CHR$(65) + CHR$(66) + CHR$(97)
PRINT "[" + STRING$(3, "*") + "]"
PRINT "[" + STRING$(2, 45) + "]"
PRINT "[" + SPACE$(2) + "]"
PRINT STR$(VAL("12ab") + VAL("  -3"))
PRINT STR$(VAL("x"))
PRINT STR$(5) + STR$(-5) + STR$(0)
PRINT LCASE$("MiXeD 123 [@]") + UCASE$("MiXeD 123 {`}")
a$ = "<" + a$ + ">"
PRINT a$
a$ =+ "!"
PRINT a$
c$ = ""
PRINT "[" + c$ + "]"
c$ = "keep" + " " + "the " + "blanks "
PRINT "[" + c$ + "]"
