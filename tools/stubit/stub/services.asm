; ===========================================================================
; services.asm - what the protected-mode services (INT 21h, INT 31h) share
;
; A service is entered with the program's registers and an IRETD frame. Its
; handler saves the registers into a frame on the program's stack (below),
; points DS at the stub's variables and ES at flat memory, and the service
; reads its arguments from the frame and writes its results into it; the
; carry and the status flags go back through the frame's EFLAGS.
;
; The state the services keep lives in the block at the end of this file
; (one place): the program's DTA, the memory block allocator's bookkeeping,
; the descriptors of DOS blocks.
;
; Routines:
;   svc_enter / svc_leave  build and take down the frame (macros)
;   svc_route              run the service of a function from a table
;   svc_finish             set or clear the frame's carry from CF, AX
;   sel_base               base address of a selector
;   frame_ptr              flat address of a selector:offset pair of the frame
;   flat_copy              copy bytes between flat addresses
;   xfer_asciz             copy a zero-ended name into the transfer buffer
;   rmc_load               fill the frame's real-mode call structure
;   rmc_dos                run INT 21h in real mode with that structure
;   rmc_results            copy every result register back into the frame
; ===========================================================================
BITS 32

; --- the frame: the caller's registers as svc_enter saved them (EBP-based) --
F_EDI           equ 0
F_ESI           equ 4
F_EBP           equ 8
F_EBX           equ 16
F_EDX           equ 20
F_ECX           equ 24
F_EAX           equ 28
F_ES            equ 32
F_DS            equ 36
F_EIP           equ 40          ; the IRETD frame of the INT instruction
F_CS            equ 44
F_EFLAGS        equ 48
F_RMC           equ -RMC_LOCAL  ; the real-mode call structure below the frame
RMC_LOCAL       equ (RMC_SIZE + 3) & ~3
STATUS_FLAGS    equ 08D5h       ; OF, SF, ZF, AF, PF, CF: what a service answers

MAX_PATH        equ 260         ; longest DOS name, its zero byte included
ERR_BAD_POINTER equ 9           ; a pointer through a selector that is not there

; svc_enter: save the caller's registers, set up the frame (EBP) and the
; real-mode call structure below it, DS = the stub, ES = flat memory.
%macro svc_enter 0
        push    ds
        push    es
        pushad
        mov     ebp, esp
        sub     esp, RMC_LOCAL
        cld
        LOAD_SDATA ds
        push    dword [cs:sel_data]
        pop     es
%endmacro

; svc_leave: give the caller its registers as the frame holds them, and return.
%macro svc_leave 0
        mov     esp, ebp
        popad
        pop     es
        pop     ds
        iretd
%endmacro

; ---------------------------------------------------------------------------
; svc_route: find a function in a table of services and run it
;  IN:  AX the function; ESI the table, EDI its end: entries of a word (the
;       function) and a dword (the service); BX the error code of a function
;       not in the table; the frame (EBP)
;  OUT: the service's answer in the frame (svc_finish)
;  Destroys: every register but EBP
; ---------------------------------------------------------------------------
svc_route:
        cmp     esi, edi
        jae     .unknown
        cmp     [esi], ax
        je      .found
        add     esi, 6
        jmp     svc_route
.found:
        call    [esi+2]
        jmp     svc_finish
.unknown:
        mov     ax, bx
        stc
        jmp     svc_finish

; ---------------------------------------------------------------------------
; svc_finish: the end of every service: the carry of the answer into the frame
;  IN:  CF clear: success; CF set: failure with AX the error code
;  OUT: frame's EFLAGS.CF as CF; on failure the frame's AX = AX
;  Preserves: all registers
; ---------------------------------------------------------------------------
svc_finish:
        jc      .failed
        and     byte [ebp+F_EFLAGS], ~FLAG_CF
        ret
.failed:
        mov     [ebp+F_EAX], ax
        or      byte [ebp+F_EFLAGS], FLAG_CF
        ret

