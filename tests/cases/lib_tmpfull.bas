' Compiled with -s 2048: two temporary slots fit. Slot 1 works; a third
' slot, which would begin where the scratch string begins, is refused
' instead of overwriting the scratch string.
ASM
%macro TAKESLOT 0
XOR EBX, EBX
MOV BX, [curtmp]
MOV EAX, [StringOffset]
SHL EBX, 10
INC word [curtmp]
ADD EAX, EBX
%endmacro
TAKESLOT
TAKESLOT
mov dword [eax], 0
mov ebx, 'A'
call CHR$
call Print
mov eax, [StringOffset]
add eax, [TmpStringSize]
mov dword [eax], 0
mov ebx, 'S'
call CHR$
call Print
TAKESLOT
mov dword [eax], 0
mov ebx, 'B'
call CHR$
call Print
END ASM
