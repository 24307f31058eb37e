; DOS files through flat pointers: buffers larger than the extender's
; transfer buffer in one call (written, read back, compared), the file
; pointer in EAX and DX:AX, a short read at the end, a write of 0 bytes that
; cuts the file, duplicate handles, device information, the file's date,
; attributes, rename, delete, directories and the current directory, a name
; that is too long, a pointer through a selector with a base, and the
; vectors of AH=25h/35h.
; The program judges the results itself; each group ends in an "OK" line.
%include "checks.inc"
BIG equ 100000                  ; three pieces and more of a 32 KiB buffer

_start:
  mov edi, pattern              ; byte i = i mod 251: no piece repeats another
  xor ecx, ecx
.fill:
  mov eax, ecx
  xor edx, edx
  mov ebx, 251
  div ebx
  mov [edi + ecx], dl
  inc ecx
  cmp ecx, BIG
  jb .fill

  xor ecx, ecx
  mov edx, bigname
  dos 3Ch
  fail_if c, "create"
  test eax, 0FFFF0000h
  fail_if nz, "the handle of create fills EAX"
  mov [handle], eax
  mov ebx, eax
  mov ecx, BIG
  mov edx, pattern
  dos 40h
  fail_if c, "write"
  expect eax, BIG, "bytes written"
  ok "write 100000 bytes in one call"

  mov ebx, [handle]
  xor ecx, ecx
  xor edx, edx
  dos 4201h
  fail_if c, "seek from the position"
  expect eax, BIG, "position in EAX"
  expect dx, BIG >> 16, "position in DX"
  ok "position 100000 in EAX and in DX:AX"

  call rewind
  mov ebx, [handle]
  mov ecx, BIG + 1000
  mov edx, copy
  dos 3Fh
  fail_if c, "read"
  expect eax, BIG, "bytes read"
  mov esi, pattern
  mov edi, copy
  mov ecx, BIG
  repe cmpsb
  fail_if ne, "the bytes read back differ"
  mov ebx, [handle]
  mov ecx, 10
  mov edx, copy
  dos 3Fh
  fail_if c, "read at the end"
  expect eax, 0, "a read at the end"
  ok "read 100000 bytes back in one call, the same; 0 at the end"

  mov ebx, [handle]
  xor ecx, ecx
  mov edx, 32760                ; 8 bytes before a piece's end
  dos 4200h
  mov ebx, [handle]
  mov ecx, 20
  mov edx, copy
  dos 3Fh
  expect eax, 20, "a short read"
  mov esi, pattern + 32760
  mov edi, copy
  mov ecx, 20
  repe cmpsb
  fail_if ne, "the bytes after a seek differ"
  ok "seek and read 20 bytes"

  mov ebx, [handle]
  xor ecx, ecx
  mov edx, 50000
  dos 4200h
  mov ebx, [handle]
  xor ecx, ecx
  dos 40h
  fail_if c, "write 0 bytes"
  mov ebx, [handle]
  xor ecx, ecx
  xor edx, edx
  dos 4202h
  expect eax, 50000, "the length after a write of 0 bytes"
  ok "a write of 0 bytes cuts the file at the position"

  mov ebx, [handle]
  dos 45h
  fail_if c, "duplicate"
  test eax, 0FFFF0000h
  fail_if nz, "the handle of duplicate fills EAX"
  cmp eax, [handle]
  fail_if e, "a duplicate is a new handle"
  mov ebx, eax
  dos 3Eh
  fail_if c, "close the duplicate"
  mov ebx, [handle]
  dos 4400h
  fail_if c, "device information of a file"
  test dl, 80h
  fail_if nz, "a file is no device"
  mov ebx, 2
  dos 4400h
  test dl, 80h
  fail_if z, "standard error is a device"
  mov ebx, [handle]
  dos 5700h
  fail_if c, "the file's date"
  shr edx, 5
  and edx, 0Fh
  fail_if z, "the month of the file's date"
  cmp edx, 12
  fail_if a, "the month of the file's date"
  ok "duplicate handle, device information, the file's date"
  mov ebx, [handle]
  dos 3Eh
  fail_if c, "close"

  mov edx, bigname
  dos 4300h
  fail_if c, "attributes"
  test cl, 10h
  fail_if nz, "a file is no directory"
  mov edx, bigname
  mov edi, newname
  dos 56h
  fail_if c, "rename"
  mov edx, bigname
  dos 3D00h
  fail_if nc, "the old name opens"
  expect ax, 2, "the old name's error"
  mov edx, newname
  dos 3D00h
  fail_if c, "open the new name"
  mov ebx, eax
  xor ecx, ecx
  xor edx, edx
  dos 4202h
  expect eax, 50000, "the renamed file's length"
  dos 3Eh
  mov edx, newname
  dos 41h
  fail_if c, "delete"
  mov edx, newname
  dos 41h
  fail_if nc, "delete twice"
  expect ax, 2, "delete twice: the error"
  ok "attributes, rename, delete"

  mov edx, dirname
  dos 39h
  fail_if c, "mkdir"
  mov edx, dirname
  dos 3Bh
  fail_if c, "chdir"
  mov dl, 0
  mov esi, curdir
  dos 47h
  fail_if c, "get the current directory"
  mov esi, curdir
  mov edi, dirname
  mov ecx, dirname_len
  repe cmpsb
  fail_if ne, "the current directory"
  mov edx, updir
  dos 3Bh
  fail_if c, "chdir .."
  mov edx, dirname
  dos 3Ah
  fail_if c, "rmdir"
  mov edx, dirname
  dos 3Bh
  fail_if nc, "chdir to a removed directory"
  expect ax, 3, "chdir to a removed directory: the error"
  ok "mkdir, chdir, get the current directory, rmdir"

  mov edi, longname             ; 300 letters and no zero byte in reach
  mov ecx, 300
  mov al, 'A'
  rep stosb
  mov byte [edi], 0
  mov edx, longname
  dos 3D00h
  fail_if nc, "a name of 300 characters opens"
  expect ax, 3, "a name of 300 characters: the error"
  ok "a name longer than DOS allows is refused"

  mov cx, 1                     ; DS through a selector whose base is the text
  dpmi 0000h
  fail_if c, "allocate a descriptor"
  mov [sel], ax
  mov bx, ax
  mov edx, seltext
  mov ecx, edx
  shr ecx, 16
  dpmi 0007h
  fail_if c, "set the base"
  mov bx, [sel]
  xor ecx, ecx
  mov edx, 0FFFFh
  dpmi 0008h
  fail_if c, "set the limit"
  push ds
  mov ds, [sel]
  mov ebx, 1
  mov ecx, seltext_len
  xor edx, edx
  mov ah, 40h
  int 21h
  pop ds
  fail_if c, "write through the selector"
  expect eax, seltext_len, "bytes written through the selector"
  mov bx, [sel]
  dpmi 0001h

  mov al, 62h                   ; INT 62h to a handler of the program
  dos 35h
  mov [oldoff], ebx
  mov [oldsel], es
  push ds
  pop es
  mov edx, handler62
  mov al, 62h
  dos 25h
  mov al, 62h
  dos 35h
  expect ebx, handler62, "the vector read back"
  push ds
  pop es
  mov eax, 41
  int 62h
  expect eax, 42, "the handler's result"
  mov bl, 62h                   ; back as it was
  mov cx, [oldsel]
  mov edx, [oldoff]
  dpmi 0205h
  ok "set and get a vector with 25h and 35h"
  exit 0

; rewind: the file pointer of [handle] back to 0
rewind:
  mov ebx, [handle]
  xor ecx, ecx
  xor edx, edx
  dos 4200h
  ret

handler62:
  inc eax
  iretd

section .data
bigname db "BIGFILE.DAT", 0
newname db "RENAMED.DAT", 0
dirname db "XSUB", 0
dirname_len equ $ - dirname
updir db "..", 0
seltext db "OK written through a selector with a base", 13, 10
seltext_len equ $ - seltext

section .bss
handle resd 1
sel resw 1
oldoff resd 1
oldsel resw 1
curdir resb 64
longname resb 304
pattern resb BIG
copy resb BIG + 1000
