; ===========================================================================
; memory.asm - extended memory and the A20 line (real mode)
;
; Routines: ext_memory (XMS, else INT 15h), xms_memory, bios_memory,
; a20_on, a20_off, a20_test.
;
; With an XMS driver the stub takes its largest free block, locks it for its
; physical address (= linear: paging is off) and lets the driver switch A20.
; Without one it uses what INT 15h reports above 1 MiB (E801h, else 88h),
; leaving out the first 64 KiB above 1 MiB (the HMA) and whatever a
; VDISK-style header at 1 MiB claims (checked in protected mode, see the
; loader); A20 is switched through port 92h or the keyboard controller.
; ===========================================================================
BITS 16

; ---------------------------------------------------------------------------
; ext_memory: find and claim extended memory, switch A20 on
;  IN:  DS = stub_seg
;  OUT: ext_base, ext_size set (ext_size may be 0: the loader refuses then);
;       A20 on and checked, or a refusal
;  Destroys: every general register
; ---------------------------------------------------------------------------
ext_memory:
        mov     ax, 4300h
        int     2Fh
        cmp     al, 80h
        jne     .bios
        call    xms_memory
        jmp     .check
.bios:
        cmp     byte [pm_path], PATH_VCPI
        je      .done                   ; under a server INT 15h memory is not ours
        call    bios_memory
        call    a20_test
        jnz     .check                  ; already on
        call    a20_on
        mov     byte [a20_ours], 1
.check:
        mov     cx, 1000                ; a keyboard controller may take a while
.settle:
        call    a20_test
        jnz     .done
        call    io_delay
        loop    .settle
        mov     si, msg_no_a20
        jmp     rm_refuse
.done:
        ret

; ---------------------------------------------------------------------------
; xms_memory: claim the largest free XMS block and switch A20 on through it
;  IN:  DS = stub_seg, an XMS driver present
;  OUT: xms_entry, xms_handle, xms_locked, xms_a20 and ext_base/ext_size set;
;       a refusal when the driver cannot switch A20 or lock the block
;  Destroys: every general register
; ---------------------------------------------------------------------------
xms_memory:
        push    es
        mov     ax, 4310h
        int     2Fh
        mov     [xms_entry], bx
        mov     [xms_entry + 2], es
        pop     es
        mov     ah, 05h                 ; local enable A20
        call    far [xms_entry]
        cmp     ax, 1
        jne     .no_a20
        mov     byte [xms_a20], 1
        mov     ah, 00h                 ; version: 3.0 or later knows 88h/89h
        call    far [xms_entry]
        cmp     ah, 3
        jb      .small
        mov     ah, 88h                 ; largest free block in KiB (EAX)
        xor     bl, bl
        call    far [xms_entry]
        test    bl, bl
        jnz     .small
        call    xms_share
        test    eax, eax
        jz      .none
        mov     edx, eax
        mov     ah, 89h                 ; allocate EDX KiB
        push    edx
        call    far [xms_entry]
        pop     ecx
        cmp     ax, 1
        je      .lock
        jmp     .none
.small:
        mov     ah, 08h                 ; largest free block in KiB (AX)
        call    far [xms_entry]
        movzx   eax, ax
        call    xms_share
        mov     ecx, eax
        test    ax, ax
        jz      .none
        mov     dx, ax
        mov     ah, 09h                 ; allocate DX KiB
        push    ecx
        call    far [xms_entry]
        pop     ecx
        cmp     ax, 1
        jne     .none
.lock:
        mov     [xms_handle], dx
        mov     ah, 0Ch                 ; lock: DX:BX = physical address
        push    ecx
        call    far [xms_entry]
        pop     ecx
        cmp     ax, 1
        jne     .no_lock
        mov     byte [xms_locked], 1
        shl     edx, 16
        mov     dx, bx
        mov     [ext_base], edx
        shl     ecx, 10                 ; KiB -> bytes
        mov     [ext_size], ecx
.none:
        ret
.no_a20:
        mov     si, msg_no_a20
        jmp     rm_refuse
.no_lock:
        mov     si, msg_no_lock
        jmp     rm_refuse

