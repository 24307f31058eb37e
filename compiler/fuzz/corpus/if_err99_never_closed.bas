DIML x
IF x = 1 THEN
x = 2
