; Services one after another, each a round trip between dosvm and the
; native engine's child: 20,000 INT 60h to a handler that counts them, then
; the count. On one processor every hand-over sleeps and is woken by the
; other side: a wake-up lost hangs the run.
%include "common.inc"
_start:
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  mov edx, handler
  int 31h
  mov ecx, 20000
.again:
  int 60h
  dec ecx
  jnz .again
  mov eax, [count]
  call print_dec
  sayln " services"
  exit 0
handler:
  inc dword [count]
  iretd

section .bss
count: resd 1
