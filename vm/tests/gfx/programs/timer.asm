; The timer interrupt: a user tick handler (vector 1Ch) installed with
; INT 31h AX=0205h counts while the program waits in a busy loop on the
; BIOS tick count at 46Ch; then a timer handler (vector 8) that chains to
; the previous one, which runs the user tick handler, seen through HLT;
; then both vectors put back, and the handlers stay quiet.
%include "gfx.inc"
%macro get_vector 2             ; vector, where (offset dword, selector word)
  mov ax, 0204h
  mov bl, %1
  int 31h
  mov [%2], edx
  mov [%2 + 4], cx
%endmacro
%macro set_vector 2             ; vector, handler offset (our code selector)
  mov ax, 0205h
  mov bl, %1
  mov cx, cs
  mov edx, %2
  int 31h
%endmacro
%macro restore_vector 2         ; vector, saved
  mov ax, 0205h
  mov bl, %1
  mov edx, [%2]
  mov cx, [%2 + 4]
  int 31h
%endmacro
_start:
  sti
  get_vector 1Ch, old1C
  get_vector 08h, old08
  set_vector 1Ch, userTick
  mov esi, [46Ch]               ; busy wait: 5 handler calls, or 40 ticks
.busy:
  cmp dword [count1C], 5
  jae .busyDone
  mov eax, [46Ch]
  sub eax, esi
  cmp eax, 40
  jb .busy
.busyDone:
  mov eax, [46Ch]
  sub eax, esi
  mov [elapsed], eax
  say "user tick handler ran "
  mov eax, [count1C]
  call print_dec
  sayln " times"
  mov eax, [elapsed]            ; one call per tick: 5 calls take at least 4
  cmp eax, 4                    ; ticks (more only on a very busy host)
  jb .badTicks
  cmp eax, 12
  ja .badTicks
  sayln "BIOS tick count advanced with them"
  jmp .chain
.badTicks:
  say "BIOS tick count advanced "
  call print_dec
  sayln " ticks"

.chain:
  set_vector 08h, timerTick
  mov dword [count1C], 0
  mov ecx, 3
.halt:
  hlt                           ; each HLT ends at the next tick
  loop .halt
  say "after 3 HLT: timer handler "
  mov eax, [count08]
  call print_dec
  say ", user tick handler "
  mov eax, [count1C]
  call print_dec
  sayln ""

  restore_vector 08h, old08
  restore_vector 1Ch, old1C
  mov eax, [count08]
  add eax, [count1C]
  mov [before], eax
  mov esi, [46Ch]
.quiet:
  mov eax, [46Ch]
  sub eax, esi
  cmp eax, 3
  jb .quiet
  mov eax, [count08]
  add eax, [count1C]
  cmp eax, [before]
  jne .noisy
  sayln "vectors restored: handlers quiet"
  exit 0
.noisy:
  sayln "vectors restored: a handler still ran"
  exit 1

userTick:
  inc dword [count1C]
  iretd

timerTick:
  inc dword [count08]
  jmp far [old08]               ; the previous handler ends the interrupt

section .data
count1C dd 0
count08 dd 0
elapsed dd 0
before dd 0
old1C dd 0
      dw 0
old08 dd 0
      dw 0
