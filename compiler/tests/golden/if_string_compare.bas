DIMS a$
DIMS b$
DIMS t$(3)
IF a$ = b$ THEN
END IF
IF a$ + b$ = "x" THEN
END IF
IF t$(2) = a$ & "y" = b$ THEN
END IF
IF NOT a$ = b$ THEN
END IF
