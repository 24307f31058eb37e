; Started by shell.asm: prints its command tail and ends with exit code 7.
%include "common.inc"
_start:
  mov ah, 62h
  int 21h
  mov es, bx
  movzx ecx, byte [es:80h]
  say "child got ["
  push ds
  push es
  pop ds
  mov ah, 40h
  mov ebx, 1
  mov edx, 81h
  int 21h
  pop ds
  sayln "]"
  exit 7
