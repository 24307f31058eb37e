' SHELL of a program that is not there ends the program with a message.
ASM
jmp t_over
t_name: dd 12
db 'nothere.exe', 0
t_args: dd 1
db 13
t_over:
mov eax, t_name
mov ebx, t_args
call Shell
END ASM
