DIML x
IF x = 5 THEN
x = 1
ELSE
x = 2
END IF
