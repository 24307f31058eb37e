; timer: handlers for INT 1Ch (DPMI 0205h with the code selector) and INT
; 08h (INT 21h AH=25h, chaining to the old handler) are called about 18.2
; times a second (within 2 ticks of the BIOS clock), while the program runs
; in protected mode and while it waits in BIOS calls;
; the BIOS clock at 0:046Ch keeps counting.
; Ends with exit code 0 when every check holds, else 1 with the failed check
; on the screen.
%include "payload.inc"
PROGRAM_START
        mov     ax, 0204h               ; the old handlers
        mov     bl, 08h
        int     31h
        mov     [old08], edx
        ABS
        mov     [old08 + 4], cx
        ABS
        mov     ax, 0205h
        mov     bl, 1Ch
        mov     cx, cs
        mov     edx, tick1c
        ABS
        int     31h
        mov     ax, 2508h
        mov     edx, tick08
        ABS
        int     21h
        mov     ebx, [46Ch]             ; the BIOS clock at the start
        xor     edi, edi                ; rounds of the loop
.wait:
        inc     edi
        cmp     edi, 150                ; 10 seconds: the clock is dead
        ja      .dead
        mov     ah, 01h                 ; a BIOS call between the checks
        int     16h
        mov     ah, 86h                 ; and a wait of 65 ms in real mode:
        mov     cx, 1                   ; ticks that arrive there are handed
        xor     dx, dx                  ; over afterwards
        int     15h
        mov     ecx, 20000
.spin:
        loop    .spin                   ; and time in protected mode
        mov     eax, [46Ch]
        sub     eax, ebx
        cmp     eax, 200                ; 11 seconds: the handlers are dead
        ja      .dead
        mov     eax, [count1c]
        ABS
        cmp     eax, 36                 ; about 2 seconds
        jb      .wait
        mov     edx, [46Ch]
        sub     edx, ebx                ; BIOS ticks meanwhile
        mov     esi, msg_rate
        ABS
        mov     eax, [count1c]
        ABS
        sub     eax, edx                ; within 2 ticks of the BIOS clock
        add     eax, 2
        cmp     eax, 4
        ja      .fail
        mov     esi, msg_08
        ABS
        mov     eax, [count08]
        ABS
        sub     eax, edx
        add     eax, 2
        cmp     eax, 4
        ja      .fail
        mov     esi, msg_ok
        ABS
        call    say
        mov     ax, 4C00h
        int     21h
.dead:
        mov     esi, msg_dead
        ABS
.fail:
        call    say
        mov     eax, [count1c]
        ABS
        call    hex
        mov     eax, [count08]
        ABS
        call    hex
        mov     ax, 4C01h
        int     21h

; say: print the zero-ended text at ESI through DOS
say:
        lodsb
        test    al, al
        jz      .done
        mov     dl, al
        mov     ah, 02h
        int     21h
        jmp     say
.done:
        ret

; hex: print EAX in hexadecimal and a blank (for a failed check)
hex:
        mov     ecx, 8
        call    print_hex
        mov     dl, ' '
        mov     ah, 02h
        int     21h
        ret
        PRINT_HEX

tick1c:
        inc     dword [count1c]
        ABS
        iretd

tick08:
        inc     dword [count08]
        ABS
        jmp     far [old08]             ; the BIOS clock and the PIC's EOI
        ABS
CODE_END
count1c dd      0
count08 dd      0
old08   dd      0
        dw      0
msg_ok   db 'timer handlers ok', 13, 10, 0
msg_rate db 'INT 1Ch handler: wrong rate', 13, 10, 0
msg_08   db 'INT 08h handler: wrong rate', 13, 10, 0
msg_dead db 'no timer interrupts', 13, 10, 0
PROGRAM_END 0
SYMBOL prog_entry
SYMBOLS_END
