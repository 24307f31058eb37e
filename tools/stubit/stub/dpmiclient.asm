; ===========================================================================
; dpmiclient.asm - the stub as the client of a DPMI host
;
; Routines: dpmi_detect, dpmi_enter, dpmi_hook_rm, dpmi_unhook_rm,
; dpmi_descriptors, dpmi_set_seg (real mode and the host's 16-bit entry);
; dpmi_prot, dpmi_vectors, dpmi_int20_rm, dpmi_int20_cb, dpmi_image_memory, dpmi_rmc, dpmi_leave,
; dpmi_int08, dpmi_int16, dpmi_int31, dpmi_exc_stubs / dpmi_exc, dpmi_fault_tail
; (32-bit); rm_dpmi_leave (the real-mode half of the exit).
;
; When INT 2Fh AX=1687h names a host that takes 32-bit programs, the stub
; enters protected mode through the host's entry instead of switching modes
; itself. The host owns the descriptor tables, the interrupts and the memory:
;  - the stub's selectors (sel_* in vars.asm) become descriptors of the host
;    with the same bases and limits as the stub's own GDT entries;
;  - the image's memory is one block of the host (0501h);
;  - INT 10h, 20h and 21h of the program go to the stub's services (0205h;
;    a host that sends INT 20h to real mode finds a callback of the stub
;    there);
;    INT 31h to the host (through dpmi_int31), everything else to the host;
;    rm_call becomes 0300h-0302h;
;  - processor exceptions come to the stub through 0203h and end the program
;    with the stub's fault report;
;  - Ctrl-Break and Ctrl-C are seen by the stub's real-mode INT 1Bh / 23h and
;    by its INT 08h and INT 16h handlers in protected mode;
;  - the exit shows its message through real mode (0301h) and ends with
;    INT 21h AH=4Ch through the host.
; ===========================================================================
BITS 16

; The protected-mode vectors the stub takes from the host while it runs
; (vector, handler), in the order of dpmi_old_vecs.
DPMI_HOOKS      equ 6
dpmi_hook_table:
        db      21h
        dd      pm_int21
        db      10h
        dd      pm_int10
        db      20h
        dd      pm_int20
        db      08h
        dd      dpmi_int08
        db      16h
        dd      dpmi_int16
        db      31h
        dd      dpmi_int31
DPMI_EXCEPTIONS equ 0Fh                 ; exceptions 00h-0Eh come to the stub

; ---------------------------------------------------------------------------
; dpmi_detect: is there a DPMI host that runs 32-bit programs?
;  IN:  real or V86 mode, DS = stub_seg
;  OUT: CF clear: dpmi_entry, dpmi_paras set and pm_path = PATH_DPMI;
;       CF set: no such host
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
dpmi_detect:
        pusha
        push    es
        mov     ax, 1687h
        int     2Fh
        test    ax, ax
        jnz     .none
        test    bl, 1
        jz      .none
        mov     [dpmi_entry], di
        mov     [dpmi_entry + 2], es
        mov     [dpmi_paras], si
        mov     byte [pm_path], PATH_DPMI
        pop     es
        popa
        clc
        ret
.none:
        pop     es
        popa
        stc
        ret

; ---------------------------------------------------------------------------
; dpmi_enter: become the host's 32-bit client and go on to the loader
;  IN:  real mode, DS = stub_seg, where_things_are, find_path and
;       shrink_block done
;  OUT: does not return (pm_load, or a refusal)
; ---------------------------------------------------------------------------
dpmi_enter:
        xor     ax, ax
        mov     bx, [dpmi_paras]        ; the host's private data
        test    bx, bx
        jz      .call
        mov     ah, 48h
        int     21h
        jnc     .call
        mov     si, msg_dpmi_dos_mem
        jmp     rm_refuse
.call:
        push    ax
        cli
        call    save_vectors
        call    keep_pic_masks
        call    dpmi_hook_rm
        sti
        pop     es
        mov     ax, 1                   ; a 32-bit client
        call    far [dpmi_entry]
        jnc     .client
        mov     ax, cs
        mov     es, ax
        mov     si, msg_dpmi_refused
        jmp     rm_refuse
