; fault: a processor exception in the program ends the run with the name of
; the fault, its linked address and the nearest label, and exit code 125.
; -DGP_FAULT: a general protection fault (a selector beyond the GDT) instead
; of a divide error.
%include "payload.inc"
PROGRAM_START
        mov     dl, '>'                 ; something on the screen first
        mov     ah, 02h
        int     21h
        xor     ecx, ecx
        mov     eax, 1
crash_here:
        nop
        nop
%ifdef GP_FAULT
        mov     ax, 0FFF8h
        mov     es, ax
%else
        div     ecx                     ; at crash_here+0x2
%endif
        mov     ax, 4C00h               ; never reached
        int     21h
after_crash:
        ret
CODE_END
PROGRAM_END 0
SYMBOL prog_entry
SYMBOL crash_here
SYMBOL after_crash
SYMBOLS_END
