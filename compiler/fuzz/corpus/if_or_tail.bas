DIML a
DIML b
IF a = 1 | b = 2 THEN
a = 3
ELSE
a = 4
END IF
IF a = 1 OR b = 2 THEN
a = 5
END IF
