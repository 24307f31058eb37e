; Text that a terminal must never take for its own commands: code page 437
; characters, escape sequences (a clipboard write, a screen clear, a window
; title), control characters, through each way of printing. The first
; argument picks:
;   p  the text on handle 1 (INT 21h AH=40h), by INT 21h AH=02h, by the
;      teletype INT 10h AH=0Eh, and on handle 2
;   s  SHELL of a name that holds an escape sequence
%include "common.inc"
_start:
  first_argument
  cmp al, 's'
  je ShellEscape
  mov ah, 40h
  mov ebx, 1
  mov ecx, handle_text_len
  mov edx, handle_text
  int 21h
  mov esi, dl_text
.dos:
  mov dl, [esi]
  test dl, dl
  jz .tty
  mov ah, 02h
  int 21h
  inc esi
  jmp .dos
.tty:
  mov esi, tty_text
.next:
  mov al, [esi]
  test al, al
  jz .error
  mov ah, 0Eh
  xor ebx, ebx
  int 10h
  inc esi
  jmp .next
.error:
  mov ah, 40h
  mov ebx, 2
  mov ecx, error_text_len
  mov edx, error_text
  int 21h
  exit 0

ShellEscape:
  exec_program shell_name, empty_tail
  exit 0

handle_text db "box ", 0C9h, 0CDh, 0BBh, " esc ", 1Bh, "]52;c;aGVsbG8=", 7, " csi ", 1Bh, "[2J ctl ", 1, 7Fh, 9, "|", 13, 10
handle_text_len equ $ - handle_text
dl_text db "dl ", 0B0h, 0DBh, 1Bh, "[m", 13, 10, 0
tty_text db "tty ", 1Bh, "[H", 0E0h, 13, 10, 0
error_text db "err ", 1Bh, "]0;title", 7, 13, 10
error_text_len equ $ - error_text
shell_name db 1Bh, "]52;c;aGk=", 0
empty_tail db 0, 13
