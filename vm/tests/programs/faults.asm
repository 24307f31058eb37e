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
