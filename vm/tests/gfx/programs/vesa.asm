; The VESA BIOS: controller information and its mode list, the information
; of each mode, a mode that does not exist, setting mode 101h with the
; linear frame buffer and drawing into it at the address the mode reports:
; yellow corner pixels, a blue box 300-339 x 220-259 and a green line
; y = 240 from x 0 to 299; the bank window is refused in the linear mode.
%include "gfx.inc"
%macro mode_info 1
  mov eax, 4F01h
  mov ecx, %1
  mov edi, modeinfo
  int 10h
%endmacro
_start:
  mov eax, 4F00h
  mov edi, vbeinfo
  int 10h
  cmp ax, 004Fh
  jne fail
  cmp dword [vbeinfo], 'VESA'
  jne fail
  say "VESA "
  movzx eax, word [vbeinfo + 4]
  call print_hex4
  say " modes"
  movzx esi, word [vbeinfo + 0Eh]      ; mode list: segment:offset
  movzx eax, word [vbeinfo + 10h]
  shl eax, 4
  add esi, eax
.mode:
  lodsw
  cmp ax, 0FFFFh
  je .modesDone
  say " "
  call print_hex4
  jmp .mode
.modesDone:
  sayln ""
  mov ebp, modes
.info:
  movzx ebx, word [ebp]
  test ebx, ebx
  jz .infoDone
  mode_info ebx
  cmp ax, 004Fh
  jne fail
  say "mode "
  mov eax, ebx
  call print_hex4
  say "h: "
  movzx eax, word [modeinfo + 12h]
  call print_dec
  say "x"
  movzx eax, word [modeinfo + 14h]
  call print_dec
  say " pitch "
  movzx eax, word [modeinfo + 10h]
  call print_dec
  say " bits "
  movzx eax, byte [modeinfo + 19h]
  call print_dec
  say " frame "
  mov eax, [modeinfo + 28h]
  call print_hex
  sayln ""
  add ebp, 2
  jmp .info
.infoDone:
  mode_info 999h
  say "mode 999h: "
  call print_hex4
  sayln ""
  mode_info 101h
  mov esi, [modeinfo + 28h]            ; the frame buffer
  mov eax, 4F02h
  mov ebx, 4101h
  int 10h
  push eax
  mov eax, 4F03h
  int 10h
  pop eax
  say "set 4101h: "
  call print_hex4
  say " current "
  mov eax, ebx
  call print_hex4
  sayln ""
  mov byte [esi], 14                   ; corners
  mov byte [esi + 639], 14
  mov byte [esi + 479 * 640], 14
  mov byte [esi + 479 * 640 + 639], 14
  fill_box esi + 220 * 640 + 300, 40, 40, 1, 640  ; the box
  lea edi, [esi + 240 * 640]           ; the line
  mov ecx, 300
  mov al, 2
  rep stosb
  mov eax, 4F05h                       ; no window in the linear mode
  xor ebx, ebx
  mov edx, 1
  int 10h
  say "window in the linear mode: "
  call print_hex4
  sayln ""
  exit 0
fail:
  say "VESA call failed: "
  call print_hex4
  sayln ""
  exit 1

section .data
modes dw 101h, 103h, 105h, 0
section .bss
vbeinfo resb 512
modeinfo resb 256
