' A negative 16-bit integer keeps its sign when it is used in a 32-bit
' expression.
i% = -2
PRINT STR$(i%)
PRINT STR$(i% * 3)
DIM w%(1)
w%(0) = -5
PRINT STR$(w%(0))
