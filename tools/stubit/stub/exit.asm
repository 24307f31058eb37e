; ===========================================================================
; exit.asm - every way out: the program's exit, faults, refusals
;
; Routines: pm_exit, pm_int20, pm_fault_exit, pm_leave (protected mode);
; rm_refuse, rm_leave, put_pic_masks, pic_clear_isr, set_exit_msg, video_reset,
; show_exit_msg, release_memory (real mode).
;
; All of them meet in rm_leave, which undoes what the start did (only what
; was done, so a refusal early in the start takes the same path), shows the
; exit message if there is one, and ends through DOS function 4Ch.
; ===========================================================================
BITS 32

; ---------------------------------------------------------------------------
; pm_exit: end the program (jump here, any stack)
;  IN:  AL = exit code
; ---------------------------------------------------------------------------
pm_exit:
        cli
        mov     bx, [cs:sel_sdata]
        mov     ds, bx
        mov     [exit_code], al
        jmp     pm_leave

; ---------------------------------------------------------------------------
; pm_int20: INT 20h, the old way to end a program: exit code 0
;  IN:  an IRETD frame (not used)
; ---------------------------------------------------------------------------
pm_int20:
        xor     eax, eax
        jmp     pm_exit

; ---------------------------------------------------------------------------
; pm_fault_exit: end the run with a message and exit code EXIT_FAULT
;  IN:  ESI = flat address of a zero-ended text (at most 255 bytes are shown)
; ---------------------------------------------------------------------------
pm_fault_exit:
        cli
        mov     ax, [cs:sel_data]
        mov     ds, ax
        mov     ax, [cs:sel_sdata]
        mov     es, ax
        mov     edi, exit_msg
        mov     ecx, 255
        cld
.copy:
        lodsb
        stosb
        test    al, al
        loopnz  .copy
        mov     byte [es:exit_msg + 255], 0
        push    es
        pop     ds
        mov     byte [exit_code], EXIT_FAULT
        jmp     pm_leave

; pm_leave: to real mode for good, then rm_leave. IN: DS = SEL_SDATA32.
pm_leave:
        cli
        cmp     byte [cs:pm_path], PATH_DPMI
        je      dpmi_leave              ; through the host
        GO_REAL rm_leave

BITS 16
; ---------------------------------------------------------------------------
; rm_refuse: the stub cannot start the program (real-mode part)
;  IN:  SI = offset of a zero-ended text in the stub, DS = stub_seg
; ---------------------------------------------------------------------------
rm_refuse:
        call    set_exit_msg
        mov     byte [exit_code], EXIT_REFUSED
        ; falls through

; ---------------------------------------------------------------------------
; rm_leave: restore DOS's machine and end with exit_code
;  IN:  real mode, DS = stub_seg, a usable stack
; ---------------------------------------------------------------------------
rm_leave:
        cli
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, rm_stack_top
        call    rm_dos_state
        call    dpmi_unhook_rm
        call    restore_vectors
        call    pic_clear_isr
        call    put_pic_masks
        sti
        call    video_reset             ; also makes the message readable
        call    show_exit_msg
        call    release_memory
        mov     ah, 4Ch
        mov     al, [exit_code]
        int     21h

; ---------------------------------------------------------------------------
; restore_vectors: put back the real-mode vectors the program set (DPMI
; 0201h) as they were at the start, so none points into freed memory
;  IN:  real mode, DS = stub_seg, interrupts disabled
;  OUT: those vectors as in rm_vectors_saved
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
restore_vectors:
        pushad
        push    es
        xor     ax, ax
        mov     es, ax
        xor     ebx, ebx
.vector:
        bt      [rm_vectors_set], ebx
        jnc     .next
        mov     eax, [rm_vectors_saved + ebx * 4]
        mov     [es:ebx * 4], eax
.next:
        inc     ebx
        cmp     ebx, 256
        jb      .vector
        pop     es
        popad
        ret

; ---------------------------------------------------------------------------
; put_pic_masks: the masks DOS had (keep_pic_masks), when they were kept: a
; program may have masked the clock or the keyboard
;  IN:  real mode, DS = stub_seg, interrupts disabled
;  Preserves: every register but AX and the flags
; ---------------------------------------------------------------------------
put_pic_masks:
        cmp     byte [pic_masks_kept], 0
        je      .done
        mov     ax, [pic_masks]
        out     21h, al
        mov     al, ah
        out     0A1h, al
.done:
        ret

