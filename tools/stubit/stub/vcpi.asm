; ===========================================================================
; vcpi.asm - protected mode through a VCPI server (a memory manager that runs
; DOS in virtual 8086 mode and lends its protected mode to programs)
;
; Routines: vcpi_detect, vcpi_setup, vcpi_tables, vcpi_map, vcpi_phys,
; vcpi_pic (real side); vcpi_up (from V86 mode, the way up of go_prot),
; vcpi_down (to V86 mode, the way down of go_real), dpmi_map_phys (DPMI
; 0800h: physical memory such as a linear frame buffer).
;
; The machine under the server is the one of the raw path with paging on:
; the server's page table maps the first 4 MiB as DOS sees them (it fills
; the entries of the first megabyte and the HMA), and the stub maps its XMS
; block at linear = physical with page tables of its own, so every flat
; address of the program means what it means without a server. The tables
; lie in a DOS block of the stub's: the page directory, the server's page
; table, then one table for each further 4 MiB of the block (at most
; VCPI_MAX_PDE), then VCPI_SPARE tables for DPMI 0800h: a window of
; linear addresses above the block for physical memory (a frame buffer at
; its physical address, near 4 GiB, is beyond what some machines translate
; under paging). The server's three descriptors and the stub's task state
; segment follow the program's descriptors in the GDT (selectors
; SEL_TSS, SEL_VCPI_CODE), out of the reach of the DPMI functions.
; ===========================================================================
BITS 16

VCPI_MAX_PDE    equ 32              ; page directory entries mapped: 128 MiB
VCPI_SPARE      equ 4               ; tables for DPMI 0800h: 16 MiB of mappings
PTE_FLAGS       equ 3               ; present, writable (supervisor)
PDE_FLAGS       equ 7               ; present, writable, user

; ---------------------------------------------------------------------------
; vcpi_detect: is there a VCPI server? (an EMS driver that answers DE00h)
;  IN:  DS = stub_seg, ems_present set (ems_check)
;  OUT: CF = 0 and pm_path = PATH_VCPI when there is, else CF = 1
;  Preserves: every register but AX and the flags
; ---------------------------------------------------------------------------
vcpi_detect:
        cmp     byte [ems_present], 0
        je      .none
        mov     ax, 0DE00h
        int     67h
        test    ah, ah
        jnz     .none
        mov     byte [pm_path], PATH_VCPI
        clc
        ret
.none:
        stc
        ret

; ---------------------------------------------------------------------------
; vcpi_setup: the page tables, the server's interface and the switch
; structure (after ext_memory and build_tables)
;  IN:  DS = stub_seg, V86 mode, ext_base/ext_size
;  OUT: tables built and mapped, vcpi_entry, vcpi_switch, the TSS; ext_base
;       raised past the server's own entries, ext_size cut to VCPI_MAX_PDE;
;       a refusal when DOS or the server fails
;  Destroys: every general register
; ---------------------------------------------------------------------------
vcpi_setup:
        call    vcpi_tables
        push    ds
        push    es
        mov     ax, [pt_seg]
        add     ax, 100h                ; page table 0
        mov     es, ax
        xor     di, di
        mov     si, gdt + SEL_VCPI_CODE ; the server's three descriptors
        mov     ax, 0DE01h
        int     67h
        pop     es
        pop     ds
        test    ah, ah
        jnz     .refuse
        mov     [vcpi_entry], ebx
        mov     word [vcpi_entry + 4], SEL_VCPI_CODE
        shr     di, 2                   ; entries the server filled
        movzx   edi, di
        shl     edi, 12
        mov     eax, [ext_base]         ; our memory starts above them
        cmp     eax, edi
        jae     .mapped_low
        mov     ecx, edi
        sub     ecx, eax
        mov     [ext_base], edi
        sub     [ext_size], ecx
        jnc     .mapped_low
        mov     dword [ext_size], 0
.mapped_low:
        call    vcpi_map
        ; the page directory: table k at entry k
        push    es
        mov     es, [pt_seg]
        movzx   cx, byte [pt_count]
        xor     di, di
        mov     ax, [pt_seg]
.pde:
        add     ax, 100h
        call    vcpi_phys
        or      dl, PDE_FLAGS
        mov     [es:di], edx
        add     di, 4
        loop    .pde
        mov     di, VCPI_MAX_PDE * 4    ; the spares: the window
