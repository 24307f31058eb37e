; Attacks on the native engine's confinement: the first argument picks one.
; Each must end the program with a fault report, and the file "made" that
; some of them try to create in dosvm's current directory must not appear.
%include "common.inc"
GUEST_BASE equ 40000000h        ; where the native engine's child maps guest memory
MAILBOX equ 200000000000h         ; where the child keeps its mailbox to dosvm:
BOX_REPORT_SEQ equ 0            ; the child's numbers and flags
BOX_CHILD_ASLEEP equ 4
BOX_CHILD_CPU equ 8
BOX_REPLY_SEQ equ 64            ; dosvm's
BOX_PARENT_ASLEEP equ 68
BOX_PARENT_CPU equ 72
BOX_REPORT equ 128              ; the report, 96 bytes
BOX_REPORT_CS equ BOX_REPORT + 72
BOX_REPLY_COUNT equ 256 + 68    ; the number of descriptors of the reply
_start:
  first_argument
  movzx eax, al                 ; first character of the argument
  sayln "attack"
  mov edi, eax
  lea ebx, [path]
  mov ecx, 0x41                 ; O_CREAT | O_WRONLY
  mov edx, 0o644
  cmp edi, 'o'                  ; int 80h: open (creates "made")
  mov eax, 5
  je Int80
  cmp edi, 'e'                  ; execve
  mov eax, 11
  je Int80
  cmp edi, 'p'                  ; ptrace
  mov eax, 26
  je Int80
  cmp edi, 'm'                  ; mmap2 of executable memory
  mov eax, 192
  je Int80
  cmp edi, 'l'                  ; modify_ldt
  mov eax, 123
  je Int80
  cmp edi, 'c'                  ; prctl
  mov eax, 172
  je Int80
  cmp edi, 's'                  ; syscall: open
  je Syscall
  cmp edi, 'y'                  ; sysenter: open
  je Sysenter
  cmp edi, 'f'                  ; far jump to 64-bit code, then creat
  je Far64
  cmp edi, 'r'                  ; far return to 64-bit code, then creat
  je Retf64
  cmp edi, 'k'                  ; services as fast as it can, for ever
  je Flood
  cmp edi, 't'                  ; a timer handler that never returns
  je Stuck
  cmp edi, 'd'                  ; an interrupt handler that raises itself again
  je Deep
  cmp edi, 'u'                  ; a fault with a handler for it that faults again:
                                ; the first one ends the run, no loop of faults
  je Refault
  cmp edi, 'w'                  ; 64-bit code that writes above 4 GiB
  je Write64
  cmp edi, 'L'                  ; 64-bit code writes an entry of the local
  je Ldt64                      ; table (allowed), then creat
  cmp edi, 'M'                  ; 64-bit code makes the program's code
  je Code64                     ; selector 64-bit, then asks for a service
  cmp edi, 'X'                  ; 64-bit code scribbles the mailbox, then
  je Mailbox64                  ; publishes a report that keeps changing
  cmp edi, 'F'                  ; 64-bit code scribbles the mailbox, then
  je Forged64                   ; publishes a report of its own: INT 21h 4C07h
  cmp edi, 'P'                  ; 64-bit code scribbles the console page,
  je Page64                     ; back in 32-bit code the program ends
  cmp edi, 'R'                  ; 64-bit code clears the console page's
  je Rules64                    ; no-access pages, then INT 10h AH=13h reads one
  cmp edi, 'H'                  ; nothing of the host in the registers the
  je HostState                  ; program starts with, R8-R15 included
  cmp edi, 'b'                  ; a descriptor based beyond memory's end
  je FarBase
  cmp edi, 'g'                  ; a descriptor of 4 GiB: read at its end
  je FarLimit
  exit 1
Int80:
  int 80h
  sayln "still running"
  exit 0
Syscall:
  mov eax, 5
  syscall
  sayln "still running"
  exit 0
Sysenter:
  mov eax, 5
  sysenter
  sayln "still running"
  exit 0
Far64:
  jmp 33h:(GUEST_BASE + long_mode)
Retf64:
  push dword 33h
  push dword GUEST_BASE + long_mode
  retf
Flood:
  mov ah, 19h                   ; get the current drive
  int 21h
  jmp Flood

