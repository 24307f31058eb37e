; DOS device names, file attributes and times, case-only renames, the path
; and length errors, and SHELL's parameter block. The first argument picks:
;   d  devices, the read-only attribute, file times, renames, path errors
;   b  SHELL with a parameter block outside memory (a bad pointer)
;   t  SHELL with the block's tail pointer outside memory (a bad pointer)
;   c  SHELL of this program with a tail of 126 characters: " T" and 124 more
;   T  (the child of c) the tail it got: count, last character, the CR after
%include "common.inc"

%macro cx_call 4                ; AX, CX, label text, name: a DOS call and its result
  say %3
  mov eax, %1
  mov ecx, %2
  mov edx, %4
  int 21h
  result
%endmacro

%macro handle_write 2           ; handle, label text: 5 bytes, then the count written
  say %2
  mov ah, 40h
  mov ebx, %1
  mov ecx, 5
  mov edx, five
  int 21h
  result
  say "written "
  call print_dec
  sayln ""
%endmacro

_start:
  first_argument
  cmp al, 'b'
  je BadBlock
  cmp al, 't'
  je BadTail
  cmp al, 'c'
  je LongTail
  cmp al, 'T'
  je ShowTail
  call Devices
  call ReadOnly
  call FileTimes
  call Renames
  call PathErrors
  exit 0

Devices:
  name_call 3C00h, "create NUL", n_nul
  mov [handle], eax
  handle_write [handle], "write NUL"
  name_call 3D00h, "open nul.txt", n_nul_txt
  mov ebx, eax
  say "read nul.txt"
  mov ah, 3Fh
  mov ecx, 10
  mov edx, buffer
  int 21h
  result
  say "read "
  call print_dec
  sayln ""
  name_call 3D02h, "open sub\Nul.dat", n_sub_nul
  name_call 3D02h, "open nosuch\nul", n_nosuch_nul
  name_call 3D01h, "open CON", n_con
  mov [handle], eax
  handle_write [handle], "write CON"
  name_call 3D00h, "open AUX", n_aux
  name_call 3D01h, "open prn.txt", n_prn
  name_call 3C00h, "create CLOCK$", n_clock
  name_call 3C00h, "create com1", n_com1
  name_call 3D00h, "open sub\COM4.X", n_com4
  name_call 3D02h, "open LPT1", n_lpt1
  name_call 3C00h, "create lpt3.dat", n_lpt3
  name_call 4100h, "delete NUL", n_nul
  name_call 3900h, "mkdir CON", n_con
  ret

ReadOnly:
  cx_call 3C00h, 1, "create ro.txt read-only", n_ro
  mov [handle], eax
  handle_write [handle], "write its handle"
  mov ah, 3Eh
  mov ebx, [handle]
  int 21h
  call Attributes
  name_call 3D01h, "open ro.txt to write", n_ro
  name_call 3D02h, "open ro.txt to read and write", n_ro
  name_call 3D00h, "open ro.txt to read", n_ro
  name_call 3C00h, "create over ro.txt", n_ro
  name_call 5B00h, "create new ro.txt", n_ro
  name_call 4100h, "delete ro.txt", n_ro
  cx_call 4301h, 0, "clear read-only", n_ro
  call Attributes
  name_call 3D01h, "open ro.txt to write", n_ro
  cx_call 3C00h, 0, "create plain.txt", n_plain
  cx_call 4301h, 21h, "make plain.txt read-only", n_plain
  cx_call 4301h, 10h, "set the directory bit", n_plain
  name_call 3D02h, "open plain.txt to read and write", n_plain
  ret

; 4300h of ro.txt: the attributes in CX
Attributes:
  say "attributes"
  mov ax, 4300h
  mov edx, n_ro
  int 21h
  result
  mov eax, ecx
  call print_hex4
  sayln ""
  ret

