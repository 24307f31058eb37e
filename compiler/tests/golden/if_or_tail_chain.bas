DIML a
DIML b
IF a = 1 | b = 2 & a = 3 | NOT b = 4 THEN
END IF
IF a = 1 | b <> 2 THEN
END IF
