; ===========================================================================
; dpmi.asm - the protected-mode INT 31h: DPMI 0.9 for the 32-bit program on
; the bare machine
;
; Descriptors are entries of the stub's descriptor table from SEL_FIRST_FREE
; up; DOS memory comes from DOS in real mode; memory blocks from xmem.asm;
; real-mode calls go through rm_call. A function not in the table answers
; carry with AX=8001h (unsupported function).
;
; Routines: pm_int31 (the handler) and one service per function below.
; Every service: IN the frame (EBP, services.asm), DS = the stub, ES = flat;
; OUT CF clear, or CF set with AX = the DPMI error code.
; ===========================================================================
%include "xmem.asm"

ERR_UNSUPPORTED equ 8001h
ERR_NO_DESC     equ 8011h       ; no descriptor free
ERR_BAD_SEL     equ 8022h       ; invalid selector
DESC_DATA32     equ 00409200h   ; second dword: present data, read/write, 32-bit
DESC_DATA16     equ 00009200h   ; the same, 16-bit

; ---------------------------------------------------------------------------
; pm_int31: the protected-mode INT 31h handler (entered through pm_vectors)
;  IN:  the program's registers, AX = function; an IRETD frame
;  OUT: the registers and flags the function answers; CF = failure
; ---------------------------------------------------------------------------
pm_int31:
        svc_enter
        mov     ax, [ebp+F_EAX]
        mov     esi, dpmi_table
        mov     edi, dpmi_table_end
        mov     bx, ERR_UNSUPPORTED
        call    svc_route
        svc_leave

%macro DPMI 2
        dw      %1
        dd      %2
%endmacro
dpmi_table:
        DPMI    0000h, dpmi_alloc_desc
        DPMI    0001h, dpmi_free_desc
        DPMI    0002h, dpmi_segment_desc
        DPMI    0003h, dpmi_sel_increment
        DPMI    0006h, dpmi_get_base
        DPMI    0007h, dpmi_set_base
        DPMI    0008h, dpmi_set_limit
        DPMI    0009h, dpmi_set_rights
        DPMI    000Ah, dpmi_alias
        DPMI    000Bh, dpmi_get_desc
        DPMI    000Ch, dpmi_set_desc
        DPMI    0100h, dpmi_dos_alloc
        DPMI    0101h, dpmi_dos_free
        DPMI    0102h, dpmi_dos_resize
        DPMI    0200h, dpmi_get_rm_vector
        DPMI    0201h, dpmi_set_rm_vector
        DPMI    0202h, dpmi_get_exception
        DPMI    0203h, dpmi_set_exception
        DPMI    0204h, dpmi_get_vector
        DPMI    0205h, dpmi_set_vector
        DPMI    0300h, dpmi_rm_call
        DPMI    0301h, dpmi_rm_call
        DPMI    0302h, dpmi_rm_call
        DPMI    0400h, dpmi_version
        DPMI    0500h, dpmi_free_info
        DPMI    0501h, dpmi_alloc_block
        DPMI    0502h, dpmi_free_block
        DPMI    0503h, dpmi_resize_block
        DPMI    0600h, dpmi_accepted    ; lock linear region
        DPMI    0601h, dpmi_accepted    ; unlock linear region
        DPMI    0604h, dpmi_page_size
        DPMI    0702h, dpmi_accepted    ; mark pages as paging candidates
        DPMI    0703h, dpmi_accepted    ; discard page contents
        DPMI    0800h, dpmi_map_phys    ; map physical address: BX:CX is the
        DPMI    0801h, dpmi_accepted    ;   linear address as well
        DPMI    0900h, dpmi_virt_if
        DPMI    0901h, dpmi_virt_if
        DPMI    0902h, dpmi_virt_if
        DPMI    0E00h, dpmi_fpu_status
        DPMI    0E01h, dpmi_accepted    ; set coprocessor emulation
dpmi_table_end:

; dpmi_accepted: a function with nothing to do here.
dpmi_accepted:
        clc
        ret

; --- descriptors -------------------------------------------------------------

