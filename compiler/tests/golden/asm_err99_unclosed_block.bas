RET
ASM
mov eax, 1
