; ===========================================================================
; modes.asm - switching between real and protected mode, and calling real
; mode from protected mode
;
; Routines: GO_REAL (macro), pm16_to_real, go_prot, rm_call, rm_exec.
;
; The way down: a 16-bit code segment and 16-bit data segments of 64 KiB
; based at the stub, so the segment caches hold real-mode limits when CR0.PE
; is cleared; then a far jump reloads CS with the stub's real segment. The
; way up: the stub's GDT and IDT are loaded again every time (real-mode code
; such as a block-move BIOS call may load a table of its own), PE is set and
; a far jump enters the stub's 32-bit code.
; ===========================================================================

; ---------------------------------------------------------------------------
; GO_REAL label: leave protected mode, continue at label in real mode
;  IN:  32-bit protected mode, DS = SEL_SDATA32, interrupts disabled
;  OUT: at label (16-bit): CS = DS = ES = SS = stub_seg, SP = rm_stack_top,
;       the real-mode vector table loaded, interrupts still disabled
;  Destroys: EAX, ESP and the segment registers
; ---------------------------------------------------------------------------
%macro GO_REAL 1
        mov     word [rm_resume], %1
        jmp     go_real
%endmacro

BITS 32
; go_real: the body of GO_REAL (under VCPI: vcpi_down)
go_real:
        cmp     byte [pm_path], PATH_VCPI
        je      vcpi_down
        mov     ax, SEL_DATA16
        mov     ss, ax
        mov     esp, rm_stack_top
        jmp     SEL_CODE16:pm16_to_real

BITS 16
; pm16_to_real: the 16-bit half of GO_REAL (see there)
pm16_to_real:
        mov     ax, SEL_DATA16
        mov     ds, ax
        mov     es, ax
        mov     fs, ax
        mov     gs, ax
        mov     eax, cr0
        and     al, 0FEh
        mov     cr0, eax
        db      0EAh                    ; jmp far stub_seg:pm16_real
        dw      pm16_real
rm_jump_seg     dw 0                    ; stub_seg, written at start
pm16_real:
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        o32 lidt [rm_idtr]
v86_resume:                             ; (where vcpi_down arrives)
        jmp     word [rm_resume]

; ---------------------------------------------------------------------------
; go_prot: enter protected mode and continue at [pm_resume]
;  IN:  real mode, DS = stub_seg, interrupts disabled, [pm_resume] = a
;       32-bit label of the stub
;  OUT: at [pm_resume]: CS = SEL_SCODE32, DS = ES = SEL_SDATA32,
;       FS = GS = SEL_DATA32, SS:ESP unchanged in value (the caller loads a
;       protected-mode stack first thing), interrupts disabled
;  Destroys: EAX (and ESI under VCPI)
; ---------------------------------------------------------------------------
go_prot:
        pushfd                          ; no nested task: an IRETD must never
        and     dword [esp], ~4000h     ; look for a task to return to
        popfd
        cmp     byte [pm_path], PATH_VCPI
        je      vcpi_up
        o32 lgdt [gdtr]
        o32 lidt [pm_idtr]
        mov     eax, cr0
        or      al, 1
        mov     cr0, eax
        jmp     dword SEL_SCODE32:.prot
BITS 32
.prot:
        mov     ax, SEL_SDATA32
        mov     ds, ax
        mov     es, ax
        mov     ax, SEL_DATA32
        mov     fs, ax
        mov     gs, ax
        mov     ss, ax
        mov     esp, [stub_lin]         ; a stack inside the stub until the
        add     esp, pm_stack_top       ; caller loads its own
        jmp     dword [pm_resume]

; ---------------------------------------------------------------------------
; rm_call: run real-mode code described by a DPMI 0300h-style structure
;  IN:  EDI = flat address of the structure (layout RMC_* in stub.inc);
;       BL = interrupt number, BH = RMC_INT (INT BL through the live
;       real-mode vector), RMC_IRET (far call CS:IP with an IRET frame) or
;       RMC_RETF (far call CS:IP); SS:SP in the structure = 0 means the
;       stub's real-mode stack
;  OUT: the structure holds the registers and flags the real-mode code left
;  Preserves: every register, the segment registers and the flags (DF too)
;  Notes: interrupts are off in protected mode while the call is prepared
;  and finished; the real-mode code runs with interrupts on, and hardware
;  interrupts arriving then go to the real-mode handlers.
; ---------------------------------------------------------------------------
; RMC_SAVE: what rm_call and rm_exec keep of their caller (rmc_back undoes it)
%macro RMC_SAVE 0
        pushfd
        cli
        pushad
        push    ds
        push    es
        push    fs
        push    gs
%endmacro

rm_call:
        RMC_SAVE
        xor     edx, edx                ; a plain call
