DIML a
IF a = 1 | a = 2 THEN
IF a = 3 | a = 4 THEN
END IF
END IF
