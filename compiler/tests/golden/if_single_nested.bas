DIML a
DIML b
DIML x
IF a = 1 THEN IF b = 2 THEN x = 3
x = 4
