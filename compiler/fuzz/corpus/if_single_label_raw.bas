DIML a
IF a = 1 THEN here:
IF a = 2 THEN .nop
