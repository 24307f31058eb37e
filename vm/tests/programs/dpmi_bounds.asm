; DPMI calls with hostile sizes and structures. Without an argument: block
; sizes that would wrap when rounded (refused with 8013h, the block kept
; intact) and a 0300h structure that asks for INT 31h AX=0300h on itself
; (bounded, then refused). With "t": a DOS read into the descriptor table;
; with "p": 0500h writing its answer into the page directory; with "g": a
; DOS read into the stack guard page. Each ends the run as a bad pointer.
%include "common.inc"

%macro alloc_call 2             ; label text, size: 0501h
  say %1
  mov ax, 0501h
  mov ebx, %2
  mov ecx, ebx
  shr ebx, 16
  int 31h
  result
%endmacro

%macro resize_call 2            ; label text, size: 0503h of the block in [handle]
  say %1
  mov ax, 0503h
  mov ebx, %2
  mov ecx, ebx
  shr ebx, 16
  mov si, [handle + 2]
  mov di, [handle]
  int 31h
  result
%endmacro

_start:
  first_argument
  cmp al, 't'
  je read_into_tables
  cmp al, 'p'
  je info_into_tables
  cmp al, 'g'
  je read_into_guard
  cmp al, 'v'
  je vesa_into_tables
  cmp al, 'c'
  je colours_into_tables

  alloc_call "allocate FFFFFFFFh", 0FFFFFFFFh
  alloc_call "allocate FFFFFFF1h", 0FFFFFFF1h
  alloc_call "allocate 0", 0
  alloc_call "allocate 4096", 4096
  mov [handle], di
  mov [handle + 2], si
  shl ebx, 16
  mov bx, cx
  mov [block], ebx
  mov edi, ebx
  mov ecx, 4096
  mov al, 5Ah
  rep stosb
  resize_call "resize to FFFFFFF8h", 0FFFFFFF8h
  resize_call "resize to FFFFFFFFh", 0FFFFFFFFh
  resize_call "resize to 8192", 8192
  shl ebx, 16                   ; the contents moved or stayed, and are kept
  mov bx, cx
  mov esi, ebx
  mov ecx, 4096
  xor eax, eax
.sum:
  movzx edx, byte [esi + ecx - 1]
  add eax, edx
  loop .sum
  say "sum of the first 4096 bytes "
  call print_dec
  sayln ""

  ; A real-mode call structure in DOS memory whose registers ask for INT 31h
  ; AX=0300h with BL=31h on the same structure (ES:DI).
  mov ax, 0100h
  mov bx, 4                     ; 64 bytes
  int 31h
  movzx edi, ax
  shl edi, 4
  mov word [edi + 1Ch], 0300h   ; AX
  mov word [edi + 10h], 0031h   ; BX: BL = 31h
  mov word [edi + 00h], 0       ; DI
  mov word [edi + 22h], ax      ; ES: the structure's segment
  say "0300h on itself"
  mov ax, 0300h
  mov bl, 31h
  int 31h
  result
  exit 0

read_into_tables:               ; INT 21h AH=3Fh into the descriptor table
  mov ah, 3Fh
  xor ebx, ebx
  mov ecx, 16
  mov edx, 1000h
  int 21h
  exit 1

read_into_guard:                ; INT 21h AH=3Fh into the page under the stack
  mov ah, 3Fh
  xor ebx, ebx
  mov ecx, 16
  mov edx, 100800h
  int 21h
  exit 1

info_into_tables:               ; INT 31h AX=0500h into the page directory
  mov ax, 0500h
  mov edi, 2000h
  int 31h
  exit 1

vesa_into_tables:               ; INT 10h AX=4F00h, its table into the descriptor table
  mov ax, 4F00h
  mov edi, 1000h
  int 10h
  exit 1

colours_into_tables:            ; INT 10h AX=1017h, 16 colours into the descriptor table
  mov ax, 1017h
  xor ebx, ebx
  mov ecx, 16
  mov edx, 1000h
  int 10h
  exit 1

section .bss
handle resd 1
block resd 1
