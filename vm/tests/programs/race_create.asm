; The creating side of the race cases: creates the file its argument names
; 20000 times (errors are expected while the tree changes under it), while
; another program or a host process swaps directories of the root.
%include "common.inc"
_start:
  mov ah, 62h                   ; the argument, after the tail's blank, ends at CR
  int 21h
  mov es, bx
  mov esi, 82h
  mov edi, name
.copy:
  mov al, [es:esi]
  cmp al, 13
  je .copied
  mov [edi], al
  inc esi
  inc edi
  jmp .copy
.copied:
  mov byte [edi], 0
  mov bx, ds
  mov es, bx
  mov esi, 20000
.next:
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, name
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

section .bss
name resb 128
