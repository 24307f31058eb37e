x = 1
REDIM x(5)
