; A descriptor freed (DPMI 0001h) while a segment register holds it: DS,
; ES, FS and GS that hold it become 0, the selector as DPMI gave it or with
; requested privilege 0; one held by SS (the caller's stack) is not freed
; (error 8022h).
%include "common.inc"

%macro freed 2                  ; segment register, mask of the selector's bits
  call flat_alias               ; AX: a new flat data selector
  and ax, %2
  mov %1, ax
  mov bx, ax
  mov ax, 0001h
  int 31h
  mov cx, %1                    ; what the register holds now
  mov dx, ss                    ; DS back (it may be the one freed)
  mov ds, dx
  jc .failed%1%2
  say %str(%1), " ", %str(%2), " "
  movzx eax, cx
  call print_hex4
  sayln ""
  jmp .done%1%2
.failed%1%2:
  say "free failed with ", %str(%1)
  sayln ""
  exit 1
.done%1%2:
%endmacro

_start:
  first_argument
  cmp al, 'b'
  je BaseOutside
  cmp al, 'r'
  je Reload
  freed es, 0FFFFh
  freed es, 0FFFCh
  freed fs, 0FFFFh
  freed fs, 0FFFCh
  freed gs, 0FFFFh
  freed gs, 0FFFCh
  freed ds, 0FFFFh
  freed ds, 0FFFCh
  call flat_alias               ; SS: refused while it is the stack
  mov bx, ax
  mov dx, ss
  mov ss, ax
  mov ax, 0001h
  int 31h
  mov ss, dx
  say "free the stack's"
  result
  mov ax, 0001h                 ; no longer the stack: freed
  int 31h
  say "free it after"
  result
  exit 0

Reload:                         ; a freed selector loaded again, with privilege 0 asked
  call flat_alias
  and ax, 0FFFCh
  mov bx, ax
  mov ax, 0001h
  int 31h
.load:
  mov gs, bx
  exit 0

BaseOutside:                    ; GS (privilege 0 asked) on an entry whose base leaves memory
  call flat_alias
  and ax, 0FFFCh
  mov gs, ax
  mov bx, ax
  mov ax, 0007h                 ; base F0000000h
  mov cx, 0F000h
  xor dx, dx
  int 31h
  mov ax, gs
  movzx eax, ax
  call print_hex4
  sayln " in GS after its base left memory"
  exit 0

flat_alias:                     ; AX = a new descriptor, base 0, limit 4 GiB
  push ebx
  push ecx
  push edx
  mov ax, 0000h
  mov cx, 1
  int 31h
  mov bx, ax
  mov ax, 0008h
  mov cx, 0FFFFh
  mov dx, 0FFFFh
  int 31h
  mov ax, bx
  pop edx
  pop ecx
  pop ebx
  ret
