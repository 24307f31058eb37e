' Mode 13h graphics: a palette ramp, boxes, lines, points and a sprite that
' moves across the screen until a key is pressed.
DIM sprite(300) AS BYTE
SCREEN 13
CLS
FOR c = 0 TO 63
  SETCOL 64 + c, c, 0, 63 - c
NEXT
FOR c = 0 TO 15
  FILLBOX c * 20, 0, c * 20 + 19, 19, c
NEXT
FOR y = 20 TO 83
  HLINE 0, y, 319, 44 + y
NEXT
BOX 10, 90, 309, 189, 15
LINE 10, 90, 309, 189, 14
LINE 10, 189, 309, 90, 14
VLINE 160, 90, 189, 12
FOR x = 20 TO 300 STEP 10
  PSET x, 180, 10
NEXT
FILLBOX 0, 0, 15, 15, 4
BOX 0, 0, 15, 15, 14
VGET 0, 0, 15, 15, sprite
SETTRANSCOLOR 4
x = 20
DO WHILE INKEY = 0
  FILLBOX x, 100, x + 15, 115, 0
  x = x + 1
  IF x > 290 THEN x = 20
  VSPUT x, 100, sprite
LOOP
SCREEN 3
PRINT "Back in the text mode"
