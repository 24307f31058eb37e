DIML x
DO WHILE x < 10
x = x + 1
LOOP
