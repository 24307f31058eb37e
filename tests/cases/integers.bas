' 16-bit integer variables and constants.
i% = 300
j% = i% * 2
PRINT STR$(j%) + STR$(i% + 1)
i% =+ 65
PRINT STR$(i%)
k% = 65535
k% =+ 2
PRINT STR$(k%)
CONST big = 1000 , small = 5
CONST half = 2.5 , rounded = 3.5
PRINT STR$(big / small) + STR$(half) + STR$(rounded)
DIMINT d = 12
DIML e 40000
PRINT STR$(d + e)
