x = 1
y = POINT(x)
