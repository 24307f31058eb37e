' Text and the mouse in the 320x200 mode, in BASIC: PRINT at LOCATE places
' in COLOR colours (8x8 characters), the mouse functions with a scripted
' mouse (two states of four reads each: MOUSEX, MOUSEY, MOUSEL, MOUSER),
' and a filled box with an outline.
SCREEN 13
COLOR 14
LOCATE 2, 3
PRINT "MODE 13"
COLOR 10
LOCATE 4, 3
PRINT "X" + STR$(GETMAXX) + " Y" + STR$(GETMAXY)
e = MOUSEEXIST
MOUSESHOW
a = MOUSEX
b = MOUSEY
l = MOUSEL
r = MOUSER
MOUSEHIDE
COLOR 12
LOCATE 6, 3
PRINT STR$(a) + STR$(b) + STR$(l) + STR$(r)
a = MOUSEX
b = MOUSEY
l = MOUSEL
r = MOUSER
LOCATE 7, 3
PRINT STR$(a) + STR$(b) + STR$(l) + STR$(r)
FILLBOX 100, 100, 200, 150, 1
BOX 100, 100, 200, 150, 15
