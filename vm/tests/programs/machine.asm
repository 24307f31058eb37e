; The machine a program sees, the same on every engine: its selectors and
; privilege, the processor's features and their state at the start, the
; interrupt flag, and the prefixes the processor ignores. The first
; argument picks a fault instead: each must end the run as that fault.
%include "checks.inc"
_start:
  first_argument
  cmp al, 'c'
  je WriteCr0
  cmp al, 'g'
  je LoadGdt
  cmp al, 'x'
  je X87Error
  cmp al, 'd'
  je CodeThroughData
  cmp al, 's'
  je ServedThenDivide

  mov ax, cs
  expect ax, 0Fh, "code selector"
  mov ax, ds
  expect ax, 17h, "data selector"
  mov ax, ss
  expect ax, 17h, "stack selector"
  mov ax, es
  expect ax, 17h, "ES"
  mov ax, fs
  expect ax, 17h, "FS"
  mov ax, gs
  expect ax, 17h, "GS"
  dos 62h
  expect bx, 1Fh, "PSP selector"
  mov es, bx
  mov ax, [es:2Ch]
  expect ax, 27h, "environment selector"
  mov ax, ds
  mov es, ax
  ok "selectors 0Fh 17h 1Fh 27h, privilege 3"

  fnstcw [word_out]
  expect word [word_out], 037Fh, "x87 control word at the start"
  stmxcsr [dword_out]
  expect dword [dword_out], 1F80h, "MXCSR at the start"
  mov eax, 1
  cpuid
  and edx, 07808111h               ; SSE2, SSE, FXSR, MMX, CMOV, CX8, TSC, FPU
  expect edx, 07808111h, "CPUID features FPU, TSC, CX8, CMOV, MMX, FXSR, SSE, SSE2"
  mov dword [dword_out], 40400000h  ; 3.0
  movss xmm0, [dword_out]
  addss xmm0, xmm0
  cvttss2si eax, xmm0
  expect eax, 6, "SSE arithmetic"
  ok "x87 and SSE as after FNINIT"

  mov ax, 0205h                    ; INT 60h shows the machine's interrupt flag
  mov bl, 60h                      ; in the flags of its frame
  mov cx, cs
  mov edx, FrameFlags
  int 31h
  pushfd
  pop eax
  and eax, 3200h                   ; IOPL, IF
  expect eax, 0200h, "flags at the start"
  int 60h
  expect eax, 0200h, "the interrupt flag at the start"
  cli
  pushfd
  pop eax
  and eax, 3200h
  expect eax, 0200h, "the processor's flags after CLI"
  int 60h
  expect eax, 0, "the interrupt flag after CLI"
  pushfd                           ; IF set in the value: POPFD changes no
  popfd                            ; interrupt flag at IOPL 0
  int 60h
  expect eax, 0, "the interrupt flag after POPFD"
  db 66h
  sti
  int 60h
  expect eax, 0200h, "the interrupt flag after STI with an operand-size prefix"
  db 66h
  cli
  int 60h
  expect eax, 0, "the interrupt flag after CLI with an operand-size prefix"
  sti
  int 60h
  expect eax, 0200h, "the interrupt flag after STI"
  ok "IOPL 0, the interrupt state the machine's"

  mov ah, 02h
  mov dl, 'a'
  db 66h
  int 21h
  mov ah, 02h
  mov dl, 'b'
  db 0F3h
  int 21h
  mov ah, 02h
  mov dl, 'c'
  db 2Eh
  int 21h
  mov ah, 02h
  mov dl, 'd'
  db 66h, 0F3h, 2Eh
  int 21h
  sayln ""
  ok "INT 21h with prefixes"

  mov ax, 0204h
  mov bl, 21h
  int 31h
  mov ax, cx
  and ax, 7
  expect ax, 7, "the built-in handler's selector: local, privilege 3"
  lar eax, ecx
  fail_if nz, "the built-in handler's selector names no segment"
  and eax, 0F800h                  ; present, DPL, code/data, executable
  expect eax, 0F800h, "the built-in handler's selector is code of privilege 3"
  ok "DPMI 0204h"
  exit 0

FrameFlags:                        ; EAX = the interrupt flag of the frame
  mov eax, [esp + 8]
  and eax, 0200h
  iretd

WriteCr0:                          ; a privileged instruction
  mov eax, cr0
  and eax, 7FFFFFFFh
  mov cr0, eax
  sayln "CR0 written"
  exit 0

LoadGdt:                           ; a table of the program's own
  lgdt [gdt_image]
  sayln "GDT loaded"
  exit 0

X87Error:                          ; an unmasked x87 exception, raised at the next FWAIT
  fninit
  mov word [word_out], 037Bh       ; zero divide unmasked
  fldcw [word_out]
  fld1
  fldz
  fdivp st1, st0
  fwait
  sayln "no x87 error"
  exit 0

ServedThenDivide:                  ; many instructions the machine serves, then a fault
  mov ecx, 1000                    ; of the program's: reported as what it is
.again:
  cli
  sti
  mov dx, 3F8h + 1000h             ; a port above 3FFh
  in al, dx
  dec ecx
  jnz .again
  xor edx, edx
  div ecx

CodeThroughData:                   ; the data selector as a handler's code selector
  mov ax, 0205h
  mov bl, 60h
  mov cx, ds
  mov edx, CodeThroughData
  int 31h
  fail_if nc, "0205h took a data selector"
  expect ax, 8022h, "0205h error"
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  and cx, 0FFFCh                   ; the code selector with privilege 0
  mov edx, CodeThroughData
  int 31h
  fail_if nc, "0205h took a code selector of privilege 0"
  expect ax, 8022h, "0205h error"
  mov ax, 0205h
  mov bl, 60h
  xor cx, cx
  int 31h
  fail_if nc, "0205h took the null selector"
  ok "0205h refuses all but a code selector of privilege 3"
  exit 0

section .data
gdt_image dw 0FFFh
          dd 0
word_out dw 0
dword_out dd 0
