; SHELL (INT 21h AH=4Bh): a program of the machine inside the root runs and
; returns its exit code; COMMAND.COM /C does the same; a host command is run
; only with --allow-host-shell (the shell_host case).
%include "common.inc"
%macro show_return_code 0
  mov ah, 4Dh
  int 21h
  say "return code "
  movzx eax, al
  call print_dec
  sayln ""
%endmacro
_start:
  say "child.exe: "
  exec_program n_child, tail1
  result
  show_return_code
  say "COMMAND.COM /C CHILD: "
  exec_program n_command, tail2
  result
  show_return_code
  say "host command: "
  exec_program n_command, tail3
  result
  exit 0

section .data
n_child db "child.exe", 0
n_command db "C:\COMMAND.COM", 0
tail1 db 8, " one two", 13
tail2 db 14, " /C CHILD x  y", 13
tail3 db 21, " /C echo host-command", 13
