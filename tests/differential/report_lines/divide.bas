' Lines whose first instructions -O drops, then a division by zero
x = 0
y = 7
y = 7
z = y
z = y
w = z / x
PRINT STR$(w)
