; A long tight loop ends, and the timer ticks at 0x46C move while the program waits.
%include "common.inc"
_start:
  mov ecx, 5000000
.loop:
  dec ecx
  jnz .loop
  sayln "the loop ended"
  mov eax, [46Ch]
.tick:
  cmp eax, [46Ch]
  je .tick
  sayln "the timer ticks"
  exit 0
