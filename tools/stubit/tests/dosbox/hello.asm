; hello: prints through DOS (AH=02h) and the BIOS (INT 10h AH=0Eh, called
; with DS the PSP's selector), reads a relocated address, and ends with exit code 7 (-DEND_INT20: ends with
; INT 20h instead, exit code 0).
%include "payload.inc"
PROGRAM_START
        mov     esi, text
        ABS
.next:
        lodsb
        test    al, al
        jz      .bios
        mov     dl, al
        mov     ah, 02h
        int     21h
        jmp     .next
.bios:
        mov     esi, [text_ptr]         ; a relocated data cell
        ABS
        mov     ah, 62h                 ; the PSP's selector
        int     21h
        mov     al, [esi + 6]           ; 'f'
        push    ds
        mov     ds, bx                  ; a BIOS call with DS not flat
        mov     ah, 0Eh
        xor     bx, bx
        int     10h
        pop     ds
        mov     dl, 13                  ; end the line
        mov     ah, 02h
        int     21h
        mov     dl, 10
        int     21h
%ifdef END_INT20
        int     20h
%endif
        mov     ax, 4C07h
        int     21h
CODE_END
text    db 'Hello from the extender', 13, 10, 0
text_ptr dd text
        ABS
PROGRAM_END 4096
SYMBOL prog_entry
SYMBOLS_END
