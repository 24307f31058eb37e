; Files by handle: create, write, read back, seek, length by 42h, delete, and
; directories: mkdir, chdir, get current directory, rmdir.
%include "common.inc"
_start:
  say "create"
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, name1
  int 21h
  result
  mov [handle], eax
  say "write"
  mov ah, 40h
  mov ebx, [handle]
  mov ecx, textlen
  mov edx, text
  int 21h
  result
  say "written "
  call print_dec
  sayln ""
  say "close"
  mov ah, 3Eh
  mov ebx, [handle]
  int 21h
  result

  say "open"
  mov ax, 3D02h
  mov edx, name1
  int 21h
  result
  mov [handle], eax
  say "length"
  mov ax, 4202h                 ; seek to the end: the length
  mov ebx, [handle]
  xor ecx, ecx
  xor edx, edx
  int 21h
  result
  say "length "
  call print_dec
  say " dx "
  push eax
  movzx eax, dx
  call print_dec
  pop eax
  sayln ""
  say "seek 6"
  mov ax, 4200h
  mov ebx, [handle]
  xor ecx, ecx
  mov edx, 6
  int 21h
  result
  say "read"
  mov ah, 3Fh
  mov ebx, [handle]
  mov ecx, 100
  mov edx, buffer
  int 21h
  result
  say "read "
  call print_dec
  say ": "
  mov ecx, eax
  mov ah, 40h
  mov ebx, 1
  mov edx, buffer
  int 21h
  say "at end, read"
  mov ah, 3Fh
  mov ebx, [handle]
  mov ecx, 100
  mov edx, buffer
  int 21h
  result
  say "read "
  call print_dec
  sayln ""
  say "seek back 4 from the end"
  mov ax, 4202h
  mov ebx, [handle]
  mov ecx, -1
  mov edx, -4
  int 21h
  result
  say "position "
  call print_dec
  sayln ""
  say "overwrite"
  mov ah, 40h
  mov ebx, [handle]
  mov ecx, 2
  mov edx, patch
  int 21h
  result
  say "truncate at 3"
  mov ax, 4200h
  mov ebx, [handle]
  xor ecx, ecx
  mov edx, 3
  int 21h
  mov ah, 40h
  mov ebx, [handle]
  xor ecx, ecx
  int 21h
  result
  mov ah, 3Eh
  mov ebx, [handle]
  int 21h
  say "close twice"
  mov ah, 3Eh
  mov ebx, [handle]
  int 21h
  result

  say "mkdir"
  mov ah, 39h
  mov edx, dir1
  int 21h
  result
  say "mkdir again"
  mov ah, 39h
  mov edx, dir1
  int 21h
  result
  say "chdir"
  mov ah, 3Bh
  mov edx, dir1
  int 21h
  result
  call show_cwd
  say "create inside"
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, name2
  int 21h
  result
  mov ebx, eax
  mov ah, 3Eh
  int 21h
  say "chdir .."
  mov ah, 3Bh
  mov edx, dotdot
  int 21h
  result
  call show_cwd
  say "rmdir not empty"
  mov ah, 3Ah
  mov edx, dir1
  int 21h
  result
  say "delete by a path in another case"
  mov ah, 41h
  mov edx, name2upper
  int 21h
  result
  say "rmdir"
  mov ah, 3Ah
  mov edx, dir1
  int 21h
  result
  say "chdir to the removed directory"
  mov ah, 3Bh
  mov edx, dir1
  int 21h
  result
  say "delete"
  mov ah, 41h
  mov edx, name1
  int 21h
  result
  say "open deleted"
  mov ax, 3D00h
  mov edx, name1
  int 21h
  result
  say "delete a directory"
  mov ah, 39h
  mov edx, dir1
  int 21h
  mov ah, 41h
  mov edx, dir1
  int 21h
  result
  mov ah, 3Ah
  mov edx, dir1
  int 21h
  say "read a bad handle"
  mov ah, 3Fh
  mov ebx, 33
  mov ecx, 1
  mov edx, buffer
  int 21h
  result
  exit 0

show_cwd:
  mov ah, 47h
  xor dl, dl
  mov esi, buffer
  int 21h
  say "cwd \"
  mov edi, buffer
  xor ecx, ecx
.len:
  cmp byte [edi + ecx], 0
  je .print
  inc ecx
  jmp .len
.print:
  mov ah, 40h
  mov ebx, 1
  mov edx, buffer
  int 21h
  sayln ""
  ret

section .data
name1 db "test.txt", 0
name2 db "inner.dat", 0
name2upper db "\SubDir\INNER.DAT", 0
dir1 db "SubDir", 0
dotdot db "..", 0
text db "Hello file world", 13, 10
textlen equ $ - text
patch db "XY"

section .bss
handle resd 1
buffer resb 128
