; Hostile code for the machine's core: the first argument picks one attack;
; each must end with a clean exit code and one clear line on stderr.
%include "common.inc"
_start:
  first_argument
  cmp al, 'f'
  je FetchFrame
  cmp al, 'e'
  je OffTheEnd
  cmp al, 'c'
  je BadCode
  cmp al, 'r'
  je Recurse
  cmp al, '6'
  je SoftInt6
  cmp al, 'h'
  je HaltLoop
  cmp al, 'w'
  je WaitLoop
  cmp al, 'x'
  je Rewrite
  cmp al, 'l'
  je LoadHigh
  cmp al, 'd'
  je HaltThenDivide
  cmp al, 'g'
  je NewCode
  cmp al, 'S'
  je ShellForever
  cmp al, 'o'
  je Overlay
  cmp al, 'H'
  je HostSleep
  cmp al, 'T'
  je FrameInTables
  cmp al, 'F'
  je ByteF4
  cmp al, 'J'
  je ChainedBlocks
  cmp al, 'E'
  je FrameOutside
  cmp al, 'O'
  je TimerFrameOutside
  cmp al, 'N'
  je StubFlagsInTables
  exit 1

FetchFrame:                     ; code fetched from the frame buffer
  mov eax, 0E0000000h
  jmp eax

OffTheEnd:                      ; runs off the last byte of the 64 MiB memory
  mov edi, 4000000h - 2
  mov word [edi], 9090h         ; nop, nop
  jmp edi

BadCode:                        ; a far jump through a selector of no segment
  jmp 0F8h:0

Recurse:                        ; a handler that raises its own interrupt
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  mov edx, Handler
  int 31h
  int 60h
Handler:
  int 60h
  iretd

FrameInTables:                  ; an interrupt whose frame would land in the page table
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  mov edx, Handler
  int 31h
  mov esp, 3010h
  int 60h

FrameOutside:                   ; an interrupt whose frame would lie outside memory
  mov ax, 0205h
  mov bl, 60h
  mov cx, cs
  mov edx, Handler
  int 31h
  mov esp, 0F0000010h
  int 60h
.after:
  exit 0

TimerFrameOutside:              ; the timer interrupt's frame would lie outside memory
  mov ax, 0205h
  mov bl, 1Ch
  mov cx, cs
  mov edx, Handler
  int 31h
  mov esp, 0F0000010h
.spin:
  jmp .spin

StubFlagsInTables:              ; a built-in stub entered with its flags word on the null descriptor
  mov ax, 0204h                 ; the built-in handler of INT 21h: INT 21h, IRETD
  mov bl, 21h
  int 31h
  mov [BuiltIn], edx
  mov [BuiltIn + 4], cx
  mov ah, 30h                   ; get the DOS version: a service that ends with status flags
  mov esp, 0FF8h                ; EIP, CS at 0FF8h; the flags would go to 1000h
  jmp far [BuiltIn]

SoftInt6:                       ; INT 6 raised by the program, not a fault
  int 6
  sayln "after INT 6"
  exit 0

HaltLoop:                       ; waits for interrupts that never come
  sti
.again:
  hlt
  jmp .again

WaitLoop:                       ; INT 15h AH=86h, about 71 minutes at a time
  mov ah, 86h
  mov cx, 0FFFFh
  mov dx, 0FFFFh
  int 15h
  jmp WaitLoop

Rewrite:                        ; a routine that grows after it first ran
  call Body                     ; Body is one RET: one instruction
  mov edi, Body
  mov ecx, 200
  mov al, 90h                   ; 200 NOPs before the RET
  rep stosb
  mov byte [edi], 0C3h
  mov esi, 100000               ; 100,000 calls of 202 instructions each
.again:
  call Body
  dec esi
  jnz .again
  sayln "ran 20 million instructions past the budget"
  exit 0

LoadHigh:                       ; a read at the top of the address space
  mov ebx, 0F0000000h
  nop
.read:
  mov eax, [ebx]
  exit 0

HaltThenDivide:                 ; a fault after the engine was started again
  sti
  hlt
  xor ecx, ecx
.divide:
  div ecx
  exit 0

NewCode:                        ; 262,144 routines, each called once
  mov edi, 1000000h             ; from 16 MiB on: "inc ebx / ret" every 16 bytes
  mov ecx, 40000h
.write:
  mov word [edi], 0C343h
  add edi, 16
  loop .write
  xor ebx, ebx
  mov esi, 1000000h
.call:
  call esi
  add esi, 16
  cmp esi, 1400000h
  jb .call
  mov eax, ebx
  call print_dec
  sayln " routines ran"
  exit 0

ChainedBlocks:                  ; 131,072 blocks run once, each jumping straight to the next
  mov edi, 1000000h             ; from 16 MiB on, every 16 bytes: "add eax, 1 / jmp next"
  mov ecx, 20000h
.write:
  mov dword [edi], 0E901C083h   ; add eax, 1 (83 C0 01), then E9
  mov dword [edi + 4], 8        ; rel32: the next block, 16 bytes on
  add edi, 16
  loop .write
  mov byte [edi - 13], 0C3h     ; the last block returns
  xor eax, eax
  call 1000000h
  call print_dec
  sayln " blocks ran"
  exit 0

ShellForever:                   ; a SHELL child that never ends
  exec_program ForeverName, NoTail
  sayln "the child ended"
  exit 0

HostSleep:                      ; a host command that outlasts the run
  exec_program CommandName, SleepTail
  sayln "the command ended"
  exit 0

Overlay:                        ; code read from a file over code that ran
  call Routine                  ; EAX = 1
  call print_dec
  mov ax, 3D00h                 ; open overlay.bin
  mov edx, OverlayName
  int 21h
  mov ebx, eax
  mov ah, 3Fh                   ; read its 6 bytes over Routine
  mov ecx, 6
  mov edx, Routine
  int 21h
  call Routine                  ; EAX = 2 from the new code
  call print_dec
  sayln ""
  exit 0

ByteF4:                         ; a loop whose block follows a byte F4 (not a HLT)
  cli
  mov ecx, 200000000
  mov al, 0F4h
.again:
  dec ecx
  jnz .again
  sti
  sayln "no HLT ran"
  exit 0

section .data
BuiltIn dd 0
        dw 0
OverlayName db "overlay.bin", 0
Routine:
  mov eax, 1
  ret
ForeverName db "forever.exe", 0
NoTail db 0, 13
CommandName db "C:\COMMAND.COM", 0
SleepTail db 44, " /C sleep 29.5 & echo $! > sleeper.pid; wait", 13
Body:
  ret
  times 256 db 0
