' Number functions, the command tail, the clock and the keyboard, called
' directly. Run with the arguments of lib_system.args and the keys of
' lib_system.keys.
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
%macro NUM 0
mov ebx, eax
mov eax, [StringOffset]
call STR$
%endmacro
NEWLINE
LIT 'sgn abs:'
mov eax, -9
call SGN
NUM
mov eax, 0
call SGN
NUM
mov eax, 12345
call SGN
NUM
mov eax, -9
call $ABS
NUM
mov eax, 9
call $ABS
NUM
call Print
NEWLINE
LIT '['
call Getcommandline
LIT ']'
call Print
; RND(6) 6000 times: never outside 0..5, and every value comes up
mov ecx, 6000
t_rnd_next:
mov ax, 6
call RND
cmp eax, 5
ja t_rnd_bad
inc byte [t_seen + eax]
loop t_rnd_next
NEWLINE
LIT 'rnd range ok, seen:'
mov edx, 0
t_seen_next:
movzx ebx, byte [t_seen + edx]
cmp ebx, 0
je t_seen_zero
mov ebx, 1
t_seen_zero:
call STR$
inc edx
cmp edx, 6
jb t_seen_next
mov eax, [StringOffset]
LIT ' rnd(0):'
mov eax, 0
call RND
NUM
call Print
jmp t_rnd_done
t_rnd_bad:
NEWLINE
LIT 'rnd out of range'
call Print
t_rnd_done:
; the same seeds give the same numbers, 0 seeds still give numbers
mov word [Rand1], 0
mov word [Rand2], 0
mov word [Rand3], 0
mov ax, 60000
call RND
mov [t_first], eax
mov ax, 60000
call RND
mov [t_second], eax
mov word [Rand1], 0
mov word [Rand2], 0
mov word [Rand3], 0
mov ax, 60000
call RND
mov edx, eax
NEWLINE
cmp edx, [t_first]
jne t_not_same
mov eax, [t_first]
cmp eax, [t_second]
je t_not_same
mov eax, [StringOffset]
LIT 'rnd repeats after reseeding'
jmp t_same_done
t_not_same:
mov eax, [StringOffset]
LIT 'rnd does not repeat'
t_same_done:
call Print
call Timer
mov edx, eax
NEWLINE
cmp edx, 8640000
jae t_timer_bad
LIT 'timer in range'
jmp t_timer_done
t_timer_bad:
LIT 'timer out of range'
t_timer_done:
call Print
; keys: "ab" waiting; Inkey takes a, INKEY$ takes b, then nothing is left
NEWLINE
LIT 'keys:'
call Inkey
NUM
LIT '['
call INKEY$
LIT ']'
call Inkey
NUM
LIT '['
call INKEY$
LIT ']'
call Print
jmp t_data_over
t_seen: times 6 db 0
t_first: dd 0
t_second: dd 0
t_data_over:
END ASM
