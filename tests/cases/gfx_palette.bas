' Palette changes with SETCOL in mode 13h: the boxes of the colours 32 to
' 63 become a ramp from black to red, then to yellow; colour 100 is
' drawn first and changed to cyan afterwards (the pixels follow their
' entry); components above 63 keep their low 6 bits (127 -> 63, 64 -> 0);
' text colour 1 becomes orange. Entries are read back through the ports.
SCREEN 13
FILLBOX 10, 120, 309, 189, 100
FOR c = 0 TO 15
  FILLBOX c * 20, 0, c * 20 + 19, 49, 32 + c
  SETCOL 32 + c, c * 4, 0, 0
  FILLBOX c * 20, 50, c * 20 + 19, 99, 48 + c
  SETCOL 48 + c, 63, c * 4, 0
NEXT
SETCOL 100, 0, 63, 63
SETCOL 101, 127, 64, 255
FILLBOX 140, 140, 179, 169, 101
SETCOL 1, 63, 32, 0
COLOR 1
LOCATE 14, 3
OUT 3C7h, 101
r = INP(3C9h)
g = INP(3C9h)
b = INP(3C9h)
PRINT "101:" + STR$(r) + STR$(g) + STR$(b)
OUT 3C7h, 47
r = INP(3C9h)
g = INP(3C9h)
b = INP(3C9h)
PRINT "47:" + STR$(r) + STR$(g) + STR$(b)
