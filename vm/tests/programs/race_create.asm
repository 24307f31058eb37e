; The other program of the race case: creates (and deletes) a\evil\x and
; makes a\evil\d 20000 times while race_rename.asm swaps a and sub.
%include "common.inc"
_start:
  mov esi, 20000
.next:
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, n_file
  int 21h
  jc .mkdir
  mov ebx, eax
  mov ah, 3Eh
  int 21h
  mov ah, 41h
  mov edx, n_file
  int 21h
.mkdir:
  mov ah, 39h
  mov edx, n_dir
  int 21h
  dec esi
  jnz .next
  sayln "created"
  exit 0

section .data
n_file db "a\evil\x", 0
n_dir db "a\evil\d", 0
