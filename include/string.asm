; ===========================================================================
; string.asm - string routines
;
; A string is a block: a 32-bit length followed by the characters. A string
; address of 0 (a string that has no memory yet) reads as the empty string.
; Every routine that builds a string appends to the destination block in EAX
; (MID$: in EDX) and never writes past the end of the destination's memory:
; the temporary slot it lies in (1024 bytes in the area at [StringOffset]),
; the scratch string behind that area, or the memory block (AllocBlock) it
; lies in; for an element of a string array, that element (the array's
; block knows its element size, see AllocStrings). A result longer than
; that room is cut.
;
; Routines for compiled code:
;   MoveString   append a string            EAX dest, EBX source block
;   MoveInmd     append characters          EAX dest, EBX characters, ECX count
;   CHR$         append one character       EAX dest, EBX code
;   STR$         append a number's text     EAX dest, EBX number
;   String$      append repeated character  EAX dest, ECX count, BL character
;   Lcase$       append in lower case       EAX dest, EBX source block
;   Ucase$       append in upper case       EAX dest, EBX source block
;   MID$         append part of a string    EAX source, EBX start, ECX length,
;                                           EDX dest
;   CmpStrings   compare two strings        EAX, EBX blocks -> EAX = EBX when
;                                           equal
;   Val          read a number              EBX block -> EAX
; Internal routines of the library:
;   rt_StrRoom   room of a destination block
;   rt_Reserve   make room at the end of a destination
;   rt_Append    append characters
;   rt_AppendChar append the character in DL
;   rt_CaseCopy  the common part of Lcase$ and Ucase$
;   rt_Source    characters and length of a source string
;   rt_FormatNum decimal text of a number
; ===========================================================================
; ---------------------------------------------------------------------------
; rt_StrRoom: how many characters the string at EAX can hold
;  IN:  EAX string block address
;  OUT: ECX = largest length that stays inside the block's memory
;  Preserves: all other registers
;  Failure: an address 0, an address in no string memory, or a slot past the
;           end of the temporary area ends the program
; ---------------------------------------------------------------------------
rt_StrRoom:
        push    eax
        push    ebx
        push    edx
        mov     edx, eax
        sub     edx, [StringOffset]     ; offset inside the temporary area
        mov     ebx, [TmpStringSize]
        cmp     edx, ebx
        jae     .nottemp                ; unsigned: below the area too
        mov     ecx, edx
        and     ecx, ~(RT_SLOT - 1)
        add     ecx, RT_SLOT            ; end of the slot ...
        cmp     ecx, ebx
        jbe     .slotend
        mov     ecx, ebx                ; ... or of the area, if nearer
.slotend:
        sub     ecx, edx
        jmp     .room
.nottemp:
        sub     edx, ebx                ; offset from the scratch string
        cmp     edx, RT_SCRATCH
        jae     .block
        test    edx, edx
        jnz     .tmpfull                ; a slot taken past the area's end
        lea     ecx, [ebx+RT_SLOT-1]
        shr     ecx, 10                 ; slots that begin inside the area
        movzx   edx, word [curtmp]
        cmp     edx, ecx
        ja      .tmpfull                ; the first slot past it, not scratch
        mov     ecx, RT_SCRATCH
        jmp     .room
.block:
        test    eax, eax
        jz      .nomem
        call    rt_FindRoom
        jc      .outside
.room:
        sub     ecx, 4                  ; the length field takes 4 bytes
        jb      .outside
        pop     edx
        pop     ebx
        pop     eax
        ret
.nomem:
        mov     esi, rt_MsgStrNoMem
        xor     edi, edi
        jmp     rt_Error
.tmpfull:
        mov     esi, rt_MsgTmpFull
        xor     edi, edi
        jmp     rt_Error
.outside:
        mov     esi, rt_MsgStrOutside
        xor     edi, edi
        jmp     rt_Error
; ---------------------------------------------------------------------------
; rt_Reserve: lengthen a destination string by up to ECX characters
;  IN:  EAX destination block, ECX characters wanted (0 or less: none)
;  OUT: EDI = address where the new characters go, ECX = how many fit
;       (0 to the wanted count); the length field already counts them
;  Preserves: all other registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
rt_Reserve:
        push    edx
        push    ebx
        mov     edx, ecx                ; wanted
        call    rt_StrRoom              ; ECX = room
        mov     ebx, [eax]
        cmp     ebx, ecx
        jbe     .lenok
        mov     ebx, ecx                ; a length beyond the room is cut back
        mov     [eax], ebx
