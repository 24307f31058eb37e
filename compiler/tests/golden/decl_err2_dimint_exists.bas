x = 1
DIMINT x = 2
