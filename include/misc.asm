; ===========================================================================
; misc.asm - system services and run-time errors
;
; TIMER counts hundredths of a second since midnight (0 to 8639999), from
; the DOS clock (INT 21h function 2Ch).
; GETEXEPATH$ is the directory of the running program as DOS names it,
; with its closing backslash ("C:\GAMES\"), so GETEXEPATH$ + "DATA.DAT"
; names a file beside the program. COMMAND$ is the program's command tail
; without its leading blanks.
;
; Routines for compiled code:
;   Timer           hundredths since midnight      -> EAX
;   Getexepath      append the program's directory EAX destination block
;   Getcommandline  append the command tail        EAX destination block
;   Shell           run another program            EAX program name block,
;                                                  EBX argument block
; Internal routines of the library:
;   rt_Error        report a run-time failure and end the program
;   rt_ErrorNum     the same with a number after the message
;   rt_TeleStr      write a zero-terminated text through the BIOS
;   rt_NewLine      write CR LF through the BIOS
;   rt_Psp          linear address of the program segment prefix
;   rt_SelectorBase base address of a selector
;   rt_EnvPath      the program path behind the environment block
; ===========================================================================
; ---------------------------------------------------------------------------
; Timer: time of day
;  IN:  -
;  OUT: EAX hundredths of a second since midnight
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Timer:
        push    ebx
        push    ecx
        push    edx
        mov     ah, 2Ch
        int     21h                     ; CH hour, CL minute, DH s, DL 1/100
        movzx   eax, ch
        imul    eax, eax, 60
        movzx   ebx, cl
        add     eax, ebx
        imul    eax, eax, 60
        movzx   ebx, dh
        add     eax, ebx
        imul    eax, eax, 100
        movzx   ebx, dl
        add     eax, ebx
        pop     edx
        pop     ecx
        pop     ebx
        ret
; ---------------------------------------------------------------------------
; rt_Psp: where the program segment prefix lies. DOS function 62h names it
; by a real-mode segment or, under some DPMI hosts, by a selector; a PSP
; begins with the bytes CD 20h, which tells the two apart.
;  IN:  -
;  OUT: ESI linear address of the PSP
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_Psp:
        push    eax
        push    ebx
        mov     ah, 62h
        int     21h
        movzx   esi, bx
        shl     esi, 4
        cmp     word [esi], 20CDh
        je      .done
        call    rt_SelectorBase
        jc      .done                   ; keep the segment reading
        mov     esi, eax
.done:
        pop     ebx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_SelectorBase: base address of a selector (DPMI function 0006h)
;  IN:  BX selector
;  OUT: CF clear and EAX = linear base; CF set when the host refuses
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_SelectorBase:
        push    ecx
        push    edx
        mov     ax, 0006h
        int     31h
        jc      .refused
        movzx   eax, cx
        shl     eax, 16
        mov     ax, dx
        pop     edx
        pop     ecx
        clc
        ret
.refused:
        pop     edx
        pop     ecx
        stc
        ret
; ---------------------------------------------------------------------------
; Getexepath: append the directory of the running program, with its closing
; backslash; it is read from behind the environment block (the word after
; the environment's closing zero, then the full program path)
;  IN:  EAX destination block
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as the string routines; no environment appends nothing
; ---------------------------------------------------------------------------
Getexepath:
        pushad
        mov     ebp, eax
        call    rt_Psp
        mov     bx, [esi+2Ch]           ; environment: segment or selector
        movzx   esi, bx
        test    esi, esi
        jz      .done
        shl     esi, 4
        call    rt_EnvPath
        jnc     .path
        call    rt_SelectorBase
        jc      .done
        mov     esi, eax
        call    rt_EnvPath
        jc      .done
.path:
        mov     ebx, esi                ; start of the path
        mov     edi, esi                ; one past the last separator seen
        mov     ecx, RT_NAMEMAX
.scan:
        lodsb
        test    al, al
        jz      .found
        cmp     al, '\'
        je      .separator
        cmp     al, '/'
        je      .separator
        cmp     al, ':'
        jne     .nextchar
.separator:
        mov     edi, esi
.nextchar:
        loop    .scan
.found:
        mov     ecx, edi
        sub     ecx, ebx
        mov     esi, ebx
        mov     eax, ebp
        call    rt_Append
.done:
        popad
        ret
; rt_EnvPath: the program path behind an environment block: after the
; closing zero of the last variable comes one more zero, the word 1 (the
; count of the strings that follow) and the path. An empty environment may
; be written as one zero or as two before the word.
; IN: ESI environment block. OUT: CF clear and ESI = the path; CF set when
; the block is not laid out so within 32 KiB. Preserves all other registers.
rt_EnvPath:
        push    ecx
        mov     ecx, 32768              ; an environment is at most 32 KiB
.variable:
        cmp     byte [esi], 0
        je      .end
.skip:
        inc     esi
        dec     ecx
        jz      .bad
        cmp     byte [esi-1], 0
        jne     .skip
        jmp     .variable
.end:
        cmp     word [esi+1], 1
        je      .count
        cmp     byte [esi+1], 0
        jne     .bad
        inc     esi                     ; the second zero of an empty block
        cmp     word [esi+1], 1
        jne     .bad
.count:
        add     esi, 3                  ; the zero and the word count
        pop     ecx
        clc
        ret
.bad:
        pop     ecx
        stc
        ret
; ---------------------------------------------------------------------------
; Getcommandline: append the command tail of the program (PSP offset 80h),
; without its leading blanks and its closing CR
;  IN:  EAX destination block
;  OUT: EAX unchanged
;  Preserves: all registers
;  Failure: as the string routines
; ---------------------------------------------------------------------------
Getcommandline:
        pushad
        call    rt_Psp
        movzx   ecx, byte [esi+80h]
        add     esi, 81h
        cmp     ecx, 126
        jbe     .blank
        mov     ecx, 126                ; the tail has 127 bytes at most
.blank:
        jecxz   .end
        cmp     byte [esi], ' '
        jne     .end
        inc     esi
        dec     ecx
        jmp     .blank
.end:
        mov     edi, esi                ; stop at a CR inside the count
        mov     edx, ecx
.cr:
        test    edx, edx
        jz      .append
        cmp     byte [edi], 13
        je      .append
        inc     edi
        dec     edx
        jmp     .cr
.append:
        mov     ecx, edi
        sub     ecx, esi
        call    rt_Append
        popad
        ret
; ---------------------------------------------------------------------------
; Shell: run another program and wait for it (DOS function 4B00h). The
; argument text becomes the child's command tail, with one blank in front
; as DOS command lines have; a trailing CR or zero byte is not part of it.
; The parameter block names the tail twice: as a linear address at +2 and
; as offset and selector at +6 and +10, since DPMI hosts differ in which
; of the two they read.
;  IN:  EAX program name block (may end with a zero byte), EBX argument
;       block (may end with CR)
;  OUT: -
;  Preserves: all registers; the cursor position is read back afterwards
;  Failure: a program that cannot be started ends the program
; ---------------------------------------------------------------------------
Shell:
        pushad
        call    rt_Source               ; ESI, ECX = arguments
.trim:
        jecxz   .tail
        cmp     byte [esi+ecx-1], 13
        je      .drop
        cmp     byte [esi+ecx-1], 0
        jne     .tail
.drop:
        dec     ecx
        jmp     .trim
.tail:
        mov     edi, rt_Tail+1
        jecxz   .close
        cmp     ecx, 125
        jbe     .fits
        mov     ecx, 125                ; a tail holds 126 characters
.fits:
        cmp     byte [esi], ' '
        je      .copy
        mov     byte [edi], ' '
        inc     edi
.copy:
        rep     movsb
.close:
        mov     byte [edi], 13
        mov     ecx, edi
        sub     ecx, rt_Tail+1
        mov     [rt_Tail], cl
        mov     word [rt_ExecBlock], 0  ; the child inherits the environment
        mov     dword [rt_ExecBlock+2], rt_Tail
        mov     dword [rt_ExecBlock+6], rt_Tail  ; hosts that read the tail
        mov     word [rt_ExecBlock+10], 0        ; as offset and selector
        mov     ebx, eax
        call    rt_CopyName             ; EDX = program name
        mov     ebx, rt_ExecBlock
        mov     ax, 4B00h
        int     21h
        jc      .fail
        mov     ah, 03h
        mov     bh, 0
        int     10h
        movzx   ax, dl
        mov     [textx], ax
        movzx   ax, dh
        mov     [texty], ax
        popad
        ret
.fail:
        mov     esi, rt_MsgNoShell
        mov     edi, rt_NameBuf
        jmp     rt_Error
; ---------------------------------------------------------------------------
; rt_TeleStr: write a zero-terminated text with the BIOS teletype service
;  IN:  ESI text
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_TeleStr:
        push    eax
        push    ebx
        push    esi
        mov     ebx, 7
.char:
        lodsb
        test    al, al
        jz      .done
        mov     ah, 0Eh
        int     10h
        jmp     .char
.done:
        pop     esi
        pop     ebx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_NewLine: write CR LF with the BIOS teletype service
;  IN:  -
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_NewLine:
        push    esi
        mov     esi, rt_CrLfZ
        call    rt_TeleStr
        pop     esi
        ret
; ---------------------------------------------------------------------------
; rt_ErrorNum: report a run-time failure whose detail is a number
;  IN:  ESI zero-terminated message, EAX the number
;  OUT: does not return
; ---------------------------------------------------------------------------
rt_ErrorNum:
        mov     edi, rt_NumBuf
        call    rt_FormatNum
        inc     edi                     ; STR$'s blank is not wanted here
        cmp     byte [edi-1], '-'
        jne     rt_Error
        dec     edi
; ---------------------------------------------------------------------------
; rt_Error: report a run-time failure and end the program. The report goes
; to the text screen on a line of its own: "Run-time error: ", the message,
; and the detail when there is one; then DOS ends the program with exit
; code 1.
;  IN:  ESI zero-terminated message, EDI zero-terminated detail or 0
;  OUT: does not return
; ---------------------------------------------------------------------------
rt_Error:
        cld
        cmp     dword [rt_ScreenMode], 3
        je      .text
        mov     ax, 0003h               ; a report must be readable
        int     10h
        mov     dword [rt_ScreenMode], 3
.text:
        mov     ah, 03h
        mov     bh, 0
        int     10h
        test    dl, dl
        jz      .linestart
        call    rt_NewLine
.linestart:
        push    esi
        mov     esi, rt_MsgPrefix
        call    rt_TeleStr
        pop     esi
        call    rt_TeleStr
        test    edi, edi
        jz      .nodetail
        mov     esi, edi
        call    rt_TeleStr
.nodetail:
        call    rt_NewLine
        mov     ax, 4C01h
        int     21h
        jmp     .nodetail               ; DOS does not come back
