' The two larger VESA modes: 103h (800x600) gives its limits, draws a
' frame along its edges and reads its corners; then 105h (1024x768) is
' set (which clears the screen), the picture: a frame along the edges,
' FILLBOXes and LINEs beyond x 800 and y 600, a sprite taken at the far
' corner and drawn near the top left, and text in two rows.
DIM spr(10003) AS BYTE
SCREEN 103h
BOX 0, 0, 799, 599, 15
PRINT "103h" + STR$(GETMAXX) + STR$(GETMAXY) + STR$(POINT(799, 599)) + STR$(POINT(800, 0))
SCREEN 105h
p = POINT(799, 599)
BOX 0, 0, 1023, 767, 15
FILLBOX 820, 620, 1000, 750, 4
LINE 0, 767, 1023, 0, 14
HLINE 700, 700, 1020, 10
VLINE 1010, 610, 760, 11
FILLBOX 924, 668, 1022, 766, 9
FILLBOX 964, 708, 982, 726, 12
VGET 924, 668, 1023, 767, spr
VPUT 40, 80, spr
COLOR 10
PRINT "105h" + STR$(GETMAXX) + STR$(GETMAXY) + STR$(p) + STR$(POINT(1023, 767))
w = spr(1) * 256 + spr(0)
h = spr(3) * 256 + spr(2)
PRINT "sprite" + STR$(w) + STR$(h) + STR$(POINT(139, 179))
