' A division by zero in a SUB, after a statement -O shortens
x = 5
divide x
SUB divide (v)
  q = 0
  q = 0
  y = v / q
  PRINT STR$(y)
END SUB
