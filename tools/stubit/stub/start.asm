; ===========================================================================
; start.asm - the real-mode start of the stub
;
; Routines: rm_start (the MZ entry point), cpu_check, where_things_are,
; find_path, shrink_block, keep_pic_masks, save_vectors.
;
; Order of the start: a 386 in real mode; where the stub, PSP, environment
; and transfer buffer are; the program file's path; the DOS block shrunk to
; what the stub needs; extended memory and A20; the descriptor tables; the
; stub's real-mode vectors and the PIC; then protected mode, where the
; loader (loader.asm) places the image and starts it.
; ===========================================================================
BITS 16
; ---------------------------------------------------------------------------
; rm_start: the entry point DOS jumps to
;  IN:  CS = SS = the stub's segment, DS = ES = the PSP
;  OUT: does not return; every way out ends in rm_leave (exit.asm)
; ---------------------------------------------------------------------------
rm_start:
        mov     ax, cs
        mov     ds, ax
        mov     [psp_seg], es
        mov     es, ax                  ; DOS does not clear the extra
        mov     di, stub_bss_start      ; paragraphs: .bss starts as zeros
        mov     cx, stub_bss_end - stub_bss_start
        xor     al, al
        cld
        rep stosb                       ; (the stack is still empty)
        call    cpu_check               ; 8086 code up to here
        jnc     .386
        mov     dx, msg_no_386_dos      ; no 386: nothing else may run
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h + EXIT_REFUSED
        int     21h
.386:
        call    ems_check
        call    dpmi_detect             ; a DPMI host first, then VCPI, then raw
        jnc     .dpmi
        smsw    ax
        test    al, 1
        jz      .real
        call    vcpi_detect             ; V86 mode: a VCPI server, or nothing
        jnc     .real
        mov     si, msg_v86
        jmp     rm_refuse
.real:
        call    where_things_are
        call    find_path
        call    shrink_block
        call    ext_memory
        call    show_path
        call    build_tables
        cmp     byte [pm_path], PATH_VCPI
        jne     .switch
        call    vcpi_setup
.switch:
        cli
        call    save_vectors
        call    keep_pic_masks
        call    rm_stub_state
        mov     dword [pm_resume], pm_load
        jmp     go_prot                 ; on to loader.asm
.dpmi:
        call    where_things_are
        call    find_path
        call    shrink_block
        call    show_path
        jmp     dpmi_enter              ; on to loader.asm through the host

; ---------------------------------------------------------------------------
; cpu_check: is the processor a 386 or later? (8086 instructions only)
;  IN:  nothing. OUT: CF = 1 for an 8086/186 or a 286.
;  Preserves: every register but AX and the flags
; ---------------------------------------------------------------------------
cpu_check:
        pushf
        xor     ax, ax                  ; bits 12-15 stay set on an 8086,
        push    ax                      ; stay clear on a 286 in real mode
        popf
        pushf
        pop     ax
        and     ax, 0F000h
        cmp     ax, 0F000h
        je      .old
        mov     ax, 07000h
        push    ax
        popf
        pushf
        pop     ax
        test    ax, 07000h
        jz      .old
        popf
        clc
        ret
.old:
        popf
        stc
        ret

; ---------------------------------------------------------------------------
; where_things_are: the segments and flat addresses of the stub's parts
;  IN:  DS = CS = stub_seg, [psp_seg] set
;  OUT: stub_seg, stub_lin, env_seg, xfer_seg, xfer_lin, gdt_lin, the
;       descriptor table registers' bases, the far jump of pm16_to_real
;  Destroys: EAX, EBX
; ---------------------------------------------------------------------------
where_things_are:
        mov     ax, cs
        mov     [stub_seg], ax
        mov     [rm_jump_seg], ax
        movzx   eax, ax
        shl     eax, 4
        mov     [stub_lin], eax
        lea     ebx, [eax + gdt]
        mov     [gdt_lin], ebx
        mov     [gdtr + 2], ebx
        lea     ebx, [eax + idt]
        mov     [pm_idtr + 2], ebx
        mov     bx, stub_bss_end + 15   ; the buffer follows the stub's .bss
        shr     bx, 4
        add     bx, [stub_seg]
        mov     [xfer_seg], bx
        movzx   ebx, bx
        shl     ebx, 4
        mov     [xfer_lin], ebx
        push    es
        mov     es, [psp_seg]
        mov     ax, [es:2Ch]
        mov     [env_seg], ax
        pop     es
        ret

; ---------------------------------------------------------------------------
; show_path: with OVEXTENDER set (to anything but nothing) in the
; environment, say on the standard error which way into protected mode and
; which memory the stub takes, one line: "extender: raw, XMS",
; "extender: raw, INT 15h", "extender: VCPI, XMS", "extender: VCPI, no
; XMS" or "extender: DPMI" (for tests and for a user who wants to know)
;  IN:  DS = stub_seg, env_seg, pm_path and xms_handle set
;  OUT: the line written, or nothing
;  Destroys: AX, BX, CX, DX, SI, DI
; ---------------------------------------------------------------------------
show_path:
        push    es
        mov     es, [env_seg]
        xor     di, di
.var:
        cmp     byte [es:di], 0         ; an empty string ends the list
        je      .none
        mov     si, env_show_path
        mov     cx, env_show_path_len
.cmp:
        mov     al, [es:di]
        cmp     al, [si]
        jne     .skip
        inc     si
        inc     di
        loop    .cmp
        cmp     byte [es:di], 0         ; "OVEXTENDER=" and no value
        jne     .show
