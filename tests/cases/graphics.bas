' The drawing statements in the 320x200 mode, checked by reading pixels
' back with POINT; the results are printed on the text screen afterwards.
SCREEN 13
mx = GETMAXX
my = GETMAXY
PSET 10, 20, 5
c = POINT(10, 20)
LINE 0, 0, 9, 9, 3
d = POINT(5, 5)
BOX 20, 20, 30, 30, 4
e = POINT(20, 25)
f = POINT(25, 25)
FILLBOX 40, 40, 50, 50, 6
g = POINT(45, 45)
HLINE 0, 100, 319, 7
h = POINT(319, 100)
VLINE 200, 0, 199, 8
v = POINT(200, 199)
o = POINT(320, 0)
SETCLIP 60, 60, 70, 70
FILLBOX 50, 50, 80, 80, 9
k1 = POINT(59, 65)
k2 = POINT(60, 65)
k3 = POINT(70, 70)
k4 = POINT(71, 70)
SETCLIP 0, 0, 319, 199
DIM spr(40) AS BYTE
VGET 20, 20, 24, 24, spr
VPUT 100, 150, spr
s1 = POINT(100, 150)
s2 = POINT(102, 152)
FILLBOX 150, 150, 160, 160, 2
SETTRANSCOLOR 0
VSPUT 150, 150, spr
s3 = POINT(152, 152)
s4 = POINT(150, 150)
SETCOL 1, 63, 0, 0
SCREEN 3
PRINT STR$(mx) + STR$(my)
PRINT STR$(c) + STR$(d) + STR$(e) + STR$(f) + STR$(g) + STR$(h) + STR$(v) + STR$(o)
PRINT STR$(k1) + STR$(k2) + STR$(k3) + STR$(k4)
PRINT STR$(spr(0)) + STR$(spr(2)) + STR$(s1) + STR$(s2) + STR$(s3) + STR$(s4)
PRINT STR$(GETMAXX)
