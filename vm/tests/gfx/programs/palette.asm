; The DAC palette through ports 3C8h/3C9h (write) and 3C7h/3C9h (read),
; and the retrace wait on port 3DAh. Boxes in colours 7, 200 and 0 at
; y 100-149: x 0-49, 80-129 and 180-229.
%include "gfx.inc"
%macro dac_write 4              ; entry, red, green, blue
  mov dx, 3C8h
  mov al, %1
  out dx, al
  inc dx
  mov al, %2
  out dx, al
  mov al, %3
  out dx, al
  mov al, %4
  out dx, al
%endmacro
%macro box 2                    ; x, colour: 50x50 at y 100
  mov edi, 0A0000h + 100 * 320 + %1
  mov edx, 50
%%row:
  mov ecx, 50
  mov al, %2
  push edi
  rep stosb
  pop edi
  add edi, 320
  dec edx
  jnz %%row
%endmacro
%macro dac_read 1               ; prints the three components of an entry
  mov dx, 3C7h
  mov al, %1
  out dx, al
  mov dx, 3C9h
  mov ecx, 3
%%next:
  in al, dx
  movzx eax, al
  call print_dec
  cmp ecx, 1
  je %%last
  say " "
%%last:
  loop %%next
  sayln ""
%endmacro
_start:
  setmode 13h
  dac_write 7, 63, 32, 1
  dac_write 200, 10, 20, 30
  dac_write 0, 0, 0, 20
  box 0, 7
  box 80, 200
  box 180, 0
  say "read 3C7h/3C9h: "
  dac_read 7
  say "read entry 200: "
  dac_read 200
  mov ax, 1015h                 ; the BIOS reads entry 7 back
  mov bx, 7
  int 10h
  say "BIOS 1015h entry 7: "
  movzx eax, dh
  call print_dec
  say " "
  movzx eax, ch
  call print_dec
  say " "
  movzx eax, cl
  call print_dec
  sayln ""
  mov ax, 1012h                 ; the BIOS sets entries 9 and 10 ...
  mov bx, 9
  mov cx, 2
  mov edx, block
  int 10h
  mov ax, 1017h                 ; ... and reads entries 8 to 11 back
  mov bx, 8
  mov cx, 4
  mov edx, readback
  int 10h
  say "BIOS 1017h entries 8-11:"
  mov esi, readback
  mov ecx, 12
.rb:
  say " "
  movzx eax, byte [esi]
  call print_dec
  inc esi
  loop .rb
  sayln ""
  ; the classic wait: while in a retrace, then until the next one begins
  mov dx, 3DAh
  mov ecx, 1000000
.inRetrace:
  in al, dx
  test al, 8
  loopnz .inRetrace
  jecxz .stuck
  mov ecx, 1000000
.notYet:
  in al, dx
  test al, 8
  loopz .notYet
  jecxz .stuck
  sayln "retrace wait ended"
  exit 0
.stuck:
  sayln "retrace wait stuck"
  exit 1
section .data
block db 1, 2, 3, 4, 5, 6
section .bss
readback resb 12
