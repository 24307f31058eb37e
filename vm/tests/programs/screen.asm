; INT 10h text functions: mode set, cursor, colours, scroll, write string (a
; text and cell pairs) and reading back. The screen work comes first, the
; report after it, and the final screen is checked with --screen.
%include "common.inc"
_start:
  mov ax, 0003h                 ; set mode 3: clears the screen
  int 10h
  mov ah, 02h                   ; cursor to row 2, column 5
  xor bh, bh
  mov dx, 0205h
  int 10h
  mov ah, 09h                   ; 'R' in white on red, 3 times; the cursor stays
  mov al, 'R'
  mov bl, 4Fh
  mov cx, 3
  int 10h
  mov ah, 08h                   ; read the cell at the cursor
  int 10h
  mov [cell], ax
  mov ah, 03h
  int 10h
  mov [cursor1], dx
  mov ah, 02h                   ; teletype at the bottom row: CR LF scrolls
  mov dx, 1800h
  int 10h
  mov ah, 0Eh
  mov al, 'T'
  int 10h
  mov al, 13
  int 10h
  mov al, 10
  int 10h
  mov ah, 03h
  int 10h
  mov [cursor2], dx
  mov ax, 1301h                 ; yellow on blue at row 10, moving the cursor
  mov bl, 1Eh
  mov cx, wslen
  mov dx, 0A00h
  mov ebp, wstext
  int 10h
  mov ah, 03h
  int 10h
  mov [cursor3], dx
  mov ax, 1302h                 ; cell pairs at row 16, the cursor stays
  mov cx, pairslen
  mov dx, 1000h
  mov ebp, pairs
  int 10h
  mov ax, 0601h                 ; scroll rows 20-22 up one line, new line in 2Ah
  mov bh, 2Ah
  mov cx, 1400h
  mov dx, 164Fh
  int 10h
  mov ah, 0Fh
  int 10h
  mov [mode], ax
  mov ah, 02h                   ; the report, from row 12 on
  xor bh, bh
  mov dx, 0C00h
  int 10h
  say "cell "
  mov ax, [cell]
  call print_hex4
  say ", cursor after 09h "
  mov ax, [cursor1]
  call print_hex4
  say ", after the scroll "
  mov ax, [cursor2]
  call print_hex4
  say ", after 13h "
  mov ax, [cursor3]
  call print_hex4
  say ", mode "
  mov ax, [mode]
  call print_hex4
  sayln ""
  exit 0

section .data
wstext db "colour string"
wslen equ $ - wstext
pairs db "P", 4Fh, "Q", 1Eh
pairslen equ ($ - pairs) / 2

section .bss
cell resw 1
cursor1 resw 1
cursor2 resw 1
cursor3 resw 1
mode resw 1
