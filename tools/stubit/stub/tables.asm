; ===========================================================================
; tables.asm - the descriptor tables and the protected-mode vectors
;
; Routines: build_tables, set_desc.
; ===========================================================================
BITS 16

; descriptor kinds for set_desc: access byte | flags nibble << 8
DK_CODE32       equ 0C9Ah               ; code, G = 1, D = 1
DK_DATA32       equ 0C92h               ; data, G = 1, B = 1
DK_SCODE32      equ 049Ah               ; code, byte granular, D = 1
DK_SDATA32      equ 0492h               ; data, byte granular, B = 1
DK_CODE16       equ 009Ah               ; 16-bit code, byte granular
DK_DATA16       equ 0092h               ; 16-bit data, byte granular

; ---------------------------------------------------------------------------
; build_tables: fill the GDT, the IDT, pm_vectors and exc_handlers
;  IN:  DS = stub_seg, where_things_are done
;  OUT: the tables ready for go_prot (see stub.inc for the selectors)
;  Destroys: every general register
; ---------------------------------------------------------------------------
build_tables:
        push    es
        push    ds
        pop     es
        cld
        xor     eax, eax                ; all entries free, the null one too
        mov     di, gdt
        mov     cx, GDT_SIZE / 4
        rep stosd
        mov     di, exc_handlers
        mov     cx, 32 * 2
        rep stosd
        mov     bx, SEL_CODE32
        xor     eax, eax
        mov     ecx, 0FFFFFh
        mov     dx, DK_CODE32
        call    set_desc
        mov     bx, SEL_DATA32
        mov     dx, DK_DATA32
        call    set_desc
        mov     bx, SEL_PSP
        movzx   eax, word [psp_seg]
        shl     eax, 4
        mov     ecx, 0FFh
        mov     dx, DK_SDATA32
        call    set_desc
        mov     bx, SEL_ENV
        movzx   eax, word [env_seg]
        shl     eax, 4
        mov     ecx, 7FFFh
        call    set_desc
        mov     bx, SEL_XFER
        mov     eax, [xfer_lin]
        mov     ecx, XFER_SIZE - 1
        call    set_desc
        mov     eax, [stub_lin]
        mov     ecx, 0FFFFh
        mov     bx, SEL_SDATA32
        call    set_desc
        mov     bx, SEL_SCODE32
        mov     dx, DK_SCODE32
        call    set_desc
        mov     bx, SEL_CODE16
        mov     dx, DK_CODE16
        call    set_desc
        mov     bx, SEL_DATA16
        mov     dx, DK_DATA16
        call    set_desc
        ; the IDT: every gate an interrupt gate to its stub
        mov     di, idt
        mov     eax, gate_stubs
        mov     cx, 256
.gate:
        mov     [di], ax                ; offset 0-15
        mov     word [di + 2], SEL_SCODE32
        mov     word [di + 4], 8E00h    ; present, DPL 0, 32-bit interrupt gate
        mov     word [di + 6], 0        ; offset 16-31 (the stub is < 64 KiB)
        add     ax, 8
        add     di, 8
        loop    .gate
        ; the handlers: the defaults; INT 10h, INT 21h and INT 31h the services',
        ; INT 20h the stub's exit (DOS must not end the program behind
        ; the stub's back)
        mov     di, pm_vectors
        mov     eax, dflt_stubs
        mov     cx, 256
.vector:
        mov     [di], eax
        mov     dword [di + 4], SEL_SCODE32
        add     eax, 8
        add     di, 8
        loop    .vector
        mov     dword [pm_vectors + 20h * 8], pm_int20
        mov     dword [pm_vectors + 10h * 8], pm_int10
        mov     dword [pm_vectors + 21h * 8], pm_int21
        mov     dword [pm_vectors + 31h * 8], pm_int31
        pop     es
        ret

; ---------------------------------------------------------------------------
; set_desc: write a segment descriptor
;  IN:  BX = its selector, EAX = base, ECX = limit (in pages when G = 1),
;       DX = DK_* kind (access byte | flags << 8), DS = stub_seg
;  OUT: gdt[BX / 8] written
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
set_desc:
        push    eax
        push    ebx
        push    ecx
        and     bx, 0FFF8h
        add     bx, gdt
        mov     [bx], cx                ; limit 0-15
        mov     [bx + 2], ax            ; base 0-15
        shr     eax, 16
        mov     [bx + 4], al            ; base 16-23
        mov     [bx + 7], ah            ; base 24-31
        mov     [bx + 5], dl            ; access
        shr     ecx, 16
        and     cl, 0Fh
        shl     dh, 4
        or      cl, dh
        shr     dh, 4
        mov     [bx + 6], cl            ; flags, limit 16-19
        pop     ecx
        pop     ebx
        pop     eax
        ret
