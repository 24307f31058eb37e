' The lines the compiler writes for OPEN f FOR BINARY AS 2, PUT 2, 5, x,
' GET 2, 5, y, PUT 2, , x and SEEK(2), written out by hand: the positioning
' block reads the DOS handle from filehandle, goes through tmp and records
' the new position in filepos, which Get and Put then continue from.
ASM
%macro POSITION 1
PUSH EAX
PUSH EBX
PUSH ECX
PUSH eax
Shl eax, 1
add eax, filehandle
mov bx, [eax]
PUSH EBX
MOV EAX,%1
mov ebx, tmp
DEC eax
mov [ebx], eax
mov cx, [ebx+2]
mov dx, [ebx]
POP EBX
mov ax, 4200h
INT 21H
POP EBX
Shl ebx, 2
ADD EBX, filepos
MOV [EBX], ax
MOV [EBX+2], dx
POP ECX
POP EBX
POP EAX
%endmacro
%macro SEEKOF 1
MOV EAX,%1
SHL EAX, 2
ADD EAX, filepos
MOV EBX, [EAX]
INC EBX
%endmacro
jmp t_over
t_name: dd 6
db 'e.dat', 0
t_x: dd 1234567
t_y: dd 0
t_over:
mov ecx, 2
MOV EAX,2
mov ebx, t_name
CALL NEAR OpenFile
MOV EBX, t_x
MOV ecx, 4
MOV EAX,2
POSITION 5
CALL NEAR Put
MOV EBX, t_x
MOV ecx, 4
MOV EAX,2
CALL NEAR Put
MOV EBX, t_y
MOV ecx, 4
MOV EAX,2
POSITION 5
CALL NEAR Get
mov eax, [StringOffset]
mov dword [eax], 0
mov ebx, [t_y]
call STR$
push eax
SEEKOF 2
pop eax
call STR$
push eax
MOV EAX,2
CALL Lof
pop eax
call STR$
call Print
MOV EAX,2
CALL NEAR CloseFile
END ASM
