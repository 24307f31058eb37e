; A far jump with a register operand (FF /5, mod 3), which no processor
; runs: the run ends with an invalid opcode naming the code, after what the
; program printed.
%include "common.inc"
_start:
  sayln "before"
  db 0FFh, 0EBh                 ; jmp far ebx
  exit 0