.lenok:
        lea     edi, [eax+4+ebx]
        sub     ecx, ebx                ; free room
        test    edx, edx
        jg      .want
        xor     edx, edx
.want:
        cmp     edx, ecx
        jbe     .fits
        mov     edx, ecx
.fits:
        mov     ecx, edx
        add     [eax], ecx
        pop     ebx
        pop     edx
        ret
; ---------------------------------------------------------------------------
; rt_Append: append ECX characters from ESI to the string at EAX
;  IN:  EAX destination block, ESI characters, ECX count (0 or less: none)
;  OUT: -
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
rt_Append:
        push    ecx
        push    esi
        push    edi
        call    rt_Reserve
        jecxz   .done
        cmp     esi, edi
        jae     .forward
        push    esi
        add     esi, ecx
        cmp     esi, edi
        pop     esi
        jbe     .forward
        lea     esi, [esi+ecx-1]        ; source overlaps the end: copy down
        lea     edi, [edi+ecx-1]
        std
        rep     movsb
        cld
        jmp     .done
.forward:
        rep     movsb
.done:
        pop     edi
        pop     esi
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; rt_AppendChar: append the character in DL to the string at EAX
;  IN:  EAX destination block, DL character
;  OUT: -
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
rt_AppendChar:
        push    ecx
        push    edi
        mov     ecx, 1
        call    rt_Reserve
        jecxz   .full
        mov     [edi], dl
.full:
        pop     edi
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; rt_Source: where the characters of a source string are
;  IN:  EBX string block (0 reads as empty)
;  OUT: ESI = first character, ECX = length (a negative length reads as 0)
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_Source:
        xor     ecx, ecx
        lea     esi, [ebx+4]
        test    ebx, ebx
        jz      .done
        mov     ecx, [ebx]
        test    ecx, ecx
        jns     .done
        xor     ecx, ecx
.done:
        ret
; ---------------------------------------------------------------------------
; rt_FormatNum: decimal text of a signed number, as STR$ writes it
;  IN:  EAX number, EDI buffer of at least 12 bytes
;  OUT: the buffer holds a blank (number not negative) or "-", the digits
;       and a zero byte; ECX = number of characters before the zero byte
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_FormatNum:
        push    eax
        push    ebx
        push    edx
        push    edi
        mov     byte [edi], ' '
        test    eax, eax
        jns     .positive
        mov     byte [edi], '-'
        neg     eax                     ; 80000000h stays, read unsigned below
.positive:
        inc     edi
        mov     ebx, 10
        xor     ecx, ecx
.digit:
        xor     edx, edx
        div     ebx
        add     dl, '0'
        push    edx                     ; digits come out last first
        inc     ecx
        test    eax, eax
        jnz     .digit
        mov     ebx, ecx
.store:
        pop     eax
        mov     [edi], al
        inc     edi
        loop    .store
        mov     byte [edi], 0
        lea     ecx, [ebx+1]
        pop     edi
        pop     edx
        pop     ebx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; MoveString: append a string
;  IN:  EAX destination block, EBX source block (0 reads as empty)
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom (destination without memory)
; ---------------------------------------------------------------------------
MoveString:
        push    ecx
        push    esi
        call    rt_Source
        call    rt_Append
        pop     esi
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; MoveInmd: append characters that lie in memory (a literal)
;  IN:  EAX destination block, EBX first character, ECX count
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
MoveInmd:
        push    esi
        mov     esi, ebx
        call    rt_Append
        pop     esi
        ret
; ---------------------------------------------------------------------------
; CHR$: append the character with a given code
;  IN:  EAX destination block, EBX code (its low 8 bits are used)
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
CHR$:
        push    edx
        mov     dl, bl
        call    rt_AppendChar
        pop     edx
        ret
; ---------------------------------------------------------------------------
; STR$: append the decimal text of a number: a blank before a number that is
; not negative, "-" before a negative one
;  IN:  EAX destination block, EBX signed number
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
STR$:
        push    eax
        push    ecx
        push    esi
        push    edi
        push    eax
        mov     eax, ebx
        mov     edi, rt_NumBuf
        call    rt_FormatNum
        pop     eax
        mov     esi, rt_NumBuf
        call    rt_Append
        pop     edi
        pop     esi
        pop     ecx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; String$: append a character repeated
;  IN:  EAX destination block, ECX count (0 or less: nothing), BL character
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
String$:
        push    eax
        push    ecx
        push    edi
        call    rt_Reserve
        mov     al, bl
        rep     stosb
        pop     edi
        pop     ecx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; Lcase$: append a string with A-Z turned into a-z (other bytes unchanged)
