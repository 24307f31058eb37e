DIM m(3)
REDIM m(4, 5)
