' SetCol writes one palette entry through the DAC ports, keeping six bits
' of each component; the entry is read back through ports 3C7h and 3C9h.
ASM
%macro READBACK 1
mov dx, 3C7h
mov al, %1
out dx, al
mov dx, 3C9h
mov ecx, 3
%%next:
push ecx
xor ebx, ebx
in al, dx
mov bl, al
mov eax, [StringOffset]
call STR$
pop ecx
loop %%next
%endmacro
mov eax, 13h
call Screen
mov eax, 5
mov ebx, 63
mov ecx, 32
mov edx, 1
call SetCol
mov eax, 200
mov ebx, 64 + 10
mov ecx, 255
mov edx, 0
call SetCol
mov eax, [StringOffset]
mov dword [eax], 0
READBACK 5
READBACK 200
mov eax, 3
call Screen
mov eax, [StringOffset]
call Print
END ASM
