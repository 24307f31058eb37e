; Mode 101h drawn through a selector of its own: a descriptor allocated by
; DPMI (0000h), based at the linear frame buffer (0007h) with the frame's
; size as its limit (0008h), loaded into ES. Yellow pixels at the frame's
; first and last byte, a red box 100-149 x 200-229 drawn with ES:EDI.
%include "gfx.inc"
_start:
  mov eax, 4F01h
  mov ecx, 101h
  mov edi, modeinfo
  int 10h
  mov esi, [modeinfo + 28h]            ; the frame buffer's address
  mov eax, 4F02h
  mov ebx, 4101h
  int 10h
  cmp ax, 004Fh
  jne fail
  xor eax, eax                         ; one descriptor
  mov ecx, 1
  int 31h
  jc fail
  mov ebx, eax
  mov ax, 0007h                        ; its base: CX:DX
  mov edx, esi
  mov ecx, esi
  shr ecx, 16
  int 31h
  jc fail
  mov ax, 0008h                        ; its limit: CX:DX, the frame's last byte
  mov edx, 640 * 480 - 1
  mov ecx, edx
  shr ecx, 16
  int 31h
  jc fail
  mov es, bx
  sayln "selector set"                 ; (text first: its cells cover the corner)
  mov byte [es:0], 14
  mov byte [es:640 * 480 - 1], 14
  fill_box 200 * 640 + 100, 50, 30, 4, 640  ; the box, through ES
  exit 0
fail:
  say "failed: "
  call print_hex4
  sayln ""
  exit 1

section .data
modeinfo: times 256 db 0