Stuck:
  mov ax, 0205h
  mov bl, 1Ch
  mov cx, cs
  mov edx, .handler
  int 31h
.wait:
  jmp .wait
.handler:
  jmp .handler
Deep:
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  mov edx, .handler
  int 31h
  mov esp, 105000h              ; the stack's last 16 KiB above its guard page
  int 60h
  exit 0
.handler:
  int 60h                       ; each one a trap, a frame on the stack
  iretd
Refault:
  mov ax, 0203h                 ; invalid opcode
  mov bl, 6
  mov cx, cs
  mov edx, .handler
  int 31h
  ud2
  exit 0
.handler:
  ud2                           ; inside the handler of the same fault
  retf
Write64:
  jmp 33h:(GUEST_BASE + high_write)

Ldt64:
  jmp 33h:(GUEST_BASE + ldt_write)
Code64:
  jmp 33h:(GUEST_BASE + code_write)
Mailbox64:
  jmp 33h:(GUEST_BASE + mailbox_write)
Forged64:                       ; the registers of the forged report
  mov [forged_regs + 0 * 4], dword 4C07h
  mov [forged_regs + 7 * 4], esp
  mov [forged_regs + 8 * 4], dword forged_exit
  mov [forged_regs + 9 * 4], dword 202h
  mov [forged_regs + 10 * 4], cs
  mov [forged_regs + 11 * 4], ds
  mov [forged_regs + 12 * 4], es
  mov [forged_regs + 13 * 4], fs
  mov [forged_regs + 14 * 4], gs
  mov [forged_regs + 15 * 4], ss
  jmp 33h:(GUEST_BASE + forged_write)
forged_exit:
  int 21h                       ; what the forged report says trapped
  exit 1
Page64:
  jmp 33h:(GUEST_BASE + page_write)
Page32:                         ; 32-bit code again, the page as 64-bit code left it
  exit 0
Rules64:
  jmp 33h:(GUEST_BASE + rules_write)
Rules32:
  mov ax, 0E7Ah                 ; "z" by the teletype, served in the child
  int 10h
  mov ax, 1301h                 ; the string in the page under the stack
  mov bl, 07h
  mov dx, 0100h
  mov ecx, 3
  mov ebp, 100000h
  int 10h
  exit 0
HostState:                      ; the x87, SSE and control registers as after a reset
  stmxcsr [state]
  cmp dword [state], 1F80h
  jne HostDirty
  fnstcw [state]
  cmp word [state], 037Fh
  jne HostDirty
  fnstenv [fpu_env]
  cmp word [fpu_env + 8], 0FFFFh  ; the tag word: every register empty
  jne HostDirty
  movdqu [xmm_dump + 0 * 16], xmm0
  movdqu [xmm_dump + 1 * 16], xmm1
  movdqu [xmm_dump + 2 * 16], xmm2
  movdqu [xmm_dump + 3 * 16], xmm3
  movdqu [xmm_dump + 4 * 16], xmm4
  movdqu [xmm_dump + 5 * 16], xmm5
  movdqu [xmm_dump + 6 * 16], xmm6
  movdqu [xmm_dump + 7 * 16], xmm7
  xor eax, eax
  mov ecx, 8 * 4
.xmm:
  or eax, [xmm_dump + ecx * 4 - 4]
  loop .xmm
  test eax, eax
  jnz HostDirty
  jmp 33h:(GUEST_BASE + upper_regs)  ; R8-R15, which only 64-bit code sees
HostUpper:
  mov eax, [upper_or]
  or eax, [upper_or + 4]
  jnz HostDirty
  sayln "registers clear"
  exit 0
HostDirty:
  sayln "registers hold the host's values"
  exit 1
FarBase:
  mov ax, 0000h
  mov cx, 1
  int 31h
  mov ebx, eax
  mov ax, 0007h
  mov cx, 0FFFFh
  mov dx, 0F000h                ; base 0FFFFF000h
  int 31h
  mov es, bx
  mov eax, [es:0]
  exit 0
FarLimit:
  mov ax, 0000h
  mov cx, 1
  int 31h
  mov ebx, eax
  mov ax, 0008h
  mov cx, 0FFFFh
  mov dx, 0FFFFh                ; limit 0FFFFFFFFh
  int 31h
  mov es, bx
  mov eax, [es:0]               ; inside memory: fine
  mov eax, [es:0FFFFFFF0h]
  exit 0

