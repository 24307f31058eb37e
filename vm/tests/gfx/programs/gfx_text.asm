; Characters in mode 13h through the BIOS teletype (INT 10h AH=0Eh): each
; glyph is drawn in the colour BL; CR LF moves to the next 8-pixel text row.
; INT 10h AH=09h draws copies at the cursor without moving it. The
; characters reach standard output as well.
%include "gfx.inc"
%macro tty 2                    ; character, colour
  mov ah, 0Eh
  mov al, %1
  mov bl, %2
  xor bh, bh
  int 10h
%endmacro
_start:
  setmode 13h
  tty 'A', 14
  tty 'B', 14
  tty 13, 0
  tty 10, 0
  tty 'C', 2
  tty 13, 0
  tty 10, 0
  mov ax, 095Ah                 ; "Z" three times in colour 12; the cursor stays
  mov bx, 000Ch
  mov cx, 3
  int 10h
  tty 'D', 9                    ; so the teletype's "D" covers the first "Z"
  exit 0
