; Writes that the host cannot make. The first argument picks one:
;   s  a short line, then exit 0 (all of it still held when the program ends)
;   l  2000 lines of 64 characters, then "after.txt" is created and "done"
;      printed: with the output lost early, neither happens
;   f  a handle opened for reading refuses a write (access denied, the
;      program goes on); then 200 bytes to big.dat at 100 bytes before the
;      case's file size limit (8 MiB): the run ends after the part that fits
;   g  a cut to length 0 through a handle opened for reading is refused
;      (access denied); a cut that makes big.dat 16 MiB long, past the
;      limit, ends the run
%include "common.inc"
_start:
  first_argument
  cmp al, 'l'
  je ManyLines
  cmp al, 'f'
  je ToFile
  cmp al, 'g'
  je CutLonger
  sayln "a short line"
  exit 0

ManyLines:
  mov esi, 2000
.line:
  sayln "0123456789012345678901234567890123456789012345678901234567890"
  dec esi
  jnz .line
  name_call 3C00h, "create after.txt", after_name
  sayln "done"
  exit 0

ToFile:
  name_call 3C00h, "create big.dat", big_name
  mov [handle], eax
  name_call 3D00h, "open it for reading", big_name
  say "write to the reading handle"
  mov ebx, eax
  mov ah, 40h
  mov ecx, 10
  mov edx, block
  int 21h
  result
  mov ax, 4200h
  mov ebx, [handle]
  mov ecx, 007Fh                ; CX:DX = 8 MiB - 100
  mov edx, 0FF9Ch
  int 21h
  sayln "200 bytes to big.dat"
  mov ah, 40h
  mov ebx, [handle]
  mov ecx, 200
  mov edx, block
  int 21h
  sayln "not reached"
  exit 0

CutLonger:
  name_call 3C00h, "create big.dat", big_name
  mov [handle], eax
  name_call 3D00h, "open it for reading", big_name
  say "cut through the reading handle"
  mov ebx, eax
  mov ah, 40h
  xor ecx, ecx
  int 21h
  result
  mov ax, 4200h
  mov ebx, [handle]
  mov ecx, 0100h                ; CX:DX = 16 MiB
  xor edx, edx
  int 21h
  sayln "cut big.dat at 16 MiB"
  mov ah, 40h
  mov ebx, [handle]
  xor ecx, ecx
  int 21h
  sayln "not reached"
  exit 0

after_name db "after.txt", 0
big_name db "big.dat", 0

section .bss
handle resd 1
block resb 200
