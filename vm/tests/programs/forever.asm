; A runaway loop: stopped by --timeout or --max-instructions.
%include "common.inc"
_start:
  sayln "looping"
Label0:
  inc eax
  jmp Label0
