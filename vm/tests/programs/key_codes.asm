; Every key read by INT 16h AH=00h, as four hex digits a line, until 'q'.
; "ready" is printed once the first test for a key (INT 16h AH=01h) has put
; the terminal into raw mode.
%include "common.inc"
_start:
  mov ah, 01h
  int 16h
  sayln "ready"
.next:
  mov ah, 00h
  int 16h
  call print_hex4
  sayln ""
  cmp al, 'q'
  jne .next
  exit 0