; free_desc: CF clear and EAX = the first of ECX consecutive free descriptors
; of the program's part of the table; CF set and AX = ERR_NO_DESC when there
; are none. Preserves the rest.
free_desc:
        push    ebx
        push    edx
        mov     eax, SEL_FIRST_FREE
.start:
        xor     edx, edx                ; free ones found from EAX on
.next:
        lea     ebx, [eax + edx*8]
        cmp     edx, ecx
        jae     .found
        cmp     ebx, GDT_ENTRIES * 8
        jae     .none
        inc     edx
        cmp     dword [gdt + ebx + 4], 0
        je      .next
        lea     eax, [ebx + 8]
        jmp     .start
.found:
        clc
        jmp     .done
.none:
        mov     ax, ERR_NO_DESC
        stc
.done:
        pop     edx
        pop     ebx
        ret

; program_desc: CF clear and EBX = the table offset of the frame's selector
; in BX when it is one the program may change (allocated, not the stub's own);
; CF set and AX = ERR_BAD_SEL otherwise. Preserves the rest.
program_desc:
        movzx   ebx, word [ebp+F_EBX]
        and     ebx, 0FFF8h
        cmp     ebx, SEL_FIRST_FREE
        jb      bad_sel
        jmp     used_desc.check
; used_desc: the same for any selector in use (the stub's ones too).
used_desc:
        movzx   ebx, word [ebp+F_EBX]
        and     ebx, 0FFF8h
        jz      bad_sel
.check:
        cmp     ebx, GDT_ENTRIES * 8
        jae     bad_sel
        cmp     dword [gdt + ebx + 4], 0
        je      bad_sel
        clc
        ret
bad_sel:
        mov     ax, ERR_BAD_SEL
        stc
        ret

; set_desc_base: the base of the descriptor at table offset EBX = EAX.
; Preserves all registers.
set_desc_base:
        push    eax
        mov     [gdt + ebx + 2], ax
        shr     eax, 16
        mov     [gdt + ebx + 4], al
        mov     [gdt + ebx + 7], ah
        pop     eax
        ret

; set_desc_limit: the limit of the descriptor at EBX = EAX, in pages (G=1)
; above 1 MiB. CF set and AX = ERR_BAD_VALUE when a limit above 1 MiB does
; not end a page. Preserves the other registers.
set_desc_limit:
        push    eax
        push    ecx
        and     byte [gdt + ebx + 6], 70h       ; G and limit 19..16 cleared
        cmp     eax, 0FFFFFh
        jbe     .bytes
        mov     ecx, eax
        not     ecx
        test    ecx, 0FFFh
        jnz     .bad
        shr     eax, 12
        or      byte [gdt + ebx + 6], 80h
.bytes:
        mov     [gdt + ebx], ax
        shr     eax, 16
        and     al, 0Fh
        or      [gdt + ebx + 6], al
        pop     ecx
        pop     eax
        clc
        ret
.bad:
        pop     ecx
        pop     eax
        mov     ax, ERR_BAD_VALUE
        stc
        ret

; frame_cx_dx: EAX = the frame's CX:DX. Preserves the rest.
frame_cx_dx:
        mov     ax, [ebp+F_ECX]
        shl     eax, 16
        mov     ax, [ebp+F_EDX]
        ret

; INT 31h AX=0000h: allocate CX descriptors (0 counts as 1; AX the first):
; 32-bit data, base 0, limit 0
dpmi_alloc_desc:
        movzx   ecx, word [ebp+F_ECX]
        test    ecx, ecx
        jnz     .count
        inc     ecx
.count:
        call    free_desc
        jc      .done
        mov     [ebp+F_EAX], ax
.each:
        mov     dword [gdt + eax], 0
        mov     dword [gdt + eax + 4], DESC_DATA32
        add     eax, 8
        loop    .each
        clc
.done:
        ret

; INT 31h AX=0001h: free the descriptor BX (not one of a DOS block)
dpmi_free_desc:
        call    program_desc
        jc      .done
        mov     eax, ebx
        shr     eax, 3
        cmp     byte [desc_dos + eax], 0
        jne     bad_sel
        call    clear_desc
        clc
.done:
        ret

; clear_desc: mark the descriptor at table offset EBX free; the caller's DS
; or ES holding it get the null selector (loading a free descriptor on the
; way back would fault). Preserves all.
clear_desc:
        push    eax
        mov     dword [gdt + ebx], 0
        mov     dword [gdt + ebx + 4], 0
        mov     eax, ebx
        shr     eax, 3
        mov     byte [desc_dos + eax], 0
        lea     eax, [ebp+F_DS]
        call    .unload
        lea     eax, [ebp+F_ES]
        call    .unload
        pop     eax
        ret
.unload:                                ; EAX = the frame's slot (SS offset)
        push    ecx
        movzx   ecx, word [ss:eax]
        and     ecx, 0FFF8h
        cmp     ecx, ebx
        jne     .kept
        mov     word [ss:eax], 0
.kept:
        pop     ecx
        ret

; INT 31h AX=0002h: a descriptor for the real-mode segment BX (AX; 64 KiB,
; 16-bit data)
dpmi_segment_desc:
        mov     ecx, 1
        call    free_desc
        jc      .done
        mov     ebx, eax
        mov     [ebp+F_EAX], ax
        mov     dword [gdt + ebx], 0FFFFh
        mov     dword [gdt + ebx + 4], DESC_DATA16
        movzx   eax, word [ebp+F_EBX]
        shl     eax, 4
        call    set_desc_base
        clc
.done:
        ret

; INT 31h AX=0003h: selector increment (AX = 8)
dpmi_sel_increment:
        mov     word [ebp+F_EAX], 8
        clc
        ret

; INT 31h AX=0006h: base of the selector BX (CX:DX)
dpmi_get_base:
        call    used_desc
        jc      .done
        mov     eax, ebx
        call    sel_base
        mov     [ebp+F_EDX], ax
        shr     eax, 16
        mov     [ebp+F_ECX], ax
        clc
.done:
        ret

; INT 31h AX=0007h: set the base of the selector BX to CX:DX
dpmi_set_base:
        call    program_desc
        jc      .done
        call    frame_cx_dx
        call    set_desc_base
        clc
.done:
        ret

; INT 31h AX=0008h: set the limit of the selector BX to CX:DX
dpmi_set_limit:
        call    program_desc
        jc      .done
        call    frame_cx_dx
        call    set_desc_limit
.done:
        ret

; INT 31h AX=0009h: set the access rights of the selector BX (CL the access
; byte: code or data, no system descriptor; CH bits 7..4: G, D/B, 0, AVL)
dpmi_set_rights:
        call    program_desc
        jc      .done
        mov     cx, [ebp+F_ECX]
        test    cl, 10h
        jz      .bad
        test    ch, 20h
        jnz     .bad
        mov     [gdt + ebx + 5], cl
        and     byte [gdt + ebx + 6], 0Fh
        and     ch, 0F0h
        or      [gdt + ebx + 6], ch
        clc
.done:
        ret
.bad:
        mov     ax, ERR_BAD_VALUE
        stc
        ret

; INT 31h AX=000Ah: a data descriptor with the base and limit of the selector
; BX (AX the new selector)
dpmi_alias:
        call    used_desc
        jc      .done
        mov     ecx, 1
        call    free_desc
        jc      .done
        mov     [ebp+F_EAX], ax
        mov     ecx, [gdt + ebx]
        mov     [gdt + eax], ecx
        mov     ecx, [gdt + ebx + 4]
        and     ch, 0E0h                ; present and privilege kept:
        or      ch, 12h                 ; data, read/write
        mov     [gdt + eax + 4], ecx
        clc
.done:
        ret

; INT 31h AX=000Bh: copy the descriptor of the selector BX to ES:EDI (8 bytes)
dpmi_get_desc:
        PTR     edi, F_ES, F_EDI
        call    used_desc
        jc      .done
        mov     eax, [gdt + ebx]
        mov     [es:edi], eax
        mov     eax, [gdt + ebx + 4]
        mov     [es:edi+4], eax
        clc
.done:
        ret

; INT 31h AX=000Ch: set the descriptor of the selector BX from ES:EDI (a code
; or data descriptor)
dpmi_set_desc:
        PTR     esi, F_ES, F_EDI
        call    program_desc
        jc      .done
        mov     eax, [es:esi]
        mov     edx, [es:esi+4]
        test    dh, 10h
        jz      dpmi_set_rights.bad
        test    edx, 00200000h          ; bit 21 is reserved
        jnz     dpmi_set_rights.bad
        mov     [gdt + ebx], eax
        mov     [gdt + ebx + 4], edx
        clc
.done:
        ret

; --- DOS memory ---------------------------------------------------------------

; dos_block_desc: CF clear and EBX = table offset of the frame's DX when it
; is the descriptor of a DOS block, EAX = the block's segment; CF set and
; AX = 9 (invalid block) otherwise. Preserves the rest.
dos_block_desc:
        movzx   ebx, word [ebp+F_EDX]
        and     ebx, 0FFF8h
        cmp     ebx, GDT_ENTRIES * 8
        jae     .bad
        mov     eax, ebx
        shr     eax, 3
        cmp     byte [desc_dos + eax], 0
        je      .bad
        mov     eax, ebx
        call    sel_base
        shr     eax, 4
        ret                             ; CF clear from SHR of a base < 1 MiB
.bad:
        mov     ax, 9
        stc
        ret

; dos_memory_call: DOS function CL in real mode with the frame's BX and
; ES = AX (49h, 4Ah). OUT: CF, EAX as rmc_dos; the frame's BX = DOS's BX.
dos_memory_call:
        call    rmc_load
        mov     [ebp+F_RMC+RMC_ES], ax
        mov     [ebp+F_RMC+RMC_EAX+1], cl
        call    rmc_dos
        push    eax
        mov     ax, [ebp+F_RMC+RMC_EBX]
        mov     [ebp+F_EBX], ax
        pop     eax
        ret

; INT 31h AX=0100h: allocate BX paragraphs of DOS memory, zero-filled (AX the
; real-mode segment, DX a selector for it; on failure BX the largest block)
dpmi_dos_alloc:
        movzx   esi, word [ebp+F_EBX]
        test    esi, esi
        jz      .bad_size
        mov     ecx, 1
        call    free_desc               ; a selector first, so no block is lost
        jc      .done
        mov     ebx, eax
        mov     cl, 48h
        call    dos_memory_call
        jc      .done
        mov     [ebp+F_EAX], ax
        mov     [ebp+F_EDX], bx
        movzx   eax, ax
        shl     eax, 4
        mov     dword [gdt + ebx + 4], DESC_DATA16
        call    set_desc_base
        mov     edi, eax
        mov     eax, esi
        shl     eax, 4
        dec     eax
        call    set_desc_limit
        mov     eax, ebx
        shr     eax, 3
        mov     byte [desc_dos + eax], 1
        mov     ecx, esi
        shl     ecx, 2                  ; dwords: 4 a paragraph
        xor     eax, eax
        rep     stosd
        clc
.done:
        ret
.bad_size:
        mov     ax, ERR_BAD_VALUE
        stc
        ret

; INT 31h AX=0101h: free the DOS block of the selector DX (and the selector)
dpmi_dos_free:
        call    dos_block_desc
        jc      .done
        mov     cl, 49h
        call    dos_memory_call
        jc      .done
        call    clear_desc
        clc
.done:
        ret

; INT 31h AX=0102h: resize the DOS block of the selector DX to BX paragraphs
; (on failure BX the most it can have)
dpmi_dos_resize:
        cmp     word [ebp+F_EBX], 0
        je      dpmi_dos_alloc.bad_size
        call    dos_block_desc
        jc      .done
        mov     cl, 4Ah
        call    dos_memory_call
        jc      .done
        movzx   eax, word [ebp+F_EBX]
        shl     eax, 4
        dec     eax
        call    set_desc_limit
        clc
.done:
        ret

; --- vectors and exception handlers -----------------------------------------

; INT 31h AX=0200h: the real-mode vector BL (CX:DX), from the live table
dpmi_get_rm_vector:
        movzx   ebx, byte [ebp+F_EBX]
        mov     eax, [es:ebx*4]
        mov     [ebp+F_EDX], ax
        shr     eax, 16
        mov     [ebp+F_ECX], ax
        clc
        ret

; INT 31h AX=0201h: set the real-mode vector BL to CX:DX (noted in
; rm_vectors_set: the exit puts the vector back)
dpmi_set_rm_vector:
        movzx   ebx, byte [ebp+F_EBX]
        call    frame_cx_dx
        mov     [es:ebx*4], eax         ; one write: no interrupt sees half
        bts     [rm_vectors_set], ebx
        clc
        ret

; exception_index: CF clear and EBX = the frame's BL when it is below 32;
; CF set and AX = ERR_BAD_VALUE otherwise.
exception_index:
        movzx   ebx, byte [ebp+F_EBX]
        cmp     ebx, 32
        jb      .done                   ; CF set: below
        mov     ax, ERR_BAD_VALUE
        stc
        ret
.done:
        clc
        ret

; INT 31h AX=0202h: the exception handler BL (CX:EDX)
dpmi_get_exception:
        call    exception_index
        jc      .done
        mov     eax, [exc_handlers + ebx*8]
        mov     [ebp+F_EDX], eax
        mov     ax, [exc_handlers + ebx*8 + 4]
        mov     [ebp+F_ECX], ax
        clc
.done:
        ret

; INT 31h AX=0203h: set the exception handler BL to CX:EDX (kept for 0202h
; and the stub's fault handling)
dpmi_set_exception:
        call    exception_index
        jc      .done
        movzx   eax, word [ebp+F_ECX]
        cmp     ax, SEL_DATA32
        jne     .check
        mov     ax, SEL_CODE32
.check:
        call    code_selector
        jc      .bad
        mov     edx, [ebp+F_EDX]
        pushfd
        cli
        mov     [exc_handlers + ebx*8], edx
        mov     [exc_handlers + ebx*8 + 4], eax
        popfd
        clc
.done:
        ret
.bad:
        mov     ax, ERR_BAD_SEL
        ret

; INT 31h AX=0204h: the protected-mode vector BL (CX:EDX)
dpmi_get_vector:
        movzx   ebx, byte [ebp+F_EBX]
        call    get_pm_vector
        mov     [ebp+F_EDX], edx
        mov     [ebp+F_ECX], cx
        ret

; INT 31h AX=0205h: set the protected-mode vector BL to CX:EDX (CX a code
; selector, else 8022h)
dpmi_set_vector:
        movzx   ebx, byte [ebp+F_EBX]
        mov     cx, [ebp+F_ECX]
        mov     edx, [ebp+F_EDX]
        call    set_pm_vector
        ret

; --- real-mode calls ------------------------------------------------------------

; INT 31h AX=0300h/0301h/0302h: real-mode interrupt BL, far call with RETF,
; far call with an IRET frame; ES:EDI the register structure, which gets the
; results; SS:SP = 0 in it means the stub's real-mode stack. CX (words of
; the protected-mode stack to copy) must be 0.
dpmi_rm_call:
        PTR     edi, F_ES, F_EDI
        cmp     word [ebp+F_ECX], 0
        jne     .bad
        mov     bl, [ebp+F_EBX]
        mov     bh, RMC_INT
        cmp     byte [ebp+F_EAX], 01h
        jb      .call
        mov     bh, RMC_RETF
        je      .call
        mov     bh, RMC_IRET
.call:
        call    rm_call
        clc
        ret
.bad:
        mov     ax, ERR_BAD_VALUE
        stc
        ret

; --- the host -------------------------------------------------------------------

; INT 31h AX=0400h: version 0.90; BX flags: 32-bit programs, interrupts
; reflected in real mode, no virtual memory; CL the processor; DH, DL the
; real-mode interrupt controller bases
dpmi_version:
        mov     word [ebp+F_EAX], 005Ah
        mov     word [ebp+F_EBX], 0003h
        call    cpu_family
        mov     [ebp+F_ECX], al
        mov     word [ebp+F_EDX], 0870h
        clc
        ret

; cpu_family: AL = 3 (386), 4 (486), 5, or 6 (a Pentium Pro or later), from
; the flags a 386 cannot change and CPUID. Preserves the rest but EAX.
cpu_family:
        push    ebx
        push    ecx
        push    edx
        mov     ebx, 00040000h          ; AC: a 486 can toggle it
        call    .toggles
        mov     al, 3
        jz      .done
        mov     ebx, 00200000h          ; ID: CPUID is there
        call    .toggles
        mov     al, 4
        jz      .done
        mov     eax, 1
        cpuid
        shr     eax, 8
        and     al, 0Fh
        cmp     al, 6
        jbe     .done
        mov     al, 6
.done:
        pop     edx
        pop     ecx
        pop     ebx
        ret
; .toggles: ZF clear when the EFLAGS bit in EBX can be changed.
.toggles:
        pushfd
        pushfd
        pop     eax
        mov     ecx, eax
        xor     eax, ebx
        push    eax
        popfd
        pushfd
        pop     eax
        popfd
        xor     eax, ecx
        test    eax, ebx
        ret

; INT 31h AX=0500h: free memory information (ES:EDI, 48 bytes; what is not
; known is -1)
dpmi_free_info:
        PTR     edi, F_ES, F_EDI
        push    edi
        mov     eax, -1
        mov     ecx, 12
        rep     stosd
        pop     edi
        call    heap_info
        mov     [es:edi], eax           ; largest block
        shr     eax, 12
        mov     [es:edi+04h], eax       ; largest in pages, unlocked
        mov     [es:edi+08h], eax       ; ... and locked
        shr     ecx, 12
        mov     [es:edi+0Ch], ecx       ; pages of linear space
        mov     [es:edi+18h], ecx       ; physical pages
        shr     edx, 12
        mov     [es:edi+10h], edx       ; unlocked pages
        mov     [es:edi+14h], edx       ; free pages
        mov     [es:edi+1Ch], edx       ; free linear pages
        clc
        ret

; frame_bx_cx / frame_si_di: EAX = the frame's BX:CX / SI:DI. Preserve the rest.
frame_bx_cx:
        mov     ax, [ebp+F_EBX]
        shl     eax, 16
        mov     ax, [ebp+F_ECX]
        ret
frame_si_di:
        mov     ax, [ebp+F_ESI]
        shl     eax, 16
        mov     ax, [ebp+F_EDI]
        ret

; block_answer: the frame's BX:CX = EAX (the address), SI:DI = EDX (handle).
block_answer:
        mov     [ebp+F_ECX], ax
        shr     eax, 16
        mov     [ebp+F_EBX], ax
        mov     [ebp+F_EDI], dx
        shr     edx, 16
        mov     [ebp+F_ESI], dx
        clc
        ret

; INT 31h AX=0501h: allocate a memory block of BX:CX bytes (BX:CX the
; address, SI:DI the handle); zero-filled
dpmi_alloc_block:
        call    frame_bx_cx
        call    heap_alloc
        jnc     block_answer
        ret

; INT 31h AX=0502h: free the memory block SI:DI
dpmi_free_block:
        call    frame_si_di
        mov     edx, eax
        call    heap_free
        ret

; INT 31h AX=0503h: resize the memory block SI:DI to BX:CX bytes, keeping the
; contents (BX:CX the new address, SI:DI the handle)
dpmi_resize_block:
        call    frame_si_di
        mov     edx, eax
        call    frame_bx_cx
        push    edx
        call    heap_resize
        pop     edx
        jnc     block_answer
        ret

; INT 31h AX=0604h: page size (BX:CX = 4096)
dpmi_page_size:
        mov     word [ebp+F_EBX], 0
        mov     word [ebp+F_ECX], 1000h
        clc
        ret

; INT 31h AX=0900h/0901h/0902h: disable, enable, get the virtual interrupt
; state (AL the state before)
dpmi_virt_if:
        mov     cl, [ebp+F_EAX]         ; 00h disable, 01h enable, 02h get
        mov     al, [virt_if]
        mov     [ebp+F_EAX], al
        cmp     cl, 02h
        je      .done
        mov     [virt_if], cl
.done:
        clc
        ret

; INT 31h AX=0E00h: coprocessor status (AX: a 387-class unit present, enabled)
dpmi_fpu_status:
        mov     word [ebp+F_EAX], 0045h
        clc
        ret
