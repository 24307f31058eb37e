; I/O ports: the VGA palette, the retrace bit, the CRTC cursor, the clock,
; and an unknown port.
%include "common.inc"
_start:
  mov dx, 3C8h                  ; palette entry 5 := 10, 20, 30
  mov al, 5
  out dx, al
  inc dx
  mov al, 10
  out dx, al
  mov al, 20
  out dx, al
  mov al, 30
  out dx, al
  mov dx, 3C7h                  ; read it back
  mov al, 5
  out dx, al
  mov dx, 3C9h
  say "palette"
  mov ecx, 3
.rgb:
  in al, dx
  movzx eax, al
  say " "
  call print_dec
  loop .rgb
  sayln ""
  mov dx, 3DAh                  ; wait for the retrace to start and to end
.wait_on:
  in al, dx
  test al, 8
  jz .wait_on
.wait_off:
  in al, dx
  test al, 8
  jnz .wait_off
  sayln "retrace toggles"
  mov dx, 3D4h                  ; cursor to offset 3*80+7 through the CRTC
  mov ax, 000Eh
  out dx, ax
  mov ax, (3*80+7) << 8 | 0Fh
  out dx, ax
  mov ah, 03h
  int 10h
  say "cursor "
  movzx eax, dx
  call print_hex4
  sayln ""
  mov al, 0Bh                   ; CMOS status B: 24-hour BCD
  out 70h, al
  in al, 71h
  say "cmos b "
  movzx eax, al
  call print_hex4
  sayln ""
  mov al, 04h                   ; the hour is valid BCD
  out 70h, al
  in al, 71h
  mov ah, al
  and ah, 0Fh
  cmp ah, 9
  ja .bad
  cmp al, 23h
  ja .bad
  sayln "hour is BCD"
  in al, 0E7h
  say "unknown port "
  movzx eax, al
  call print_hex4
  sayln ""
  exit 0
.bad:
  sayln "bad hour"
  exit 1
