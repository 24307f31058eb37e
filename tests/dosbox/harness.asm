; HARNESS.COM [TEXT]: the DOSBox harness's own check, a DOS program without
; the extender. Without TEXT: prints "tail:" and its command tail, a yellow-
; on-blue "K" followed by the key it reads (INT 16h AH=00h), and ends with
; exit code 3. With TEXT "13": draws in mode 13h (pixel 0 in colour 1, set to
; red 63,0,0 in the DAC, pixel 1 in colour 2) and ends in that mode; with
; "13t" it then goes back to text mode (INT 10h AX=0003h) before it ends.
        org     100h
        cpu     386
        cmp     byte [82h], '1'
        je      graphics
        mov     si, label
        call    print
        mov     si, 81h
        movzx   cx, byte [80h]
.tail:  jcxz    .key
        lodsb
        mov     ah, 0Eh
        int     10h
        dec     cx
        jmp     .tail
.key:   mov     ax, 0E0Dh
        int     10h
        mov     al, 0Ah
        int     10h
        mov     ax, 094Bh               ; "K" in colour 1Eh
        mov     bx, 001Eh
        mov     cx, 1
        int     10h
        mov     ah, 03h                 ; the cursor one column on
        xor     bh, bh
        int     10h
        inc     dl
        mov     ah, 02h
        int     10h
        xor     ah, ah
        int     16h
        mov     ah, 0Eh
        int     10h
        mov     ax, 4C03h
        int     21h

graphics:
        mov     ax, 0013h
        int     10h
        mov     dx, 3C8h
        mov     al, 1
        out     dx, al
        inc     dx
        mov     al, 63
        out     dx, al
        xor     al, al
        out     dx, al
        out     dx, al
        push    word 0A000h
        pop     es
        mov     word [es:0], 0201h
        cmp     byte [84h], 't'
        jne     .end
        mov     ax, 0003h
        int     10h
.end:   mov     ax, 4C00h
        int     21h

print:  lodsb
        test    al, al
        jz      .done
        mov     ah, 0Eh
        int     10h
        jmp     print
.done:  ret

label   db      "tail:", 0
