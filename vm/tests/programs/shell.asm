; SHELL (INT 21h AH=4Bh): a program of the machine inside the root runs and
; returns its exit code; COMMAND.COM /C does the same; a host command is run
; only with --allow-host-shell (the shell_host case).
%include "common.inc"
%macro exec 2                   ; program name, command tail
  mov ax, 4B00h
  mov edx, %1
  mov ebx, params
  mov dword [params + 6], %2
  mov word [params + 10], 0
  int 21h
%endmacro
_start:
  say "child.exe: "
  exec n_child, tail1
  result
  mov ah, 4Dh
  int 21h
  say "return code "
  movzx eax, al
  call print_dec
  sayln ""
  say "COMMAND.COM /C CHILD: "
  exec n_command, tail2
  result
  mov ah, 4Dh
  int 21h
  say "return code "
  movzx eax, al
  call print_dec
  sayln ""
  say "host command: "
  exec n_command, tail3
  result
  exit 0

section .data
n_child db "child.exe", 0
n_command db "C:\COMMAND.COM", 0
tail1 db 8, " one two", 13
tail2 db 11, " /C CHILD x", 13
tail3 db 21, " /C echo host-command", 13
params dd 0
  dw 0
  dd 0
  dw 0
