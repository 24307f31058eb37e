; The text screen as a picture: "Hello, screen" through DOS at the top, an
; "A" in yellow on blue at row 5, column 10, and the last cell (row 24,
; column 79) a blank with a cyan background, both written into the screen memory.
%include "gfx.inc"
_start:
  sayln "Hello, screen"
  mov word [0B8000h + (5 * 80 + 10) * 2], 1E41h   ; "A" on row 5, column 10
  mov word [0B8000h + (24 * 80 + 79) * 2], 3020h  ; the last cell
  exit 0
