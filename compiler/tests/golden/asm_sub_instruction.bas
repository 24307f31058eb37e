show
ASM
sub eax, 1
sub eax, 2
END ASM
SUB show
PRINT "s"
END SUB
