; lfb: DPMI 0800h maps the linear frame buffer of DOSBox's S3 card (its
; physical address C0000000h, 5 pages asked for) in VESA mode 101h: a byte
; written to the first and the last page asked for reads back, and asking
; again for the same range answers the same address. Prints "lfb ok" and
; ends with 0, else prints what failed and ends with 1.
%include "payload.inc"
PROGRAM_START
        call    map
        jc      .failed
        mov     ebp, ebx                ; the linear address
        call    map
        jc      .failed
        cmp     ebx, ebp
        jne     .failed
        mov     ax, 4F02h               ; 640x480, 256 colours, linear
        mov     bx, 4101h
        int     10h
        cmp     ax, 004Fh
        jne     .failed
        mov     byte [ebp], 5
        mov     byte [ebp + 4FFFh], 6
        mov     al, [ebp]
        mov     ah, [ebp + 4FFFh]
        push    eax
        mov     ax, 0003h
        int     10h
        pop     eax
        cmp     ax, 0605h
        jne     .failed
        mov     edx, text_ok
        ABS
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h
.failed:
        mov     ax, 0003h
        int     10h
        mov     edx, text_failed
        ABS
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h
map:                                    ; EBX = the frame buffer's linear address, CF
        mov     bx, 0C000h              ; BX:CX the physical address
        xor     cx, cx
        xor     si, si                  ; SI:DI the size
        mov     di, 5000h
        mov     ax, 0800h
        int     31h
        jc      .done                   ; CF: the call failed
        shl     ebx, 16
        mov     bx, cx
        clc
.done:
        ret
CODE_END
text_ok         db 'lfb ok', 13, 10, '$'
text_failed     db 'lfb failed', 13, 10, '$'
PROGRAM_END 0
SYMBOL prog_entry
SYMBOLS_END
