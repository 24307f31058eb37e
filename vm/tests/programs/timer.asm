; The timer interrupt: a handler installed for INT 1Ch with DPMI 0205h is
; called 18.2 times a second; INT 1Ah and INT 21h AH=2Ch tell the time; and
; DPMI 0300h runs a real-mode INT 21h with a real-mode buffer.
%include "common.inc"
_start:
  mov ax, 0204h
  mov bl, 1Ch
  int 31h
  mov [oldsel], cx
  mov [oldoff], edx
  mov ax, 0205h
  mov bl, 1Ch
  mov cx, cs
  mov edx, tick_handler
  int 31h
.wait:
  cmp dword [ticks], 3
  jb .wait
  sayln "three timer interrupts arrived"
  mov ax, 0205h
  mov bl, 1Ch
  mov cx, [oldsel]
  mov edx, [oldoff]
  int 31h
  mov ah, 00h                   ; INT 1Ah: ticks since midnight, below 1800B0h
  int 1Ah
  shl ecx, 16
  mov cx, dx
  cmp ecx, 1800B0h
  jae .bad
  mov ah, 2Ch                   ; INT 21h: the time is plausible
  int 21h
  cmp ch, 23
  ja .bad
  cmp cl, 59
  ja .bad
  sayln "the clock is plausible"
  mov ax, 0100h                 ; DOS memory for a real-mode string
  mov bx, 1
  int 31h
  result
  movzx esi, ax
  shl esi, 4
  mov dword [esi], "real"
  mov dword [esi + 4], " mod"
  mov byte [esi + 8], 'e'
  mov byte [esi + 9], 13
  mov byte [esi + 10], 10
  mov byte [esi + 11], '$'
  mov word [rmregs + 1Ch], 0900h   ; AH=09h
  mov word [rmregs + 14h], 0       ; DX offset 0
  mov [rmregs + 24h], ax           ; DS = the segment
  mov ax, 0300h
  mov bl, 21h
  xor cx, cx
  mov edi, rmregs
  int 31h
  result
  exit 0
.bad:
  sayln "bad clock"
  exit 1

tick_handler:
  inc dword [ticks]
  iretd

section .data
ticks dd 0

section .bss
oldoff resd 1
oldsel resw 1
rmregs resb 50
