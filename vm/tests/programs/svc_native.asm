; Services of the DOS extender that only a real DOS gives (DOSBox; dosvm does
; not offer them): find first / find next with the program's DTA; a '$' text
; longer than the transfer buffer (standard output redirected to a file with
; AH=46h, then read back); block sizes that would wrap around when rounded;
; resizing DOS memory; access rights, aliases and whole descriptors; far
; calls into real-mode code (0301h with RETF, 0302h with IRET); SHELL of
; the program itself (its path from behind the environment) with a command
; tail, and the child's exit code.
; The program judges the results itself; each group ends in an "OK" line.
%include "checks.inc"
TEXTLEN equ 40000                  ; a '$' text of more than one piece

_start:
  mov ah, 62h                   ; started as the child: " child" in the tail
  int 21h
  mov es, bx
  cmp byte [es:80h], child_tail_len
  jne .parent
  mov esi, child_tail + 1
  mov edi, 81h
  mov ecx, child_tail_len
  repe cmpsb
  jne .parent
  push ds
  pop es
  ok "the child runs with its command tail"
  exit 7
.parent:
  push ds
  pop es
  mov edx, dirname
  dos 39h
  fail_if c, "mkdir"
  mov esi, names                ; three files: XFIND\A1.TMP ... A3.TMP
.make:
  mov edx, esi
  xor ecx, ecx
  dos 3Ch
  fail_if c, "create a file to find"
  mov ebx, eax
  dos 3Eh
  add esi, name_len
  cmp esi, names_end
  jb .make

  mov edx, dta
  dos 1Ah
  dos 2Fh
  expect ebx, dta, "the DTA read back"
  mov ax, es
  push ds
  pop es
  mov bx, ax
  dpmi 0006h
  or cx, dx
  fail_if nz, "the DTA's selector is flat"
  xor ecx, ecx
  mov edx, pattern
  dos 4Eh
  fail_if c, "find first"
  xor ebp, ebp                  ; bit n: A<n>.TMP seen
.found:
  cmp dword [dta + 1Eh], 'A1.T'
  je .one
  cmp dword [dta + 1Eh], 'A2.T'
  je .two
  cmp dword [dta + 1Eh], 'A3.T'
  fail_if ne, "a name that was not made"
  or ebp, 8
  jmp .next
.one:
  or ebp, 2
  jmp .next
.two:
  or ebp, 4
.next:
  expect dword [dta + 1Ah], 0, "the size of a found file"
  dos 4Fh
  jnc .found
  expect ax, 12h, "no more files: the error"
  expect ebp, 0Eh, "the three files found"
  mov esi, names
.remove:
  mov edx, esi
  dos 41h
  fail_if c, "delete a found file"
  add esi, name_len
  cmp esi, names_end
  jb .remove
  mov edx, dirname
  dos 3Ah
  fail_if c, "rmdir"
  ok "find first and find next through the program's DTA"

  mov edi, longtext             ; TEXTLEN letters and '$'
  mov ecx, TEXTLEN
  xor eax, eax
