GOSUB banner
show
END
SUB show
PRINT "s"
END SUB
ASM
buffer: dd 0
END ASM
.nop
banner:
PRINT "b"
RETURN
