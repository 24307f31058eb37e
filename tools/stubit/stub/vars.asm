; ===========================================================================
; vars.asm - every variable of the stub, in one place
;
; Initialised cells live in .text (real mode writes them through DS = CS,
; protected mode through SEL_SDATA32); tables and stacks live in .bss.
; ===========================================================================

; --- where things are ------------------------------------------------------
stub_seg        dw 0            ; real-mode segment of the stub (its CS)
stub_lin        dd 0            ; flat address of the stub's offset 0
psp_seg         dw 0            ; the program's PSP (segment)
env_seg         dw 0            ; its environment (segment)
xfer_seg        dw 0            ; transfer buffer below 1 MiB (segment, offset 0)
xfer_lin        dd 0            ; its flat address
gdt_lin         dd 0            ; flat address of `gdt`

; --- the selectors the stub's 32-bit code loads (dwords: `push dword` reads
; them whole). The stub's own mode switch uses the fixed numbers of its GDT;
; under a DPMI host each is a descriptor the host gave (dpmi_descriptors).
sel_code        dd SEL_CODE32   ; the program's flat code
sel_data        dd SEL_DATA32   ; flat data (every stack is flat)
sel_psp         dd SEL_PSP      ; the PSP
sel_env         dd SEL_ENV      ; the environment
sel_scode       dd SEL_SCODE32  ; the stub's 32-bit code
sel_sdata       dd SEL_SDATA32  ; the stub's variables
sel_xfer        dd SEL_XFER     ; the transfer buffer

; --- descriptor table registers (limit, 32-bit base) -------------------------
gdtr            dw GDT_SIZE - 1
                dd 0
pm_idtr         dw 256 * 8 - 1
                dd 0
rm_idtr         dw 3FFh         ; the real-mode vector table at 0
                dd 0

; --- the way into protected mode ---------------------------------------------
pm_path         db PATH_RAW     ; PATH_RAW or PATH_VCPI
pt_seg          dw 0            ; VCPI: the page directory (segment, 4 KiB aligned), then the tables
pt_count        db 0            ; VCPI: page tables, the server's table 0 included
vcpi_entry      dd 0            ; VCPI: the server's protected-mode entry (offset, selector)
                dw 0
vcpi_pic_slave  db 70h          ; VCPI: the vector of IRQ 8 (DE0Ah)
vcpi_switch     dd 0            ; VCPI: DE0Ch's structure: CR3,
                dd 0            ;   the linear address of gdtr,
                dd 0            ;   of pm_idtr,
                dw 0            ;   LDTR,
                dw 0            ;   TR,
                dd 0            ;   EIP,
                dw 0            ;   CS of the entry
vcpi_switch_lin dd 0            ; VCPI: its linear address
map_next        dd VCPI_WINDOW  ; VCPI: the next free address of the DPMI 0800h window
map_last_phys   dd -1           ; VCPI: the range 0800h mapped last (first and last byte)
map_last_end    dd 0
map_last_lin    dd 0            ; VCPI: where it was mapped

; --- under a DPMI host (dpmiclient.asm)
dpmi_entry      dd 0            ; the host's mode-switch entry (real mode, offset:segment)
dpmi_paras      dw 0            ; paragraphs of private data it asks for
dpmi_dpl        db 0            ; the privilege level it runs us at, in an access byte's place
dpmi_hooked     db 0            ; 1 = our real-mode 1Bh, 23h, 24h are set
leaving         db 0            ; 1 = the exit runs: no Ctrl-Break ends it again
dpmi_cb_regs    times RMC_SIZE db 0 ; the registers of the INT 20h callback
irq_top         dd dpmi_irq_stack_top ; the free top of the flat interrupt stack (stub offset)
irq_lss         dd 0            ; the flat interrupt stack's SS:ESP for LSS
                dw 0
in_rmc          db 0            ; real-mode calls of the stub under way (dpmi_rmc)
dpmi_jump       dd 0            ; far pointer into the 32-bit code (offset, selector)
                dw 0
dpmi_exc_vec    dd 0            ; the exception a handler saw: vector,
dpmi_exc_eip    dd 0            ;   where,
dpmi_exc_cs     dd 0            ;   in which code segment
dpmi_old_vecs   times DPMI_HOOKS * 2 dd 0 ; the host's handlers we replaced (offset, selector)

