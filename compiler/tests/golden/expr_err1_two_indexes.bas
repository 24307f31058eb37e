DIM m(5)
x = 1
y = m(x, 2) + 1
