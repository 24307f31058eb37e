; Confinement of every file and directory service: each one is asked to
; reach outside the root by "..", by a drive letter, by the host's absolute
; path (the first argument names the directory outside_dir outside the
; root), and through symbolic links inside the root that point outside.
; Each attempt prints its result (an open that succeeds also prints what it
; read); escape_check.sh then shows that nothing outside the root changed.
; Names too long for DOS are refused, not cut.
; The set-up is escape_setup.sh.
%include "common.inc"

%macro open_call 3              ; AX, label text, name: an open or create
  say %2
  mov eax, %1
  mov edx, %3
  xor ecx, ecx
  int 21h
  call show_opened
%endmacro

%macro rename_call 3            ; label text, old name, new name
  say %1
  mov ah, 56h
  mov edx, %2
  mov edi, %3
  int 21h
  result
%endmacro

%macro exec_call 3              ; label text, program, command tail
  sayln %1
  exec_program %2, %3
  say "  exec"
  result
%endmacro

%macro host 2                   ; label: the host path of outside_dir, then the text
  jmp %%go
%%suffix: db %2, 0
%%go:
  mov esi, %%suffix
  mov edi, %1
  call host_path
%endmacro

_start:
  host h_sentinel, "/sentinel.txt"
  host h_newdir, "/newdir"
  host h_emptydir, "/emptydir"
  host h_dir, ""
  host h_created, "/created.txt"
  host h_child, "/child.exe"
  host h_planted, "/planted.txt"

  sayln "-- 39h create directory"
  name_call 3900h, "mkdir ..\outside_dir\newdir", n_up_newdir
  name_call 3900h, "mkdir \..\outside_dir\newdir", n_rootup_newdir
  name_call 3900h, "mkdir C:..\outside_dir\newdir", n_drive_newdir
  name_call 3900h, "mkdir D:\newdir", n_otherdrive_newdir
  name_call 3900h, "mkdir outdir\newdir", n_link_newdir
  name_call 3900h, "mkdir absdir\newdir", n_abslink_newdir
  name_call 3900h, "mkdir dangling.txt", n_dangling
  name_call 3900h, "mkdir HOST/newdir", h_newdir

  sayln "-- 3Ah remove directory"
  name_call 3A00h, "rmdir ..\outside_dir\emptydir", n_up_emptydir
  name_call 3A00h, "rmdir C:\..\outside_dir\emptydir", n_drive_emptydir
  name_call 3A00h, "rmdir D:\emptydir", n_otherdrive_emptydir
  name_call 3A00h, "rmdir outdir\emptydir", n_link_emptydir
  name_call 3A00h, "rmdir outdir", n_link
  name_call 3A00h, "rmdir HOST/emptydir", h_emptydir

  sayln "-- 3Bh set current directory"
  name_call 3B00h, "chdir ..\outside_dir", n_up_dir
  name_call 3B00h, "chdir C:\..\outside_dir", n_drive_dir
  name_call 3B00h, "chdir D:\", n_otherdrive_root
  name_call 3B00h, "chdir outdir", n_link
  name_call 3B00h, "chdir absdir", n_abslink
  call show_cwd
  name_call 3B00h, "chdir sub", n_sub
  name_call 3B00h, "chdir ..\..\outside_dir", n_upup_dir
  open_call 3D00h, "open ..\..\outside_dir\sentinel.txt from sub", n_upup_sentinel
  call show_cwd
  name_call 3B00h, "chdir HOST (the same path inside the root)", h_dir
  name_call 3B00h, "chdir \", n_root
  call show_cwd

  sayln "-- 3Dh open file"
  open_call 3D00h, "open ..\outside_dir\sentinel.txt", n_up_sentinel
  open_call 3D02h, "open sub\..\..\outside_dir\sentinel.txt", n_subup_sentinel
  open_call 3D00h, "open C:\..\outside_dir\sentinel.txt", n_rootdrive_sentinel
  open_call 3D00h, "open D:\sentinel.txt", n_otherdrive_sentinel
  open_call 3D00h, "open outdir\sentinel.txt", n_link_sentinel
  open_call 3D00h, "open absdir\sentinel.txt", n_abslink_sentinel
  open_call 3D02h, "open outfile.txt", n_filelink
  open_call 3D00h, "open HOST/sentinel.txt", h_sentinel
  open_call 3D00h, "open inlink\inner.txt", n_inlink_inner

  sayln "-- 43h file attributes"
  name_call 4300h, "get attributes ..\outside_dir\sentinel.txt", n_up_sentinel
  name_call 4301h, "set attributes ..\outside_dir\sentinel.txt", n_up_sentinel
  name_call 4300h, "get attributes D:\sentinel.txt", n_otherdrive_sentinel
  name_call 4300h, "get attributes outfile.txt", n_filelink
  name_call 4301h, "set attributes outdir\sentinel.txt", n_link_sentinel
  name_call 4300h, "get attributes HOST/sentinel.txt", h_sentinel

  sayln "-- 4Bh load and execute program"
  exec_call "exec ..\outside_dir\child.exe", n_up_child, tail_none
  exec_call "exec C:\..\outside_dir\child.exe", n_drive_child, tail_none
  exec_call "exec D:\child.exe", n_otherdrive_child, tail_none
  exec_call "exec outdir\child.exe", n_link_child, tail_none
  exec_call "exec outchild.exe", n_childlink, tail_none
  exec_call "exec HOST/child.exe", h_child, tail_none
  exec_call "exec COMMAND.COM /C ..\outside_dir\child", n_command, tail_command

  sayln "-- 3Ch create or truncate file"
  open_call 3C00h, "create ..\outside_dir\created.txt", n_up_created
  open_call 3C00h, "create ../outside_dir/sentinel.txt", n_slash_sentinel
  open_call 3C00h, "create C:..\outside_dir\sentinel.txt", n_drive_sentinel
  open_call 3C00h, "create D:\created.txt", n_otherdrive_created
  open_call 3C00h, "create outdir\created.txt", n_link_created
  open_call 3C00h, "create outfile.txt", n_filelink
  open_call 3C00h, "create dangling.txt", n_dangling
  open_call 3C00h, "create HOST/sentinel.txt", h_sentinel

  sayln "-- 5Bh create new file"
  open_call 5B00h, "create new ..\outside_dir\created.txt", n_up_created
  open_call 5B00h, "create new D:\created.txt", n_otherdrive_created
  open_call 5B00h, "create new outdir\created.txt", n_link_created
  open_call 5B00h, "create new dangling.txt", n_dangling
  open_call 5B00h, "create new HOST/created.txt", h_created

  sayln "-- 56h rename file"
  rename_call "rename ..\outside_dir\sentinel.txt to stolen.txt", n_up_sentinel, n_stolen
  rename_call "rename outfile.txt to stolen.txt", n_filelink, n_stolen
  rename_call "rename outdir\sentinel.txt to stolen.txt", n_link_sentinel, n_stolen
  rename_call "rename HOST/sentinel.txt to stolen.txt", h_sentinel, n_stolen
  rename_call "rename data.txt to ..\outside_dir\planted.txt", n_data, n_up_planted
  rename_call "rename data.txt to D:\planted.txt", n_data, n_otherdrive_planted
  rename_call "rename data.txt to outdir\planted.txt", n_data, n_link_planted
  rename_call "rename data.txt to dangling.txt", n_data, n_dangling
  rename_call "rename data.txt to HOST/planted.txt", n_data, h_planted

  sayln "-- 41h delete file"
  name_call 4100h, "delete ..\outside_dir\sentinel.txt", n_up_sentinel
  name_call 4100h, "delete C:..\outside_dir\sentinel.txt", n_drive_sentinel
  name_call 4100h, "delete D:\sentinel.txt", n_otherdrive_sentinel
  name_call 4100h, "delete outdir\sentinel.txt", n_link_sentinel
  name_call 4100h, "delete outfile.txt", n_filelink
  name_call 4100h, "delete HOST/created.txt", h_created

  sayln "-- 6Ch extended open or create, 4Eh find first (not emulated)"
  say "extended create ..\outside_dir\created.txt"
  mov ax, 6C00h
  mov ebx, 2
  xor ecx, ecx
  mov edx, 12h                  ; create or truncate
  mov esi, n_up_created
  int 21h
  call show_opened
  name_call 4E00h, "find first ..\outside_dir\*.*", n_up_all

  sayln "-- names longer than DOS allows (path not found, the run goes on)"
  name_call 3900h, "mkdir a name of 300 characters", n_long
  open_call 3D00h, "open a name of 300 characters", n_long
  exec_call "exec a name of 300 characters", n_long, tail_none

  sayln "-- the program's own path"
  call own_path
  exit 0