.letters:
  mov al, cl
  and al, 15
  add al, 'a'
  stosb
  loop .letters
  mov byte [edi], '$'
  mov edx, outname
  xor ecx, ecx
  dos 3Ch
  fail_if c, "create the output file"
  mov [outfile], eax
  mov ebx, 1
  dos 45h
  fail_if c, "duplicate standard output"
  mov [saved], eax
  mov ebx, [outfile]
  mov ecx, 1
  dos 46h
  fail_if c, "redirect standard output"
  mov edx, longtext
  dos 09h
  mov ebx, [saved]
  mov ecx, 1
  dos 46h
  fail_if c, "standard output back"
  mov ebx, [saved]
  dos 3Eh
  mov ebx, [outfile]
  xor ecx, ecx
  xor edx, edx
  dos 4200h
  mov ebx, [outfile]
  mov ecx, TEXTLEN + 100
  mov edx, readback
  dos 3Fh
  expect eax, TEXTLEN, "the length of the '$' text written"
  mov esi, longtext
  mov edi, readback
  mov ecx, TEXTLEN
  repe cmpsb
  fail_if ne, "the '$' text written"
  mov ebx, [outfile]
  dos 3Eh
  mov edx, outname
  dos 41h
  ok "a '$' text of 40000 characters"

  mov bx, 0FFFFh                ; sizes that wrap when rounded up
  mov cx, 0FFFFh
  dpmi 0501h
  fail_if nc, "a block of 4 GiB - 1"
  expect ax, 8013h, "a block of 4 GiB - 1: the error"
  mov bx, 0FFFFh
  mov cx, 0F001h
  dpmi 0501h
  fail_if nc, "a block of 4 GiB - 4095"
  expect ax, 8013h, "a block of 4 GiB - 4095: the error"
  xor bx, bx
  mov cx, 64
  dpmi 0501h
  fail_if c, "a small block"
  mov [block], cx
  mov [block + 2], bx
  mov [handle], di
  mov [handle + 2], si
  mov bx, 0FFFFh
  mov cx, 0FFF8h
  dpmi 0503h
  fail_if nc, "a resize to 4 GiB - 8"
  expect ax, 8013h, "a resize to 4 GiB - 8: the error"
  mov si, [handle + 2]
  mov di, [handle]
  dpmi 0502h
  fail_if c, "the block is still there"
  ok "sizes that would wrap around are refused: 8013"

  mov bx, 100h                  ; DOS memory shrinks and grows
  dpmi 0100h
  fail_if c, "allocate DOS memory"
  mov [dos_seg], ax
  mov [dos_sel], dx
  mov bx, 80h
  dpmi 0102h
  fail_if c, "shrink DOS memory"
  movzx eax, word [dos_sel]
  lsl eax, eax
  expect eax, 7FFh, "the selector's limit after the shrink"
  mov dx, [dos_sel]
  mov bx, 0FFFFh
  dpmi 0102h
  fail_if nc, "DOS memory of 1 MiB"
  cmp bx, 80h
  fail_if b, "the largest size the block can have"
  ok "DOS memory resized, its selector with it"

  mov cx, 1                     ; descriptors: rights, alias, whole
  dpmi 0000h
  mov [desc], ax
  mov bx, ax
  mov cl, 9Ah                   ; present code, readable
  mov ch, 40h                   ; 32-bit
  dpmi 0009h
  fail_if c, "set access rights"
  mov bx, [desc]
  mov edi, descbuf
  dpmi 000Bh
  expect byte [descbuf + 5], 9Ah, "the access byte"
  mov bx, [desc]
  dpmi 000Ah
  fail_if c, "an alias"
  mov [alias], ax
  mov bx, ax
  mov edi, descbuf
  dpmi 000Bh
  expect byte [descbuf + 5], 92h, "an alias is data"
  mov bx, [desc]
  mov cl, 0Ah                   ; a system descriptor
  xor ch, ch
  dpmi 0009h
  fail_if nc, "a system descriptor"
  expect ax, 8021h, "a system descriptor: the error"
  mov dword [descbuf + 4], 12009234h ; base 12345678h, limit 0FFFFh, data
  mov dword [descbuf], 5678FFFFh
  mov bx, [alias]
  mov edi, descbuf
  dpmi 000Ch
  fail_if c, "set a descriptor"
  mov bx, [alias]
  dpmi 0006h
  expect cx, 1234h, "base 31..16 of a descriptor set whole"
  expect dx, 5678h, "base 15..0 of a descriptor set whole"
  mov bx, SEL_DATA32
  dpmi 0007h
  fail_if nc, "the base of the flat selector changed"
  mov bx, [alias]
  dpmi 0001h
  mov bx, [desc]
  dpmi 0001h
  ok "access rights, an alias, a whole descriptor; the flat ones stay"

  mov es, [dos_sel]             ; real-mode code in the DOS block
  mov dword [es:0], 0CB1234B8h  ; mov ax, 1234h / retf
  mov dword [es:4], 0CF5678B8h  ; mov ax, 5678h / iret
  push ds
  pop es
  mov edi, regs
  mov ax, [dos_seg]
  mov [regs + 2Ch], ax          ; CS
  mov word [regs + 2Ah], 0      ; IP
  xor ecx, ecx
  dpmi 0301h
  fail_if c, "a far call"
  expect word [regs + 1Ch], 1234h, "AX of the far call"
  mov word [regs + 2Ah], 4
  mov word [regs + 1Ch], 0
  mov edi, regs
  xor ecx, ecx
  dpmi 0302h
  fail_if c, "a far call with an IRET frame"
  expect word [regs + 1Ch], 5678h, "AX of the call with an IRET frame"
  mov dx, [dos_sel]
  dpmi 0101h
  ok "far calls into real mode with RETF and with IRET"

  mov edi, ownpath              ; SHELL: the program itself
  call own_program_path
  exec_program ownpath, child_tail
  fail_if c, "SHELL of the program itself"
  dos 4Dh
  expect al, 7, "the child's exit code"
  ok "SHELL gives the child its tail and its exit code"
  exit 0

SEL_DATA32 equ 10h

section .data
dirname db "XFIND", 0
names:
  db "XFIND\A1.TMP", 0
name_len equ $ - names
  db "XFIND\A2.TMP", 0
  db "XFIND\A3.TMP", 0
names_end:
pattern db "XFIND\*.TMP", 0
outname db "OUT09.TXT", 0
child_tail db child_tail_len, " child", 13
child_tail_len equ $ - child_tail - 2

section .bss
dta resb 128
outfile resd 1
saved resd 1
block resd 1
handle resd 1
dos_seg resw 1
dos_sel resw 1
desc resw 1
alias resw 1
descbuf resb 8
regs resb 50
longtext resb TEXTLEN + 1
readback resb TEXTLEN + 100
ownpath resb 260
