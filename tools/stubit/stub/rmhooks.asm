; ===========================================================================
; rmhooks.asm - the real-mode side of the machine while the stub runs
;
; Routines: rm_stub_state (set), rm_dos_state (undo), set_break_vectors,
; put_break_vectors, pic_base, and the
; real-mode handlers rm_irq_fwd (IRQ 0-7 at their moved vectors), rm_int1c
; (counts timer ticks), rm_int1b (the BIOS's Ctrl-Break), rm_int23 (DOS's
; Ctrl-Break), rm_int24 (critical errors).
;
; While the stub runs, the master PIC sends IRQ 0-7 to PIC_PM_BASE..+7, so
; in protected mode they cannot be mistaken for processor exceptions. In
; real mode (during a DOS or BIOS call) those vectors lead to small
; forwarders that run the BIOS vectors 08h-0Fh, whatever they hold then.
; ===========================================================================
BITS 16

; ---------------------------------------------------------------------------
; rm_stub_state: set the stub's real-mode vectors, move IRQ 0-7, and put
; the environment's selector into the PSP (offset 2Ch)
;  IN:  real mode, DS = stub_seg, interrupts disabled
;  OUT: old vectors kept in old_*; hooks_set = pic_remapped = 1
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
rm_stub_state:
        pusha
        push    es
        xor     ax, ax
        mov     es, ax
        mov     eax, [es:1Ch * 4]
        mov     [old_int1c], eax
        mov     ax, cs
        shl     eax, 16
        mov     ax, rm_int1c
        mov     [es:1Ch * 4], eax
        call    set_break_vectors
        xor     bx, bx
.irq:
        mov     si, bx
        shl     si, 2
        mov     edx, [es:PIC_PM_BASE * 4 + si]
        mov     [old_irq_vecs + si], edx
        lea     ax, [rm_irq_fwd + si]   ; 4 bytes each
        mov     [es:PIC_PM_BASE * 4 + si], eax
        inc     bx
        cmp     bx, 8
        jb      .irq
        mov     es, [psp_seg]           ; the PSP names the environment by
        mov     word [es:2Ch], SEL_ENV  ; its selector, as under a DPMI host
        mov     byte [hooks_set], 1
        mov     bl, PIC_PM_BASE
        call    pic_base
        mov     byte [pic_remapped], 1
        pop     es
        popa
        ret

; ---------------------------------------------------------------------------
; rm_dos_state: undo rm_stub_state (only what was done)
;  IN:  real mode, DS = stub_seg, interrupts disabled
;  OUT: PIC at its BIOS vectors, the old real-mode vectors back, the
;       environment's segment in the PSP; hooks_set = pic_remapped = 0
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
rm_dos_state:
        pusha
        push    es
        cmp     byte [pic_remapped], 0
        je      .vectors
        mov     bl, PIC_RM_BASE
        call    pic_base
        mov     byte [pic_remapped], 0
.vectors:
        cmp     byte [hooks_set], 0
        je      .done
        xor     ax, ax
        mov     es, ax
        mov     eax, [old_int1c]
        mov     [es:1Ch * 4], eax
        call    put_break_vectors
        xor     si, si
.irq:
        mov     eax, [old_irq_vecs + si]
        mov     [es:PIC_PM_BASE * 4 + si], eax
        add     si, 4
        cmp     si, 32
        jb      .irq
        mov     es, [psp_seg]           ; DOS's segment again (EXEC copies
        mov     ax, [env_seg]           ; the environment it names)
        mov     [es:2Ch], ax
        mov     byte [hooks_set], 0
.done:
        pop     es
        popa
        ret

; ---------------------------------------------------------------------------
; set_break_vectors: the stub's real-mode INT 1Bh, 23h and 24h (Ctrl-Break
; and critical errors), the old ones kept in old_int1b, old_int23, old_int24
; put_break_vectors: the old ones back
;  IN:  real mode, DS = stub_seg, ES = 0, interrupts disabled
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
set_break_vectors:
        push    eax
        mov     eax, [es:23h * 4]
        mov     [old_int23], eax
        mov     eax, [es:24h * 4]
        mov     [old_int24], eax
        mov     eax, [es:1Bh * 4]
        mov     [old_int1b], eax
        mov     ax, cs
        shl     eax, 16
        mov     ax, rm_int23
        mov     [es:23h * 4], eax
        mov     ax, rm_int24
        mov     [es:24h * 4], eax
        mov     ax, rm_int1b
        mov     [es:1Bh * 4], eax
        pop     eax
        ret

