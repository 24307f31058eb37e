; 100 million instructions of tight loop, and the timer ticks at 0x46C move.
%include "common.inc"
_start:
  mov ecx, 50000000
.loop:
  dec ecx
  jnz .loop
  sayln "100M instructions done"
  mov eax, [46Ch]
.tick:
  cmp eax, [46Ch]
  je .tick
  sayln "the timer ticks"
  exit 0
