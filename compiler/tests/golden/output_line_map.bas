RET
ASM
mov eax, [y]
END ASM
