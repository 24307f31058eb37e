; Text output through INT 10h AH=02h, 03h, 0Eh, 13h and INT 21h AH=02h, mixed
; with the other services that show the screen or the output stream; the
; first argument picks a part:
;   o  the order of output and other services: AH=40h, AH=09h, a read of the
;      screen by AH=08h and straight from 0B8000h right after output
;   s  scrolling at the bottom in colours, the stream rule after a scroll,
;      AH=13h in its four modes and with control characters
;   h  a handler of the program's own for INT 10h that counts and chains
;   g  AH=13h with the string in the page kept unmapped under the stack
;   b  output, then AH=13h with a string outside memory
;   f  output, then a divide error
;   t  output, then a loop until the timeout
;   e  output, then the end
;   n  the numbers 1 to 9000, a line each, by the teletype alone
;   x  output, a copy of this program (sub.exe) started by SHELL with "e",
;      then output again
%include "common.inc"
_start:
  first_argument
  cmp al, 'o'
  je Order
  cmp al, 's'
  je Scroll
  cmp al, 'h'
  je OwnHandler
  cmp al, 'g'
  je GuardString
  cmp al, 'b'
  je BadString
  cmp al, 'f'
  je FaultAfter
  cmp al, 't'
  je TimeoutAfter
  cmp al, 'e'
  je ExitAfter
  cmp al, 'n'
  je Numbers
  cmp al, 'x'
  je AroundShell
  exit 1

%macro tty 1                    ; one character by INT 10h AH=0Eh
  mov ah, 0Eh
  mov al, %1
  int 10h
%endmacro

%macro dos_char 1               ; one character by INT 21h AH=02h
  mov ah, 02h
  mov dl, %1
  int 21h
%endmacro

%macro cursor 1                 ; INT 10h AH=02h to DH:DL = %1
  mov ah, 02h
  xor bh, bh
  mov dx, %1
  int 10h
%endmacro

%macro write_string 4           ; INT 10h AH=13h: AL mode, BL attribute, DX position, string
  mov ax, 1300h | (%1)
  mov bl, %2
  mov dx, %3
  mov ecx, %4_len
  mov ebp, %4
  int 10h
%endmacro

Order:
  tty 'a'
  dos_char 'b'
  mov [dos_al], al
  mov ah, 40h
  mov ebx, 1
  mov ecx, 1
  mov edx, text_c
  int 21h
  mov ah, 09h
  mov edx, text_d
  int 21h
  mov ah, 03h
  int 10h
  mov [cursor_a], dx
  mov [shape], cx
  cursor 0003h
  mov ah, 08h
  int 10h
  mov [cell], ax
  cursor 0004h
  tty 'e'
  mov ax, [0B8000h + 4 * 2]
  mov [direct_e], ax
  write_string 1, 1Eh, 0200h, hij
  mov ax, [0B8000h + (2 * 80 + 1) * 2]
  mov [direct_i], ax
  mov ah, 03h
  int 10h
  mov [cursor_b], dx
  cursor 0400h
  say "al "
  mov ax, [dos_al]
  call print_hex4
  say " cursor "
  mov ax, [cursor_a]
  call print_hex4
  say " shape "
  mov ax, [shape]
  call print_hex4
  say " cell "
  mov ax, [cell]
  call print_hex4
  say " direct "
  mov ax, [direct_e]
  call print_hex4
  say " "
  mov ax, [direct_i]
  call print_hex4
  say " after "
  mov ax, [cursor_b]
  call print_hex4
  sayln ""
  exit 0

Scroll:
  cursor 1700h
  write_string 1, 4Eh, 1700h, red
  tty 13
  tty 10
  write_string 1, 2Fh, 1800h, green
  tty 13
  tty 10                        ; scrolls: the new line in the attribute at the cursor
  tty 'x'
  cursor 1800h                  ; column 0 after the scroll: the line ends
  tty 'y'
  write_string 0, 1Fh, 0A05h, zz
  write_string 3, 0, 0C00h, pq_cells
  write_string 2, 0, 0D00h, r_cells
  write_string 1, 1Ch, 0F00h, controls  ; TAB takes the colour, BEL neither colour nor cell
  exit 0

OwnHandler:
  mov ax, 0204h
  mov bl, 10h
  int 31h
  mov [old10 + 4], cx
  mov [old10], edx
  mov ax, 0205h
  mov bl, 10h
  mov cx, cs
  mov edx, handler10
  int 31h
  tty 'A'
  tty 'B'
  mov ah, 03h
  int 10h
  write_string 1, 07h, 0002h, cd
  cursor 0100h
  say "calls "
  mov eax, [calls]
  call print_dec
  sayln ""
  exit 0
handler10:
  inc dword [calls]
  jmp far [old10]

GuardString:
  mov ax, 1301h
  mov bl, 07h
  mov dx, 0100h
  mov ecx, 3
  mov ebp, 100000h              ; the page under the stack
  int 10h
  sayln "done"
  exit 0

BadString:
  tty 'p'
  tty 'r'
  dos_char 'e'
  mov ax, 1301h
  mov bl, 07h
  mov dx, 0100h
  mov ecx, 5
  mov ebp, 0F0000000h
  int 10h
  exit 0

FaultAfter:
  tty 'p'
  dos_char 'r'
  tty 'e'
  xor ecx, ecx
  div ecx
  exit 0

TimeoutAfter:
  tty 't'
  dos_char 'i'
  tty 'c'
  tty 'k'
.wait:
  jmp .wait

ExitAfter:
  tty 'b'
  tty 'y'
  dos_char 'e'
  exit 0

AroundShell:
  tty 'p'
  dos_char 'r'
  tty 'e'
  exec_program sub_name, sub_tail
  tty 'p'
  tty 'o'
  dos_char 's'
  tty 't'
  exit 0

Numbers:
  mov esi, 1
.line:
  mov eax, esi
  mov ebx, 10
  xor ecx, ecx
.digit:                         ; the digits onto the stack, lowest first
  xor edx, edx
  div ebx
  push edx
  inc ecx
  test eax, eax
  jnz .digit
.put:
  pop eax
  add al, '0'
  mov ah, 0Eh
  int 10h
  loop .put
  tty 13
  tty 10
  inc esi
  cmp esi, 9000
  jbe .line
  exit 0

section .data
text_c db "c"
text_d db "d$"
hij db "hij"
hij_len equ $ - hij
red db "red"
red_len equ $ - red
green db "green"
green_len equ $ - green
zz db "zz"
zz_len equ $ - zz
pq_cells db "P", 5Eh, "Q", 3Ah
pq_cells_len equ ($ - pq_cells) / 2
r_cells db "R", 71h
r_cells_len equ ($ - r_cells) / 2
controls db "a", 9, "b", 7, "c"
controls_len equ $ - controls
cd db "CD"
cd_len equ $ - cd
sub_name db "sub.exe", 0
sub_tail db 2, " e", 13
calls dd 0
old10 dd 0
  dw 0

section .bss
dos_al resw 1
cursor_a resw 1
cursor_b resw 1
shape resw 1
cell resw 1
direct_e resw 1
direct_i resw 1
