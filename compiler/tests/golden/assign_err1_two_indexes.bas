DIM m(5)
m(1, 2) = 4
