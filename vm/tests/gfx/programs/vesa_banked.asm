; VESA mode 101h without the linear frame buffer: the 64 KiB window at
; 0A0000h shows one bank of the frame, chosen with INT 10h AX=4F05h. A yellow
; pixel at (10,100) in bank 0; in bank 4 (from byte 262144: x 384, y 409)
; 6400 bytes of colour 2, the first one then colour 12; back in bank 0 the
; yellow pixel is still there; window B does not exist.
%include "gfx.inc"
%macro window 2                 ; BH function, DX bank
  mov eax, 4F05h
  mov ebx, (%1) << 8
  mov edx, %2
  int 10h
%endmacro
_start:
  mov eax, 4F02h
  mov ebx, 0101h
  int 10h
  say "set 0101h: "
  call print_hex4
  mov eax, 4F03h
  int 10h
  say " current "
  mov eax, ebx
  call print_hex4
  sayln ""
  mov byte [0A0000h + 100 * 640 + 10], 14
  window 0, 4
  say "bank 4: "
  call print_hex4
  mov edi, 0A0000h
  mov ecx, 6400
  mov al, 2
  rep stosb
  mov byte [0A0000h], 12
  window 1, 0
  say " get: "
  movzx eax, dx
  call print_dec
  sayln ""
  window 0, 0
  say "bank 0 pixel 10,100: "
  movzx eax, byte [0A0000h + 100 * 640 + 10]
  call print_dec
  sayln ""
  mov eax, 4F05h                ; window B
  mov ebx, 0001h
  xor edx, edx
  int 10h
  say "window B: "
  call print_hex4
  sayln ""
  window 0, 64                  ; beyond the 4 MiB frame
  say "bank 64: "
  call print_hex4
  sayln ""
  exit 0
