; The PSP: command tail at offset 80h, environment selector at 2Ch and, after
; the environment strings, the program's path; also the DOS version, drive
; and current directory. The case gives the arguments "one  Two".
%include "common.inc"
_start:
  mov ah, 62h
  int 21h
  mov es, bx
  movzx ecx, byte [es:80h]
  say "tail length "
  mov eax, ecx
  call print_dec
  say " ["
  push ds
  push es
  pop ds
  mov ah, 40h
  mov ebx, 1
  mov edx, 81h
  int 21h
  pop ds
  sayln "]"
  mov al, [es:81h + ecx]
  movzx eax, al
  say "tail ends with "
  call print_hex4
  sayln ""
  mov es, [es:2Ch]              ; the environment: strings, 0, word count, path
  xor esi, esi
.skip:
  cmp word [es:esi], 0
  je .found
  inc esi
  jmp .skip
.found:
  add esi, 4
  mov edi, esi
.len:
  cmp byte [es:edi], 0
  je .print
  inc edi
  jmp .len
.print:
  mov ecx, edi
  sub ecx, esi
  say "program "
  push ds
  push es
  pop ds
  mov ah, 40h
  mov ebx, 1
  mov edx, esi
  int 21h
  pop ds
  sayln ""
  mov ax, ds
  mov es, ax
  mov ah, 30h
  int 21h
  say "dos "
  call print_hex4
  sayln ""
  mov ah, 19h
  int 21h
  say "drive "
  movzx eax, al
  call print_dec
  sayln ""
  exit 0
