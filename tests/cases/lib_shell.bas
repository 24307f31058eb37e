' SHELL runs a program inside the root with a command tail and waits for
' it; the parent's own printing goes on after the child's.
ASM
jmp t_over
t_parent: dd 6
db 'parent'
t_name: dd 10
db 'child.exe', 0
t_args: dd 12
db 'from parent', 13
t_back: dd 4
db 'back'
t_over:
mov eax, t_parent
call Print
mov eax, t_name
mov ebx, t_args
call Shell
mov eax, t_back
call Print
END ASM
