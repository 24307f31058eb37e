; ===========================================================================
; text.asm - text output and the text screen
;
; Text goes through the BIOS teletype service (INT 10h function 0Eh), which
; handles CR, LF, backspace and bell, scrolls at the bottom and keeps the
; attribute of the cell it writes into. The colour [screencolor] is put
; into that cell's attribute byte of the text screen at 0B8000h first; the
; character service 09h is not used for it, because some machines echo
; what 09h writes as printed text, which would show each character twice. [textx] and [texty] (from 0) are where the
; next PRINT starts: LOCATE sets them, and PRINT and CLS leave them where the
; cursor ends. [screencolor] is background * 16 + foreground (COLOR).
;
; Routines for compiled code:
;   Print          write a string and a line end   EAX string block
;   Cls            clear the screen, cursor to the top left corner
; Internal routines of the library:
;   rt_ScreenInit  take over the screen state at start-up
;   rt_PutChar     write one character in colour   AL character
;   rt_SyncCursor  [textx], [texty] from the BIOS cursor
;   rt_Clamp       limit a number to a range
; ===========================================================================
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
; rt_PutChar: write one character at the cursor and move past it; in the
; text mode printable characters take the colour [screencolor]
;  IN:  AL character
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_PutChar:
        push    eax
        push    ebx
        push    ecx
        push    edx
        movzx   ebx, byte [screencolor]
        cmp     dword [rt_ScreenMode], 3
        jne     .graphics
        cmp     al, 7                   ; bell, backspace, LF, CR: only the
        je      .teletype               ; teletype knows what they do
        cmp     al, 8
        je      .teletype
        cmp     al, 10
        je      .teletype
        cmp     al, 13
        je      .teletype
        push    eax
        mov     ah, 03h
        mov     bh, 0
        int     10h                     ; DH row, DL column of the cursor
        movzx   eax, dh
        imul    eax, eax, 80
        movzx   ecx, dl
        add     eax, ecx
        mov     [0B8000h + eax*2 + 1], bl
        pop     eax
        jmp     .teletype
.graphics:
        and     bl, 0Fh                 ; a graphics glyph has one colour
.teletype:
        mov     ah, 0Eh
        mov     bh, 0
        int     10h
        pop     edx
        pop     ecx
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
        mov     ebp, eax
        movsx   edx, word [texty]
        mov     ecx, 24
        call    rt_Clamp                ; LOCATE outside the screen: its edge
        mov     dh, dl
        movsx   eax, word [textx]
        xchg    eax, edx
        mov     ecx, [rt_LastCol]
        call    rt_Clamp
        xchg    eax, edx
        mov     dl, al
        mov     ah, 02h
        mov     bh, 0
        int     10h
        mov     ebx, ebp
        call    rt_Source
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
