' Clipping at each edge, in mode 13h: a grey frame marks the clip window
' 100..219 x 50..149 from outside; then every drawing statement crosses
' one or more of its edges (FILLBOX top, left and right; HLINE left and
' right; VLINE top and bottom; LINE left and right, top and bottom; BOX
' right and bottom; VPUT left; VSPUT right and top; PSETs on both sides of
' two corners), and a VLINE lies wholly outside. Then a clip window larger
' than the screen: drawing off the screen's own edges (the bottom left and
' bottom right corners) stays on it. The POINTs on both sides of each edge
' are printed.
DIM spr(403) AS BYTE
SCREEN 13
FILLBOX 0, 0, 19, 19, 9
FILLBOX 5, 5, 14, 14, 0
VGET 0, 0, 19, 19, spr
FILLBOX 0, 0, 19, 19, 0
BOX 99, 49, 220, 150, 8
SETCLIP 100, 50, 219, 149
FILLBOX 80, 40, 240, 60, 4
HLINE 60, 145, 260, 10
VLINE 110, 20, 180, 11
VLINE 90, 60, 140, 12
LINE 60, 70, 260, 130, 14
LINE 150, 20, 170, 180, 13
BOX 200, 120, 240, 170, 15
PSET 100, 149, 15
PSET 99, 149, 15
PSET 100, 150, 15
PSET 219, 50, 15
PSET 220, 50, 15
PSET 219, 49, 15
VPUT 90, 90, spr
SETTRANSCOLOR 0
VSPUT 210, 45, spr
t = POINT(100, 50)
u = POINT(100, 49)
l = POINT(100, 55)
m = POINT(99, 55)
r = POINT(219, 55)
s = POINT(220, 55)
b = POINT(110, 149)
c = POINT(110, 150)
SETCLIP -50, -50, 400, 300
FILLBOX -10, 185, 5, 210, 2
LINE 300, 180, 340, 220, 12
HLINE -30, 199, 30, 14
VLINE 319, 170, 230, 14
PRINT "top" + STR$(t) + STR$(u) + " left" + STR$(l) + STR$(m)
PRINT "right" + STR$(r) + STR$(s) + " bottom" + STR$(b) + STR$(c)
