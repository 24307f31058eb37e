' CLS, COLOR and LOCATE decide where and in which colours PRINT's text
' appears on the screen, not what it writes. Run with --screen.
CLS
COLOR 14, 1
PRINT "yellow on blue"
LOCATE 10, 30
PRINT "at row 10"
COLOR 7
PRINT "grey, keeping the blue"
COLOR 7, 0
PRINT "plain"