.client:
        ; 16-bit protected mode: CS, DS and SS name the stub's segment, ES
        ; the PSP, whose environment word the host made a selector
        mov     [sel_psp], es
        mov     ax, [es:2Ch]
        mov     [sel_env], ax
        call    dpmi_descriptors
        jc      .no_desc
        mov     dword [dpmi_jump], dpmi_prot
        mov     ax, [sel_scode]
        mov     [dpmi_jump + 4], ax
        jmp     dword far [dpmi_jump]
.no_desc:                               ; no descriptors: nothing to show the
        mov     bl, 1Bh                 ; message with; the real-mode vectors
        mov     edx, [old_int1b]        ; back (0201h) and the refusal's exit code
        call    .rm_vector
        mov     bl, 23h
        mov     edx, [old_int23]
        call    .rm_vector
        mov     bl, 24h
        mov     edx, [old_int24]
        call    .rm_vector
        mov     ax, 4C00h + EXIT_REFUSED
        int     21h
.rm_vector:                             ; BL's real-mode vector = EDX (seg:off)
        mov     ecx, edx
        shr     ecx, 16
        mov     ax, 0201h
        int     31h
        ret

; ---------------------------------------------------------------------------
; dpmi_descriptors: the stub's selectors as descriptors of the host
;  IN:  16-bit protected mode (the host's entry), DS = the stub
;  OUT: CF clear and sel_code, sel_data, sel_scode, sel_sdata, sel_xfer set;
;       CF set when the host refuses one
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI
; ---------------------------------------------------------------------------
dpmi_descriptors:
        mov     ax, cs                  ; our privilege level is the host's choice
        and     al, 3
        shl     al, 5
        mov     [dpmi_dpl], al
        xor     ax, ax                  ; five descriptors in a row
        mov     cx, 5
        int     31h
        jc      .done
        mov     bx, ax
        mov     ax, 0003h
        int     31h
        jc      .done
        mov     dx, ax                  ; the step between them
        mov     [sel_code], bx
        add     bx, dx
        mov     [sel_data], bx
        add     bx, dx
        mov     [sel_scode], bx
        add     bx, dx
        mov     [sel_sdata], bx
        add     bx, dx
        mov     [sel_xfer], bx
        mov     bx, [sel_code]
        xor     esi, esi
        mov     edi, 0FFFFFFFFh
        mov     cx, 0C09Ah              ; code, G = 1, D = 1
        call    dpmi_set_seg
        jc      .done
        mov     bx, [sel_data]
        mov     cx, 0C092h              ; data, G = 1, B = 1
        call    dpmi_set_seg
        jc      .done
        mov     bx, [sel_scode]
        mov     esi, [stub_lin]
        mov     edi, 0FFFFh
        mov     cx, 409Ah               ; code, byte granular, D = 1
        call    dpmi_set_seg
        jc      .done
        mov     bx, [sel_sdata]
        mov     cx, 4092h               ; data, byte granular, B = 1
        call    dpmi_set_seg
        jc      .done
        mov     bx, [sel_xfer]
        mov     esi, [xfer_lin]
        mov     edi, XFER_SIZE - 1
        call    dpmi_set_seg
.done:
        ret

; dpmi_set_seg: descriptor BX gets base ESI, limit EDI (bytes) and the rights
; CX (CL access byte without its privilege level, CH the 386 flags).
;  OUT: CF set when the host refuses. Preserves: BX, CX, ESI, EDI
dpmi_set_seg:
        push    cx
        or      cl, [dpmi_dpl]
        mov     ax, 0009h
        int     31h
        jc      .done
        mov     ax, 0008h
        mov     dx, di
        mov     ecx, edi
        shr     ecx, 16
        int     31h
        jc      .done
        mov     ax, 0007h
        mov     dx, si
        mov     ecx, esi
        shr     ecx, 16
        int     31h
.done:
        pop     cx
        ret

; ---------------------------------------------------------------------------
; dpmi_hook_rm: the stub's real-mode INT 1Bh, 23h and 24h (set_break_vectors)
;  IN:  real mode, DS = stub_seg, interrupts disabled
;  OUT: the old vectors in old_int1b, old_int23, old_int24; dpmi_hooked = 1
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
dpmi_hook_rm:
        push    ax
        push    es
        xor     ax, ax
        mov     es, ax
        call    set_break_vectors
        mov     byte [dpmi_hooked], 1
        pop     es
        pop     ax
        ret

; dpmi_unhook_rm: undo dpmi_hook_rm (when it was done). IN: real mode,
; DS = stub_seg, interrupts disabled. Preserves every register but the flags.
dpmi_unhook_rm:
        cmp     byte [dpmi_hooked], 0
        je      .done
        push    ax
        push    es
        xor     ax, ax
        mov     es, ax
        call    put_break_vectors
        mov     byte [dpmi_hooked], 0
        pop     es
        pop     ax
.done:
        ret

; ---------------------------------------------------------------------------
; rm_dpmi_leave: the real-mode half of the exit under a host (entered by
; 0301h, ends with RETF): the stub's real-mode vectors back, the program's
; real-mode vectors as at the start, the PICs' pending ends and masks, text
; mode, the exit message
;  IN:  real mode, DS = stub_seg
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
rm_dpmi_leave:
        cli
        call    dpmi_unhook_rm
        call    restore_vectors
        call    pic_clear_isr
        call    put_pic_masks
        sti
        call    video_reset
        call    show_exit_msg
        retf

msg_dpmi_dos_mem db 'This program cannot start: not enough DOS memory for the DPMI host.', 0
msg_dpmi_refused db 'This program cannot start: the DPMI host refused to run it.', 0

BITS 32
; ---------------------------------------------------------------------------
; dpmi_prot: the first 32-bit code under the host: the stub's segments and
; stack, its vectors, then the loader
;  IN:  CS = sel_scode (from dpmi_enter)
;  OUT: does not return
; ---------------------------------------------------------------------------
dpmi_prot:
        mov     ds, [cs:sel_sdata]
        mov     es, [cs:sel_sdata]
        mov     fs, [cs:sel_data]
        mov     gs, [cs:sel_data]
        mov     ss, [cs:sel_data]
        mov     esp, [stub_lin]
        add     esp, pm_stack_top
        call    dpmi_vectors
        call    dpmi_int20_rm
        jmp     pm_load

; ---------------------------------------------------------------------------
; dpmi_int20_rm: the host sends the program's INT 20h to real mode; there
; the stub's real-mode callback (0303h) takes it back to protected mode and
; ends the program with exit code 0 (restore_vectors puts the real-mode
; vector back at the exit)
;  IN:  DS = sel_sdata. OUT: the real-mode INT 20h is the callback (when the
;       host gives one)
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI
; ---------------------------------------------------------------------------
dpmi_int20_rm:
        push    ds
        push    es
        mov     es, [sel_sdata]
        mov     edi, dpmi_cb_regs
        mov     esi, dpmi_int20_cb
        mov     ds, [sel_scode]
        mov     ax, 0303h
        int     31h
        pop     es
        pop     ds
        jc      .done
        bts     dword [rm_vectors_set], 20h
        mov     bl, 20h
        mov     ax, 0201h
        int     31h
.done:
        ret

; dpmi_int20_cb: the callback's protected-mode side (the host's frame is
; never completed: the run ends)
dpmi_int20_cb:
        xor     eax, eax
        jmp     pm_exit

