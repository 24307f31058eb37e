' Arrays of every element type, string arrays, and REDIM keeping the
' contents.
DIM a(5)
a(0) = 5
a(5) = -100000
a(2) = 3
a(2) =+ 4
a(3) = 10
a(3) =- 1
PRINT STR$(a(0)) + STR$(a(1)) + STR$(a(2)) + STR$(a(3)) + STR$(a(5))
PRINT STR$(a(2) + a(3) * 2)
i = 3
PRINT STR$(a(i) + 1)
DIM w%(3)
w%(1) = 300
w%(1) =+ 1
w%(3) = 7
PRINT STR$(w%(1)) + STR$(w%(2)) + STR$(w%(3))
DIM b(4) AS BYTE
b(4) = 200
b(4) =+ 100
b(0) = 1
PRINT STR$(b(4)) + STR$(b(0)) + STR$(b(1))
DIM l(2) AS LONG
l(2) = 2000000000
PRINT STR$(l(2))
DIM s$(2)
s$(0) = "zero"
s$(2) = "two"
s$(2) =+ "!"
PRINT s$(0) + "," + s$(1) + "," + s$(2)
DIM t$(1) AS STRING * 8
t$(1) = "one"
PRINT "[" + t$(0) + "][" + t$(1) + "]"
REDIM a(10)
a(10) = 1
PRINT STR$(a(0)) + STR$(a(5)) + STR$(a(7)) + STR$(a(10))
REDIM a(1)
PRINT STR$(a(0))
