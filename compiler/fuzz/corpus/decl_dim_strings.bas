DIM s$
DIMS s2$
DIMS t$ = 80
DIM t4$(4) AS STRING * 20
DIM a$(5), b$
DIM u AS STRING * 10
DIMSTR arr$(2) = 30
a = VARPTR(t4$(1))
a = SADD(b$(1))
