; The alignment-check flag (EFLAGS bit 18): a program may set and clear it
; (the usual test for a 486), and with it set, services, timer interrupts
; and misaligned loads and stores all work: the flag checks nothing.
%include "common.inc"
kAc equ 40000h
_start:
  pushfd                        ; the 486 test: does the flag change?
  pop eax
  mov ebx, eax
  xor eax, kAc
  push eax
  popfd
  pushfd
  pop eax
  push ebx                      ; as it was
  popfd
  xor eax, ebx
  test eax, kAc
  jz .fixed
  sayln "the flag changes"
.fixed:
  call set_ac
  sayln "a service with the flag set"
  call set_ac
  mov ax, 0205h                 ; a timer handler, run with the flag set
  mov bl, 1Ch
  mov cx, cs
  mov edx, tick_handler
  int 31h
  call set_ac
.wait:
  cmp dword [ticks], 3
  jb .wait
  call set_ac
  mov esi, Buffer + 1           ; misaligned: a doubleword at an odd address
  mov dword [esi], 12345678h
  mov eax, [esi]
  add word [esi + 5], 1         ; a word at an even address + 1
  movzx ebx, word [esi + 5]
  add eax, ebx
  pushfd                        ; the flag as the program set it
  pop edx
  call print_hex
  sayln " from misaligned accesses after three timer interrupts"
  test edx, kAc
  jz .cleared
  sayln "the flag is still set"
  exit 0
.cleared:
  sayln "the flag was cleared"
  exit 0

set_ac:                         ; sets the flag (preserves everything else)
  pushfd
  or dword [esp], kAc
  popfd
  ret

tick_handler:
  inc dword [ticks]
  iretd

section .data
ticks dd 0
Buffer times 16 db 0