; ---------------------------------------------------------------------------
; sel_base: base address of a selector of the descriptor table
;  IN:  AX selector
;  OUT: CF clear and EAX = its base; CF set when the selector names no
;       descriptor in use (null, outside the table, free)
;  Preserves: all other registers
; ---------------------------------------------------------------------------
sel_base:
        cmp     byte [cs:pm_path], PATH_DPMI
        je      .host
        and     eax, 0FFF8h
        cmp     ax, [cs:sel_data]         ; the flat selectors: base 0
        je      .flat
        cmp     ax, [cs:sel_code]
        je      .flat
        test    eax, eax
        jz      .bad
        cmp     eax, GDT_ENTRIES * 8
        jae     .bad
        cmp     dword [gdt + eax + 4], 0
        je      .bad
        push    edx
        mov     edx, [gdt + eax + 4]
        mov     eax, [gdt + eax]
        shr     eax, 16                 ; base 15..0
        push    edx
        and     edx, 0FFh               ; base 23..16
        shl     edx, 16
        or      eax, edx
        pop     edx
        and     edx, 0FF000000h         ; base 31..24
        or      eax, edx
        pop     edx
        clc
        ret
.flat:
        xor     eax, eax
        ret
.bad:
        stc
        ret
.host:                                  ; the host's descriptors: 0006h
        push    ebx
        push    ecx
        push    edx
        movzx   ebx, ax
        mov     ax, 0006h
        int     31h
        jc      .host_done
        shl     ecx, 16
        mov     cx, dx
        mov     eax, ecx
.host_done:
        pop     edx
        pop     ecx
        pop     ebx
        ret

; ---------------------------------------------------------------------------
; frame_ptr: the flat address of a pointer argument of the caller
;  IN:  ESI = frame slot of the selector (F_DS or F_ES), EDI = frame slot of
;       the 32-bit offset (F_EDX, F_ESI, F_EDI, F_EBX)
;  OUT: CF clear and EAX = selector base + offset; CF set and AX =
;       ERR_BAD_POINTER when the selector is not there
;  Preserves: all other registers
; ---------------------------------------------------------------------------
frame_ptr:
        movzx   eax, word [ebp+esi]
        call    sel_base
        jc      .bad
        add     eax, [ebp+edi]
        ret
.bad:
        mov     ax, ERR_BAD_POINTER
        ret

; PTR dest, selslot, offslot: dest = flat address of the caller's pointer. On a
; bad selector the routine that uses it returns with CF set and AX the error,
; so it is used only where that routine has pushed nothing.
%macro PTR 3
        push    esi
        push    edi
        mov     esi, %2
        mov     edi, %3
        call    frame_ptr
        pop     edi
        pop     esi
        jc      %%bad
        mov     %1, eax
        jmp     %%ok
%%bad:
        ret                             ; CF set, AX = the error
%%ok:
%endmacro

; ---------------------------------------------------------------------------
; flat_copy: copy bytes between two flat addresses (no overlap)
;  IN:  ESI source, EDI destination, ECX count
;  OUT: ESI, EDI advanced past the bytes, ECX = 0
;  Preserves: all other registers, the direction flag (clear)
; ---------------------------------------------------------------------------
flat_copy:
        push    ds
        push    eax
        push    dword [cs:sel_data]
        pop     ds
        mov     eax, ecx
        shr     ecx, 2
        rep     movsd
        mov     ecx, eax
        and     ecx, 3
        rep     movsb
        pop     eax
        pop     ds
        ret

; ---------------------------------------------------------------------------
; xfer_asciz: copy a zero-ended name from flat memory into the transfer buffer
;  IN:  ESI flat address of the name, EDI offset in the transfer buffer
;       (at most XFER_SIZE - MAX_PATH)
;  OUT: CF clear: copied with its zero byte; CF set and AX = 3 (path not
;       found) when no zero byte comes within MAX_PATH bytes
;  Preserves: all other registers
; ---------------------------------------------------------------------------
xfer_asciz:
        push    ecx
        push    esi
        push    edi
        add     edi, [xfer_lin]
        mov     ecx, MAX_PATH
.next:
        mov     al, [es:esi]
        mov     [es:edi], al
        inc     esi
        inc     edi
        test    al, al
        jz      .done
        loop    .next
        mov     ax, 3
        stc
.done:                                  ; TEST cleared the carry
        pop     edi
        pop     esi
        pop     ecx
        ret

