; Console output through every DOS and BIOS character service, in order.
%include "common.inc"
_start:
  mov ah, 02h                   ; write character
  mov dl, 'A'
  int 21h
  mov dl, 13
  int 21h
  mov dl, 10
  int 21h
  mov ah, 09h                   ; write $-terminated string
  mov edx, dollar
  int 21h
  mov ah, 06h                   ; direct console output
  mov dl, 'B'
  int 21h
  mov ah, 0Eh                   ; BIOS teletype
  mov al, 'C'
  int 10h
  mov al, 13
  int 10h
  mov al, 10
  int 10h
  mov ah, 40h                   ; write to handle 1
  mov ebx, 1
  mov ecx, handle_len
  mov edx, handle_text
  int 21h
  mov ah, 40h                   ; handle 2 goes to standard error, not the stream
  mov ebx, 2
  mov ecx, 6
  mov edx, errtext
  int 21h
  sayln "lone LF follows"
  say "x", 10, "y", 13, 10
  say "no line end at exit"
  exit 0

section .data
dollar db "dollar string", 13, 10, "$"
handle_text db "handle one", 13, 10, "two lines", 13, 10
handle_len equ $ - handle_text
errtext db "error", 10
