; ===========================================================================
; dispatch.asm - interrupts in protected mode
;
; Routines: gate_stubs (the 256 entries of the IDT), int_entry (the router),
; dflt_stubs / dflt_entry (the default handler of every vector: reflection
; to real mode), dflt_timer, reflect_hw, dflt_reflect, deliver_ticks (the
; ticks the BIOS counted in real mode, for the program's timer handler),
; vector_hooked, call_vector, break_check, break_flush, break_exit.
;
; How a vector is routed:
;  - gates 00h-0Fh are processor exceptions (faults.asm);
;  - gates PIC_PM_BASE..+7 are IRQ 0-7 (the master PIC is moved there while
;    the stub runs) and are handed to the handler of vector 08h-0Fh, as a
;    DPMI program knows them; IRQ 8-15 keep their BIOS vectors 70h-77h;
;  - every other gate, software interrupts included, is handed to the
;    handler of the same vector.
; A handler is entered through `pm_vectors` with the interrupted program's
; registers and an IRETD frame (EIP, CS, EFLAGS), as if the gate had named it.
; The flat data selector given as a handler's selector (a program that
; passes its DS, as SETVECT does) stands for the flat code selector.
; ===========================================================================
BITS 32

; 256 entries of 8 bytes: push the vector, go to the router
gate_stubs:
%assign n 0
%rep 256
        db      6Ah, n                  ; push byte n (read back as its low byte)
        jmp     near int_entry
        nop
%assign n n + 1
%endrep

; 256 default handlers of 8 bytes: push the vector, reflect it
dflt_stubs:
%assign n 0
%rep 256
        db      6Ah, n
        jmp     near dflt_entry
        nop
%assign n n + 1
%endrep

; ---------------------------------------------------------------------------
; int_entry: route an interrupt to its handler in pm_vectors
;  IN:  [ESP] = vector (low byte), then the CPU's frame (an error code
;       first for some exceptions)
;  OUT: jumps to the handler with the CPU's frame only; exceptions go to
;       exc_entry
;  Preserves: every register
; ---------------------------------------------------------------------------
int_entry:
        cmp     byte [esp], 10h
        jb      exc_entry
        sub     esp, 4                  ; room for the handler's far address
        push    eax
        push    ebx
        push    ds                      ; [ds][ebx][eax][slot][vector]
        mov     ax, [cs:sel_sdata]
        mov     ds, ax
        movzx   ebx, byte [esp + 16]
        cmp     bl, PIC_PM_BASE
        jb      .route
        cmp     bl, PIC_PM_BASE + 7
        ja      .route
        call    break_check             ; Ctrl-Break or Ctrl-C ends the program
        sub     bl, PIC_PM_BASE - 08h   ; IRQ 0-7 are vectors 08h-0Fh
.route:
        mov     eax, [pm_vectors + ebx * 8]
        mov     [esp + 12], eax         ; offset
        movzx   eax, word [pm_vectors + ebx * 8 + 4]
        cmp     ax, [cs:sel_data]
        jne     .sel
        movzx   eax, word [cs:sel_code]
.sel:
        mov     [esp + 16], eax         ; selector
        pop     ds
        pop     ebx
        pop     eax
        retf

