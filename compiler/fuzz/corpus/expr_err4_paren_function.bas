x = 1
y = (ABS(x) + 1)
