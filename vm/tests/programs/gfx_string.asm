; INT 10h AH=13h in the graphics mode 13h: the glyphs in the colour of BL
; (AL=1) or of each pair's attribute (AL=3), nothing written into the text
; screen at 0B8000h. The cells are read back pixel by pixel (AH=0Dh).
%include "common.inc"
_start:
  mov word [0B8000h], 0741h     ; a text cell that must stay as it is
  mov ax, 0013h
  int 10h
  mov ax, 1301h                 ; "HI" in colour 4 at row 0, column 0
  mov bx, 0004h
  mov ecx, 2
  xor edx, edx
  mov ebp, text
  int 10h
  mov ax, 1303h                 ; "H" in 9, "I" in 10 at row 2, column 0
  xor bx, bx
  mov ecx, 2
  mov dx, 0200h
  mov ebp, pairs
  int 10h
  say "row 0:"
  xor esi, esi                  ; first pixel row of the cells
  call cell_colours
  sayln ""
  say "row 2:"
  mov esi, 16
  call cell_colours
  sayln ""
  say "text cell "
  movzx eax, word [0B8000h]
  call print_hex4
  sayln ""
  mov ax, 0003h
  int 10h
  exit 0

; cell_colours: the colour of the first two 8x8 cells whose pixel row
; starts at ESI, each as " c<colour>" when every lit pixel has that colour,
; " mixed" when they differ, " none" when none is lit. Changes registers.
cell_colours:
  xor edi, edi                  ; the cell's first column
.cell:
  mov byte [first], 0
  mov byte [mixed], 0
  xor edx, edx
.y:
  xor ecx, ecx
.x:
  push ecx
  push edx
  add ecx, edi
  add edx, esi
  mov ah, 0Dh
  xor bh, bh
  int 10h
  pop edx
  pop ecx
  test al, al
  jz .dark
  cmp byte [first], 0
  jne .seen
  mov [first], al
.seen:
  cmp [first], al
  je .dark
  mov byte [mixed], 1
.dark:
  inc ecx
  cmp ecx, 8
  jb .x
  inc edx
  cmp edx, 8
  jb .y
  cmp byte [mixed], 0
  jne .mixed
  cmp byte [first], 0
  je .none
  say " c"
  movzx eax, byte [first]
  call print_dec
  jmp .next
.mixed:
  say " mixed"
  jmp .next
.none:
  say " none"
.next:
  add edi, 8
  cmp edi, 16
  jb .cell
  ret

section .data
text db "HI"
pairs db "H", 9, "I", 10
first db 0
mixed db 0
