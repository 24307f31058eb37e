' Reading a line from a channel that was never opened is a run-time error.
ASM
mov eax, 7
mov ebx, [StringOffset]
call FileInput
END ASM
