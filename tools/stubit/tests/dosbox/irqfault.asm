; irqfault: a fault inside the program's own timer handler (INT 08h, before
; it chains or sends an EOI) ends the run with the handler's label; the timer
; must still work for the next program in the session.
%include "payload.inc"
PROGRAM_START
        mov     ax, 2508h
        mov     edx, tick_fault
        ABS
        int     21h
.wait:
        jmp     .wait
tick_fault:
        xor     ecx, ecx
        div     ecx                     ; at tick_fault+0x2
CODE_END
PROGRAM_END 0
SYMBOL prog_entry
SYMBOL tick_fault
SYMBOLS_END
