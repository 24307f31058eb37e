DIMINT n
DIML v
DIMS s$
DIMS t$(3)
DIM w%(9)
DIM big(4)
DIM b(7) AS BYTE
GET 1, 5, n
PUT 1, , v
GET 1, 4, 1, s$
PUT 1, , s$
GET 1, big(1), 1, s$
GET 1, 2, t$(2)
PUT 1, , t$(1)
GET 1, , w%(3)
PUT 1, 5, , w%(2)
GET 1, 2, 1, big(0)
PUT 1, , b(6)
PUT 1, 3, 9, b(1)
