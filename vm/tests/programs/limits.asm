; The limits of a run; the first argument picks one:
;   w  writes 256 KiB blocks to big.dat until a limit stops it
;   g  seeks almost 2 GiB into grown.dat and writes one byte (the file would grow)
;   f  creates new files f00, f01, ... until a limit stops it
;   d  prints its depth and runs itself by SHELL with "d", one level deeper
;   k  stores 300 keys with INT 16h AH=05h and counts those taken, reads one
;   l  prints 17,000 x without a line end, a backspace, then "!" CR LF
;   n  prints with INT 21h AH=09h from 16 MiB on: memory that holds no "$"
;      (only NULs, which the output drops) up to its end
%include "common.inc"
_start:
  first_argument
  cmp al, 'w'
  je write_blocks
  cmp al, 'g'
  je grow_file
  cmp al, 'f'
  je create_files
  cmp al, 'd'
  je shell_deeper
  cmp al, 'k'
  je store_keys
  cmp al, 'l'
  je long_line
  cmp al, 'n'
  je no_dollar
  exit 1

write_blocks:
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, n_big
  int 21h
  jc fail
  mov ebx, eax
  xor esi, esi
.next:
  mov ah, 40h
  mov ecx, 40000h
  mov edx, buffer
  int 21h
  jc fail
  inc esi
  say "block "
  mov eax, esi
  call print_dec
  sayln " written"
  jmp .next

grow_file:
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, n_grown
  int 21h
  jc fail
  mov ebx, eax
  mov ax, 4200h
  mov cx, 7FFFh                 ; CX:DX = 7FFF0000h
  xor dx, dx
  int 21h
  jc fail
  sayln "seek ok"
  mov ah, 40h
  mov ecx, 1
  mov edx, buffer
  int 21h
  sayln "the byte was written"
  exit 0

create_files:
  xor esi, esi
.next:
  mov eax, esi
  aam                           ; AH tens, AL units
  add ax, 3030h
  mov [n_file + 1], ah
  mov [n_file + 2], al
  mov ah, 5Bh
  xor ecx, ecx
  mov edx, n_file
  int 21h
  jc fail
  mov ebx, eax
  mov ah, 3Eh
  int 21h
  say "created "
  mov ecx, 3
  mov edx, n_file
  mov ah, 40h
  mov ebx, 1
  int 21h
  sayln ""
  inc esi
  jmp .next

shell_deeper:
  mov ah, 62h
  int 21h
  mov es, bx
  movzx eax, byte [es:80h]      ; the tail's length: " d", " dd", ... one d per level
  mov bx, ds
  mov es, bx
  sub eax, 2
  say "depth "
  call print_dec
  sayln ""
  mov ecx, eax                  ; the child's tail: one d more
  add ecx, 2
  mov byte [tail + 1], ' '
  mov edi, tail + 2
  mov al, 'd'
  rep stosb
  mov byte [edi], 13
  sub edi, tail + 1
  mov eax, edi
  mov [tail], al
  exec_program n_self, tail
  say "SHELL"
  result
  exit 0

store_keys:
  xor esi, esi
  mov edi, 300
.next:
  mov ah, 05h
  mov cx, 1E61h                 ; 'a'
  int 16h
  test al, al
  jnz .full
  inc esi
.full:
  dec edi
  jnz .next
  say "keys taken "
  mov eax, esi
  call print_dec
  sayln ""
  xor ah, ah
  int 16h
  say "first key "
  call print_hex4
  sayln ""
  exit 0

long_line:
  mov edi, buffer
  mov ecx, 1000
  mov al, 'x'
  rep stosb
  mov esi, 17
.next:
  mov ah, 40h
  mov ebx, 1
  mov ecx, 1000
  mov edx, buffer
  int 21h
  dec esi
  jnz .next
  mov ah, 02h
  mov dl, 8
  int 21h
  sayln "!"
  exit 0

no_dollar:
  mov ah, 09h
  mov edx, 1000000h
  int 21h
  exit 0

fail:
  say "failed"
  stc
  result
  exit 1

section .data
n_big db "big.dat", 0
n_grown db "grown.dat", 0
n_file db "f00", 0
n_self db "limits.exe", 0

section .bss
tail resb 40
buffer resb 40000h