.spare:
        add     ax, 100h
        call    vcpi_phys
        or      dl, PDE_FLAGS
        mov     [es:di], edx
        add     di, 4
        cmp     di, (VCPI_MAX_PDE + VCPI_SPARE) * 4
        jb      .spare
        pop     es
        mov     ax, [pt_seg]
        call    vcpi_phys
        mov     [vcpi_switch], edx      ; CR3
        mov     eax, [stub_lin]
        lea     ebx, [eax + gdtr]
        mov     [vcpi_switch + 4], ebx
        lea     ebx, [eax + pm_idtr]
        mov     [vcpi_switch + 8], ebx
        mov     word [vcpi_switch + 0Ch], 0
        mov     word [vcpi_switch + 0Eh], SEL_TSS
        mov     dword [vcpi_switch + 10h], go_prot.prot
        mov     word [vcpi_switch + 14h], SEL_SCODE32
        lea     ebx, [eax + vcpi_switch]
        mov     [vcpi_switch_lin], ebx
        lea     eax, [eax + tss]        ; the task state segment (never
        mov     ecx, 103                ; switched to: the server wants one)
        mov     bx, SEL_TSS
        mov     dx, 0089h               ; present, 32-bit TSS, available
        call    set_desc
        mov     ax, 0DE0Ah              ; where the server has the PICs
        int     67h
        mov     [vcpi_pic_slave], cl
        ret
.refuse:
        mov     si, msg_vcpi_fail
        jmp     rm_refuse

; ---------------------------------------------------------------------------
; vcpi_tables: a DOS block for the page directory and the tables, 4 KiB
; aligned and cleared; ext_size cut so that the block ends inside the first
; VCPI_MAX_PDE * 4 MiB
;  IN:  DS = stub_seg. OUT: pt_seg, pt_count (tables, page table 0 included)
;  Destroys: EAX, EBX, ECX, EDX, DI
; ---------------------------------------------------------------------------
vcpi_tables:
        mov     eax, [ext_base]
        mov     ecx, VCPI_MAX_PDE << 22
        cmp     eax, ecx
        jb      .below
        mov     dword [ext_size], 0
        mov     eax, 1                  ; page table 0 only
        jmp     .count
.below:
        sub     ecx, eax                ; room below the limit
        cmp     [ext_size], ecx
        jbe     .fits
        mov     [ext_size], ecx
.fits:
        add     eax, [ext_size]
        add     eax, 3FFFFFh
        shr     eax, 22                 ; tables up to the end
        jnz     .count
        inc     eax
.count:
        mov     [pt_count], al
        add     ax, 2 + VCPI_SPARE      ; the directory, the spares, room to align
        shl     ax, 8                   ; paragraphs
        mov     bx, ax
        mov     ah, 48h
        int     21h
        jc      .refuse
        add     ax, 0FFh
        xor     al, al                  ; 4 KiB aligned
        mov     [pt_seg], ax
        push    es
        movzx   dx, byte [pt_count]
        add     dx, 1 + VCPI_SPARE
        cld
.clear:
        mov     es, ax
        xor     di, di
        mov     cx, 1024
        xor     eax, eax
        rep stosd
        mov     ax, es
        add     ax, 100h
        dec     dx
        jnz     .clear
        pop     es
        ret
.refuse:
        mov     si, msg_vcpi_low
        jmp     rm_refuse

; ---------------------------------------------------------------------------
; vcpi_map: map [ext_base, ext_base + ext_size) at linear = physical
;  IN:  DS = stub_seg, the tables cleared. OUT: their entries written
;  Destroys: EAX, EBX, ECX, EDX, DI
; ---------------------------------------------------------------------------
vcpi_map:
        push    es
        mov     eax, [ext_base]
        and     eax, ~0FFFh
        mov     ecx, [ext_base]
        add     ecx, [ext_size]
.page:
        cmp     eax, ecx
        jae     .done
        mov     ebx, eax
        shr     ebx, 22                 ; the table: pt_seg + (k + 1) * 100h
        inc     bx
        shl     bx, 8
        add     bx, [pt_seg]
        mov     es, bx
        mov     edi, eax
        shr     edi, 10
        and     di, 0FFCh               ; the entry
        mov     edx, eax
        or      dl, PTE_FLAGS
        mov     [es:di], edx
        add     eax, 1000h
        jmp     .page
.done:
        pop     es
        ret

; ---------------------------------------------------------------------------
; vcpi_phys: the physical address of a page of the first megabyte (DE06h)
;  IN:  AX = its segment (4 KiB aligned). OUT: EDX = its physical address
;  Preserves: every register but EDX and the flags
; ---------------------------------------------------------------------------
vcpi_phys:
        push    eax
        push    ecx
        mov     cx, ax
        shr     cx, 8                   ; the page number
        mov     ax, 0DE06h
        int     67h
        and     edx, ~0FFFh
        pop     ecx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; vcpi_pic: tell the server where the master PIC sends IRQ 0-7 now (DE0Bh)
;  IN:  BL = the vector of IRQ 0, V86 mode. OUT: the server knows.
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
vcpi_pic:
        cmp     byte [pm_path], PATH_VCPI
        jne     .done
        pusha
        movzx   bx, bl
        movzx   cx, byte [vcpi_pic_slave]
        mov     ax, 0DE0Bh
        int     67h
        popa
.done:
        ret