; ---------------------------------------------------------------------------
; dflt_entry: the default handler of a vector: reflect it to real mode
;  IN:  [ESP] = vector, then an IRETD frame
;  OUT: IRETD to the frame.
;       Vector 08h is the timer (dflt_timer). Vectors 09h-0Fh and 70h-77h
;       (hardware interrupts) run the real-mode handler with every register
;       of the interrupted code preserved. Vector 1Ch does nothing (the
;       timer calls it). Any other vector is a software interrupt: the
;       real-mode handler gets the 32-bit general registers and the flags
;       (DS = ES = the transfer buffer's segment), and its registers and
;       status flags come back.
; ---------------------------------------------------------------------------
dflt_entry:
        cmp     byte [esp], 1Ch
        je      .nothing
        cmp     byte [esp], 08h
        je      dflt_timer
        push    eax
        mov     al, [esp + 4]
        cmp     al, 08h
        jb      .software
        cmp     al, 0Fh
        jbe     .hardware
        cmp     al, 70h
        jb      .software
        cmp     al, 77h
        ja      .software
.hardware:
        call    reflect_hw
        pop     eax
.nothing:
        add     esp, 4
        iretd
.software:
        pop     eax
        sub     esp, 20
        pushad                          ; the structure, with the caller's registers
        call    dflt_reflect
        mov     eax, [esp + RMC_FLAGS]  ; status flags back into the frame
        and     eax, 08D5h              ; OF SF ZF AF PF CF
        and     dword [esp + 32 + 20 + 4 + 8], ~08D5h
        or      [esp + 32 + 20 + 4 + 8], eax
        cmp     byte [esp + 32 + 20], 16h
        jne     .results
        cmp     word [esp + 28], CTRL_C_KEY ; the BIOS shows or hands out Ctrl-C
        je      break_flush
.results:
        popad                           ; the results (ESP's slot is skipped)
        add     esp, 20 + 4
        call    deliver_ticks
        iretd

; ---------------------------------------------------------------------------
; dflt_timer: the default INT 08h: the BIOS timer handler (its clock, its
; INT 1Ch, the EOI), then the program's INT 1Ch handler once for each tick
; the BIOS counted, then the ticks counted earlier in real mode
; (deliver_ticks). A tick that deliver_ticks hands to the program's own
; INT 08h handler, which chains here, was counted by the BIOS already: only
; INT 1Ch runs for it.
;  IN:  [ESP] = 08h, then an IRETD frame. OUT: IRETD to the frame.
;  Preserves: every register
; ---------------------------------------------------------------------------
dflt_timer:
        push    eax
        push    ebx
        push    ds                      ; [ds][ebx][eax][08h][frame]
        mov     ax, [cs:sel_sdata]
        mov     ds, ax
        cmp     byte [tick_replay], 0
        jne     .replay
        movzx   ebx, word [rm_ticks]    ; ticks still to hand over
        mov     eax, 08h
        call    reflect_hw
        mov     ax, [rm_ticks]
        mov     [rm_ticks], bx
        sub     eax, ebx                ; the ticks of this interrupt
        movzx   eax, ax
        mov     ebx, 1Ch
        call    vector_hooked
        jz      .pending
.own:
        test    eax, eax
        jz      .pending
        push    dword [esp]             ; the program's DS
        call    call_vector
        add     esp, 4
        dec     eax
        jmp     .own
.pending:
        mov     eax, [esp]
        mov     ds, ax
        call    deliver_ticks
        jmp     .done
.replay:
        mov     ebx, 1Ch
        call    vector_hooked
        jz      .done
        push    dword [esp]
        call    call_vector
        add     esp, 4
.done:
        pop     ds
        pop     ebx
        pop     eax
        add     esp, 4
        iretd

; ---------------------------------------------------------------------------
; reflect_hw: run the real-mode handler of a hardware interrupt
;  IN:  AL = the vector; interrupts disabled
;  OUT: the handler ran in real mode
;  Preserves: every register and the flags
; ---------------------------------------------------------------------------
reflect_hw:
        pushad
        pushfd                          ; for dflt_reflect: a frame (EFLAGS,
        push    dword 0                 ; CS, EIP) and the vector above
        push    dword 0                 ; the structure
        push    eax
        sub     esp, 20
        pushad
        call    dflt_reflect
        add     esp, 32 + 20 + 16
        popad
        ret

; ---------------------------------------------------------------------------
; dflt_reflect: fill in and run the structure on the caller's stack
;  IN:  [ESP + 4] = a structure (RMC_SIZE rounded to 52 bytes) whose head
;       holds the registers to pass; after it the vector and the IRETD frame
;  OUT: the structure holds the results
;  Preserves: every register
; ---------------------------------------------------------------------------
dflt_reflect:
        push    eax
        push    ebx
        push    edi
        push    ds
        mov     ax, [cs:sel_data]          ; the structure is on the stack, and
        mov     ds, ax                  ; every stack is flat
        lea     edi, [esp + 20]
        mov     dword [edi + RMC_RESERVED], 0
        mov     eax, [edi + 52 + 12]    ; the frame's EFLAGS
        mov     [edi + RMC_FLAGS], ax
        mov     ax, [cs:xfer_seg]
        mov     [edi + RMC_ES], ax
        mov     [edi + RMC_DS], ax
        xor     eax, eax
        mov     [edi + RMC_FS], eax     ; FS, GS
        mov     [edi + RMC_SP], eax     ; SP, SS: the stub's stack
        mov     bl, [edi + 52]          ; the vector
        mov     bh, RMC_INT
        call    rm_call
        pop     ds
        pop     edi
        pop     ebx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; deliver_ticks: hand the timer ticks the BIOS counted during real-mode
; calls (rm_int1c) to the program's timer handler: its INT 08h handler when
; it has one (whose chain to dflt_timer does not run the BIOS again), else
; its INT 1Ch handler
;  IN:  interrupts disabled; DS = the interrupted program's
;  OUT: rm_ticks = 0
;  Preserves: every register and the flags
; ---------------------------------------------------------------------------
deliver_ticks:
        pushfd
        push    eax
        push    ebx
        push    ds                      ; [ds][ebx][eax][eflags]
        mov     ax, [cs:sel_sdata]
        mov     ds, ax
        cmp     byte [delivering], 0
        jne     .done
        cmp     byte [pm_path], PATH_DPMI
        je      .done                   ; the host delivers the timer itself
        mov     ebx, 08h
        call    vector_hooked
        jnz     .hooked
        mov     ebx, 1Ch
        call    vector_hooked
        jnz     .hooked
        mov     word [rm_ticks], 0      ; nobody listens in protected mode
        jmp     .done
.hooked:
        mov     byte [delivering], 1
        mov     byte [tick_replay], 1
.next:
        cmp     word [rm_ticks], 0
        je      .end
        dec     word [rm_ticks]
        push    dword [esp]             ; the program's DS
        call    call_vector
        add     esp, 4
        jmp     .next
.end:
        mov     byte [tick_replay], 0
        mov     byte [delivering], 0
.done:
        pop     ds
        pop     ebx
        pop     eax
        popfd
        ret

; ---------------------------------------------------------------------------
; vector_hooked: does the program handle vector EBX (not the default)?
;  IN:  EBX = vector, DS = SEL_SDATA32. OUT: ZF = 0 when it does
;  Preserves: every register
; ---------------------------------------------------------------------------
vector_hooked:
        push    eax
        lea     eax, [dflt_stubs + ebx * 8]
        cmp     [pm_vectors + ebx * 8], eax
        jne     .done
        mov     ax, [pm_vectors + ebx * 8 + 4]
        cmp     ax, [cs:sel_scode]
.done:
        pop     eax
        ret

; ---------------------------------------------------------------------------
; call_vector: run the handler of vector EBX as an interrupt would
;  IN:  EBX = vector, DS = SEL_SDATA32, interrupts disabled, [ESP + 4] = the
;       DS the handler gets (the interrupted program's; the caller removes it)
;  OUT: the handler ran (an IRETD frame, interrupts disabled)
;  Preserves: every register (as a handler does) and DS
; ---------------------------------------------------------------------------
call_vector:
        push    eax
        movzx   eax, word [pm_vectors + ebx * 8 + 4]
        cmp     ax, [cs:sel_data]
        jne     .sel
        movzx   eax, word [cs:sel_code]
.sel:
        push    eax                     ; the handler's far address
        push    dword [pm_vectors + ebx * 8]
        push    ds                      ; [ds][off][sel][eax][ret][DS for it]
        mov     eax, [esp + 20]
        mov     ds, ax
        mov     eax, [esp + 12]
        pushfd
        call    far [esp + 8]           ; the handler ends with IRETD
        pop     ds
        add     esp, 8
        pop     eax
        ret

; ---------------------------------------------------------------------------
; break_check: end the program when the BIOS saw Ctrl-Break (rm_int1b) or
; Ctrl-C waits in its keyboard buffer (which is then emptied, so DOS does not
; read it after the exit). Called for every hardware interrupt in protected
; mode, so a program that calls neither DOS nor the BIOS is stopped as well.
;  IN:  DS = SEL_SDATA32, interrupts disabled
;  OUT: returns when there is no break; else jumps to break_exit
;  Preserves: every register and the flags
; ---------------------------------------------------------------------------
CTRL_C_KEY      equ 2E03h               ; the BIOS key word of Ctrl-C
BIOS_KBD_HEAD   equ 41Ah                ; flat addresses in the BIOS data area
BIOS_KBD_TAIL   equ 41Ch
BIOS_KBD_START  equ 480h
BIOS_KBD_END    equ 482h
break_check:
        call    break_pending
        jc      break_exit
        ret

; ---------------------------------------------------------------------------
; break_pending: did the BIOS see Ctrl-Break, or does Ctrl-C wait in its
; keyboard buffer? (A Ctrl-C found empties the buffer and is noted in
; break_seen, so it is not lost when the program cannot end at once.)
;  IN:  DS = sel_sdata
;  OUT: CF = 1 when the program is to end
;  Preserves: every register and the other flags
; ---------------------------------------------------------------------------
break_pending:
        cmp     byte [break_seen], 0
        jne     .seen
        pushfd
        push    eax
        push    ecx
        push    es
        mov     ax, [cs:sel_data]
        mov     es, ax
        movzx   eax, word [es:BIOS_KBD_HEAD]
        mov     ecx, 16                 ; the buffer holds 16 words at most
.key:
        cmp     ax, [es:BIOS_KBD_TAIL]
        je      .none
        cmp     byte [es:eax + 400h], 03h
        je      .ctrl_c
        add     eax, 2
        cmp     ax, [es:BIOS_KBD_END]
        jb      .next
        mov     ax, [es:BIOS_KBD_START]
.next:
        loop    .key
.none:
        pop     es
        pop     ecx
        pop     eax
        popfd
        clc
        ret
.ctrl_c:
        mov     ax, [es:BIOS_KBD_TAIL]  ; the buffer emptied
        mov     [es:BIOS_KBD_HEAD], ax
        mov     byte [break_seen], 1
        pop     es
        pop     ecx
        pop     eax
        popfd
.seen:
        stc
        ret

; break_flush: empty the BIOS keyboard buffer, then break_exit (jump here)
break_flush:
        cli
        mov     ax, [cs:sel_data]
        mov     es, ax
        mov     ax, [es:BIOS_KBD_TAIL]
        mov     [es:BIOS_KBD_HEAD], ax
        ; falls through

; ---------------------------------------------------------------------------
; break_exit: end the program as an interrupted one: exit code EXIT_BREAK and
; the message of rm_int23 (jump here, any stack, interrupts disabled)
; ---------------------------------------------------------------------------
break_exit:
        cli
        mov     ax, [cs:sel_sdata]
        mov     ds, ax
        mov     es, ax
        mov     esi, msg_break
        mov     edi, exit_msg
        call    put_str
        mov     byte [edi], 0
        mov     byte [exit_code], EXIT_BREAK
        jmp     pm_leave