; ---------------------------------------------------------------------------
; xms_share: how much of the largest free XMS block to take: all of a small
; one, three quarters of one above XMS_KEEP_FROM, so that a program started
; with SHELL (maybe with an extender of its own) finds memory too
;  IN:  EAX = KiB free. OUT: EAX = KiB to take. Preserves: other registers
; ---------------------------------------------------------------------------
XMS_KEEP_FROM   equ 8192            ; KiB
xms_share:
        cmp     eax, XMS_KEEP_FROM
        jbe     .all
        push    ebx
        mov     ebx, eax
        shr     ebx, 2
        sub     eax, ebx
        pop     ebx
.all:
        ret

; ---------------------------------------------------------------------------
; bios_memory: extended memory as INT 15h reports it (no XMS driver)
;  IN:  DS = stub_seg
;  OUT: ext_base = 1 MiB + 64 KiB, ext_size = what lies above it (maybe 0)
;  Destroys: every general register
; ---------------------------------------------------------------------------
bios_memory:
        mov     ax, 0E801h
        xor     bx, bx
        xor     cx, cx
        xor     dx, dx
        int     15h
        jc      .old
        test    ax, ax                  ; some BIOSes answer in CX/DX only
        jnz     .e801
        mov     ax, cx
        mov     bx, dx
.e801:
        movzx   eax, ax                 ; KiB between 1 and 16 MiB
        cmp     eax, 3C00h
        jne     .kib                    ; a hole below 16 MiB: stop there
        movzx   ebx, bx                 ; 64 KiB blocks above 16 MiB
        shl     ebx, 6
        add     eax, ebx
        jmp     .kib
.old:
        mov     ah, 88h
        int     15h
        jc      .none
        movzx   eax, ax
.kib:
        sub     eax, 64                 ; leave the HMA alone
        jbe     .none
        shl     eax, 10
        mov     [ext_size], eax
        mov     dword [ext_base], 110000h
        ret
.none:
        mov     dword [ext_size], 0
        mov     dword [ext_base], 110000h
        ret

; ---------------------------------------------------------------------------
; a20_test: is the A20 line on?
;  IN:  real mode. OUT: ZF = 0 (NZ) when on, ZF = 1 when addresses wrap
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
a20_test:
        push    ax
        push    ds
        push    es
        xor     ax, ax
        mov     ds, ax                  ; 0000:0500 and FFFF:0510 are the same
        dec     ax                      ; byte when A20 is off
        mov     es, ax
        mov     al, [0500h]
        mov     ah, [es:0510h]
        push    ax
        mov     byte [0500h], 00h
        mov     byte [es:0510h], 0FFh
        cmp     byte [0500h], 0FFh      ; wrapped: ZF = 1
        pop     ax
        mov     [es:0510h], ah
        mov     [0500h], al
        pop     es
        pop     ds
        pop     ax
        ret

; ---------------------------------------------------------------------------
; a20_on: switch A20 on through port 92h, else the keyboard controller
;  IN:  real mode. OUT: A20 on if the hardware allows (a20_test tells)
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
a20_on:
        push    ax
        in      al, 92h
        or      al, 02h
        and     al, 0FEh                ; bit 0 would reset the machine
        out     92h, al
        call    a20_test
        jnz     .done
        call    kbc_wait
        mov     al, 0D1h                ; write the output port
        out     64h, al
        call    kbc_wait
        mov     al, 0DFh                ; A20 on
        out     60h, al
        call    kbc_wait
.done:
        pop     ax
        ret

; ---------------------------------------------------------------------------
; a20_off: switch A20 off again (port 92h and the keyboard controller)
;  IN:  real mode. Preserves: every register but the flags
; ---------------------------------------------------------------------------
a20_off:
        push    ax
        in      al, 92h
        and     al, 0FCh
        out     92h, al
        call    a20_test
        jz      .done
        call    kbc_wait
        mov     al, 0D1h
        out     64h, al
        call    kbc_wait
        mov     al, 0DDh                ; A20 off
        out     60h, al
        call    kbc_wait
.done:
        pop     ax
        ret

; kbc_wait: wait (bounded) until the keyboard controller takes a byte.
; Preserves every register but the flags.
kbc_wait:
        push    ax
        push    cx
        xor     cx, cx
.poll:
        in      al, 64h
        test    al, 02h
        jz      .done
        loop    .poll
.done:
        pop     cx
        pop     ax
        ret
