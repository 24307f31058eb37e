; ===========================================================================
; int10.asm - the protected-mode INT 10h: the video BIOS with flat pointers
;
; Every function but one goes to the real-mode BIOS with the registers as
; they are (the default reflection). Write string (AH=13h) reads its text
; at ES:EBP, a pointer the real-mode BIOS cannot follow: the text is copied
; into the transfer buffer and the BIOS writes it from there, in pieces of
; the buffer's size, each one starting where the cursor stands after the
; one before. The caller's registers come back unchanged, as the BIOS
; leaves them.
;
; Routines: pm_int10 (the handler), bios_write_string, write_piece,
; bios_video.
; ===========================================================================
BITS 32

WS_PAIRS        equ 2           ; AL bit 1: the text is character, attribute pairs
WS_MOVE         equ 1           ; AL bit 0: the cursor stays behind the text

; ---------------------------------------------------------------------------
; pm_int10: the protected-mode INT 10h handler (entered through pm_vectors)
;  IN:  the program's registers, AH = function; an IRETD frame
;  OUT: AH=13h: the text written, every register as it was (a selector that
;       is not there in ES: nothing written, CF set, AX = ERR_BAD_POINTER,
;       as the other services answer); any other function: what the BIOS
;       answers
; ---------------------------------------------------------------------------
pm_int10:
        cmp     ah, 13h
        je      .write_string
        jmp     dflt_stubs + 10h * 8
.write_string:
        svc_enter
        call    bios_write_string
        jnc     .done
        mov     [ebp+F_EAX], ax
        or      byte [ebp+F_EFLAGS], FLAG_CF
.done:
        mov     esp, ebp
        popad
        pop     es
        pop     ds
        call    deliver_ticks           ; as after every reflected interrupt
        iretd

; ---------------------------------------------------------------------------
; bios_write_string: INT 10h AH=13h for the frame's registers: AL mode (bit 0
; cursor moved, bit 1 cell pairs), BH page, BL attribute, CX characters, DH
; row, DL column, ES:EBP the text. A text longer than the transfer buffer
; goes in pieces that move the cursor; without bit 0 the cursor goes back
; to where it was at the end.
;  IN:  the frame (EBP), DS = the stub, ES = flat
;  OUT: CF clear: written; CF set and AX = ERR_BAD_POINTER: ES is not there
;  Destroys: every register but EBP
; ---------------------------------------------------------------------------
bios_write_string:
        PTR     esi, F_ES, F_EBP
        movzx   ecx, word [ebp+F_ECX]   ; characters still to write
        mov     edx, XFER_SIZE          ; characters a piece holds
        test    byte [ebp+F_EAX], WS_PAIRS
        jz      .sized
        shr     edx, 1
.sized:
        mov     edi, [ebp+F_EDX]        ; DH:DL of the first piece
        cmp     ecx, edx
        ja      .pieces
        call    write_piece             ; one piece: the BIOS does it all
        clc
        ret
.pieces:
        mov     ah, 03h
        call    bios_video
        push    dword [ebp+F_RMC+RMC_EDX] ; the cursor before the call
.piece:
        call    write_piece
        jecxz   .end
        mov     ah, 03h
        call    bios_video
        mov     edi, [ebp+F_RMC+RMC_EDX] ; the next piece starts at the cursor
        jmp     .piece
.end:
        pop     edi
        test    byte [ebp+F_EAX], WS_MOVE
        jnz     .done
        mov     ah, 02h
        call    bios_video
.done:
        clc
        ret

; ---------------------------------------------------------------------------
; write_piece: the next piece of a write string: at most EDX characters of
; the ECX at ESI, from row and column DI (DH:DL); every piece but the last
; moves the cursor
;  IN:  ESI, ECX, EDX, DI as above; the frame (EBP)
;  OUT: ESI, ECX past the piece
;  Preserves: all other registers
; ---------------------------------------------------------------------------
write_piece:
        push    eax
        push    ebx
        push    edi
        mov     ebx, ecx                ; EBX = the piece's characters
        cmp     ebx, edx
        jbe     .fits
        mov     ebx, edx
.fits:
        sub     ecx, ebx
        push    ecx
        mov     ecx, ebx
        test    byte [ebp+F_EAX], WS_PAIRS
        jz      .copy
        add     ecx, ecx
.copy:
        mov     edi, [xfer_lin]
        call    flat_copy               ; ESI advances
        pop     ecx
        mov     edi, [esp]
        call    rmc_load                ; ES:BP = the transfer buffer
        mov     [ebp+F_RMC+RMC_ECX], bx
        mov     [ebp+F_RMC+RMC_EDX], di
        mov     word [ebp+F_RMC+RMC_EBP], 0
        jecxz   .call
        or      byte [ebp+F_RMC+RMC_EAX], WS_MOVE
.call:
        lea     edi, [ebp+F_RMC]        ; SS is flat: the offset is the address
        mov     ebx, RMC_INT << 8 | 10h
        call    rm_call
        pop     edi
        pop     ebx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; bios_video: the real-mode INT 10h function AH with DX = DI and the frame's
; page BH
;  IN:  AH the function, DI its DX, the frame (EBP)
;  OUT: the structure at EBP+F_RMC holds what the BIOS answers
;  Preserves: all registers
; ---------------------------------------------------------------------------
bios_video:
        push    ebx
        push    edi
        call    rmc_load
        mov     [ebp+F_RMC+RMC_EAX+1], ah
        mov     [ebp+F_RMC+RMC_EDX], di
        lea     edi, [ebp+F_RMC]
        mov     ebx, RMC_INT << 8 | 10h
        call    rm_call
        pop     edi
        pop     ebx
        ret