; ---------------------------------------------------------------------------
; dpmi_vectors: take the vectors of dpmi_hook_table and the exceptions
;  IN:  DS = sel_sdata. OUT: the host's handlers kept in dpmi_old_vecs
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI
; ---------------------------------------------------------------------------
dpmi_vectors:
        mov     esi, dpmi_hook_table
        mov     edi, dpmi_old_vecs
.hook:
        movzx   ebx, byte [esi]
        mov     ax, 0204h
        int     31h
        mov     [edi], edx
        mov     [edi + 4], cx
        mov     edx, [esi + 1]
        mov     cx, [sel_scode]
        mov     ax, 0205h
        int     31h
        add     esi, 5
        add     edi, 8
        cmp     edi, dpmi_old_vecs + DPMI_HOOKS * 8
        jb      .hook
        xor     ebx, ebx
        mov     edx, dpmi_exc_stubs
.exception:
        mov     cx, [sel_scode]
        mov     ax, 0203h
        int     31h
        add     edx, 8
        inc     ebx
        cmp     ebx, DPMI_EXCEPTIONS
        jb      .exception
        ret

; ---------------------------------------------------------------------------
; dpmi_image_memory: a block of the host for the image, its stack and its
; symbols (what place_image lays out, and a page to align it)
;  IN:  DS = sel_sdata, hdr checked
;  OUT: ext_base, ext_size = the block; the memory message when the host
;       has no block that large
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI
; ---------------------------------------------------------------------------
dpmi_image_memory:
        mov     eax, [hdr + PH_IMGSIZE]
        add     eax, [hdr + PH_ZEROSIZE]
        jc      .huge
        call    .page
        mov     edx, eax
        mov     eax, [hdr + PH_STACK]
        call    .page
        add     edx, eax
        jc      .huge
        mov     eax, [hdr + PH_SYMSIZE]
        call    .page
        add     edx, eax
        jc      .huge
        add     edx, 1000h              ; room to align the block's start
        jc      .huge
        mov     ebx, edx
        shr     ebx, 16
        mov     ecx, edx
        mov     ax, 0501h
        int     31h
        jc      .short
        shl     ebx, 16
        mov     bx, cx
        mov     [ext_base], ebx
        mov     [ext_size], edx
        ret