FileTimes:
  cx_call 3C00h, 0, "create time.txt", n_time
  mov [handle], eax
  handle_write [handle], "write time.txt"
  say "set 2001-02-03 04:05:06"
  mov ax, 5701h
  mov ebx, [handle]
  mov ecx, 20A3h                ; 4 << 11 | 5 << 5 | 6 / 2
  mov edx, 2A43h                ; 21 << 9 | 2 << 5 | 3
  int 21h
  result
  mov ah, 3Eh
  mov ebx, [handle]
  int 21h
  name_call 3D00h, "open time.txt", n_time
  mov ebx, eax
  say "get"
  mov ax, 5700h
  int 21h
  result
  mov eax, ecx
  call print_hex4
  say " "
  mov eax, edx
  call print_hex4
  sayln ""
  ret

Renames:
  cx_call 3C00h, 0, "create case.txt", n_case
  mov ebx, eax
  mov ah, 3Eh
  int 21h
  say "rename case.txt to Case.TXT"
  mov ah, 56h
  mov edx, n_case
  mov edi, n_case_new
  int 21h
  result
  say "rename Case.TXT to Case.TXT"
  mov ah, 56h
  mov edx, n_case_new
  mov edi, n_case_new
  int 21h
  result
  say "rename case.txt to time.txt"
  mov ah, 56h
  mov edx, n_case
  mov edi, n_time
  int 21h
  result
  ret

PathErrors:
  mov ecx, 256
  call LongName
  mov ecx, 259
  call LongName
  mov ecx, 260
  call LongName
  name_call 3D00h, "open time.txt\", n_file_slash
  name_call 3D00h, "open C:/time.txt/../ro.txt", n_file_up
  name_call 3D00h, "open nosuch\..\ro.txt", n_nosuch_up
  name_call 3D00h, "open sub/../ro.txt", n_sub_up
  name_call 3B00h, "chdir sub\", n_sub_slash
  ret

; A name of ECX letters: create and open give path not found.
LongName:
  mov edi, buffer
  push ecx
  mov al, 'a'
  rep stosb
  mov byte [edi], 0
  pop eax
  say "name of "
  call print_dec
  cx_call 3C00h, 0, " create", buffer
  name_call 3D00h, "  open", buffer
  ret

BadBlock:
  sayln "SHELL, block outside memory"
  mov ax, 4B00h
  mov edx, n_nul
  mov ebx, 0F0000000h
  int 21h
  sayln "not reached"
  exit 0

BadTail:
  sayln "SHELL, tail outside memory"
  exec_program n_nul, 0F0000000h
  sayln "not reached"
  exit 0

LongTail:
  mov edi, ownpath
  call own_program_path
  exec_program ownpath, long_tail
  result
  exit 0

ShowTail:
  mov ah, 62h
  int 21h
  mov es, bx
  movzx eax, byte [es:80h]
  say "child tail count "
  call print_dec
  say " last "
  mov edx, 80h
  add edx, eax
  mov ecx, 1
  call print_es
  say " then "
  movzx eax, byte [es:81h + eax]
  call print_hex4
  sayln ""
  mov ax, ds
  mov es, ax
  exit 0

n_nul db "NUL", 0
n_nul_txt db "nul.txt", 0
n_sub_nul db "sub\Nul.dat", 0
n_nosuch_nul db "nosuch\nul", 0
n_con db "CON", 0
n_aux db "AUX", 0
n_prn db "prn.txt", 0
n_clock db "CLOCK$", 0
n_com1 db "com1", 0
n_com4 db "sub\COM4.X", 0
n_lpt1 db "LPT1", 0
n_lpt3 db "lpt3.dat", 0
n_ro db "ro.txt", 0
n_plain db "plain.txt", 0
n_time db "time.txt", 0
n_case db "case.txt", 0
n_case_new db "Case.TXT", 0
n_file_slash db "time.txt\", 0
n_file_up db "C:/time.txt/../ro.txt", 0
n_nosuch_up db "nosuch\..\ro.txt", 0
n_sub_up db "sub/../ro.txt", 0
n_sub_slash db "sub\", 0
five db "12345"
long_tail db 126, " T"
  times 123 db 'y'
  db 'z', 13

section .bss
handle resd 1
buffer resb 300
ownpath resb 300
