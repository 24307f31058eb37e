' Sprite round trips in the VESA mode 101h (lines of 640 bytes): a 40x30
' pattern of 16 colour stripes is taken with VGET (its width and height in
' front), drawn with VPUT and read back pixel by pixel; taken again with
' the corners given the other way round; drawn with VSPUT over a box of
' colour 40, where its colour-0 stripes let the box show; a sprite taken
' across the bottom right corner reads 0 off the screen; and one drawn
' there is clipped by the screen's edges. Each check prints the number of
' pixels that are wrong.
DIM spr(1203) AS BYTE
DIM two(1203) AS BYTE
DIM edge(403) AS BYTE
SCREEN 101h
FOR y = 400 TO 429
  FOR x = 500 TO 539
    PSET x, y, (x + y) AND 15
  NEXT
NEXT
VGET 500, 400, 539, 429, spr
w = spr(1) * 256 + spr(0)
h = spr(3) * 256 + spr(2)
PRINT "size" + STR$(w) + STR$(h)
VPUT 20, 300, spr
bad = 0
FOR y = 0 TO 29
  FOR x = 0 TO 39
    IF POINT(x + 20, y + 300) <> POINT(x + 500, y + 400) THEN bad = bad + 1
  NEXT
NEXT
PRINT "vput" + STR$(bad)
VGET 539, 429, 500, 400, two
bad = 0
FOR k = 0 TO 1203
  IF two(k) <> spr(k) THEN bad = bad + 1
NEXT
PRINT "reversed" + STR$(bad)
FILLBOX 100, 300, 139, 329, 40
SETTRANSCOLOR 0
VSPUT 100, 300, spr
bad = 0
FOR y = 0 TO 29
  FOR x = 0 TO 39
    c = POINT(x + 500, y + 400)
    IF c = 0 THEN c = 40
    IF POINT(x + 100, y + 300) <> c THEN bad = bad + 1
  NEXT
NEXT
PRINT "vsput" + STR$(bad)
FILLBOX 630, 470, 639, 479, 9
VGET 630, 470, 649, 489, edge
bad = 0
FOR y = 0 TO 19
  FOR x = 0 TO 19
    k = y * 20 + x + 4
    c = 0
    IF x < 10 THEN IF y < 10 THEN c = 9
    IF edge(k) <> c THEN bad = bad + 1
  NEXT
NEXT
PRINT "offscreen" + STR$(bad)
VPUT 620, 460, spr
bad = 0
FOR y = 0 TO 19
  FOR x = 0 TO 19
    IF POINT(x + 620, y + 460) <> POINT(x + 500, y + 400) THEN bad = bad + 1
  NEXT
NEXT
PRINT "clipped" + STR$(bad)
