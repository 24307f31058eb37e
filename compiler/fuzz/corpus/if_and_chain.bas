DIML x
DIML y
IF x >= 1 & y = 2 THEN
END IF
IF x = 1 AND y = 2 THEN
END IF
