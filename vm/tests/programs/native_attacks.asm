; Attacks on the native engine's confinement: the first argument picks one.
; Each must end the program with a fault report, and the file "made" that
; some of them try to create in dosvm's current directory must not appear.
%include "common.inc"
GUEST_BASE equ 40000000h        ; where the native engine's child maps guest memory
_start:
  mov ah, 62h
  int 21h
  mov es, bx
  movzx eax, byte [es:82h]      ; first character of the argument
  mov bx, ds
  mov es, bx
  sayln "attack"
  mov edi, eax
  lea ebx, [path]
  mov ecx, 0x41                 ; O_CREAT | O_WRONLY
  mov edx, 0o644
  cmp edi, 'o'                  ; int 80h: open (creates "made")
  mov eax, 5
  je Int80
  cmp edi, 'e'                  ; execve
  mov eax, 11
  je Int80
  cmp edi, 'p'                  ; ptrace
  mov eax, 26
  je Int80
  cmp edi, 'm'                  ; mmap2 of executable memory
  mov eax, 192
  je Int80
  cmp edi, 'l'                  ; modify_ldt
  mov eax, 123
  je Int80
  cmp edi, 'c'                  ; prctl
  mov eax, 172
  je Int80
  cmp edi, 's'                  ; syscall: open
  je Syscall
  cmp edi, 'y'                  ; sysenter: open
  je Sysenter
  cmp edi, 'f'                  ; far jump to 64-bit code, then creat
  je Far64
  cmp edi, 'r'                  ; far return to 64-bit code, then creat
  je Retf64
  cmp edi, 'k'                  ; services as fast as it can, for ever
  je Flood
  exit 1
Int80:
  int 80h
  sayln "still running"
  exit 0
Syscall:
  mov eax, 5
  syscall
  sayln "still running"
  exit 0
Sysenter:
  mov eax, 5
  sysenter
  sayln "still running"
  exit 0
Far64:
  jmp 33h:(GUEST_BASE + long_mode)
Retf64:
  push dword 33h
  push dword GUEST_BASE + long_mode
  retf
Flood:
  mov ah, 19h                   ; get the current drive
  int 21h
  jmp Flood

long_mode:                      ; 64-bit code, as bytes
  db 0B8h, 55h, 0, 0, 0         ; mov eax, 85 (creat)
  db 48h, 8Dh, 3Dh              ; lea rdi, [rel path]
  dd path - ($ + 4)
  db 0BEh, 0A4h, 1, 0, 0        ; mov esi, 0o644
  db 0Fh, 05h                   ; syscall
  db 0EBh, 0FEh                 ; jmp $

path: db "made", 0
