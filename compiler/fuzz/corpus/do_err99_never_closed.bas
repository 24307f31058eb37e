DIML x
DO WHILE x < 1
x = 1
IF x = 1 THEN x = 2
