DIM a(10)
DIM b(7) AS BYTE, w%(3)
addr = 4096
DIM v(99) AT addr AS INTEGER
DIM l(2) as long
DIMINT c(3)
DIML d(1)
REDIM a(20)
REDIM w%(addr)
p = VARPTR(l)
p = 1 + VARPTR(l(1))
