' A handler read with GETVECT and written back with SETVECT is the original
' one again: the timer tick gets a handler of the program, which counts in
' the BIOS's communication area, then its old handler back, and the ticks
' go on (with the program's selector instead of the old handler's, the next
' tick would jump into low memory).
DIML old, t, seen
POKED 4F0h, 0
old = GETVECT(1Ch)
SETVECT 1Ch, @tick
t = PEEKD(46Ch)
DO WHILE PEEKD(4F0h) < 2
IF PEEKD(46Ch) - t > 91 THEN GOTO late
LOOP
SETVECT 1Ch, old
seen = PEEKD(4F0h)
t = PEEKD(46Ch)
DO WHILE PEEKD(46Ch) - t < 3
LOOP
IF GETVECT(1Ch) = old THEN PRINT "the old handler is back"
IF PEEKD(4F0h) = seen THEN PRINT "the program's handler no longer runs"
PRINT "the ticks went on"
END
late:
PRINT "no tick reached the program's handler"
END
tick:
.inc dword [ss:4F0h]
.iretd
