; ===========================================================================
; dispatch.asm - interrupts in protected mode
;
; Routines: gate_stubs (the 256 entries of the IDT), int_entry (the router),
; dflt_stubs / dflt_entry (the default handler of every vector: reflection
; to real mode), deliver_ticks (the timer for a protected-mode INT 1Ch).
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
        mov     ax, SEL_SDATA32
        mov     ds, ax
        movzx   ebx, byte [esp + 16]
        cmp     bl, PIC_PM_BASE
        jb      .route
        cmp     bl, PIC_PM_BASE + 7
        ja      .route
        sub     bl, PIC_PM_BASE - 08h   ; IRQ 0-7 are vectors 08h-0Fh
.route:
        mov     eax, [pm_vectors + ebx * 8]
        mov     [esp + 12], eax         ; offset
        movzx   eax, word [pm_vectors + ebx * 8 + 4]
        cmp     eax, SEL_DATA32
        jne     .sel
        mov     eax, SEL_CODE32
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
;       Vectors 08h-0Fh and 70h-77h (hardware interrupts) run the real-mode
;       handler with every register of the interrupted code preserved; after
;       the timer (08h) a protected-mode INT 1Ch handler gets its ticks.
;       Vector 1Ch does nothing (the timer calls it; see deliver_ticks).
;       Any other vector is a software interrupt: the real-mode handler gets
;       the 32-bit general registers and the flags (DS = ES = the transfer
;       buffer's segment), and its registers and status flags come back.
; ---------------------------------------------------------------------------
dflt_entry:
        cmp     byte [esp], 1Ch
        je      .nothing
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
        pop     eax
        pushad                          ; the interrupted registers
        push    dword [esp + 44]        ; a copy of the vector and frame for
        push    dword 0                 ; dflt_reflect: EFLAGS, CS, EIP
        push    dword 0
        push    dword [esp + 44]        ; and the vector
        sub     esp, 20                 ; the structure: pushad-shaped head,
        pushad                          ; then flags and segments
        call    dflt_reflect
        add     esp, 32 + 20 + 16
        popad
        cmp     byte [esp], 08h
        jne     .nothing
        call    deliver_ticks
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
        popad                           ; the results (ESP's slot is skipped)
        add     esp, 20 + 4
        call    deliver_ticks
        iretd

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
        lea     edi, [esp + 16]         ; the structure (SS is flat)
        mov     dword [edi + RMC_RESERVED], 0
        mov     eax, [edi + 52 + 12]    ; the frame's EFLAGS
        mov     [edi + RMC_FLAGS], ax
        push    ds
        mov     ax, SEL_SDATA32
        mov     ds, ax
        mov     ax, [xfer_seg]
        pop     ds
        mov     [edi + RMC_ES], ax
        mov     [edi + RMC_DS], ax
        xor     eax, eax
        mov     [edi + RMC_FS], eax     ; FS, GS
        mov     [edi + RMC_SP], eax     ; SP, SS: the stub's stack
        mov     bl, [edi + 52]          ; the vector
        mov     bh, RMC_INT
        call    rm_call
        pop     edi
        pop     ebx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; deliver_ticks: give a protected-mode INT 1Ch handler the timer ticks the
; BIOS counted (rm_int1c) since the last delivery
;  IN:  interrupts disabled; the interrupted program's segment registers
;  OUT: the handler in pm_vectors[1Ch] called once per tick (with an IRETD
;       frame and interrupts disabled) unless it is the default; the count
;       is cleared
;  Preserves: every register and the flags
; ---------------------------------------------------------------------------
deliver_ticks:
        pushfd
        push    eax
        push    ds
        mov     ax, SEL_SDATA32
        mov     ds, ax
        cmp     byte [delivering], 0
        jne     .done
        cmp     dword [pm_vectors + 1Ch * 8], dflt_stubs + 1Ch * 8
        jne     .hooked
        cmp     word [pm_vectors + 1Ch * 8 + 4], SEL_SCODE32
        jne     .hooked
        mov     word [rm_ticks], 0      ; nobody listens in protected mode
        jmp     .done
.hooked:
        mov     byte [delivering], 1
.next:
        cmp     word [rm_ticks], 0
        je      .end
        dec     word [rm_ticks]
        movzx   eax, word [pm_vectors + 1Ch * 8 + 4]
        cmp     eax, SEL_DATA32
        jne     .sel
        mov     eax, SEL_CODE32
.sel:
        push    eax                     ; the handler's far address
        push    dword [pm_vectors + 1Ch * 8]
        mov     eax, [esp + 8]          ; the program's DS
        mov     ds, ax
        pushfd
        call    far [esp + 4]           ; the handler ends with IRETD
        add     esp, 8
        mov     ax, SEL_SDATA32
        mov     ds, ax
        jmp     .next
.end:
        mov     byte [delivering], 0
.done:
        pop     ds
        pop     eax
        popfd
        ret
