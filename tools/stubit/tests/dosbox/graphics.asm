; graphics: leaves mode 13h set and ends with exit code 0; the stub puts
; the text mode back for DOS.
%include "payload.inc"
PROGRAM_START
        mov     ax, 0013h
        int     10h
        mov     byte [0A0000h], 4
        mov     ax, 4C00h
        int     21h
CODE_END
PROGRAM_END 0
SYMBOL prog_entry
SYMBOLS_END
