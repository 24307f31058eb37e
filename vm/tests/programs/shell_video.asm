; The screen is one for a program and the programs it starts by SHELL: what
; the child sets (the cursor's shape, its place) is what the parent finds.
; Run without arguments it starts itself with "c" and reads the state back.
%include "common.inc"
_start:
  first_argument
  cmp al, 'c'
  je child
  mov edi, ownpath
  call own_program_path
  exec_program ownpath, tail
  say "SHELL"
  result
  mov ah, 03h                   ; the cursor as the child left it
  xor bh, bh
  int 10h
  push edx
  say "cursor shape "
  movzx eax, cx
  call print_hex4
  say ", row "
  pop edx
  movzx eax, dh
  call print_dec
  say ", column "
  movzx eax, dl
  call print_dec
  sayln ""
  exit 0

child:
  mov ah, 01h                   ; a block cursor
  mov cx, 000Fh
  int 10h
  mov ah, 02h
  xor bh, bh
  mov dx, 0A05h                 ; row 10, column 5
  int 10h
  exit 3

section .data
tail db 2, " c", 13
section .bss
ownpath resb 256