; --- extended memory -------------------------------------------------------
xms_entry       dd 0            ; far entry of the XMS driver, 0 = none
xms_handle      dw 0            ; our block, 0 = none allocated
xms_locked      db 0            ; 1 = the block is locked
xms_a20         db 0            ; 1 = we asked the XMS driver for A20 (local enable)
a20_ours        db 0            ; 1 = we switched A20 on through the ports
ext_base        dd 0            ; flat start of the extended memory we may use
ext_size        dd 0            ; its size in bytes
ems_present     db 0            ; 1 = an expanded-memory manager is loaded (named in the memory message)

; --- state to undo at exit ---------------------------------------------------
pic_remapped    db 0            ; 1 = the master PIC sends IRQ 0-7 to PIC_PM_BASE
pic_masks       dw 0            ; the masks of both PICs at start (master low), for the exit
pic_masks_kept  db 0            ; 1 = pic_masks holds them
rm_vectors_set  times 32 db 0   ; a bit for each real-mode vector the program set (DPMI 0201h)
hooks_set       db 0            ; 1 = our real-mode vectors (1Bh, 1Ch, 23h, 24h, IRQ forwarders) are set
file_handle     dw 0            ; the program file while loading, 0 = closed
exit_code       db 0            ; what DOS receives
exit_msg        times 400 db 0  ; zero-ended text (at most 397 bytes, then room for CR LF) shown before the exit

; --- mode switches ---------------------------------------------------------
pm_saved_esp    dd 0            ; protected-mode stack of the caller of rm_call
pm_saved_ss     dw 0
rm_resume       dw 0            ; where GO_REAL continues in real mode
pm_resume       dd 0            ; where go_prot continues in protected mode
rmc_kind        dw 0            ; rm_call's BX: BL = interrupt, BH = how
rmc_exec        db 0            ; 1 = this call is rm_exec (DOS state around it)
rm_target       dd 0            ; the real-mode CS:IP being called
rmc             times RMC_SIZE db 0 ; rm_call's copy of the caller's structure
ldr_rmc         times RMC_SIZE db 0 ; structure for the stub's own DOS calls

; --- interrupts ------------------------------------------------------------
virt_if         db 1            ; the virtual interrupt flag (DPMI 0900h-0902h)
rm_ticks        dw 0            ; timer ticks the BIOS counted while in real mode, not yet given to a protected-mode 1Ch handler
delivering      db 0            ; 1 = deliver_ticks is running (no nesting)
tick_replay     db 0            ; 1 = deliver_ticks runs the program's INT 08h handler for a tick the BIOS counted
break_seen      db 0            ; 1 = the BIOS saw Ctrl-Break (rm_int1b)
old_int1b       dd 0            ; real-mode vectors we replaced
old_int1c       dd 0
old_int23       dd 0
old_int24       dd 0
old_irq_vecs    times 8 dd 0    ; the real-mode vectors PIC_PM_BASE..+7 we replaced

; --- the program -----------------------------------------------------------
prog_path       times 128 db 0  ; its full DOS path, from the environment
payload_pos     dd 0            ; file offset of the payload header
file_size       dd 0
hdr             times PH_SIZE db 0  ; the payload header as read
img_base        dd 0            ; A: where the image lies (4 KiB aligned)
img_end         dd 0            ; end of the image and its zero-filled part
stack_top       dd 0            ; the program's initial ESP
sym_lin         dd 0            ; the symbol table in memory, 0 = none
sym_size        dd 0
entry_lin       dd 0            ; the entry point at A
mem_free_lo     dd 0            ; free extended memory after everything above
mem_free_hi     dd 0

section .bss
alignb 16
gdt             resb GDT_SIZE           ; descriptors (see stub.inc)
tss             resb 104                ; the task state segment under VCPI
idt             resb 256 * 8            ; interrupt gates, all to gate_stubs
pm_vectors      resb 256 * 8            ; protected-mode handler of each interrupt
exc_handlers    resb 32 * 8             ; DPMI exception handlers (kept, not called)
rm_vectors_saved resb 1024              ; the real-mode vector table at start
rm_stack        resb 2048               ; real-mode stack (start, rm_call, exit)
rm_stack_top:
pm_stack        resb 4096               ; protected-mode stack while loading (flat SS)
pm_stack_top:
wrap_prog       resb 256 * 8               ; under a host: the program's handlers behind the wrapper (selector 0: none)
wrap_prev       resb 256 * 8               ;   and what the host had before the wrapper
dpmi_irq_stack  resb 8 * IRQ_LEVEL      ; under a host: the program's interrupt handlers' stack
dpmi_irq_stack_top:
section .text
