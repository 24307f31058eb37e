; Started by shell.asm: prints its command tail and ends with exit code 7.
%include "common.inc"
_start:
  mov ah, 62h
  int 21h
  mov es, bx
  movzx ecx, byte [es:80h]
  say "child got ["
  mov edx, 81h
  call print_es
  sayln "]"
  exit 7
