; Confinement: no name reaches outside the root. The case's set-up puts
; data.txt, a symbolic link "outside" to a directory out of the root and a
; link "inlink" to a directory inside it.
%include "common.inc"
%macro try_open 2               ; label text, name
  say %1
  mov ax, 3D00h
  mov edx, %2
  int 21h
  result
  jc %%skip
  mov ebx, eax
  mov ah, 3Eh
  int 21h
%%skip:
%endmacro
_start:
  try_open "open data.txt", n_data
  try_open "open DATA.TXT (case)", n_upper
  try_open "open C:\DATA.TXT", n_drive
  try_open "open \sub\..\data.txt", n_updown
  try_open "open ..\data.txt", n_up
  try_open "open sub\..\..\x", n_upup
  try_open "open /etc/passwd", n_abs
  try_open "open C:\..\etc\passwd", n_absup
  try_open "open D:\data.txt", n_otherdrive
  try_open "open outside\secret.txt", n_outside
  try_open "open inlink\inner.txt", n_inlink
  say "chdir .. at the root"
  mov ah, 3Bh
  mov edx, n_dotdot
  int 21h
  result
  say "chdir outside"
  mov ah, 3Bh
  mov edx, n_outdir
  int 21h
  result
  say "create outside\new.txt"
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, n_outnew
  int 21h
  result
  say "mkdir ..\escape"
  mov ah, 39h
  mov edx, n_escape
  int 21h
  result
  say "create NewFile.Txt"
  mov ah, 3Ch
  xor ecx, ecx
  mov edx, n_new
  int 21h
  result
  mov ebx, eax
  mov ah, 3Eh
  int 21h
  say "delete ../root/data.txt"
  mov ah, 41h
  mov edx, n_selfup
  int 21h
  result
  exit 0

section .data
n_data db "data.txt", 0
n_upper db "DATA.TXT", 0
n_drive db "C:\DATA.TXT", 0
n_updown db "\sub\..\data.txt", 0
n_up db "..\data.txt", 0
n_upup db "sub\..\..\x", 0
n_abs db "/etc/passwd", 0
n_absup db "C:\..\etc\passwd", 0
n_otherdrive db "D:\data.txt", 0
n_outside db "outside\secret.txt", 0
n_inlink db "inlink\inner.txt", 0
n_dotdot db "..", 0
n_outdir db "outside", 0
n_outnew db "outside\new.txt", 0
n_escape db "..\escape", 0
n_new db "NewFile.Txt", 0
n_selfup db "../root/data.txt", 0
