; ===========================================================================
; text.asm - text output and the text screen
;
; In the text mode PRINT hands the BIOS the whole line at once: its string
; and a CR LF go together through the write string service (INT 10h
; function 13h, attribute in BL, cursor moved), which writes printable
; characters in the colour [screencolor] and treats BEL, BS, CR and LF as
; the teletype does (a CR LF at the bottom row scrolls the screen). A
; string longer than the library's buffer goes in pieces, each one
; continuing where the cursor stands. The cursor is read back from the
; BIOS data area (word 0450h: column, row of page 0). In a graphics mode
; each character goes through the teletype service (function 0Eh) in the
; foreground colour. [textx] and [texty] (from 0) are where the next PRINT
; starts: LOCATE sets them, and PRINT and CLS leave them where the cursor
; ends. [screencolor] is background * 16 + foreground (COLOR).
;
; Routines for compiled code:
;   Print          write a string and a line end   EAX string block
;   Cls            clear the screen, cursor to the top left corner
; Internal routines of the library:
;   rt_ScreenInit  take over the screen state at start-up
;   rt_PrintText   the text mode's PRINT: the line in pieces
;   rt_WriteText   one piece through the write string service
;   rt_PutChar     write one character in a graphics mode
;   rt_SyncCursor  [textx], [texty] from the BIOS cursor
;   rt_Clamp       limit a number to a range
; ===========================================================================
RT_BIOS_CURSOR  equ 0450h       ; the cursor of page 0: column, then row
; ---------------------------------------------------------------------------
; rt_ScreenInit: take over the text screen as the program finds it
;  IN:  -
;  OUT: [textx], [texty] = the BIOS cursor; text mode limits in [maxx],
;       [maxy] (the last column and row)
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_ScreenInit:
        mov     dword [rt_ScreenMode], 3
        mov     dword [maxx], 79
        mov     dword [maxy], 24
        mov     dword [rt_LastCol], 79
        call    rt_SyncCursor
        ret
; ---------------------------------------------------------------------------
; rt_SyncCursor: read the BIOS cursor into [textx] and [texty]
;  IN:  -
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_SyncCursor:
        push    eax
        push    ebx
        push    ecx
        push    edx
        mov     ah, 03h
        mov     bh, 0
        int     10h
        movzx   ax, dl
        mov     [textx], ax
        movzx   ax, dh
        mov     [texty], ax
        pop     edx
        pop     ecx
        pop     ebx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_PutChar: write one character at the cursor of a graphics mode with the
; teletype, in the foreground colour of [screencolor]
;  IN:  AL character
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_PutChar:
        push    eax
        push    ebx
        movzx   ebx, byte [screencolor]
        and     bl, 0Fh                 ; a graphics glyph has one colour
        mov     ah, 0Eh                 ; BH = 0: page 0
        int     10h
        pop     ebx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; Print: write a string at [textx], [texty] and end the line
;  IN:  EAX string block (0 reads as empty)
;  OUT: [textx], [texty] at the start of the next line
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Print:
        pushad
        mov     ebx, eax
        movsx   edx, word [texty]
        mov     ecx, 24
        call    rt_Clamp                ; LOCATE outside the screen: its edge
        mov     dh, dl
        movsx   eax, word [textx]
        xchg    eax, edx
        mov     ecx, [rt_LastCol]
        call    rt_Clamp
        xchg    eax, edx
        mov     dl, al                  ; DH row, DL column
        call    rt_Source               ; ESI characters, ECX count
        cmp     dword [rt_ScreenMode], 3
        jne     .graphics
        call    rt_PrintText
        popad
        ret
.graphics:
        mov     ah, 02h
        mov     bh, 0
        int     10h
        jecxz   .end
.char:
        lodsb
        call    rt_PutChar
        loop    .char
.end:
        mov     al, 13
        call    rt_PutChar
        mov     al, 10
        call    rt_PutChar
        call    rt_SyncCursor
        popad
        ret
; ---------------------------------------------------------------------------
; rt_PrintText: the text mode's PRINT: the characters and a CR LF from the
; cell DH:DL on, through the library's buffer in pieces; the last piece
; carries the CR LF
;  IN:  ESI characters, ECX count, DH row, DL column
;  OUT: [textx], [texty] where the cursor ends
;  Destroys: EAX, ECX, EDX, ESI, EDI
;  Failure: none
; ---------------------------------------------------------------------------
rt_PrintText:
.piece:
        mov     edi, rt_PrintBuf
        cmp     ecx, RT_PRINTBUF - 2
        jbe     .last
        mov     eax, RT_PRINTBUF - 2
        sub     ecx, eax
        push    ecx
        mov     ecx, eax
        rep     movsb
        pop     ecx
        call    rt_WriteText
        mov     dx, [RT_BIOS_CURSOR]    ; the next piece starts at the cursor
        jmp     .piece
.last:
        mov     eax, ecx
        rep     movsb
        mov     word [edi], 0A0Dh       ; CR LF
        add     eax, 2
        call    rt_WriteText
        movzx   ax, byte [RT_BIOS_CURSOR]
        mov     [textx], ax
        movzx   ax, byte [RT_BIOS_CURSOR + 1]
        mov     [texty], ax
        ret
; ---------------------------------------------------------------------------
; rt_WriteText: write the first EAX characters of rt_PrintBuf at DH:DL in
; the colour [screencolor] and leave the cursor behind them
;  IN:  EAX count (at most RT_PRINTBUF), DH row, DL column
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_WriteText:
        pushad
        mov     ecx, eax
        movzx   ebx, byte [screencolor] ; BH = 0: page 0
        mov     ebp, rt_PrintBuf        ; ES is the program's flat selector
        mov     ax, 1301h               ; attribute in BL, cursor moved
        int     10h
        popad
        ret
; rt_Clamp: EDX = EDX limited to 0..ECX (signed). Preserves the others.
rt_Clamp:
        test    edx, edx
        jns     .notneg
        xor     edx, edx
.notneg:
        cmp     edx, ecx
        jle     .done
        mov     edx, ecx
.done:
        ret
; ---------------------------------------------------------------------------
; Cls: clear the screen with the background of [screencolor] and put the
; cursor in the top left corner
;  IN:  -
;  OUT: [textx] = [texty] = 0
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Cls:
        pushad
        cmp     dword [rt_ScreenMode], 3
        jne     .graphics
        mov     ax, 0600h               ; scroll up, 0 lines: clear
        mov     bh, [screencolor]
        xor     ecx, ecx
        mov     dx, 184Fh               ; row 24, column 79
        int     10h
        jmp     .home
.graphics:
        mov     al, [screencolor]
        shr     al, 4
        mov     edi, [vaddress]
        mov     ecx, [rt_Pitch]
        mov     ebx, [maxy]
        inc     ebx
        imul    ecx, ebx
        rep     stosb
.home:
        mov     ah, 02h
        mov     bh, 0
        xor     edx, edx
        int     10h
        mov     word [textx], 0
        mov     word [texty], 0
        popad
        ret
