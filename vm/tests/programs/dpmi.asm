; DPMI: version, memory blocks (allocate, resize keeping the contents, free),
; protected-mode vectors (a software INT reaches the program's handler, and
; the handler can chain to the built-in one), and segment bases.
%include "common.inc"
_start:
  mov ax, 0400h
  int 31h
  say "version "
  call print_hex4
  say " flags "
  mov eax, ebx
  call print_hex4
  sayln ""

  say "allocate 100 bytes"
  mov ax, 0501h
  xor bx, bx
  mov cx, 100
  int 31h
  result
  shl ebx, 16
  mov bx, cx
  mov [block], ebx
  mov [handle], di
  mov [handle + 2], si
  mov edi, ebx                  ; fresh memory reads as zero, then gets a pattern
  mov ecx, 100
  xor eax, eax
.sum:
  add al, [edi + ecx - 1]
  loop .sum
  say "fresh sum "
  call print_dec
  sayln ""
  mov edi, [block]
  mov ecx, 100
.fill:
  mov [edi + ecx - 1], cl
  loop .fill

  say "allocate another 64 KiB"
  mov ax, 0501h
  mov bx, 1
  xor cx, cx
  int 31h
  result
  say "resize the first to 200000 bytes"
  mov ax, 0503h
  mov bx, 3
  mov cx, 0D40h
  mov si, [handle + 2]
  mov di, [handle]
  int 31h
  result
  shl ebx, 16
  mov bx, cx
  mov [handle], di
  mov [handle + 2], si
  mov esi, ebx
  mov ecx, 100
  mov edx, 1
.check:
  cmp [esi + ecx - 1], cl
  je .same
  xor edx, edx
.same:
  loop .check
  say "contents kept "
  mov eax, edx
  call print_dec
  sayln ""
  xor eax, eax
  mov ecx, 200000 - 100
  lea edi, [esi + 100]
.zero:
  or al, [edi + ecx - 1]
  loop .zero
  say "added bytes zero "
  sete al
  movzx eax, al
  call print_dec
  sayln ""
  say "free"
  mov ax, 0502h
  mov si, [handle + 2]
  mov di, [handle]
  int 31h
  result
  say "free again"
  mov ax, 0502h
  mov si, [handle + 2]
  mov di, [handle]
  int 31h
  result
  say "allocate 2 GiB"
  mov ax, 0501h
  mov bx, 8000h
  xor cx, cx
  int 31h
  result
  say "free memory info"
  mov ax, 0500h
  mov edi, info
  int 31h
  result

  say "get vector 60h"
  mov ax, 0204h
  mov bl, 60h
  int 31h
  result
  mov [oldsel], cx
  mov [oldoff], edx
  say "set vector 60h"
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  mov edx, handler60
  int 31h
  result
  mov eax, 1234h
  int 60h
  say "back from INT 60h, EAX "
  call print_hex4
  sayln ""
  say "set vector 21h to a chaining handler"
  mov ax, 0204h
  mov bl, 21h
  int 31h
  mov [old21sel], cx
  mov [old21off], edx
  mov ax, 0205h
  mov bl, 21h
  mov cx, cs
  mov edx, handler21
  int 31h
  result
  sayln "printed through the chain"
  say "restore vectors"
  mov ax, 0205h
  mov bl, 21h
  mov cx, [old21sel]
  mov edx, [old21off]
  int 31h
  mov ax, 0205h
  mov bl, 60h
  mov cx, [oldsel]
  mov edx, [oldoff]
  int 31h
  result
  say "calls seen by the INT 21h handler "
  mov eax, [count21]
  call print_dec
  sayln ""

  say "base of the PSP selector"
  mov ah, 62h
  int 21h
  mov ax, 0006h
  int 31h
  result
  mov ax, cx
  call print_hex4
  mov ax, dx
  call print_hex4
  sayln ""
  say "unsupported function"
  mov ax, 0A00h
  int 31h
  result
  exit 0

handler60:
  add eax, 1
  iretd

handler21:                      ; counts the calls, then goes on to the built-in service
  inc dword [count21]
  jmp far [old21off]

section .data
count21 dd 0

section .bss
block resd 1
handle resd 1
oldoff resd 1
oldsel resw 1
old21off resd 1
old21sel resw 1
info resb 48
