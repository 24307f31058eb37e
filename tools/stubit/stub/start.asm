; ===========================================================================
; start.asm - the real-mode start of the stub
;
; Routines: rm_start (the MZ entry point).
; ===========================================================================
BITS 16
; ---------------------------------------------------------------------------
; rm_start: the entry point DOS jumps to
;  IN:  CS = SS = the stub's segment, DS = ES = the PSP
;  OUT: does not return; ends through DOS function 4Ch
; ---------------------------------------------------------------------------
rm_start:
        mov     ax, cs
        mov     ds, ax
        mov     dx, msg_not_finished
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h + EXIT_REFUSED
        int     21h

msg_not_finished db 'This program needs the Orvik extender (not finished)', 13, 10, '$'

section .bss
alignb 16
rm_stack        resb 1024
rm_stack_top:
section .text
