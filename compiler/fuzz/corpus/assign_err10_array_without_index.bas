DIM a(3)
a = 1
