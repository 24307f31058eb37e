' PRINT at the bottom row scrolls the screen up, the new row blank in the
' colour of the cell the cursor stands on; a PRINT at the last cell of the
' screen scrolls twice, once for the wrap and once for its line end.
' Run with --screen.
CLS
COLOR 15, 4
LOCATE 24, 1
PRINT "red 1"
PRINT "red 2"
COLOR 0, 2
LOCATE 25, 80
PRINT "g"
PRINT "after"
