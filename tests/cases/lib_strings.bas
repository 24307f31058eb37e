' The string routines called directly, as the compiled code calls them.
' t_lit appends a literal; every line is built in temporary slot 0 and
' printed; each check also proves the routine kept EAX (the destination).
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
NEWLINE
LIT 'str:'
mov ebx, 0
call STR$
mov ebx, 42
call STR$
mov ebx, -7
call STR$
mov ebx, 2147483647
call STR$
mov ebx, -2147483648
call STR$
call Print
NEWLINE
LIT 'chr:'
mov ebx, 65
call CHR$
mov ebx, 256 + 66
call CHR$
call Print
NEWLINE
LIT 'string$:['
mov ecx, 3
mov bl, '*'
call String$
mov ecx, 0
call String$
mov ecx, -5
call String$
LIT ']'
call Print
; a source string to work on, kept in slot 1: "Hello, World 9"
mov eax, [StringOffset]
add eax, 1024
mov dword [eax], 0
LIT 'Hello, World 9'
mov esi, eax
NEWLINE
LIT 'case:'
mov ebx, esi
call Lcase$
LIT '|'
mov ebx, esi
call Ucase$
LIT '|'
jmp t_edge_over
t_edge: dd 8
db '@AZ[`az{'
t_edge_over:
mov ebx, t_edge
call Lcase$
LIT '|'
mov ebx, t_edge
call Ucase$
call Print
NEWLINE
LIT 'move:'
mov ebx, esi
call MoveString
LIT '|'
mov ebx, 0
call MoveString
LIT '|'
call Print
; MID$ appends to EDX; EAX is the source
NEWLINE
LIT 'mid:'
mov edx, eax
mov eax, esi
mov ebx, 1
mov ecx, 5
call MID$
xchg eax, edx
LIT '|'
xchg eax, edx
mov ebx, 8
mov ecx, 100
call MID$
xchg eax, edx
LIT '|'
xchg eax, edx
mov ebx, 0
mov ecx, 3
call MID$
xchg eax, edx
LIT '|'
xchg eax, edx
mov ebx, -5
mov ecx, 7
call MID$
xchg eax, edx
LIT '|'
xchg eax, edx
mov ebx, 14
mov ecx, 1
call MID$
xchg eax, edx
LIT '|'
xchg eax, edx
mov ebx, 15
mov ecx, 1
call MID$
mov ebx, 3
mov ecx, 0
call MID$
mov ebx, 3
mov ecx, -1
call MID$
mov ebx, -2147483648
mov ecx, 2147483647
call MID$
mov eax, 0
mov ebx, 1
mov ecx, 4
call MID$
xchg eax, edx
LIT '|'
call Print
; CmpStrings: 1 printed when EAX = EBX (equal), 0 otherwise
%macro CMPLINE 2
jmp %%over
%%a: dd %%aend - %%a - 4
db %1
%%aend:
%%b: dd %%bend - %%b - 4
db %2
%%bend:
%%over:
mov eax, %%a
mov ebx, %%b
call CmpStrings
mov edx, 0
cmp eax, ebx
jne %%ne
mov edx, 1
%%ne:
mov eax, [StringOffset]
mov ebx, edx
call STR$
%endmacro
NEWLINE
LIT 'cmp:'
CMPLINE 'abc', 'abc'
CMPLINE 'abc', 'abd'
CMPLINE 'abc', 'ab'
CMPLINE 'ab', 'abc'
CMPLINE 'a', 'A'
CMPLINE '', ''
; an empty string equals a string that has no memory yet (address 0)
jmp t_empty_over
t_empty: dd 0
t_empty_over:
mov eax, t_empty
mov ebx, 0
call CmpStrings
mov edx, 0
cmp eax, ebx
jne t_ne1
mov edx, 1
t_ne1:
mov eax, [StringOffset]
mov ebx, edx
call STR$
call Print
; Val: the number at the start of a string
%macro VALOF 1
jmp %%over
%%s: dd %%send - %%s - 4
db %1
%%send:
%%over:
mov ebx, %%s
call Val
mov ebx, eax
mov eax, [StringOffset]
call STR$
%endmacro
NEWLINE
LIT 'val:'
VALOF '12ab'
VALOF '   -34'
VALOF '+56 7'
VALOF 'x9'
VALOF ''
VALOF '- 5'
VALOF '2147483647'
VALOF '007'
mov ebx, 0
call Val
mov ebx, eax
mov eax, [StringOffset]
call STR$
call Print
END ASM
