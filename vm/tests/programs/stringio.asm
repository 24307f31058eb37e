; String I/O: INS and OUTS, single and with REP, byte, word and doubleword,
; forwards and backwards, on the palette ports (which read back what was
; written). With the argument "t", an INSB into the machine's own tables.
%include "common.inc"
_start:
  first_argument
  cmp al, 't'
  je IntoTables
  cld
  mov dx, 3C8h                  ; write from entry 0
  xor al, al
  out dx, al
  mov dx, 3C9h
  mov esi, Palette
  mov ecx, 12
  rep outsb                     ; entries 0-3
  xor ecx, ecx
  rep outsb                     ; ECX = 0: nothing
  mov dx, 3C7h                  ; read from entry 0
  xor al, al
  out dx, al
  mov dx, 3C9h
  mov edi, Back
  mov ecx, 6
  rep insb                      ; entries 0 and 1
  mov ecx, 3
  rep insw                      ; entry 2, a component a word
  insd                          ; entry 3's first component
  mov dx, 3C8h                  ; entry 4, written backwards
  mov al, 4
  out dx, al
  mov dx, 3C9h
  std
  mov esi, Palette + 2
  mov ecx, 3
  rep outsb
  cld
  cmp esi, Palette - 1
  jne .bad
  mov dx, 3C7h
  mov al, 4
  out dx, al
  mov dx, 3C9h
  insb
  insb
  insb
  cmp edi, Back + 19
  jne .bad
  test ecx, ecx
  jnz .bad
  mov esi, Back                 ; the 19 bytes read, in decimal
  mov ecx, 19
.print:
  movzx eax, byte [esi]
  call print_dec
  say " "
  inc esi
  loop .print
  sayln "read back"
  exit 0
.bad:
  sayln "wrong registers after string I/O"
  exit 1

IntoTables:                     ; the descriptor table is read-only
  mov edi, 1000h
  mov dx, 3C9h
.insb:
  insb
  exit 0

section .data
Palette db 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12
Back times 24 db 0FFh
