here:
ASM
GOSUB there
END ASM