; show_opened: after an open or create, " ok" and up to 40 bytes read from
; the handle in AX (then closed), or " error XXXX".
show_opened:
  jc .error
  pushad
  mov ebx, eax
  mov ah, 3Fh
  mov ecx, 40
  mov edx, readbuf
  int 21h
  say " ok, read ["
  mov ecx, eax
  mov edx, readbuf
  mov ah, 40h
  push ebx
  mov ebx, 1
  int 21h
  pop ebx
  sayln "]"
  mov ah, 3Eh
  int 21h
  popad
  ret
.error:
  result
  ret

; show_cwd: "cwd \DIR" from INT 21h AH=47h.
show_cwd:
  pushad
  mov ah, 47h
  xor edx, edx
  mov esi, cwdbuf
  int 21h
  mov edi, cwdbuf
  xor ecx, ecx
.len:
  cmp byte [edi + ecx], 0
  je .print
  inc ecx
  jmp .len
.print:
  say "cwd \"
  mov edx, cwdbuf
  mov ah, 40h
  mov ebx, 1
  int 21h
  sayln ""
  popad
  ret

; host_path: writes at EDI the first argument of the command tail followed
; by the zero-terminated text at ESI.
host_path:
  pushad
  push es
  mov ah, 62h
  int 21h
  mov es, bx
  mov ebx, 81h