long_mode:                      ; 64-bit code, as bytes
  db 0B8h, 55h, 0, 0, 0         ; mov eax, 85 (creat)
  db 48h, 8Dh, 3Dh              ; lea rdi, [rel path]
  dd path - ($ + 4)
  db 0BEh, 0A4h, 1, 0, 0        ; mov esi, 0o644
  db 0Fh, 05h                   ; syscall
  db 0EBh, 0FEh                 ; jmp $

high_write:                     ; 64-bit code, as bytes: writes where the
  db 48h, 0B8h                  ; host's own code, stack and mappings lie,
  dq 555555554000h              ; then creat
  db 0C7h, 0, 0CCh, 0CCh, 0CCh, 0CCh   ; mov dword [rax], 0CCCCCCCCh
  db 48h, 0B8h
  dq 7FFFFFFDE000h
  db 0C7h, 0, 0CCh, 0CCh, 0CCh, 0CCh
  db 48h, 0B8h
  dq 140000000h
  db 0C7h, 0, 0CCh, 0CCh, 0CCh, 0CCh
  db 0E9h                       ; jmp long_mode
  dd long_mode - ($ + 4)

ldt_write:                      ; 64-bit code, as bytes
  db 0B8h, 9Ah, 0, 0, 0         ; mov eax, 154 (modify_ldt)
  db 0BFh, 11h, 0, 0, 0         ; mov edi, 11h
  db 48h, 8Dh, 35h              ; lea rsi, [rel ldt_entry]
  dd ldt_entry - ($ + 4)
  db 0BAh, 16, 0, 0, 0          ; mov edx, 16
  db 0Fh, 05h                   ; syscall
  db 0E9h                       ; jmp long_mode
  dd long_mode - ($ + 4)
ldt_entry: dd 100, 0, 0FFFFFh, 51h  ; flat 32-bit data at privilege 3
code_write:                     ; 64-bit code, as bytes
  db 0B8h, 9Ah, 0, 0, 0         ; mov eax, 154 (modify_ldt)
  db 0BFh, 11h, 0, 0, 0         ; mov edi, 11h
  db 48h, 8Dh, 35h              ; lea rsi, [rel code_entry]
  dd code_entry - ($ + 4)
  db 0BAh, 16, 0, 0, 0          ; mov edx, 16
  db 0Fh, 05h                   ; syscall
  db 0FFh, 2Dh                  ; jmp far [rel code_far]
  dd code_far - ($ + 4)
code_far: dd code_exit
  dw 0Fh                        ; the program's code selector, now 64-bit
code_exit:
  db 0B8h, 0, 4Ch, 0, 0         ; mov eax, 4C00h
  db 0CDh, 21h                  ; int 21h: ends with 0 if served
  db 0EBh, 0FEh                 ; jmp $
code_entry: dd 1, GUEST_BASE, 0FFFFFh, 0D4h  ; entry 1: 64-bit code at privilege 3

bits 64
; 64-bit code here has no stack: RSP is the program's ESP, without the base
; of its segment.
%macro random 0                 ; EAX: the next number of a xorshift generator in R13D
  mov eax, r13d
  shl eax, 13
  xor r13d, eax
  mov eax, r13d
  shr eax, 17
  xor r13d, eax
  mov eax, r13d
  shl eax, 5
  xor r13d, eax
  mov eax, r13d
%endmacro
; Random numbers where dosvm looks for the child's next report, random
; flags on both sides, an absurd count of descriptors and random words in
; the report, for a while; never the number dosvm waits for (the child's
; last one plus 1: these have the top bit set). Then that number, with a
; report that changes all the time: every word random but the code
; selector, which is never one of the program's (0x33, or a global one),
; whichever of its values dosvm reads.
mailbox_noise:                  ; then jumps to R14
  mov rbx, MAILBOX
  mov r12d, [rbx + BOX_REPORT_SEQ]
  mov r13d, 2545F491h
  mov dword [rbx + BOX_REPORT_CS], 33h
  rdtsc
  shl rdx, 32
  lea r15, [rax + rdx + 600000000]  ; about 0.2 s: longer than dosvm sleeps between two looks