; ---------------------------------------------------------------------------
; pic_clear_isr: end every interrupt still in service at the PICs, so that a
; program that ended inside its own interrupt handler (a fault in its timer
; handler, an exit from its keyboard handler) leaves DOS a working clock and
; keyboard
;  IN:  real mode, interrupts disabled
;  OUT: both in-service registers clear; both PICs answer reads with the
;       request register again (as the BIOS leaves them)
;  Preserves: every register but AX and the flags
; ---------------------------------------------------------------------------
pic_clear_isr:
        push    cx
        push    dx
        mov     dx, 0A0h                ; the slave first, then the master
.pic:
        mov     cx, 8
.eoi:
        mov     al, 0Bh                 ; OCW3: read the in-service register
        out     dx, al
        in      al, dx
        test    al, al
        jz      .next
        mov     al, 20h                 ; a non-specific EOI
        out     dx, al
        loop    .eoi
.next:
        mov     al, 0Ah                 ; OCW3: read the request register
        out     dx, al
        cmp     dx, 20h
        je      .done
        mov     dx, 20h
        jmp     .pic
.done:
        pop     dx
        pop     cx
        ret

; ---------------------------------------------------------------------------
; set_exit_msg: make a text of the stub the exit message
;  IN:  SI = offset of a zero-ended text, DS = stub_seg
;  OUT: exit_msg holds it (at most 255 bytes)
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
set_exit_msg:
        push    ax
        push    cx
        push    si
        push    di
        push    es
        push    ds
        pop     es
        mov     di, exit_msg
        mov     cx, 255
        cld
.copy:
        lodsb
        stosb
        test    al, al
        loopnz  .copy
        mov     byte [exit_msg + 255], 0
        pop     es
        pop     di
        pop     si
        pop     cx
        pop     ax
        ret

; ---------------------------------------------------------------------------
; video_reset: back to text mode 3 when the program left a graphics mode
;  IN:  real mode. OUT: mode 3 unless a text mode (0-3, 7) is set.
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
video_reset:
        pusha
        mov     ax, 4F03h               ; a VESA mode is set?
        int     10h
        cmp     ax, 004Fh
        jne     .bios
        and     bx, 3FFFh
        cmp     bx, 100h
        jae     .reset
.bios:
        mov     ah, 0Fh
        int     10h
        and     al, 7Fh
        cmp     al, 3
        jbe     .done
        cmp     al, 7
        je      .done
.reset:
        mov     ax, 0003h
        int     10h
.done:
        popa
        ret

; ---------------------------------------------------------------------------
; show_exit_msg: write exit_msg and a line end to the standard error
;  IN:  real mode, DS = stub_seg. OUT: nothing shown for an empty message.
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
show_exit_msg:
        pusha
        cmp     byte [exit_msg], 0
        je      .done
        mov     ah, 03h                 ; the cursor: a line of its own
        xor     bh, bh
        int     10h
        test    dl, dl
        jz      .start
        mov     ah, 40h
        mov     bx, 2
        mov     cx, 2
        mov     dx, msg_crlf
        int     21h
.start:
        mov     di, exit_msg
        xor     cx, cx
.len:
        cmp     byte [di], 0
        je      .write
        inc     di
        inc     cx
        jmp     .len
.write:
        mov     byte [di], 13
        mov     byte [di + 1], 10
        add     cx, 2
        mov     ah, 40h
        mov     bx, 2
        mov     dx, exit_msg
        int     21h
.done:
        popa
        ret

msg_crlf        db 13, 10

; ---------------------------------------------------------------------------
; release_memory: give back the extended memory and A20
;  IN:  real mode, DS = stub_seg. OUT: the XMS block unlocked and freed, A20
;       as it was found. Preserves: every register but the flags
; ---------------------------------------------------------------------------
release_memory:
        pusha
        mov     dx, [xms_handle]
        cmp     byte [xms_locked], 0
        je      .free
        mov     ah, 0Dh                 ; unlock
        call    far [xms_entry]
        mov     byte [xms_locked], 0
.free:
        mov     dx, [xms_handle]
        test    dx, dx
        jz      .a20
        mov     ah, 0Ah                 ; free
        call    far [xms_entry]
        mov     word [xms_handle], 0
.a20:
        cmp     byte [xms_a20], 0
        je      .ports
        mov     ah, 06h                 ; local disable
        call    far [xms_entry]
        mov     byte [xms_a20], 0
.ports:
        cmp     byte [a20_ours], 0
        je      .done
        call    a20_off
        mov     byte [a20_ours], 0
.done:
        popa
        ret
