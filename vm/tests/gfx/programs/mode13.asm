; Mode 13h: pixels written straight into the frame at 0A0000h and through
; the BIOS (INT 10h AH=0Ch/0Dh), over the power-on palette.
;  - the 16 text colours as 16 bars, 20 pixels wide, rows 0-49
;  - the grey ramp (colours 16-31) as 16 bars, rows 50-59
;  - a white diagonal from (0,60) to (139,199)
;  - a red 1-pixel frame around the screen's edge, drawn with INT 10h AH=0Ch
;  - colour 40 (the hue wheel) filling the box 200-299 x 100-149
%include "gfx.inc"
_start:
  setmode 13h
  mov edi, 0A0000h              ; bars: colour = x / 20
  xor ebx, ebx                  ; y
.barRow:
  xor ecx, ecx                  ; x
.barCol:
  mov eax, ecx
  xor edx, edx
  push ebx
  mov ebx, 20
  div ebx
  pop ebx
  cmp ebx, 50
  jb .text
  add eax, 16                   ; rows 50-59: the grey ramp
.text:
  mov [edi], al
  inc edi
  inc ecx
  cmp ecx, 320
  jb .barCol
  inc ebx
  cmp ebx, 60
  jb .barRow

  xor ecx, ecx                  ; the diagonal
.diag:
  mov eax, ecx
  add eax, 60
  imul eax, 320
  mov byte [0A0000h + eax + ecx], 15
  inc ecx
  cmp ecx, 140
  jb .diag

  xor ecx, ecx                  ; the frame, by the BIOS
.top:
  mov ax, 0C04h
  xor edx, edx
  int 10h
  mov ax, 0C04h
  mov dx, 199
  int 10h
  inc ecx
  cmp ecx, 320
  jb .top
  xor edx, edx
.side:
  mov ax, 0C04h
  xor ecx, ecx
  int 10h
  mov ax, 0C04h
  mov cx, 319
  int 10h
  inc edx
  cmp edx, 200
  jb .side

  mov edi, 0A0000h + 100 * 320 + 200   ; the box of colour 40
  mov edx, 50
.box:
  mov ecx, 100
  mov al, 40
  push edi
  rep stosb
  pop edi
  add edi, 320
  dec edx
  jnz .box

  mov ah, 0Dh                   ; read back two pixels through the BIOS
  mov cx, 250
  mov dx, 120
  int 10h
  movzx eax, al
  say "pixel 250,120 = "
  call print_dec
  sayln ""
  mov ah, 0Dh
  mov cx, 0
  mov dx, 100
  int 10h
  movzx eax, al
  say "pixel 0,100 = "
  call print_dec
  sayln ""
  exit 0
