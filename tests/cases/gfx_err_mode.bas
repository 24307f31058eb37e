' A screen mode that is not offered (102h, 800x600 in 16 colours, which a
' VESA BIOS may know) ends the program with its number, exit code 1;
' nothing after it runs. The modes that are offered come first.
SCREEN 101h
SCREEN 103h
SCREEN 105h
SCREEN 13h
SCREEN 3
PRINT "before"
SCREEN 102h
PRINT "after"
