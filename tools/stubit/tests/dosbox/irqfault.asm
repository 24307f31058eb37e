; irqfault: a fault inside the program's own timer handler (INT 08h, before
; it chains or sends an EOI) ends the run with the handler's label; the timer
; must still work for the next program in the session.
; -DMASK_IRQS: instead, mask every IRQ at both PICs and end with exit code 0.
%include "payload.inc"
PROGRAM_START
%ifdef MASK_IRQS
        mov     al, 0FFh
        out     21h, al
        out     0A1h, al
        mov     ax, 4C00h
        int     21h
%endif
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
