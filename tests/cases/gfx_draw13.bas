' Every drawing statement in mode 13h (320x200), checked by the picture:
' a palette row of FILLBOXes, BOX outlines, LINEs of every direction and
' slope from one centre, HLINE and VLINE given either way round, PSETs in
' the four corners, and text in three colours at LOCATE places after a CLS
' in a blue background (the last text row is not printed on: the line end
' there would scroll the picture).
SCREEN 13
COLOR 15, 1
CLS
FOR c = 0 TO 15
  FILLBOX c * 20, 0, c * 20 + 17, 17, c
NEXT
BOX 2, 22, 101, 71, 14
BOX 111, 71, 210, 22, 10
FILLBOX 220, 22, 317, 71, 4
BOX 220, 22, 317, 71, 15
FOR a = 0 TO 7
  LINE 160, 130, 160 + (a * 20) - 70, 80, 11
  LINE 160, 130, 160 + (a * 20) - 70, 180, 12
NEXT
LINE 160, 130, 60, 100, 13
LINE 160, 130, 260, 160, 13
HLINE 300, 190, 200, 2
VLINE 10, 199, 80, 3
PSET 0, 0, 15
PSET 319, 0, 15
PSET 0, 199, 15
PSET 319, 199, 15
COLOR 14
LOCATE 11, 2
PRINT "PSET LINE BOX"
COLOR 10
LOCATE 12, 2
PRINT "FILLBOX HLINE"
LOCATE 24, 30
COLOR 15
PRINT "bottom"
