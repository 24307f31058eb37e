; ===========================================================================
; keyb.asm - keyboard
;
; Keys come from the BIOS keyboard service (INT 16h). A key with a character
; gives that character; a key without one (cursor and function keys, AL 0)
; gives its scan code: Inkey returns scan code * 256, INKEY$ the two
; characters CHR$(0) + CHR$(scan code).
;
; Routines for compiled code:
;   Inkey           next key without waiting     -> EAX (0 when none)
;   INKEY$          append the next key, if any  EAX destination block
;   ClearKeyBuffer  drop every waiting key
; ===========================================================================
; ---------------------------------------------------------------------------
; Inkey: the next key, without waiting
;  IN:  -
;  OUT: EAX 0 when no key waits, else the character code, or for a key
;       without character its scan code * 256
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Inkey:
        xor     eax, eax
        mov     ah, 01h
        int     16h
        jz      .none
        mov     ah, 00h
        int     16h
        movzx   eax, ax
        test    al, al
        jz      .extended
        movzx   eax, al
        ret
.extended:
        and     eax, 0FF00h
        ret
.none:
        xor     eax, eax
        ret
; ---------------------------------------------------------------------------
; INKEY$: append the next key, without waiting; nothing when none waits
;  IN:  EAX destination block
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as the string routines (destination without memory)
; ---------------------------------------------------------------------------
INKEY$:
        push    edx
        push    eax
        mov     ah, 01h
        int     16h
        jz      .none
        mov     ah, 00h
        int     16h
        mov     edx, eax
        pop     eax
        push    eax
        test    dl, dl
        jnz     .char
        call    rt_AppendChar           ; DL = 0 first
        mov     dl, dh                  ; then the scan code
.char:
        call    rt_AppendChar
.none:
        pop     eax
        pop     edx
        ret
; ---------------------------------------------------------------------------
; ClearKeyBuffer: drop every key that waits in the keyboard buffer
;  IN:  -
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
ClearKeyBuffer:
        push    eax
.next:
        mov     ah, 01h
        int     16h
        jz      .done
        mov     ah, 00h
        int     16h
        jmp     .next
.done:
        pop     eax
        ret