; ---------------------------------------------------------------------------
; rmc_load: fill the frame's real-mode call structure with the caller's
; registers; DS = ES = the transfer buffer's segment, the stub's real-mode
; stack, the caller's flags (without the trace and direction flags)
;  IN:  the frame (EBP)
;  OUT: the structure at EBP+F_RMC
;  Preserves: all registers
; ---------------------------------------------------------------------------
rmc_load:
        push    eax
        push    ecx
        push    esi
        push    edi
        lea     esi, [ebp+F_EDI]        ; the frame's order is the structure's:
        lea     edi, [ebp+F_RMC]        ; EDI, ESI, EBP, (ESP), EBX, EDX, ECX, EAX
        mov     ecx, 8
        push    ds
        push    es
        pop     ds
        rep     movsd
        pop     ds
        mov     dword [ebp+F_RMC+RMC_RESERVED], 0
        mov     ax, [ebp+F_EFLAGS]
        and     ax, ~(0100h | FLAG_DF)
        mov     [ebp+F_RMC+RMC_FLAGS], ax
        mov     ax, [xfer_seg]
        mov     [ebp+F_RMC+RMC_ES], ax
        mov     [ebp+F_RMC+RMC_DS], ax
        xor     eax, eax
        mov     [ebp+F_RMC+RMC_FS], eax  ; FS, GS
        mov     [ebp+F_RMC+RMC_IP], eax  ; IP, CS
        mov     [ebp+F_RMC+RMC_SP], eax  ; SP, SS: the stub's stack
        pop     edi
        pop     esi
        pop     ecx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; rmc_dos: run DOS (INT 21h in real mode) with the frame's structure
;  IN:  the structure at EBP+F_RMC, filled by rmc_load and the service
;  OUT: the structure holds the results; CF = DOS's carry, EAX = the
;       structure's EAX; the frame's status flags (but the carry, which
;       svc_finish sets) = DOS's
;  Preserves: all other registers
; ---------------------------------------------------------------------------
rmc_dos:
        push    ebx
        push    edi
        lea     edi, [ebp+F_RMC]        ; SS is flat: the offset is the address
        mov     ebx, RMC_INT << 8 | 21h
        call    rm_call
        mov     bx, [ebp+F_RMC+RMC_FLAGS]
        and     bx, STATUS_FLAGS & ~FLAG_CF
        and     word [ebp+F_EFLAGS], ~(STATUS_FLAGS & ~FLAG_CF)
        or      [ebp+F_EFLAGS], bx
        mov     eax, [ebp+F_RMC+RMC_EAX]
        bt      word [ebp+F_RMC+RMC_FLAGS], 0
        pop     edi
        pop     ebx
        ret

; ---------------------------------------------------------------------------
; rmc_results: copy every register of the structure back into the frame (for
; services that hand DOS the caller's registers unchanged)
;  IN:  the structure at EBP+F_RMC after rmc_dos
;  OUT: the frame's EAX, EBX, ECX, EDX, ESI, EDI, EBP = the structure's
;  Preserves: all registers and the flags
; ---------------------------------------------------------------------------
rmc_results:
        pushfd
        push    ecx
        push    esi
        push    edi
        lea     esi, [ebp+F_RMC]
        lea     edi, [ebp+F_EDI]
        mov     ecx, 8
        push    ds
        push    es
        pop     ds
        rep     movsd                   ; the ESP slot is not popped by POPAD
        pop     ds
        pop     edi
        pop     esi
        pop     ecx
        popfd
        ret

; --- the services' state ----------------------------------------------------
; Initialised cells in .text, as the stub's other variables (DOS does not
; clear the .bss of a program), written through SEL_SDATA32.
align 4, db 0
dta_flat        dd 0            ; flat address of the program's DTA (0: PSP:80h)
heap_lo         dd 0            ; memory blocks (xmem.asm): the memory they
heap_hi         dd 0            ; take from, [heap_lo, heap_hi)
heap_tbl        dd 0            ; flat address of the table of blocks
heap_cap        dd 0            ; entries the table holds
heap_count      dd 0            ; entries in use, sorted by address
heap_last_handle dd 0           ; the handle given last
heap_ready      db 0            ; 1 once heap_init has run
desc_dos        times GDT_ENTRIES db 0 ; 1 for a descriptor of a DOS block (0100h)
