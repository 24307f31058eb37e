; Processor faults: the first argument picks one; each must be reported with
; the nearest label before the faulting instruction.
%include "common.inc"
_start:
  mov ah, 62h
  int 21h
  mov es, bx
  mov al, [es:82h]              ; first character of the argument
  mov bx, ds
  mov es, bx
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
