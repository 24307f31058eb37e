; Keystrokes from --keys: INT 16h test and read, DOS character input and
; buffered line input. The case gives --keys 'ab\x41\e\r\[up]hello\bp\r'.
%include "common.inc"
_start:
  mov ah, 01h                   ; test: a key is there, and stays
  int 16h
  say "test "
  jz .none
  call print_hex4
  sayln ""
  jmp .read
.none:
  sayln "none"
.read:
  mov ah, 00h
  int 16h
  say "read "
  call print_hex4
  sayln ""
  mov ah, 08h                   ; DOS read without echo: 'b'
  int 21h
  say "dos "
  movzx eax, al
  call print_hex4
  sayln ""
  mov ah, 01h                   ; DOS read with echo: 'A'
  int 21h
  sayln ""
  mov ah, 10h                   ; Esc
  int 16h
  say "esc "
  call print_hex4
  sayln ""
  mov ah, 00h                   ; CR
  int 16h
  say "enter "
  call print_hex4
  sayln ""
  mov ah, 00h                   ; the up arrow: extended key, ASCII 0
  int 16h
  say "up "
  call print_hex4
  sayln ""
  mov ah, 0Ah                   ; a line with a backspace in it
  mov edx, linebuf
  int 21h
  say "line "
  movzx ecx, byte [linebuf + 1]
  mov eax, ecx
  call print_dec
  say ": "
  mov ah, 40h
  mov ebx, 1
  mov edx, linebuf + 2
  int 21h
  sayln ""
  mov ah, 01h                   ; no more keys: the test finds none
  int 16h
  jz .empty
  sayln "still a key"
  exit 1
.empty:
  sayln "no more keys"
  mov ah, 00h                   ; and a wait answers CR at once
  int 16h
  say "wait "
  call print_hex4
  sayln ""
  exit 0

section .data
linebuf db 20, 0
  times 22 db 0
