' BS, CR, LF and BEL inside a PRINTed string do what they do on a teletype
' and take no colour; every other character, a control character such as
' CHR$(1) too, is written in the colour. Standard output gets the lines as
' the stream makes them (a backspace takes back a character, a lone CR or LF
' ends a line, BEL is dropped). Run with --screen.
CLS
COLOR 10
PRINT "ab" + CHR$(8) + "c" + CHR$(13) + "d" + CHR$(10) + "e" + CHR$(7) + "f"
PRINT CHR$(1) + "one"
PRINT "x"
