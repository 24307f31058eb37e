' Writing into a string that has no memory yet (address 0) ends the
' program instead of writing at address 0.
ASM
mov eax, 0
mov ebx, 65
call CHR$
END ASM
