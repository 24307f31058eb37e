; writestr: the video BIOS's write string (INT 10h AH=13h) with a flat
; pointer in ES:EBP, through the stub to the real-mode BIOS. On a cleared
; screen: a text in colour that moves the cursor, one that leaves it, cell
; pairs both ways, BS, CR, LF and BEL inside a text, the registers after the
; call and a null selector in ES (refused with the carry and AX=9, nothing
; written); the cursor after each call is reported on row 11. Each text is
; copied at run time into memory behind the image before the call, so that
; only a copy of the text where the call names it can show it.
; -DLONG: one text longer than the transfer buffer (32,788 characters,
; cursor moved), its cursor reported at row 24, column 70. -DLONG -DPAIRS:
; 16,404 cell pairs, cursor left where it was (row 0, column 0).
%include "payload.inc"

; WRITE function, attribute, count, place, text, slot: write string with AX,
; BL, CX and DX as given and the text staged; the cursor afterwards goes
; into cursors[slot]
%macro WRITE 6
        mov     ax, %1
        mov     bl, %2
        mov     cx, %3
        mov     dx, %4
        mov     esi, %5
        ABS
        mov     edi, %5_size
        call    stage
        int     10h
        call    cursor
        mov     [cursors + 2 * %6], dx
        ABS
%endmacro

PROGRAM_START
        mov     ax, 0003h               ; a clear screen, cursor at the top
        int     10h
%ifdef LONG
 %ifdef PAIRS
        mov     ax, 1302h
        mov     cx, 16384 + 20
 %else
        mov     ax, 1301h
        mov     cx, 32768 + 20
 %endif
        mov     bx, 001Eh
        xor     edx, edx
        mov     esi, long_text
        ABS
        mov     edi, long_text_size
        call    stage
        int     10h
        call    cursor
        push    edx
        mov     ah, 02h
        mov     dx, 1846h               ; row 24, column 70
        int     10h
        pop     eax
        mov     ecx, 4
        call    print_hex
%else
        mov     ax, 1301h               ; yellow on blue at row 1, cursor moved
        mov     bx, 001Eh
        mov     cx, 6
        mov     dx, 0100h
        mov     esi, t_yellow
        ABS
        mov     edi, t_yellow_size
        call    stage
        mov     esi, 12345678h
        mov     edi, 9ABCDEF0h
        int     10h
        cmp     ax, 1301h
        jne     .changed
        cmp     bx, 001Eh
        jne     .changed
        cmp     cx, 6
        jne     .changed
        cmp     dx, 0100h
        jne     .changed
        cmp     ebp, scratch
        ABS
        jne     .changed
        cmp     esi, 12345678h
        jne     .changed
        cmp     edi, 9ABCDEF0h
        jne     .changed
        mov     al, 1
        mov     [kept], al
        ABS
.changed:
        call    cursor
        mov     [cursors], dx
        ABS
        WRITE   1300h, 2Fh, 4, 0310h, t_stay, 1     ; white on green at row 3, cursor stays
        mov     ax, 0E21h               ; '!' where the cursor stayed
        xor     bx, bx
        int     10h
        call    cursor
        mov     [cursors + 4], dx
        ABS
        WRITE   1302h, 0, 3, 0500h, t_pairs, 3      ; cell pairs at row 5, cursor stays
        WRITE   1303h, 0, 2, 0600h, t_pairs2, 4     ; cell pairs at row 6, cursor moved
        WRITE   1301h, 1Eh, t_commands_size, 0800h, t_commands, 5  ; the teletype's commands at row 8
        push    es                      ; a null selector: refused
        xor     eax, eax
        mov     es, ax
        mov     ax, 1301h
        mov     cx, 6
        mov     dx, 1400h
        mov     esi, t_yellow
        ABS
        mov     edi, t_yellow_size
        call    stage
        clc
        int     10h
        pop     es
        jnc     .report
        cmp     ax, 9
        jne     .report
        mov     al, 1
        mov     [refused], al
        ABS
.report:
        mov     ah, 02h                 ; the report at row 11
        xor     bh, bh
        mov     dx, 0B00h
        int     10h
        xor     ebx, ebx
.next:
        mov     ax, [cursors + ebx * 2]
        ABS
        mov     ecx, 4
        call    print_hex
        mov     dl, ' '
        mov     ah, 02h
        int     21h
        inc     ebx
        cmp     ebx, 6
        jb      .next
        mov     edx, t_kept
        ABS
        mov     al, [kept]
        ABS
        cmp     al, 1
        je      .say_kept
        mov     edx, t_changed
        ABS
.say_kept:
        mov     ah, 09h
        int     21h
        mov     edx, t_refused
        ABS
        mov     al, [refused]
        ABS
        cmp     al, 1
        je      .say_refused
        mov     edx, t_written
        ABS
.say_refused:
        mov     ah, 09h
        int     21h
%endif
        mov     ax, 4C00h
        int     21h

; stage: the text a call writes, copied at run time into memory the image
; does not fill (ESI text, EDI bytes; EBP = the copy). Preserves ECX.
stage:
        push    ecx
        mov     ecx, edi
        mov     edi, scratch
        ABS
        mov     ebp, edi
        rep     movsb
        pop     ecx
        ret

; cursor: DX = the BIOS cursor of page 0 (DH row, DL column)
cursor:
        push    eax
        push    ebx
        push    ecx
        mov     ah, 03h
        xor     bh, bh
        int     10h
        movzx   edx, dx
        pop     ecx
        pop     ebx
        pop     eax
        ret

        PRINT_HEX
CODE_END
%macro TEXT 2+
%1 db %2
%1_size equ $ - %1
%endmacro
        TEXT    t_yellow, 'yellow'
        TEXT    t_stay, 'stay'
        TEXT    t_pairs, 'a', 4Fh, 'b', 1Eh, 'c', 2Fh
        TEXT    t_pairs2, 'd', 4Fh, 'e', 4Fh
        TEXT    t_commands, 'ab', 8, 'c', 13, 'd', 10, 'e', 7
t_kept     db 'registers kept', 13, 10, '$'
t_changed  db 'registers changed', 13, 10, '$'
t_refused  db 'null selector refused', 13, 10, '$'
t_written  db 'null selector not refused', 13, 10, '$'
kept       db 0
refused    db 0
cursors    times 6 dw 0
%ifdef LONG
long_text:
 %ifdef PAIRS
        times 16384 db 'A', 1Eh
        %define TAIL '0123456789ABCDEFGHIJ'
        %assign i 1
        %rep 20
        %substr c TAIL i
        db      c, 4Fh
        %assign i i + 1
        %endrep
 %else
        times 32768 db 'A'
        db      '0123456789ABCDEFGHIJ'
 %endif
long_text_size equ $ - long_text
%endif
        align   4, db 0
scratch equ $                           ; the zero-filled memory behind the image
PROGRAM_END 70000
SYMBOL prog_entry
SYMBOLS_END