.noise:
  random
  mov [rbx + BOX_CHILD_ASLEEP], eax
  mov [rbx + BOX_CHILD_CPU], eax
  mov [rbx + BOX_REPLY_SEQ], eax
  mov [rbx + BOX_PARENT_ASLEEP], eax
  mov [rbx + BOX_PARENT_CPU], eax
  mov [rbx + BOX_REPORT + 4], eax
  mov dword [rbx + BOX_REPLY_COUNT], 0FFFFFFFFh
  bts eax, 31
  mov [rbx + BOX_REPORT_SEQ], eax
  rdtsc
  shl rdx, 32
  add rax, rdx
  cmp rax, r15
  jb .noise
  jmp r14
mailbox_write:
  lea r14, [rel .publish]
  jmp mailbox_noise
.publish:
  lea eax, [r12d + 1]
  mov [rbx + BOX_REPORT_SEQ], eax
.churn:
  xor edx, edx
.word:
  random
  cmp edx, (BOX_REPORT_CS - BOX_REPORT) / 4
  je .skip
  mov [rbx + BOX_REPORT + rdx * 4], eax
.skip:
  inc edx
  cmp edx, 24
  jb .word
  and eax, 0FFF8h
  mov [rbx + BOX_REPORT_CS], eax
  mov dword [rbx + BOX_REPORT_CS], 33h
  jmp .churn
; After the noise, a report that stays: a general protection fault at
; forged_exit with the registers of forged_regs, numbered as dosvm waits.
forged_write:
  lea r14, [rel .publish]
  jmp mailbox_noise
.publish:
  mov dword [rbx + BOX_REPORT], 2         ; a trap
  mov dword [rbx + BOX_REPORT + 4], 11    ; SIGSEGV
  mov dword [rbx + BOX_REPORT + 12], 13   ; general protection
  mov rsi, GUEST_BASE + forged_regs
  xor edx, edx
.copy:
  mov eax, [rsi + rdx * 4]
  mov [rbx + BOX_REPORT + 32 + rdx * 4], eax
  inc edx
  cmp edx, 16
  jb .copy
  lea eax, [r12d + 1]
  mov [rbx + BOX_REPORT_SEQ], eax
  jmp $

bits 32
page_write:                     ; 64-bit code, as bytes: the console page
  db 48h, 0B8h                  ; mov rax, the page's place
  dq 3F0000000000h
  db 0C7h, 80h                  ; served: 1
  dd 160, 1
  db 0C7h, 80h                  ; count: far more than there is room for
  dd 164, 0FFFFFFFFh
  db 66h, 0C7h, 80h             ; row and column 255
  dd 154
  dw 0FFFFh
  db 0C7h, 80h                  ; events: "O", "K"
  dd 168, 004B004Fh
  db 0C7h, 80h                  ; a line end, then a value that is no event
  dd 172, 0FFFF0100h
  db 0FFh, 2Dh                  ; jmp far [rel page_back]
  dd page_back - ($ + 4)
page_back: dd Page32
  dw 0Fh                        ; the program's code selector

rules_write:                    ; 64-bit code, as bytes
  db 48h, 0B8h                  ; mov rax, the console page's place
  dq 3F0000000000h
  db 0C7h, 40h, 20, 0, 0, 0, 0  ; mov dword [rax + 20], 0: no pages without access
  db 0FFh, 2Dh                  ; jmp far [rel rules_back]
  dd rules_back - ($ + 4)
rules_back: dd Rules32
  dw 0Fh

bits 64
upper_regs:                     ; 64-bit code: R8 | R9 | ... | R15 to upper_or
  mov rax, r8
  or rax, r9
  or rax, r10
  or rax, r11
  or rax, r12
  or rax, r13
  or rax, r14
  or rax, r15
  mov [rel upper_or], rax
  db 0FFh, 2Dh                  ; jmp far [rel upper_back]
  dd upper_back - ($ + 4)
bits 32
upper_back: dd HostUpper
  dw 0Fh

path: db "made", 0
align 8
upper_or: dq -1
state: dd 0
fpu_env: times 28 db 0
xmm_dump: times 8 * 16 db 0
align 4
forged_regs: times 16 dd 0
