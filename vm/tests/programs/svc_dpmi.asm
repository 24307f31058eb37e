; DPMI services a flat program uses, judged by the program itself: the
; version; memory blocks (zero-filled, a resize that keeps the contents and
; leaves the neighbours alone, shrinking and growing again, a second free,
; sizes 0 and too large, the largest free block); DOS memory reached through
; its segment and its selector; descriptors (allocate, base, limit, read
; back, free); real-mode interrupts through 0300h (INT 10h, INT 1Ah);
; protected-mode vectors; the virtual interrupt flag; physical mapping and
; the coprocessor; an unsupported function.
%include "checks.inc"

_start:
  dpmi 0400h
  expect ax, 005Ah, "version 0.90"
  test bl, 1
  fail_if z, "32-bit programs"
  ok "version 0.90 for 32-bit programs"

  mov eax, 100                  ; three blocks side by side, each with its pattern
  mov edi, blk_a
  call alloc_block
  mov eax, 5000
  mov edi, blk_b
  call alloc_block
  mov eax, 100
  mov edi, blk_c
  call alloc_block
  mov esi, blk_b
  mov ecx, 5000
  mov al, 0
  call expect_bytes
  fail_if ne, "a new block reads as zero"
  mov esi, blk_a
  mov ecx, 100
  mov al, 0A1h
  call fill_bytes
  mov esi, blk_b
  mov ecx, 5000
  mov al, 0B2h
  call fill_bytes
  mov esi, blk_c
  mov ecx, 100
  mov al, 0C3h
  call fill_bytes
  test byte [blk_a], 15
  fail_if nz, "a block starts on a paragraph"
  ok "three blocks, zero-filled, on paragraphs"

  mov eax, 300000               ; A grows past B: it moves or grows in place
  mov esi, blk_a
  call resize_block
  fail_if c, "resize to 300000 bytes"
  mov esi, blk_a
  mov ecx, 100
  mov al, 0A1h
  call expect_bytes
  fail_if ne, "the contents after growing"
  mov esi, blk_a
  mov edx, 100
  mov ecx, 300000 - 100
  mov al, 0
  call expect_bytes_after
  fail_if ne, "the bytes a resize adds read as zero"
  mov esi, blk_a
  mov ecx, 300000
  mov al, 0A4h
  call fill_bytes
  mov esi, blk_b
  mov ecx, 5000
  mov al, 0B2h
  call expect_bytes
  fail_if ne, "the block after a grown one"
  mov esi, blk_c
  mov ecx, 100
  mov al, 0C3h
  call expect_bytes
  fail_if ne, "the last block"
  ok "a resize to 300000 bytes keeps the contents and the other blocks"

  mov eax, 1000                 ; B shrinks, then grows again
  mov esi, blk_b
  call resize_block
  fail_if c, "shrink to 1000 bytes"
  mov eax, 5000
  mov esi, blk_b
  call resize_block
  fail_if c, "grow again"
  mov esi, blk_b
  mov ecx, 1000
  mov al, 0B2h
  call expect_bytes
  fail_if ne, "the bytes kept by a shrink"
  mov esi, blk_b
  mov edx, 1000
  mov ecx, 4000
  mov al, 0
  call expect_bytes_after
  fail_if ne, "what a shrink let go reads as zero when it grows again"
  ok "shrink and grow again"

  mov si, [blk_c + 6]
  mov di, [blk_c + 4]
  dpmi 0502h
  fail_if c, "free"
  mov si, [blk_c + 6]
  mov di, [blk_c + 4]
  dpmi 0502h
  fail_if nc, "a second free"
  expect ax, 8023h, "a second free: the error"
  ok "free; a second free of the handle: error 8023"

  xor ebx, ebx
  xor ecx, ecx
  dpmi 0501h
  fail_if nc, "a block of 0 bytes"
  expect ax, 8021h, "a block of 0 bytes: the error"
  mov bx, 8000h
  xor cx, cx
  dpmi 0501h
  fail_if nc, "a block of 2 GiB"
  expect ax, 8013h, "a block of 2 GiB: the error"
  ok "sizes 0 and 2 GiB refused: 8021, 8013"

  mov edi, info
  dpmi 0500h
  fail_if c, "free memory information"
  mov eax, [info]
  cmp eax, 4096
  fail_if b, "the largest free block"
  add eax, 16
  mov edi, blk_c
  call try_block
  fail_if nc, "more than the largest free block"
  mov eax, [info]
  mov edi, blk_c
  call try_block
  fail_if c, "the largest free block"
  mov si, [blk_c + 6]
  mov di, [blk_c + 4]
  dpmi 0502h
  ok "the largest free block can be allocated, 16 bytes more cannot"

  ; Blocks of more than 1 MiB, allocated and grown: the program goes on with
  ; its registers and flags as they were and the memory zero-filled.
  mov ebx, 40h                  ; 4 MiB
  xor ecx, ecx
  mov edx, 12345678h
  mov ebp, 9ABCDEF0h
  std
  dpmi 0501h
  pushfd
  cld
  fail_if c, "a block of 4 MiB"
  pop eax
  test eax, 400h
  fail_if z, "the direction flag after a block of 4 MiB"
  expect edx, 12345678h, "EDX after a block of 4 MiB"
  expect ebp, 9ABCDEF0h, "EBP after a block of 4 MiB"
  mov [blk_c], cx
  mov [blk_c + 2], bx
  mov [blk_c + 4], di
  mov [blk_c + 6], si
  mov esi, blk_c
  mov ecx, 400000h
  xor al, al
  call expect_bytes
  fail_if nz, "a block of 4 MiB: zero-filled"
  mov eax, 0A00000h             ; 10 MiB
  mov esi, blk_c
  call resize_block
  fail_if c, "a resize to 10 MiB"
  mov esi, blk_c
  mov ecx, 0A00000h
  xor al, al
  call expect_bytes
  fail_if nz, "a block grown to 10 MiB: zero-filled"
  mov si, [blk_c + 6]
  mov di, [blk_c + 4]
  dpmi 0502h
  ok "blocks of 4 and 10 MiB: registers and flags kept, zero-filled"

  mov bx, 100h                  ; DOS memory: 4 KiB below 1 MiB
  dpmi 0100h
  fail_if c, "allocate DOS memory"
  mov [dos_sel], dx
  movzx esi, ax
  shl esi, 4
  cmp esi, 100000h - 1000h
  fail_if a, "DOS memory lies below 1 MiB"
  mov [dos_lin], esi
  mov ecx, 1000h
  mov al, 0
  mov [tmp], esi
  mov esi, tmp
  call expect_bytes
  fail_if ne, "DOS memory reads as zero"
  mov es, [dos_sel]
  mov byte [es:0FFFh], 5Ah
  push ds
  pop es
  mov esi, [dos_lin]
  expect byte [esi + 0FFFh], 5Ah, "a byte written through the selector"
  mov bx, [dos_sel]
  dpmi 0006h
  fail_if c, "the base of the DOS memory's selector"
  shl ecx, 16
  mov cx, dx
  expect ecx, [dos_lin], "the base of the DOS memory's selector"
  mov dx, [dos_sel]
  dpmi 0101h
  fail_if c, "free DOS memory"
  mov dx, [dos_sel]
  dpmi 0101h
  fail_if nc, "free DOS memory twice"
  ok "DOS memory: segment, selector, free"

  mov cx, 2                     ; descriptors
  dpmi 0000h
  fail_if c, "allocate 2 descriptors"
  mov [desc], ax
  dpmi 0003h
  expect ax, 8, "the selector increment"
  mov bx, [desc]
  add bx, 8
  mov edx, marker
  mov ecx, edx
  shr ecx, 16
  dpmi 0007h
  fail_if c, "set a base"
  mov bx, [desc]
  add bx, 8
  xor ecx, ecx
  mov edx, 0FFh
  dpmi 0008h
  fail_if c, "set a limit"
  mov ax, [desc]
  add ax, 8
  mov fs, ax
  expect dword [fs:0], 'mark', "a read through the selector"
  mov bx, [desc]
  add bx, 8
  lsl eax, bx
  expect eax, 0FFh, "the limit"
  mov bx, [desc]
  add bx, 8
  mov edi, descbuf
  dpmi 000Bh
  fail_if c, "get a descriptor"
  mov eax, marker
  expect ax, [descbuf + 2], "base 15..0 in the descriptor"
  shr eax, 16
  expect al, [descbuf + 4], "base 23..16 in the descriptor"
  expect ah, [descbuf + 7], "base 31..24 in the descriptor"
  xor eax, eax
  mov fs, ax
  mov bx, [desc]
  dpmi 0001h
  fail_if c, "free a descriptor"
  mov bx, [desc]
  add bx, 8
  dpmi 0001h
  fail_if c, "free the other descriptor"
  mov bx, [desc]
  dpmi 0006h
  fail_if nc, "the base of a freed descriptor"
  expect ax, 8022h, "the base of a freed descriptor: the error"
  mov cx, 1                     ; a descriptor freed while ES holds it
  dpmi 0000h
  mov es, ax
  mov bx, ax
  dpmi 0001h
  fail_if c, "free the descriptor in ES"
  push ds
  pop es
  ok "descriptors: allocate, base, limit, read back, free (also one in ES)"

  mov edi, regs                 ; INT 10h AH=0Fh through 0300h
  mov dword [edi + 1Ch], 0F00h
  mov bl, 10h
  call real_int
  fail_if c, "INT 10h through 0300h"
  expect byte [regs + 1Ch], 3, "the text mode"
  expect byte [regs + 1Dh], 80, "the columns"
  mov edi, regs                 ; INT 1Ah AH=00h twice: the clock goes on
  mov dword [edi + 1Ch], 0
  mov bl, 1Ah
  call real_int
  fail_if c, "INT 1Ah through 0300h"
  mov ax, [regs + 18h]
  shl eax, 16
  mov ax, [regs + 14h]
  mov [tmp], eax
  mov edi, regs
  mov dword [edi + 1Ch], 0
  mov bl, 1Ah
  call real_int
  mov ax, [regs + 18h]
  shl eax, 16
  mov ax, [regs + 14h]
  cmp eax, [tmp]
  fail_if b, "the clock went back"
  ok "INT 10h and INT 1Ah through 0300h"

  mov bl, 61h                   ; protected-mode vectors
  dpmi 0204h
  fail_if c, "get a vector"
  mov [oldsel], cx
  mov [oldoff], edx
  mov bl, 61h
  mov cx, cs
  mov edx, handler61
  dpmi 0205h
  fail_if c, "set a vector"
  mov bl, 61h
  dpmi 0204h
  expect edx, handler61, "the vector read back"
  mov eax, 99
  int 61h
  expect eax, 100, "the handler's result"
  mov bl, 61h
  mov cx, [oldsel]
  mov edx, [oldoff]
  dpmi 0205h
  fail_if c, "restore a vector"
  ok "protected-mode vectors"

  dpmi 0900h
  expect al, 1, "interrupts enabled at first"
  dpmi 0902h
  expect al, 0, "the state after 0900h"
  dpmi 0901h
  expect al, 0, "0901h gives the state before"
  dpmi 0902h
  expect al, 1, "the state after 0901h"
  ok "the virtual interrupt flag"

  mov bx, 0Ah                   ; 0A0000h, 64 KiB
  xor cx, cx
  mov si, 1
  xor di, di
  dpmi 0800h
  fail_if c, "map a physical address"
  shl ebx, 16
  mov bx, cx
  expect ebx, 0A0000h, "the linear address of 0A0000h"
  dpmi 0E00h
  test al, 4
  fail_if z, "a coprocessor"
  dpmi 0A00h
  fail_if nc, "an unsupported function"
  expect ax, 8001h, "an unsupported function: the error"
  ok "physical mapping, coprocessor, an unsupported function: 8001"
  exit 0

