' Arithmetic is read left to right without precedence; every operator,
' negative numbers and division of negative numbers included.
a = 7
b = -2
PRINT STR$(a + b) + STR$(a - b) + STR$(a * b)
PRINT STR$(2 + 3 * 4)
PRINT STR$(a + (b * 2))
PRINT STR$(a / 2) + STR$(a \ 2) + STR$(a / b)
PRINT STR$(-7 / 2) + STR$(b / 2) + STR$(-100 / -7)
PRINT STR$(a MOD 3) + STR$(-7 MOD 2) + STR$(7 MOD -2)
PRINT STR$(a SHL 2) + STR$(a << 1) + STR$(a SHR 1) + STR$(a >> 2)
PRINT STR$(12 AND 10) + STR$(12 OR 10) + STR$(12 XOR 10)
PRINT STR$(ABS(b)) + STR$(ABS(a)) + STR$(SGN(b)) + STR$(SGN(a - 7)) + STR$(SGN(a))
PRINT STR$(100000 * 300) + STR$(2147483647 + 1)
PRINT STR$(10 + TRUE) + STR$(FALSE)
a =+ 3
PRINT STR$(a)
a =- 11
PRINT STR$(a)
PRINT STR$(1 + ABS(b) * 10)