rmc_prepare:                            ; EDX = 1 for rm_exec
        cmp     byte [cs:pm_path], PATH_DPMI
        je      dpmi_rmc                ; the host calls real mode
        mov     ax, SEL_SDATA32
        mov     es, ax
        mov     ax, SEL_DATA32
        mov     ds, ax
        mov     esi, edi                ; copy the caller's structure in
        mov     edi, rmc
        mov     ecx, RMC_SIZE
        cld
        rep movsb
        mov     ax, es
        mov     ds, ax
        mov     [rmc_kind], bx
        mov     [rmc_exec], dl
        mov     [pm_saved_esp], esp
        mov     [pm_saved_ss], ss
        GO_REAL rmc_real
BITS 16
rmc_real:
        cmp     byte [rmc_exec], 0
        je      .stack
        call    rm_dos_state            ; the child sees the machine as DOS left it
.stack:
        mov     ax, [rmc + RMC_SS]
        or      ax, [rmc + RMC_SP]
        jz      .target
        mov     ss, [rmc + RMC_SS]
        mov     sp, [rmc + RMC_SP]
.target:
        mov     bx, [rmc_kind]
        cmp     bh, RMC_INT
        jne     .far
        xor     ax, ax
        mov     es, ax
        movzx   bx, bl
        shl     bx, 2
        mov     eax, [es:bx]            ; the live real-mode vector
        jmp     .have
.far:
        mov     ax, [rmc + RMC_CS]
        shl     eax, 16
        mov     ax, [rmc + RMC_IP]
.have:
        mov     [rm_target], eax
        mov     ax, [rmc + RMC_FLAGS]
        and     ax, ~0100h              ; never single-step
        or      ax, FLAG_IF             ; the IRET frame returns with interrupts on
        cmp     byte [rmc_kind + 1], RMC_RETF
        je      .noframe
        push    ax                      ; the frame of an interrupt
.noframe:
        push    cs
        push    word rmc_return
        push    word [rm_target + 2]
        push    word [rm_target]
        and     ax, ~FLAG_IF            ; entered as an interrupt: IF = 0
        push    ax
        mov     es, [rmc + RMC_ES]
        mov     fs, [rmc + RMC_FS]
        mov     gs, [rmc + RMC_GS]
        push    word [rmc + RMC_DS]
        mov     edi, [rmc + RMC_EDI]
        mov     esi, [rmc + RMC_ESI]
        mov     ebp, [rmc + RMC_EBP]
        mov     ebx, [rmc + RMC_EBX]
        mov     edx, [rmc + RMC_EDX]
        mov     ecx, [rmc + RMC_ECX]
        mov     eax, [rmc + RMC_EAX]
        pop     ds
        popf
        retf                            ; into the real-mode code
rmc_return:
        pushf
        cli
        mov     [cs:rmc + RMC_EAX], eax
        mov     [cs:rmc + RMC_ECX], ecx
        mov     [cs:rmc + RMC_EDX], edx
        mov     [cs:rmc + RMC_EBX], ebx
        mov     [cs:rmc + RMC_EBP], ebp
        mov     [cs:rmc + RMC_ESI], esi
        mov     [cs:rmc + RMC_EDI], edi
        pop     word [cs:rmc + RMC_FLAGS]
        mov     [cs:rmc + RMC_DS], ds
        mov     [cs:rmc + RMC_ES], es
        mov     [cs:rmc + RMC_FS], fs
        mov     [cs:rmc + RMC_GS], gs
        mov     ax, cs
        mov     ds, ax
        mov     ss, ax
        mov     sp, rm_stack_top
        cmp     byte [rmc_exec], 0
        je      .up
        call    rm_stub_state           ; back to the stub's machine
.up:
        mov     dword [pm_resume], rmc_back
        jmp     go_prot
BITS 32
rmc_back:
        lss     esp, [pm_saved_esp]
        mov     edi, [esp + 16]         ; the caller's EDI (pushad's last slot)
        mov     ax, SEL_DATA32
        mov     es, ax
        mov     esi, rmc
        mov     ecx, RMC_SIZE
        cld
        rep movsb
        pop     gs
        pop     fs
        pop     es
        pop     ds
        popad
        popfd
        ret

; ---------------------------------------------------------------------------
; rm_exec: run DOS function 4Bh (EXEC) for the structure at EDI
;  IN, OUT, preserves: as rm_call with BL = 21h, BH = RMC_INT (BX is
;       ignored); around the call the PIC sends IRQs to the BIOS vectors
;       and the stub's real-mode vectors are restored, so the child (which
;       may be another program with a stub of its own) finds the machine as
;       DOS left it
; ---------------------------------------------------------------------------
rm_exec:
        RMC_SAVE
        mov     bx, (RMC_INT << 8) | 21h
        mov     edx, 1
        jmp     rmc_prepare
