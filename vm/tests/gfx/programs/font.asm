; Every character code on the text screen: rows 2-17 hold codes 0-255,
; 16 to a row with a blank between, white on black; row 20 a line of text
; in light green.
%include "gfx.inc"
_start:
  xor eax, eax                  ; code
.cell:
  mov ebx, eax
  shr ebx, 4
  add ebx, 2                    ; row
  imul ebx, 80
  mov ecx, eax
  and ecx, 15
  shl ecx, 1                    ; column: 2 * (code mod 16)
  add ebx, ecx
  mov byte [0B8000h + ebx * 2], al
  mov byte [0B8000h + ebx * 2 + 1], 0Fh
  inc eax
  cmp eax, 256
  jb .cell
  mov esi, line
  mov edi, 0B8000h + 20 * 160
.text:
  lodsb
  test al, al
  jz .done
  mov ah, 0Ah
  stosw
  jmp .text
.done:
  exit 0
section .data
line db "The quick brown fox jumps over the lazy dog: 0123456789 (g,j,p,q,y)!", 0
