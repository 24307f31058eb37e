' The mouse functions in the graphics modes, with a scripted mouse (four
' states of four reads each: MOUSEX, MOUSEY, MOUSEL, MOUSER): after SCREEN
' the positions are the mode's pixels, so a position beyond the screen
' comes back at its last pixel (319, 199 in mode 13h; 639, 479 in 101h).
e = MOUSEEXIST
IF e <> 0 THEN PRINT "mouse present"
SCREEN 13
MOUSESHOW
x = MOUSEX
y = MOUSEY
l = MOUSEL
r = MOUSER
PRINT "13h" + STR$(x) + STR$(y) + STR$(l) + STR$(r)
x = MOUSEX
y = MOUSEY
l = MOUSEL
r = MOUSER
PRINT "13h" + STR$(x) + STR$(y) + STR$(l) + STR$(r)
MOUSEHIDE
SCREEN 101h
MOUSESHOW
x = MOUSEX
y = MOUSEY
l = MOUSEL
r = MOUSER
PRINT "101h" + STR$(x) + STR$(y) + STR$(l) + STR$(r)
x = MOUSEX
y = MOUSEY
l = MOUSEL
r = MOUSER
PRINT "101h" + STR$(x) + STR$(y) + STR$(l) + STR$(r)
MOUSEHIDE
