' The drawing statements in the VESA mode 101h (640x480): the mode's
' limits, shapes beyond x 320 and y 200 (where a 320-byte line would put
' them elsewhere), shapes that run off each edge of the screen (clipped
' there), the bottom right pixel read back, text, and a picture drawn into
' an off-screen buffer with SETVOFFS and copied to the screen (its address
' is 0E0000000h under dosvm).
DIM page(307199) AS BYTE
SCREEN 101h
PRINT "max" + STR$(GETMAXX) + STR$(GETMAXY)
FILLBOX 400, 300, 600, 460, 4
BOX 400, 300, 600, 460, 15
LINE 400, 300, 600, 460, 14
LINE 600, 300, 400, 460, 14
HLINE 330, 250, 630, 10
VLINE 630, 210, 470, 11
FILLBOX -20, 400, 30, 500, 2
FILLBOX 610, -20, 700, 30, 3
LINE -100, 300, 100, 260, 12
LINE 540, 215, 740, 290, 12
HLINE -10, 479, 50, 13
VLINE 639, -5, 60, 13
PSET 639, 479, 9
PSET 640, 100, 9
PSET -1, 100, 9
PRINT "corner" + STR$(POINT(639, 479)) + STR$(POINT(640, 100)) + STR$(POINT(0, 100))
SETVOFFS VARPTR(page)
FILLBOX 20, 70, 300, 200, 1
BOX 20, 70, 300, 200, 14
LINE 20, 70, 300, 200, 15
LINE 20, 200, 300, 70, 15
PRINT "page" + STR$(POINT(160, 135)) + STR$(POINT(20, 71))
SETVOFFS 0E0000000h
PRINT "screen" + STR$(POINT(160, 135))
MEMCOPY VARPTR(page) + (640 * 64), 0E0000000h + (640 * 64), 640 * 137
PRINT "copied" + STR$(POINT(160, 135))
COLOR 14
LOCATE 20, 2
PRINT "640 x 480"