; alloc_block: a block of EAX bytes into the record at EDI (+0 address,
; +4 DI, +6 SI); fails the program when refused.
alloc_block:
  call try_block
  fail_if c, "allocate a block"
  ret

; try_block: the same, CF set when refused.
try_block:
  mov ecx, eax
  mov ebx, eax
  shr ebx, 16
  mov ebp, edi                  ; DI is a result
  dpmi 0501h
  jnc store_block
  ret

; resize_block: the block of the record at ESI to EAX bytes; CF set when refused.
resize_block:
  mov ecx, eax
  mov ebx, eax
  shr ebx, 16
  mov ebp, esi
  mov di, [esi + 4]
  mov si, [esi + 6]
  dpmi 0503h
  jnc store_block
  ret

; store_block: the record at EBP = BX:CX (address), SI:DI (handle); CF clear.
store_block:
  mov [ebp], cx
  mov [ebp + 2], bx
  mov [ebp + 4], di
  mov [ebp + 6], si
  clc
  ret

; fill_bytes: ECX bytes of AL at the address held at [ESI].
fill_bytes:
  mov edi, [esi]
  rep stosb
  ret

; expect_bytes: ZF set when the ECX bytes at the address held at [ESI] are
; all AL; expect_bytes_after: the same EDX bytes after that address.
expect_bytes:
  xor edx, edx
expect_bytes_after:
  mov edi, [esi]
  add edi, edx
  repe scasb
  ret

; real_int: INT BL in real mode with the structure at EDI (SS:SP = 0).
real_int:
  xor eax, eax
  mov [edi + 20h], ax           ; flags
  mov [edi + 2Eh], eax          ; SP, SS
  mov [edi + 22h], eax          ; ES, DS
  xor ecx, ecx
  mov bh, 0
  dpmi 0300h
  ret

handler61:
  inc eax
  iretd

section .data
marker db "mark"

section .bss
blk_a resb 8
blk_b resb 8
blk_c resb 8
info resb 48
tmp resd 1
dos_sel resw 1
dos_lin resd 1
desc resw 1
descbuf resb 8
oldsel resw 1
oldoff resd 1
regs resb 50
