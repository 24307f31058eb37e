x = 1
y = 2
a = x + (y * 2)
b = (y * 2) + x
c = (5)
d = x * (y)
