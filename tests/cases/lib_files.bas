' The file routines called directly: OUTPUT, INPUT and BINARY channels,
' line reading with CR LF, LF alone and a last line without end, SEEK and
' LOF bookkeeping, GET and PUT at positions, and a line cut to its string.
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
; OPENCH channel, mode, 'name'
%macro OPENCH 3
NEWLINE
LIT %3
mov ebx, 0
call CHR$
mov ebx, eax
mov eax, %1
mov ecx, %2
call OpenFile
%endmacro
; WRITELN channel, 'text'
%macro WRITELN 2
NEWLINE
LIT %2
mov ebx, eax
mov eax, %1
call Fileprint
%endmacro
; READLN channel: reads into t_var, prints [text] and SEEK, LOF
%macro READLN 1
mov eax, %1
mov ebx, [t_var]
call FileInput
NEWLINE
LIT '['
mov ebx, [t_var]
call MoveString
LIT '] seek'
mov ebx, [filepos + 4 * %1]
inc ebx
call STR$
LIT ' lof'
push eax
mov eax, %1
call Lof
pop eax
call STR$
call Print
%endmacro
mov eax, 1024
call AllocBlock
mov [t_var], eax
OPENCH 1, 1, 'out.txt'
WRITELN 1, 'first'
WRITELN 1, ''
WRITELN 1, 'third line'
mov eax, 1
call CloseFile
OPENCH 2, 0, 'out.txt'
READLN 2
READLN 2
READLN 2
READLN 2
mov eax, 2
call CloseFile
; OUTPUT on an existing file empties it
OPENCH 1, 1, 'out.txt'
WRITELN 1, 'new'
mov eax, 1
call CloseFile
OPENCH 1, 0, 'out.txt'
READLN 1
READLN 1
mov eax, 1
call CloseFile
; BINARY creates a missing file; PUT and GET at positions
OPENCH 3, 2, 'bin.dat'
mov eax, 3
mov ebx, t_bytes
mov ecx, 5
call Put
mov dword [filepos + 12], 1
mov eax, 3
mov ebx, t_xy
mov ecx, 2
call Put
NEWLINE
LIT 'put: seek'
mov ebx, [filepos + 12]
inc ebx
call STR$
call Print
mov dword [filepos + 12], 0
mov eax, 3
mov ebx, t_got + 4
mov ecx, 5
call Get
mov eax, t_got
call Print
mov dword [filepos + 12], 3
mov eax, 3
mov ebx, t_got + 4
mov ecx, 4
call Get
NEWLINE
LIT 'get past the end:'
mov ebx, [filepos + 12]
call STR$
mov edx, t_got + 4
t_bytes_next:
movzx ebx, byte [edx]
call STR$
inc edx
cmp edx, t_got + 9
jb t_bytes_next
call Print
mov eax, 3
call CloseFile
; lines ended by LF alone, a CR that is not before LF, no final line end
OPENCH 4, 1, 'lf.txt'
mov eax, 4
mov ebx, t_lf
mov ecx, t_lf_end - t_lf
call Put
mov eax, 4
call CloseFile
OPENCH 4, 0, 'lf.txt'
READLN 4
READLN 4
mov eax, 4
mov ebx, [t_var]
call FileInput
NEWLINE
LIT 'cr inside:'
mov ebx, [t_var]
mov ebx, [ebx]
call STR$
mov ebx, [t_var]
movzx ebx, byte [ebx + 5]
call STR$
call Print
READLN 4
READLN 4
mov eax, 4
call CloseFile
; a line longer than its string is cut, and the rest of it skipped
mov eax, 12
call AllocBlock
mov [t_var], eax
OPENCH 5, 0, 'lf.txt'
READLN 5
mov eax, 5
call CloseFile
OPENCH 6, 1, 'long.txt'
WRITELN 6, '0123456789ABC'
WRITELN 6, 'next'
mov eax, 6
call CloseFile
OPENCH 6, 0, 'long.txt'
READLN 6
READLN 6
jmp t_data_over
t_var: dd 0
t_bytes: db 'ABCDE'
t_xy: db 'xy'
t_got: dd 5
db '.....'
t_lf: db 'one', 10, 'two', 13, 10, 'a', 13, 'b', 10, 'last'
t_lf_end:
t_data_over:
END ASM
