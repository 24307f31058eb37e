' CLS, COLOR and LOCATE change where and how text appears on the screen,
' not what PRINT writes.
CLS
COLOR 14, 1
PRINT "yellow on blue"
LOCATE 10, 30
PRINT "at row 10"
COLOR 7
PRINT "grey, keeping the blue"
COLOR 7, 0
CLS
PRINT "after CLS"