put_break_vectors:
        push    eax
        mov     eax, [old_int23]
        mov     [es:23h * 4], eax
        mov     eax, [old_int24]
        mov     [es:24h * 4], eax
        mov     eax, [old_int1b]
        mov     [es:1Bh * 4], eax
        pop     eax
        ret

; ---------------------------------------------------------------------------
; pic_base: re-initialise the master PIC with another vector base
;  IN:  BL = vector of IRQ 0 (a multiple of 8); interrupts disabled
;  OUT: the master PIC sends IRQ 0-7 to BL..BL+7, its mask unchanged
;       (edge triggered, cascaded with the slave on IRQ 2, 8086 mode: the
;       set-up of the PC's BIOS)
;  Preserves: every register but AX and the flags
; ---------------------------------------------------------------------------
pic_base:
        in      al, 21h
        mov     ah, al                  ; the mask
        mov     al, 11h                 ; ICW1: initialise, ICW4 follows
        out     20h, al
        call    io_delay
        mov     al, bl                  ; ICW2: the vector base
        out     21h, al
        call    io_delay
        mov     al, 04h                 ; ICW3: the slave on IRQ 2
        out     21h, al
        call    io_delay
        mov     al, 01h                 ; ICW4: 8086 mode, normal EOI
        out     21h, al
        call    io_delay
        mov     al, ah
        out     21h, al
        call    vcpi_pic                ; a VCPI server must know it
        ret

; io_delay: give an old bus time between port writes. Preserves everything.
io_delay:
        push    ax
        in      al, 80h
        pop     ax
        ret

; the forwarders of IRQ 0-7 in real mode: 4 bytes each, in order
rm_irq_fwd:
%assign n 0
%rep 8
        int     08h + n
        iret
        nop
%assign n n + 1
%endrep

; ---------------------------------------------------------------------------
; rm_int1c: real-mode INT 1Ch (called by the BIOS timer): count the tick
; for a protected-mode handler (deliver_ticks), then run the old vector
; ---------------------------------------------------------------------------
rm_int1c:
        inc     word [cs:rm_ticks]
        jmp     far [cs:old_int1c]

; ---------------------------------------------------------------------------
; rm_int1b: real-mode INT 1Bh (the BIOS keyboard handler calls it for
; Ctrl-Break): note the break; the next interrupt in protected mode ends the
; program (break_check), also in a loop that calls neither DOS nor the BIOS
; ---------------------------------------------------------------------------
rm_int1b:
        mov     byte [cs:break_seen], 1
        iret

; ---------------------------------------------------------------------------
; rm_int23: Ctrl-Break (DOS calls it from inside a DOS function): end the
; program the way every other exit does, restoring the machine first, with
; the exit code of an interrupted program (under a DPMI host it notes the
; break, and the program ends when DOS returns to protected mode)
; ---------------------------------------------------------------------------
rm_int23:
        cmp     byte [cs:pm_path], PATH_DPMI
        jne     .leave
        mov     byte [cs:break_seen], 1 ; under a host: the end comes from
        iret                            ; protected mode (dpmi_rmc)
.leave:
        cli
        mov     ax, cs
        mov     ds, ax
        mov     ss, ax
        mov     sp, rm_stack_top
        mov     byte [exit_code], EXIT_BREAK
        mov     si, msg_break
        call    set_exit_msg
        jmp     rm_leave

; ---------------------------------------------------------------------------
; rm_int24: a critical error (drive not ready, write protected): fail the
; DOS function instead of asking the user, so the program sees an error
; ---------------------------------------------------------------------------
rm_int24:
        mov     al, 3                   ; fail
        iret

msg_break       db 'The program was stopped (Ctrl-Break).', 0
