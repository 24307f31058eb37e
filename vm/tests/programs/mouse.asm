; The mouse driver: reset, show and hide, position and buttons, ranges. The
; case gives --mouse 10,20,1.
%include "common.inc"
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
  xor ax, ax
  int 33h
  say "reset "
  call print_hex4
  say " buttons "
  movzx eax, bx
  call print_dec
  sayln ""
  mov ax, 0001h
  int 33h
  mov ax, 0002h
  int 33h
  show_mouse
  mov ax, 0004h                 ; move to 300,150
  mov cx, 300
  mov dx, 150
  int 33h
  show_mouse
  mov ax, 0007h                 ; x range 0-99: the position is clamped
  xor cx, cx
  mov dx, 99
  int 33h
  mov ax, 0008h                 ; y range 160-199
  mov cx, 199
  mov dx, 160
  int 33h
  show_mouse
  exit 0
