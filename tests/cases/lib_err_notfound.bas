' Opening a missing file for INPUT ends the program with a message on a
' line of its own and exit code 1; nothing after it runs.
ASM
jmp t_over
t_before: dd 6
db 'before'
t_name: dd 12
db 'missing.txt', 0
t_after: dd 5
db 'after'
t_over:
mov eax, t_before
call Print
mov eax, 1
mov ebx, t_name
mov ecx, 0
call OpenFile
mov eax, t_after
call Print
END ASM