;  IN:  EAX destination block, EBX source block (0 reads as empty)
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
Lcase$:
        push    edx
        mov     edx, 'A' | ('Z' << 8)
        jmp     rt_CaseCopy
; ---------------------------------------------------------------------------
; Ucase$: append a string with a-z turned into A-Z (other bytes unchanged)
;  IN:  EAX destination block, EBX source block (0 reads as empty)
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
Ucase$:
        push    edx
        mov     edx, 'a' | ('z' << 8)
; rt_CaseCopy: the common part of Lcase$ and Ucase$; DL..DH is the range of
; letters whose bit 5 is flipped. Entered by a jump with EDX pushed.
rt_CaseCopy:
        push    ecx
        push    esi
        push    edi
        push    eax
        push    ebx
        call    rt_Source               ; ESI, ECX = source
        push    esi
        call    rt_Reserve              ; EDI, ECX = what fits
        pop     esi
        jecxz   .done
.char:
        lodsb
        cmp     al, dl
        jb      .store
        cmp     al, dh
        ja      .store
        xor     al, 20h                 ; the other case of an ASCII letter
.store:
        stosb
        loop    .char
.done:
        pop     ebx
        pop     eax
        pop     edi
        pop     esi
        pop     ecx
        pop     edx
        ret
; ---------------------------------------------------------------------------
; MID$: append the part of a string that starts at a position (counted from
; 1) and has a length; only the characters that exist are taken, so a start
; before 1 or a length past the end gives the part that overlaps the string
;  IN:  EAX source block (0 reads as empty), EBX start, ECX length,
;       EDX destination block
;  OUT: -
;  Preserves: all registers
;  Failure: as rt_StrRoom
; ---------------------------------------------------------------------------
MID$:
        pushad
        mov     edi, ecx                ; wanted length
        mov     ebp, ebx                ; start
        mov     ebx, eax
        call    rt_Source               ; ESI, ECX = source
        test    edi, edi
        jle     .done
        cmp     ebp, 1
        jge     .startok
        mov     eax, 1
        sub     eax, ebp                ; characters before position 1
        cmp     eax, edi
        jae     .done                   ; unsigned: also for a huge distance
        sub     edi, eax
        mov     ebp, 1
.startok:
        cmp     ebp, ecx
        jg      .done
        sub     ecx, ebp
        inc     ecx                     ; characters from start to the end
        cmp     edi, ecx
        jbe     .lenok
        mov     edi, ecx
.lenok:
        lea     esi, [esi+ebp-1]
        mov     ecx, edi
        mov     eax, edx
        call    rt_Append
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; CmpStrings: compare two strings
;  IN:  EAX, EBX string blocks (0 reads as empty)
;  OUT: EAX = EBX = 0 when the strings have the same length and bytes,
;       EAX = 0 and EBX = 1 otherwise
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
CmpStrings:
        push    ecx
        push    edx
        push    esi
        push    edi
        call    rt_Source
        mov     edx, ecx
        mov     edi, esi                ; EDI, EDX = second string
        mov     ebx, eax
        call    rt_Source               ; ESI, ECX = first string
        xor     eax, eax
        mov     ebx, 1
        cmp     ecx, edx
        jne     .done
        repe    cmpsb
        jne     .done
        xor     ebx, ebx
.done:
        pop     edi
        pop     esi
        pop     edx
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; Val: the number at the start of a string: leading blanks are skipped, then
; an optional sign and decimal digits are read up to the first other
; character ("12ab" gives 12, "x" gives 0); the value wraps at 32 bits
;  IN:  EBX string block (0 reads as empty)
;  OUT: EAX value
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Val:
        push    ebx
        push    ecx
        push    edx
        push    esi
        push    edi
        call    rt_Source
        xor     eax, eax
        xor     edi, edi                ; 1 when the sign was "-"
        jecxz   .done
.blank:
        cmp     byte [esi], ' '
        je      .skip
        cmp     byte [esi], 9
        jne     .sign
.skip:
        inc     esi
        loop    .blank
        jmp     .done
.sign:
        cmp     byte [esi], '+'
        je      .signed
        cmp     byte [esi], '-'
        jne     .digits
        inc     edi
.signed:
        inc     esi
        dec     ecx
.digits:
        jecxz   .apply
        movzx   edx, byte [esi]
        sub     edx, '0'
        cmp     edx, 9
        ja      .apply
        imul    eax, eax, 10
        add     eax, edx
        inc     esi
        dec     ecx
        jmp     .digits
.apply:
        test    edi, edi
        jz      .done
        neg     eax
.done:
        pop     edi
        pop     esi
        pop     edx
        pop     ecx
        pop     ebx
        ret
