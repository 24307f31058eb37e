' every kind of block, nested, and a SUB called before its body
DIM total AS LONG
CONST limit = 10
show 2
start:
FOR i = 1 TO limit
  IF i = 5 THEN
    total = total + i
  END IF
NEXT i
DO WHILE total < 5
  a$ = "x"
LOOP
asm
 nop
end asm
IF total = 0 THEN GOTO start
END
SUB show(n)
  PRINT STR$(n)
END SUB
