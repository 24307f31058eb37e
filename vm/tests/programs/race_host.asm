; The race_host case: creates sub\x 20000 times while a host process swaps
; the directory sub with a link to outside the root, again and again.
%include "common.inc"
_start:
  mov esi, 20000
.next:
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, n_file
  int 21h
  jc .again
  mov ebx, eax
  mov ah, 3Eh
  int 21h
.again:
  dec esi
  jnz .next
  sayln "created"
  exit 0

section .data
n_file db "sub\x", 0
