DIM a(3)
DIM m(2, 3)
