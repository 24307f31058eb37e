' A sunset over the sea in mode 13h (320x200, 256 colours), drawn with the
' graphics statements: a sky of 64 shades made with SETCOL and HLINE, stars
' set with PSET, a sun cut off at the horizon by SETCLIP, hills of VLINEs,
' the sea with the sun's reflection, and a boat drawn once, taken with VGET
' and put on the water with VSPUT. Then the waves move by turning the
' palette for about three seconds, and the picture stays until a key is
' pressed (the program ends in the graphics mode, so the last picture is
' what remains on the screen).
DIM boat(403) AS BYTE
SCREEN 13

' The boat: a hull, a mast and a sail, on colour 0 (left out by VSPUT)
SETCOL 195, 30, 14, 6
SETCOL 196, 63, 60, 50
FOR y = 0 TO 4
  HLINE y, 15 + y, 19 - y, 195
NEXT
VLINE 9, 1, 14, 195
LINE 10, 2, 17, 13, 196
LINE 10, 2, 10, 13, 196
HLINE 10, 13, 17, 196
FOR y = 3 TO 12
  HLINE 11, y, (y - 2) * 6 / 11 + 10, 196
NEXT
VGET 0, 0, 19, 19, boat

' The sky: deep blue at the top, orange at the horizon (colours 64 to 127)
FOR c = 0 TO 63
  SETCOL 64 + c, c, c / 2, 40 - (c * 40 / 63)
NEXT
FOR y = 0 TO 119
  HLINE 0, y, 319, 64 + (y * 63 / 119)
NEXT
FOR s = 1 TO 70
  x = RND(320)
  y = RND(50)
  PSET x, y, 15
NEXT

' The sun, clipped at the horizon
SETCOL 192, 63, 58, 30
SETCLIP 0, 0, 319, 119
FOR dy = -37 TO 37
  w = 0
  DO WHILE (w * w) + (dy * dy) < 1444
    w = w + 1
  LOOP
  HLINE 160 - w, 116 + dy, 160 + w, 192
NEXT
SETCLIP 0, 0, GETMAXX, GETMAXY

' Hills on both sides, lower towards the middle
SETCOL 194, 14, 6, 20
FOR x = 0 TO 319
  a = x MOD 64
  IF a > 32 THEN a = 64 - a
  h = a * ABS(x - 160) / 120 + 4
  VLINE x, 119 - h, 119, 194
NEXT

' The sea: rows of the colours 128 to 143, which the animation turns
FOR y = 120 TO 199
  HLINE 0, y, 319, 128 + (y MOD 16)
NEXT
FOR y = 121 TO 199 STEP 3
  w = y - 120
  w = 40 - (w / 3)
  IF w > 0 THEN HLINE 160 - w, y, 160 + w, 192
NEXT
SETTRANSCOLOR 0
VSPUT 230, 128, boat
BOX 0, 0, 319, 199, 194

' The waves: a bright band runs through the sea colours
t = 0
DO WHILE t < 75
  FOR i = 0 TO 15
    k = (i + t) MOD 16
    IF k > 8 THEN k = 16 - k
    SETCOL 128 + i, k, 10 + (k * 2), 24 + (k * 3)
  NEXT
  t0 = TIMER
  t1 = t0 + 4
  DO WHILE TIMER < t1
    IF TIMER < t0 THEN EXIT DO
  LOOP
  t = t + 1
LOOP
COLOR 15
LOCATE 24, 15
PRINT "press a key"
WAITKEY
