FOR i = 1 TO 3
  PRINT STR$(i)
NEXT
GOTO nowhere