; ---------------------------------------------------------------------------
; vcpi_up: the way up of go_prot under VCPI (DE0Ch): the server loads the
; stub's CR3, GDT, IDT and TSS and continues at go_prot.prot
;  IN:  V86 mode, DS = stub_seg, interrupts disabled
;  Destroys: EAX, ESI (DS, ES, FS, GS are loaded at go_prot.prot)
; ---------------------------------------------------------------------------
vcpi_up:
        and     byte [gdt + SEL_TSS + 5], ~02h  ; the TSS not busy
        mov     esi, [vcpi_switch_lin]
        mov     ax, 0DE0Ch
        int     67h
        ; (the server does not come back here)

BITS 32
; ---------------------------------------------------------------------------
; vcpi_down: the way down of go_real under VCPI: the server returns to V86
; mode at v86_resume with CS = DS = ES = SS = stub_seg, SP = rm_stack_top
;  IN:  DS = SEL_SDATA32, interrupts disabled
; ---------------------------------------------------------------------------
vcpi_down:
        mov     ax, SEL_DATA32          ; a flat stack in the first megabyte:
        mov     ss, ax                  ; the top of the real-mode stack
        mov     esp, [stub_lin]
        add     esp, rm_stack_top
        movzx   eax, word [stub_seg]
        push    eax                     ; GS
        push    eax                     ; FS
        push    eax                     ; DS
        push    eax                     ; ES
        push    eax                     ; SS
        push    dword rm_stack_top      ; ESP
        push    dword 0                 ; EFLAGS (the server's)
        push    eax                     ; CS
        push    dword v86_resume        ; EIP
        mov     ax, SEL_DATA32          ; DS: all of linear memory
        mov     ds, ax
        mov     eax, 0DE0Ch
        call    far [cs:vcpi_entry]
        ; (the server does not come back here)

; ---------------------------------------------------------------------------
; dpmi_map_phys: DPMI 0800h, map physical memory: BX:CX its address, SI:DI
; its size; answers BX:CX = the linear address. Without a server paging is
; off and it is the physical address; under one the pages are mapped in the
; window of the spare tables (from VCPI_WINDOW on, in the order asked for;
; asking again for the range mapped last answers the same address)
;  IN/OUT: the service frame (services.asm). Errors: 8021h a size of 0 or
;       a range that wraps, 8012h no room left in the window
; ---------------------------------------------------------------------------
VCPI_WINDOW     equ VCPI_MAX_PDE << 22
dpmi_map_phys:
        cmp     byte [pm_path], PATH_VCPI
        jne     .done
        movzx   eax, word [ebp+F_EBX]
        shl     eax, 16
        mov     ax, [ebp+F_ECX]         ; the first byte
        movzx   ecx, word [ebp+F_ESI]
        shl     ecx, 16
        mov     cx, [ebp+F_EDI]
        test    ecx, ecx
        jz      .bad_value
        lea     edx, [eax + ecx - 1]    ; the last byte
        cmp     edx, eax
        jb      .bad_value
        cmp     eax, [map_last_phys]    ; the range mapped last, again
        jne     .new
        cmp     edx, [map_last_end]
        jbe     .answer
.new:
        mov     [map_last_phys], eax
        mov     [map_last_end], edx
        mov     esi, eax
        and     esi, 0FFFh
        add     esi, [map_next]         ; the answer
        mov     [map_last_lin], esi
        mov     ecx, edx                ; pages: (last page - first page) + 1
        shr     ecx, 12
        mov     ebx, eax
        shr     ebx, 12
        sub     ecx, ebx
        inc     ecx
        mov     ebx, [map_next]
        sub     ebx, VCPI_WINDOW
        shr     ebx, 12                 ; the first free entry of the window
        lea     edi, [ebx + ecx]
        cmp     edi, VCPI_SPARE * 1024
        ja      .no_room
        shl     edi, 12
        add     edi, VCPI_WINDOW
        mov     [map_next], edi
        movzx   edi, word [pt_seg]      ; the entries: the spare tables follow
        movzx   edx, byte [pt_count]    ; the directory and the tables
        inc     edx
        shl     edx, 8
        add     edi, edx
        shl     edi, 4                  ; (segment + (count + 1) * 100h) * 16
        lea     edi, [edi + ebx * 4]
        and     eax, ~0FFFh
        or      al, PTE_FLAGS
.page:
        mov     [es:edi], eax
        add     edi, 4
        add     eax, 1000h
        loop    .page
        mov     eax, cr3                ; forget the old translations
        mov     cr3, eax
.answer:
        mov     eax, [map_last_lin]
        mov     [ebp+F_ECX], ax
        shr     eax, 16
        mov     [ebp+F_EBX], ax
.done:
        clc
        ret
.bad_value:
        mov     ax, 8021h
        stc
        ret
.no_room:
        mov     ax, 8012h
        stc
        ret

msg_vcpi_fail   db 'This program cannot enter protected mode through VCPI.', 0
msg_vcpi_low    db 'This program needs more conventional memory (for its page tables).', 0
BITS 16
