' the debug information of a small program
DIM n%, t(3)
CONST top = 3
total = top
title$ = "x"
FOR i = 1 TO top
  show i
NEXT
GOSUB twice
END
twice:
total = total * 2
RETURN
SUB show (v)
  n% = v
END SUB
