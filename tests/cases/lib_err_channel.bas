' Channel numbers run from 0 to 255; 256 is refused before anything is
' opened.
ASM
jmp t_over
t_name: dd 6
db 'x.txt', 0
t_over:
mov eax, 256
mov ebx, t_name
mov ecx, 1
call OpenFile
END ASM
