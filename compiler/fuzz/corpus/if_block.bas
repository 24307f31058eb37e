DIML x
IF x = 5 THEN
x = 1
END IF
