; A program started by SHELL in mode 13h draws into its parent's screen:
; the parent fills rows 100-109 with colour 4 and starts SHELLGFX.EXE
; (this program again, with the tail "child"), which sees mode 13h and the
; red band, changes palette entry 4 to 0,0,63, draws rows 120-129 in colour 2
; and prints "child" with the teletype; back in the parent, the band, the
; child's rows and the changed palette stay, and the parent draws rows
; 140-149 in colour 14.
%include "gfx.inc"
%macro band 2                   ; first row, colour: ten rows
  mov edi, 0A0000h + (%1) * 320
  mov ecx, 3200
  mov al, %2
  rep stosb
%endmacro
_start:
  mov ah, 62h                   ; the command tail (PSP selector in BX):
  int 21h                       ; "child" makes this the child
  push ds
  mov ds, bx
  cmp byte [80h], 0
  pop ds
  jne child
  setmode 13h
  band 100, 4
  mov ax, 4B00h
  mov edx, name
  mov ebx, params
  mov dword [params + 6], tail
  mov word [params + 10], 0
  int 21h
  jc .failed
  band 140, 14
  sayln "parent"
  exit 0
.failed:
  sayln "SHELL failed"
  exit 1

child:
  mov ah, 0Fh
  int 10h
  cmp al, 13h
  jne .notGraphics
  cmp byte [0A0000h + 105 * 320], 4
  jne .notGraphics
  mov dx, 3C8h
  mov al, 4
  out dx, al
  inc dx
  xor al, al
  out dx, al
  out dx, al
  mov al, 63
  out dx, al
  band 120, 2
  sayln "child"
  exit 0
.notGraphics:
  sayln "child: not the parent's screen"
  exit 1

section .data
name db "SHELLGFX.EXE", 0
tail db 6, " child", 13
params dd 0
  dw 0
  dd 0
  dw 0
