DIML a
IF a = 1 | a = 2
a = 3
END IF
