' GET of more bytes than the memory block of its variable holds is refused
' before anything is read.
ASM
jmp t_over
t_name: dd 6
db 'g.dat', 0
t_over:
mov eax, 1
mov ebx, t_name
mov ecx, 2
call OpenFile
mov eax, 8
call AllocBlock
mov ebx, eax
mov eax, 1
mov ecx, 9
call Get
END ASM