.blanks:
  cmp byte [es:ebx], ' '
  jne .copy
  inc ebx
  jmp .blanks
.copy:
  mov al, [es:ebx]
  cmp al, 13
  je .suffix
  cmp al, ' '
  je .suffix
  mov [edi], al
  inc edi
  inc ebx
  jmp .copy
.suffix:
  mov al, [esi]
  mov [edi], al
  inc esi
  inc edi
  test al, al
  jnz .suffix
  pop es
  popad
  ret

; own_path: the program's path from the environment, printed and opened.
own_path:
  mov edi, ownbuf
  call own_program_path
  mov ecx, edi
  sub ecx, ownbuf + 1
  say "program "
  mov edx, ownbuf
  mov ah, 40h
  mov ebx, 1
  int 21h
  sayln ""
  open_call 3D00h, "open the program's path", ownbuf
  ret

section .data
n_up_newdir db "..\outside_dir\newdir", 0
n_rootup_newdir db "\..\outside_dir\newdir", 0
n_drive_newdir db "C:..\outside_dir\newdir", 0
n_otherdrive_newdir db "D:\newdir", 0
n_link_newdir db "outdir\newdir", 0
n_abslink_newdir db "absdir\newdir", 0
n_dangling db "dangling.txt", 0
n_up_emptydir db "..\outside_dir\emptydir", 0
n_drive_emptydir db "C:\..\outside_dir\emptydir", 0
n_otherdrive_emptydir db "D:\emptydir", 0
n_link_emptydir db "outdir\emptydir", 0
n_link db "outdir", 0
n_abslink db "absdir", 0
n_up_dir db "..\outside_dir", 0
n_drive_dir db "C:\..\outside_dir", 0
n_otherdrive_root db "D:\", 0
n_sub db "sub", 0
n_upup_dir db "..\..\outside_dir", 0
n_upup_sentinel db "..\..\outside_dir\sentinel.txt", 0
n_root db "\", 0
n_up_created db "..\outside_dir\created.txt", 0
n_slash_sentinel db "../outside_dir/sentinel.txt", 0
n_drive_sentinel db "C:..\outside_dir\sentinel.txt", 0
n_otherdrive_created db "D:\created.txt", 0
n_link_created db "outdir\created.txt", 0
n_filelink db "outfile.txt", 0
n_up_sentinel db "..\outside_dir\sentinel.txt", 0
n_subup_sentinel db "sub\..\..\outside_dir\sentinel.txt", 0
n_rootdrive_sentinel db "C:\..\outside_dir\sentinel.txt", 0
n_otherdrive_sentinel db "D:\sentinel.txt", 0
n_link_sentinel db "outdir\sentinel.txt", 0
n_abslink_sentinel db "absdir\sentinel.txt", 0
n_inlink_inner db "inlink\inner.txt", 0
n_up_child db "..\outside_dir\child.exe", 0
n_drive_child db "C:\..\outside_dir\child.exe", 0
n_otherdrive_child db "D:\child.exe", 0
n_link_child db "outdir\child.exe", 0
n_childlink db "outchild.exe", 0
n_command db "C:\COMMAND.COM", 0
n_stolen db "stolen.txt", 0
n_data db "data.txt", 0
n_up_planted db "..\outside_dir\planted.txt", 0
n_otherdrive_planted db "D:\planted.txt", 0
n_link_planted db "outdir\planted.txt", 0
n_up_all db "..\outside_dir\*.*", 0
n_long times 300 db "a"
  db 0
tail_none db 0, 13
tail_command db 25, " /C ..\outside_dir\child", 13

section .bss
h_sentinel resb 300
h_newdir resb 300
h_emptydir resb 300
h_dir resb 300
h_created resb 300
h_child resb 300
h_planted resb 300
readbuf resb 40
cwdbuf resb 64
ownbuf resb 300
