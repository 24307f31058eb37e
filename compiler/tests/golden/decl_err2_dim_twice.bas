DIM x
DIM x
