DIML a
IF a = 0 | a = 100 THEN
IF a = 1 | a = 101 THEN
IF a = 2 | a = 102 THEN
IF a = 3 | a = 103 THEN
IF a = 4 | a = 104 THEN
IF a = 5 | a = 105 THEN
IF a = 6 | a = 106 THEN
IF a = 7 | a = 107 THEN
IF a = 8 | a = 108 THEN
IF a = 9 | a = 109 THEN
IF a = 10 | a = 110 THEN
IF a = 11 | a = 111 THEN
END IF
END IF
END IF
END IF
END IF
END IF
END IF
END IF
END IF
END IF
END IF
END IF
