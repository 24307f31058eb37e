DIMS a$
IF a$ < "b" THEN
END IF
