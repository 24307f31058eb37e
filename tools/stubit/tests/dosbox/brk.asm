; brk: a program in a loop that calls neither DOS nor the BIOS, for
; Ctrl-Break and Ctrl-C. It waits 36 timer ticks (about 2 seconds, read from
; the BIOS data area), then prints "not stopped" and ends with exit code 0;
; stopped, it ends with 255 and the extender's message.
; -DBIOS_BREAK: first raises INT 1Bh, as the BIOS keyboard handler does for
; Ctrl-Break. -DREAD_KEY: looks at the keyboard in the loop (INT 16h AH=01h,
; AH=00h for a key that is there), as INKEY$ does.
%include "payload.inc"
PROGRAM_START
%ifdef BIOS_BREAK
        int     1Bh
%endif
        mov     ebx, [46Ch]             ; the BIOS tick count
        add     ebx, 36
.wait:
%ifdef READ_KEY
        mov     ah, 01h
        int     16h
        jz      .no_key
        mov     ah, 00h
        int     16h
.no_key:
%endif
        mov     eax, [46Ch]
        cmp     eax, ebx
        jb      .wait
        mov     edx, text
        ABS
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h
CODE_END
text    db 'not stopped', 13, 10, '$'
PROGRAM_END 0
SYMBOL prog_entry
SYMBOLS_END
