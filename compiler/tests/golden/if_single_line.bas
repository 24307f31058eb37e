DIML x
DIML y
IF x = 1 THEN y = 2
