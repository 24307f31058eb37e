' The rotate operators with a count written as a number.
a = 1
PRINT STR$(a ROR 1) + STR$(a ROL 4) + STR$(-2 ROL 1)
