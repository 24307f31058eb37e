; rmvec: prints the real-mode vector 60h (DPMI 0200h) as SSSS:OOOO; with
; -DSET then sets it to 1234:5678 (DPMI 0201h) and prints it again. Ends
; with exit code 0.
%include "payload.inc"
PROGRAM_START
        call    show
%ifdef SET
        mov     ax, 0201h
        mov     bl, 60h
        mov     cx, 1234h
        mov     dx, 5678h
        int     31h
        call    show
%endif
        mov     ax, 4C00h
        int     21h
show:                                   ; the vector, a line
        mov     ax, 0200h
        mov     bl, 60h
        int     31h
        movzx   eax, cx
        mov     ecx, 4
        call    print_hex
        push    edx
        mov     dl, ':'
        mov     ah, 02h
        int     21h
        pop     eax
        call    print_hex
        mov     dl, 13
        mov     ah, 02h
        int     21h
        mov     dl, 10
        int     21h
        ret
        PRINT_HEX
CODE_END
PROGRAM_END 0
SYMBOL prog_entry
SYMBOLS_END
