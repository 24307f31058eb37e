; Processor faults: the first argument picks one; each must be reported with
; the nearest label before the faulting instruction.
%include "common.inc"
_start:
  first_argument
  cmp al, 'd'
  je Sub0
  cmp al, 'm'
  je Sub1
  cmp al, 'u'
  je Sub2
  cmp al, 's'
  je Sub3
  cmp al, 'j'
  je Sub4
  cmp al, 't'
  je Sub5
  cmp al, 'D'
  je Sub6
  cmp al, 'P'
  je Sub7
  cmp al, 'G'
  je Sub8
  cmp al, 'i'
  je Sub9
  cmp al, 'k'
  je Sub10
  cmp al, 'x'
  je Sub11
  cmp al, 'h'
  je Sub12
  exit 1
Sub0:
  xor ecx, ecx
  mov eax, 7
iflabel3:
  div ecx
Sub1:
  mov ebx, 0F0000000h
  nop
iflabel4:
  mov [ebx], eax
Sub2:
  nop
  ud2
Sub3:
  call Sub3
Sub4:
  mov eax, 0C0000000h
  jmp eax
Sub5:
  mov byte [46Ch + 3], 0        ; the BIOS data area may be written
  mov dword [5000h + 80h], 0    ; and the PSP
  mov dword [1010h], 0          ; the descriptor table may not

; Faults right after the bytes of an INT (CDh n) that end an immediate:
; each is the fault it is, not an INT n.
Sub6:
  xor ebx, ebx
  mov eax, 7
  xor edx, edx
  mov ecx, 0CD0000h             ; B9 00 00 CD 00
iflabel6:
  div ebx
Sub7:
  mov ebx, 0F0000000h
  mov ecx, 0ECD0000h            ; B9 00 00 CD 0E
iflabel7:
  mov [ebx], eax
Sub8:
  mov ecx, 0DCD0000h            ; B9 00 00 CD 0D
iflabel8:
  jmp 0F8h:0                    ; no segment has that selector
; The same vectors raised by INT: the program goes on (no service for them).
Sub9:
  int 0
  int 0Dh
  int 0Eh
  mov ecx, 1
  xor edx, edx
  mov eax, 7
  int 0                         ; followed by a divide that does not fault
  div ecx
  call print_dec
  sayln " after INT 0, 0Dh and 0Eh"
  exit 0

; A stack whose segment ends at 4 KiB: a push above its limit.
Sub10:
  mov ax, 0000h
  mov cx, 1
  int 31h
  mov bx, ax
  mov ax, 0008h                 ; limit 0FFFh
  xor cx, cx
  mov dx, 0FFFh
  int 31h
  mov ss, bx
  mov esp, 2000h
iflabel10:
  push eax
; An unmasked SIMD exception: a division by zero with ZM clear.
Sub11:
  mov dword [Mxcsr], 1F80h & ~200h
  ldmxcsr [Mxcsr]
  xorps xmm1, xmm1
  mov dword [One], 3F800000h
  movss xmm0, [One]
iflabel11:
  divss xmm0, xmm1
; A read through the host's own flat data selector (2Bh): the address
; the program used is reported.
Sub12:
  mov ax, 2Bh
  mov ds, ax
iflabel12:
  mov eax, [3FFEF0h]

section .data
Mxcsr dd 0
One dd 0