.skip:
        cmp     di, 7FF0h               ; the environment is at most 32 KiB
        jae     .none
        inc     di                      ; to the end of this string
        cmp     byte [es:di - 1], 0
        jne     .skip
        jmp     .var
.show:
        mov     dx, msg_path_dpmi       ; the host's memory: no XMS of ours
        cmp     byte [pm_path], PATH_DPMI
        je      .write
        mov     dx, msg_path_xms
        mov     ax, msg_path_bios
        cmp     byte [pm_path], PATH_VCPI
        jne     .memory
        mov     dx, msg_path_vcpi
        mov     ax, msg_path_vcpi_none
.memory:
        cmp     word [xms_handle], 0
        jne     .write
        mov     dx, ax
.write:
        mov     si, dx                  ; its length
        xor     cx, cx
.len:
        cmp     byte [si], 0
        je      .out
        inc     si
        inc     cx
        jmp     .len
.out:
        mov     bx, 2
        mov     ah, 40h
        int     21h
.none:
        pop     es
        ret

env_show_path   db 'OVEXTENDER='
env_show_path_len equ $ - env_show_path
msg_path_xms    db 'extender: raw, XMS', 13, 10, 0
msg_path_bios   db 'extender: raw, INT 15h', 13, 10, 0
msg_path_vcpi   db 'extender: VCPI, XMS', 13, 10, 0
msg_path_vcpi_none db 'extender: VCPI, no XMS', 13, 10, 0
msg_path_dpmi   db 'extender: DPMI', 13, 10, 0

; ---------------------------------------------------------------------------
; ems_check: is an expanded-memory manager loaded? (the device EMMXXXX0
; at offset 0Ah of the segment INT 67h points into)
;  IN:  DS = stub_seg. OUT: ems_present
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
ems_check:
        push    es
        push    ax
        xor     ax, ax
        mov     es, ax
        mov     es, [es:67h * 4 + 2]
        mov     ax, es
        test    ax, ax
        jz      .done
        cmp     dword [es:0Ah], 'EMMX'
        jne     .done
        cmp     dword [es:0Eh], 'XXX0'
        jne     .done
        mov     byte [ems_present], 1
.done:
        pop     ax
        pop     es
        ret

; ---------------------------------------------------------------------------
; keep_pic_masks: the masks of both PICs as DOS has them, for the exit
;  IN:  DS = stub_seg. OUT: pic_masks (master low), pic_masks_kept = 1
;  Preserves: every register but AX and the flags
; ---------------------------------------------------------------------------
keep_pic_masks:
        in      al, 0A1h
        mov     ah, al
        in      al, 21h
        mov     [pic_masks], ax
        mov     byte [pic_masks_kept], 1
        ret

; ---------------------------------------------------------------------------
; save_vectors: keep the real-mode vector table as it is at start
;  IN:  DS = stub_seg. OUT: rm_vectors_saved = the 1 KiB at 0:0
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
save_vectors:
        pusha
        push    ds
        push    es
        push    ds
        pop     es
        xor     si, si
        mov     ds, si
        mov     di, rm_vectors_saved
        mov     cx, 512
        cld
        rep movsw
        pop     es
        pop     ds
        popa
        ret

; ---------------------------------------------------------------------------
; find_path: copy the program file's path from the end of the environment
;  IN:  DS = stub_seg, env_seg set
;  OUT: prog_path = the zero-ended path; a refusal when DOS gave none
;  Destroys: AX, CX, SI, DI
; ---------------------------------------------------------------------------
find_path:
        push    ds
        push    es
        push    ds
        pop     es
        mov     ds, [es:env_seg]
        xor     si, si
.var:
        cmp     si, 7FF0h               ; the environment is at most 32 KiB
        jae     .none
        lodsb
        test    al, al
        jnz     .var                    ; to the end of this string
        lodsb
        test    al, al
        jz      .end                    ; an empty string ends the list
        jmp     .var
.end:
        lodsw                           ; the count of strings after it
        cmp     ax, 1
        jb      .none
        mov     di, prog_path
        mov     cx, 127
.copy:
        lodsb
        stosb
        test    al, al
        loopnz  .copy
        mov     byte [es:prog_path + 127], 0
        pop     es
        pop     ds
        cmp     byte [prog_path], 0
        je      .refuse
        ret
.none:
        pop     es
        pop     ds
.refuse:
        mov     si, msg_no_path
        jmp     rm_refuse

; ---------------------------------------------------------------------------
; shrink_block: keep only the stub's memory in its DOS block (PSP up to the
; end of the transfer buffer), so DOS memory stays free for the program
;  IN:  DS = stub_seg. OUT: the block resized (a failure is harmless: the
;       MZ header already asked for no more than this)
;  Destroys: AX, BX
; ---------------------------------------------------------------------------
shrink_block:
        push    es
        mov     es, [psp_seg]
        mov     bx, [xfer_seg]
        add     bx, XFER_SIZE / 16
        sub     bx, [psp_seg]
        mov     ah, 4Ah
        int     21h
        pop     es
        ret

msg_no_386_dos  db 'This program needs a 386 or later processor.', 13, 10, '$'
msg_v86         db 'This program cannot run in virtual 8086 mode: start DOS without an expanded-memory manager.', 0
msg_no_path     db 'This program cannot find its own file (DOS gave no path).', 0
msg_no_a20      db 'This program cannot switch on the A20 line.', 0
msg_no_lock     db 'This program cannot lock its extended memory (XMS).', 0