.short:
        call    .free
        mov     eax, edx                ; what the program needs
        clc
        jmp     no_memory
.huge:
        call    .free
        stc
        jmp     no_memory
; .free: ext_size = the host's largest free block (0500h). Preserves EDX.
.free:
        push    es
        mov     es, [sel_data]          ; the host's report, on the stub's
        sub     esp, 48                 ; stack (flat)
        mov     edi, esp
        mov     ax, 0500h
        int     31h
        mov     eax, [es:edi]
        add     esp, 48
        pop     es
        mov     [ext_size], eax
        ret
; .page: EAX rounded up to whole 4 KiB pages, CF when that overflows
.page:
        add     eax, 0FFFh
        jc      .over
        and     eax, ~0FFFh
        ret
.over:
        add     esp, 4                  ; not back to the caller: too much
        jmp     .huge

; ---------------------------------------------------------------------------
; dpmi_rmc: rm_call and rm_exec under the host (jump here from rmc_prepare)
;  IN:  as rm_call (EDI = flat address of the structure, BL = interrupt, BH =
;       RMC_INT, RMC_IRET or RMC_RETF), RMC_SAVE done
;  OUT: as rm_call; a Ctrl-Break noted during the call ends the program
; ---------------------------------------------------------------------------
dpmi_rmc:
        mov     ds, [cs:sel_sdata]
        mov     es, [cs:sel_data]
        movzx   eax, bh
        mov     ax, [dpmi_rmc_funcs + eax * 2]
        xor     bh, bh
        xor     ecx, ecx                ; no words of the stack to copy
        inc     byte [in_rmc]
        sti                             ; (the caller's IF comes back at the end)
        int     31h
        dec     byte [in_rmc]
        cmp     byte [leaving], 0
        jne     .back
        cmp     byte [break_seen], 0
        jne     break_exit
.back:
        pop     gs
        pop     fs
        pop     es
        pop     ds
        popad
        popfd
        ret
dpmi_rmc_funcs  dw 0300h, 0302h, 0301h  ; RMC_INT, RMC_IRET, RMC_RETF

; ---------------------------------------------------------------------------
; dpmi_leave: pm_leave under the host: its vectors back, the real-mode half
; (rm_dpmi_leave), then INT 21h AH=4Ch through the host
;  IN:  exit_code and exit_msg set; any stack
;  OUT: does not return
; ---------------------------------------------------------------------------
dpmi_leave:
        mov     ds, [cs:sel_sdata]
        mov     es, [cs:sel_sdata]
        mov     ss, [cs:sel_data]
        mov     esp, [stub_lin]
        add     esp, pm_stack_top
        mov     byte [leaving], 1
        sti
        mov     esi, dpmi_hook_table
        mov     edi, dpmi_old_vecs
.vector:
        mov     cx, [edi + 4]
        test    cx, cx                  ; (not taken yet: nothing to give back)
        jz      .next
        movzx   ebx, byte [esi]
        mov     edx, [edi]
        mov     ax, 0205h
        int     31h
.next:
        add     esi, 5
        add     edi, 8
        cmp     edi, dpmi_old_vecs + DPMI_HOOKS * 8
        jb      .vector
        mov     edi, ldr_rmc
        xor     eax, eax
        mov     ecx, RMC_SIZE
        cld
        rep stosb
        mov     ax, [stub_seg]
        mov     [ldr_rmc + RMC_CS], ax
        mov     [ldr_rmc + RMC_DS], ax
        mov     [ldr_rmc + RMC_ES], ax
        mov     word [ldr_rmc + RMC_IP], rm_dpmi_leave
        mov     edi, ldr_rmc
        add     edi, [stub_lin]
        mov     bx, RMC_RETF << 8
        call    rm_call
        mov     ah, 4Ch
        mov     al, [exit_code]
        int     21h

; ---------------------------------------------------------------------------
; dpmi_int08: the timer in protected mode: the host's handler first (the
; BIOS's, with its end of interrupt), then a Ctrl-Break or Ctrl-C ends the
; program from here, unless the tick came during a real-mode call of the
; stub (DOS may be inside a function): dpmi_rmc ends it when DOS returns
;  IN:  an IRETD frame. OUT: IRETD to it. Preserves: every register
; ---------------------------------------------------------------------------
dpmi_int08:
        pushfd
        call    far [cs:dpmi_old_vecs + 3 * 8]
        push    ds
        push    eax
        mov     ds, [cs:sel_sdata]      ; [eax][ds][EIP][CS][EFLAGS]
        cmp     byte [leaving], 0
        jne     .done
        call    break_pending
        jnc     .done
        cmp     byte [in_rmc], 0
        je      break_exit              ; not inside DOS: at once
.done:
        pop     eax
        pop     ds
        iretd

; ---------------------------------------------------------------------------
; dpmi_int16: the keyboard BIOS through the host; a Ctrl-C it shows or
; hands out ends the program (as the stub's own reflection does)
;  IN:  the program's registers, an IRETD frame
;  OUT: the BIOS's registers and status flags
; ---------------------------------------------------------------------------
dpmi_int16:
        pushfd
        call    far [cs:dpmi_old_vecs + 4 * 8]
        pushfd                          ; [flags][EIP][CS][EFLAGS]
        cmp     ax, CTRL_C_KEY
        je      break_flush
        push    eax
        mov     eax, [esp + 4]
        and     eax, 08D5h              ; OF SF ZF AF PF CF into the frame
        and     dword [esp + 16], ~08D5h
        or      [esp + 16], eax
        pop     eax
        popfd
        iretd

; ---------------------------------------------------------------------------
; dpmi_exc_stubs: the exception handlers given to the host (0203h), 8 bytes
; each: push the vector, go to dpmi_exc
; ---------------------------------------------------------------------------
dpmi_exc_stubs:
%assign n 0
%rep DPMI_EXCEPTIONS
        db      6Ah, n                  ; push byte n
        jmp     near dpmi_exc
        nop
%assign n n + 1
%endrep

; ---------------------------------------------------------------------------
; dpmi_exc: an exception the host reports: note where it happened and let
; the host resume the client in dpmi_fault_tail on the stub's own stack
;  IN:  [ESP] = vector, then the host's frame: return address (EIP, CS),
;       error code, EIP, CS, EFLAGS, ESP, SS (dwords)
;  OUT: RETF to the host with the frame changed
; ---------------------------------------------------------------------------
dpmi_exc:
        push    ds
        push    eax
        mov     ds, [cs:sel_sdata]      ; [eax][ds][vector][ret EIP][ret CS][code]
        mov     eax, [esp + 8]          ; [EIP][CS][EFLAGS][ESP][SS]
        mov     [dpmi_exc_vec], eax
        mov     eax, [esp + 8 + 16]
        mov     [dpmi_exc_eip], eax
        movzx   eax, word [esp + 8 + 20]
        mov     [dpmi_exc_cs], eax
        mov     dword [esp + 8 + 16], dpmi_fault_tail
        movzx   eax, word [sel_scode]
        mov     [esp + 8 + 20], eax
        and     dword [esp + 8 + 24], ~0100h ; no single steps
        mov     eax, [stub_lin]
        add     eax, pm_stack_top
        mov     [esp + 8 + 28], eax
        movzx   eax, word [sel_data]
        mov     [esp + 8 + 32], eax
        pop     eax
        pop     ds
        add     esp, 4
        retf

; dpmi_fault_tail: the report of the exception dpmi_exc noted (as a client
; again, on the stub's stack)
dpmi_fault_tail:
        mov     ds, [cs:sel_sdata]
        mov     es, [cs:sel_sdata]
        mov     ebx, [dpmi_exc_vec]
        mov     ecx, [dpmi_exc_cs]
        mov     edx, [dpmi_exc_eip]
        jmp     fault_report

; ---------------------------------------------------------------------------
; dpmi_int31: the program's DPMI calls go to the host; a real-mode vector it
; sets (0201h) is noted first, so the exit puts it back as it was at the
; start (restore_vectors); 0204h and 0205h of the wrapped vectors (below)
; go through the wrapper
;  IN:  the program's registers, an IRETD frame. OUT: the host's answer
; ---------------------------------------------------------------------------
dpmi_int31:
        cmp     ax, 0201h
        je      .rm_vector
        cmp     ax, 0204h
        je      .get
        cmp     ax, 0205h
        je      .set
.host:
        jmp     far [cs:dpmi_old_vecs + 5 * 8]
.rm_vector:
        push    ds
        push    ebx
        mov     ds, [cs:sel_sdata]
        movzx   ebx, bl
        bts     [rm_vectors_set], ebx
        pop     ebx
        pop     ds
        jmp     .host
.get:                                   ; the wrapper: the program's handler
        call    dpmi_wrapped
        jnc     .host
        pushfd
        call    far [cs:dpmi_old_vecs + 5 * 8]
        jc      .answer
        push    eax
        push    ebx
        movzx   ebx, bl
        cmp     cx, [cs:sel_scode]
        jne     .got
        lea     eax, [dpmi_wrap_stubs + ebx * 8]
        cmp     edx, eax
        jne     .got
        mov     edx, [cs:wrap_prog + ebx * 8]
        mov     cx, [cs:wrap_prog + ebx * 8 + 4]
.got:
        pop     ebx
        pop     eax
        clc
        jmp     .answer
.set:
        call    dpmi_wrapped
        jnc     .host
        push    ds
        mov     ds, [cs:sel_sdata]
        call    dpmi_wrap_vector
        pop     ds
        mov     ax, 0205h
.answer:                                ; CF into the frame
        push    eax
        setc    al
        and     byte [esp + 12], ~FLAG_CF
        or      [esp + 12], al
        pop     eax
        iretd

; ---------------------------------------------------------------------------
; The program's handlers of hardware interrupts (08h-0Fh, 70h-77h) and of
; the timer's INT 1Ch run as under the stub's own mode switch: on a flat
; stack (SS = sel_data, the host calls them on a stack of its own) with
; DS = ES = the flat data. dpmi_int31 gives the host a wrapper of the stub
; for them (dpmi_wrap_stubs) and answers 0204h with the program's handler.
; ---------------------------------------------------------------------------
IRQ_LEVEL       equ 1024                ; the flat stack of one nested handler

; dpmi_wrapped: CF set when vector BL is one the stub wraps. Preserves all.
dpmi_wrapped:
        cmp     bl, 1Ch
        je      .yes
        cmp     bl, 08h
        jb      .no
        cmp     bl, 0Fh
        jbe     .yes
        cmp     bl, 70h
        jb      .no
        cmp     bl, 77h
        jbe     .yes
.no:
        clc
        ret
.yes:
        stc
        ret

; dpmi_wrap_vector: 0205h for a wrapped vector BL = CX:EDX. A handler of the
; stub or the one the host had before the wrapper goes to the host as it is;
; a handler of the program gets the wrapper.
;  IN:  DS = sel_sdata. OUT: the host's answer (CF). Destroys: EAX
dpmi_wrap_vector:
        push    ebx
        push    ecx
        push    edx
        movzx   ebx, bl
        mov     ax, 0204h               ; what the host has now
        pushfd
        call    far [cs:dpmi_old_vecs + 5 * 8]
        lea     eax, [dpmi_wrap_stubs + ebx * 8]
        cmp     cx, [sel_scode]
        jne     .keep
        cmp     edx, eax
        je      .kept                   ; the wrapper already: its old handler stays
.keep:
        mov     [wrap_prev + ebx * 8], edx
        mov     [wrap_prev + ebx * 8 + 4], cx
.kept:
        pop     edx
        pop     ecx
        cmp     cx, [sel_scode]
        je      .direct
        cmp     cx, [wrap_prev + ebx * 8 + 4]
        jne     .wrap
        cmp     edx, [wrap_prev + ebx * 8]
        je      .direct
.wrap:
        mov     [wrap_prog + ebx * 8], edx
        mov     [wrap_prog + ebx * 8 + 4], cx
        push    ecx
        push    edx
        lea     edx, [dpmi_wrap_stubs + ebx * 8]
        mov     cx, [sel_scode]
        call    .host
        pop     edx
        pop     ecx
        pop     ebx
        ret
.direct:
        mov     dword [wrap_prog + ebx * 8 + 4], 0
        call    .host
        pop     ebx
        ret
.host:
        mov     ax, 0205h
        pushfd
        call    far [cs:dpmi_old_vecs + 5 * 8]
        ret

; dpmi_wrap_stubs: 256 entries of 8 bytes: push the vector, go to the wrapper
dpmi_wrap_stubs:
%assign n 0
%rep 256
        db      6Ah, n
        jmp     near dpmi_irq_wrap
        nop
%assign n n + 1
%endrep

; ---------------------------------------------------------------------------
; dpmi_irq_wrap: call the program's handler of the vector on the stub's flat
; interrupt stack, with DS = ES = the flat data, then IRETD to the host
;  IN:  [ESP] = vector, then the host's IRETD frame (on the host's stack)
;  Preserves: every register but what the program's handler changes
; ---------------------------------------------------------------------------
dpmi_irq_wrap:
        push    es
        push    ds
        push    eax
        push    ebx
        push    ecx                     ; [ecx][ebx][eax][ds][es][vector][frame]
        mov     ds, [cs:sel_sdata]
        movzx   ebx, byte [esp + 20]
        mov     eax, [irq_top]          ; the free top (an offset in the stub)
        cmp     eax, dpmi_irq_stack + IRQ_LEVEL
        jb      .full
        cmp     dword [wrap_prog + ebx * 8 + 4], 0
        je      .full
        sub     dword [irq_top], IRQ_LEVEL
        mov     [eax - 4], ss           ; on the flat stack: the host's SS:ESP
        lea     ecx, [esp + 12]         ; (after the three pops below),
        mov     [eax - 8], ecx
        mov     ecx, [esp + 32]         ; an IRETD frame back to .back,
        mov     [eax - 12], ecx
        movzx   ecx, word [sel_scode]
        mov     [eax - 16], ecx
        mov     dword [eax - 20], .back
        mov     ecx, [wrap_prog + ebx * 8 + 4]
        mov     [eax - 24], ecx         ; the handler's far address
        mov     ecx, [wrap_prog + ebx * 8]
        mov     [eax - 28], ecx
        sub     eax, 28
        add     eax, [stub_lin]
        mov     [irq_lss], eax
        mov     ax, [sel_data]
        mov     [irq_lss + 4], ax
        pop     ecx
        pop     ebx
        pop     eax
        mov     ds, [cs:sel_data]
        mov     es, [cs:sel_data]
        lss     esp, [cs:irq_lss]
        retf                            ; into the handler; its IRETD comes back
.back:
        lss     esp, [esp]              ; the host's stack: [ds][es][vector][frame]
        mov     ds, [cs:sel_sdata]
        add     dword [irq_top], IRQ_LEVEL
        pop     ds
        pop     es
        add     esp, 4
        iretd
.full:                                  ; no room (or no handler): the old handler
        mov     ecx, [wrap_prev + ebx * 8]
        mov     [esp + 16], ecx         ; over ES (not changed) and the vector
        movzx   ecx, word [wrap_prev + ebx * 8 + 4]
        mov     [esp + 20], ecx
        pop     ecx
        pop     ebx
        pop     eax
        pop     ds
        retf                            ; with the host's frame
