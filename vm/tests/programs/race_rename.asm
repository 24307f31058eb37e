; One of two programs on one root (the race case): swaps the directories a
; and sub 20000 times by renaming, while race_create.asm creates a\evil\x.
; sub holds a link evil to outside the root.
%include "common.inc"
_start:
  mov esi, 20000
.next:
  mov ah, 56h
  mov edx, n_a
  mov edi, n_t
  int 21h
  mov ah, 56h
  mov edx, n_sub
  mov edi, n_a
  int 21h
  mov ah, 56h
  mov edx, n_t
  mov edi, n_sub
  int 21h
  dec esi
  jnz .next
  sayln "renamed"
  exit 0

section .data
n_a db "a", 0
n_sub db "sub", 0
n_t db "t", 0
