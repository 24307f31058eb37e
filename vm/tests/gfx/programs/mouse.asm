; The mouse driver with a scripted mouse (the case gives
; --mouse "10,20,0;30,40,1;700,300,2"): each position read takes the next
; state, clamped to the text screen's 640x200 grid; the last one stays; a
; position the program sets stays; mode 13h limits the mouse to 320x200,
; also after a reset of the driver.
%include "gfx.inc"
%macro show_mouse 0
  mov ax, 0003h
  int 33h
  say "buttons "
  movzx eax, bx
  call print_dec
  say " x "
  movzx eax, cx
  call print_dec
  say " y "
  movzx eax, dx
  call print_dec
  sayln ""
%endmacro
_start:
  xor eax, eax
  int 33h
  say "reset "
  call print_hex4
  say " buttons "
  movzx eax, bx
  call print_dec
  sayln ""
  show_mouse
  show_mouse
  show_mouse
  show_mouse
  mov ax, 0004h
  mov cx, 100
  mov dx, 50
  int 33h
  show_mouse
  setmode 13h
  say "mode 13h: "
  show_mouse
  mov ax, 0004h
  mov cx, 400
  mov dx, 300
  int 33h
  show_mouse
  xor eax, eax                  ; a reset keeps the range of the mode
  int 33h
  mov ax, 0004h
  mov cx, 639
  mov dx, 300
  int 33h
  say "after reset: "
  show_mouse
  exit 0
