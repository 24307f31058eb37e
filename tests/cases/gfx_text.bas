' Text in the VESA mode 101h (8x16 characters, 80 x 25): CLS fills the
' screen with the background colour (blue) and puts the cursor at the top
' left; PRINT writes at LOCATE places in COLOR colours; LOCATE outside the
' screen is held at its edges (row 0 and column 99 go to row 1, column 80);
' a text longer than the line runs on into the next one.
SCREEN 101h
FILLBOX 0, 0, 639, 479, 4
COLOR 15, 1
CLS
PRINT "top left"
COLOR 14
LOCATE 5, 10
PRINT "row 5, column 10"
COLOR 10
LOCATE 0, 99
PRINT "E"
COLOR 13
LOCATE 10, 75
PRINT "0123456789"
COLOR 11
LOCATE 24, 1
PRINT "row 24"
