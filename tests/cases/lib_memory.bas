' Memory blocks and the room of strings: AllocBlock zero-fills, a string
' never grows past its block or its temporary slot, ChangeBlockSize keeps
' the contents and zero-fills what it adds; the memory copy and fill
' routines, overlapping copies included.
ASM
%macro LIT 1
jmp %%over
%%text: db %1
%%over:
mov ebx, %%text
mov ecx, %%over - %%text
call MoveInmd
%endmacro
%macro NEWLINE 0
mov eax, [StringOffset]
mov dword [eax], 0
%endmacro
; t_sum: EBX = sum of ECX bytes at EDX, appended as a number to slot 0
jmp t_sum_over
t_sum:
push eax
xor ebx, ebx
t_sum_next:
movzx eax, byte [edx]
add ebx, eax
inc edx
loop t_sum_next
pop eax
call STR$
ret
t_sum_over:
; a 12-byte block: a string of up to 8 characters
mov eax, 12
call AllocBlock
mov [t_block], eax
mov [t_handle], si
mov [t_handle+2], di
NEWLINE
LIT 'zero:'
mov edx, [t_block]
mov ecx, 12
call t_sum
call Print
mov eax, [t_block]
LIT 'abcdefghijklmnopqrst'
call Print
; grow to 20 bytes: room for 16 characters, the new bytes are zero
mov eax, 20
mov si, [t_handle]
mov di, [t_handle+2]
call ChangeBlockSize
mov [t_block], eax
mov [t_handle], si
mov [t_handle+2], di
call Print
NEWLINE
LIT 'added:'
mov edx, [t_block]
add edx, 12
mov ecx, 8
call t_sum
call Print
mov eax, [t_block]
LIT 'ijklmnopqrst'
call Print
; shrink to 8 bytes: the string's length is cut back to its new room
mov eax, 8
mov si, [t_handle]
mov di, [t_handle+2]
call ChangeBlockSize
mov [t_block], eax
mov [t_handle], si
mov [t_handle+2], di
LIT 'XYZ'
call Print
mov si, [t_handle]
mov di, [t_handle+2]
call FreeBlock
call FreeBlock
; a temporary slot holds 1020 characters; the next slot is left alone
mov eax, [StringOffset]
add eax, 1024
mov dword [eax], 0
LIT 'next slot intact'
NEWLINE
mov ecx, 5000
mov bl, 'x'
call String$
mov edx, [eax]
mov dword [eax], 0
LIT 'slot:'
mov ebx, edx
call STR$
call Print
mov eax, [StringOffset]
add eax, 1024
call Print
; the scratch string behind the temporary area holds far more
mov eax, [StringOffset]
add eax, [TmpStringSize]
mov dword [eax], 0
mov ecx, 5000
mov bl, 'y'
call String$
mov edx, [eax]
NEWLINE
LIT 'scratch:'
mov ebx, edx
call STR$
call Print
; copies and fills
mov eax, t_buf1 + 4
mov ebx, t_buf1 + 6
mov ecx, 5
call Memcopy
mov eax, t_buf1
call Print
mov eax, t_buf2 + 6
mov ebx, t_buf2 + 4
mov ecx, 5
call Memcopy
mov eax, t_buf2
call Print
mov eax, 4241h
mov ebx, t_buf3 + 4
mov ecx, 3
call Memfillw
mov eax, 5A595857h
mov ebx, t_buf3 + 10
mov ecx, 1
call Memfilld
mov eax, '-'
mov ebx, t_buf3 + 14
mov ecx, 2
call Memfill
mov eax, t_buf3 + 4
mov ebx, t_buf3 + 16
mov ecx, 1
call Memcopyd
mov eax, t_buf3 + 4
mov ebx, t_buf3 + 20
mov ecx, 0
call Memcopyw
mov eax, t_buf3
call Print
jmp t_data_over
t_block: dd 0
t_handle: dw 0, 0
t_buf1: dd 9
db '123456789'
t_buf2: dd 9
db '123456789'
t_buf3: dd 18
db '..................'
t_data_over:
END ASM
