; ===========================================================================
; mem.asm - memory blocks and memory copy/fill
;
; Every block comes from the DPMI host (dpmi.asm) with a 20-byte header in
; front of the address the program sees:
;   +0  linear address of the next block's header (0 ends the list)
;   +4  size the program asked for, in bytes
;   +8  DPMI handle: SI at +8, DI at +10
;   +12 'OVBK' while the block is live
;   +16 element size of a string array's block (AllocStrings), else 0
; The headers form the list at [rt_BlockList], so the string routines can
; find the block a string lies in and keep every write inside it, and inside
; its own element when the block holds a string array.
; The handle a program keeps (SI, DI) is the DPMI handle itself.
;
; Routines for compiled code:
;   AllocBlock       new zero-filled block   EAX size -> EAX address, SI, DI
;   AllocStrings     block of a string array EDX:EAX size, EBX element count
;                                            -> EAX address, SI, DI
;   ChangeBlockSize  resize, keep contents   EAX size, SI, DI -> same
;   FreeBlock        give a block back       SI, DI
;   Memcopy          copy bytes              EAX source, EBX dest, ECX count
;   Memcopyw         copy 16-bit words       EAX source, EBX dest, ECX count
;   Memcopyd         copy 32-bit words       EAX source, EBX dest, ECX count
;   Memfill          fill bytes              EAX value, EBX address, ECX count
;   Memfillw         fill 16-bit words       EAX value, EBX address, ECX count
;   Memfilld         fill 32-bit words       EAX value, EBX address, ECX count
; Internal routines of the library:
;   rt_FindBlock     the block an address lies in
;   rt_FindRoom      room up to the end of an element or block
;   rt_FindHandle    the block a handle names
;   rt_CopyScaled    the common part of the three Memcopy routines
; ===========================================================================
; ---------------------------------------------------------------------------
; AllocBlock: allocate a zero-filled memory block
;  IN:  EAX size in bytes
;  OUT: EAX address of the block, SI and DI its handle
;  Preserves: all other registers
;  Failure: a negative or oversized size, or no memory left, ends the program
; ---------------------------------------------------------------------------
AllocBlock:
        push    ebx
        push    ecx
        push    edx
        cmp     eax, RT_MAXSIZE
        ja      .fail                   ; unsigned: negative sizes too
        mov     edx, eax
        add     eax, RT_HDR
        call    rt_DpmiAlloc
        jc      .fail
        mov     ebx, [rt_BlockList]
        mov     [eax], ebx
        mov     [eax+4], edx
        mov     [eax+8], si
        mov     [eax+10], di
        mov     dword [eax+12], RT_MAGIC
        mov     dword [eax+16], 0       ; one string or a numeric array
        mov     [rt_BlockList], eax
        push    edi
        push    eax
        lea     edi, [eax+RT_HDR]
        mov     ecx, edx
        xor     eax, eax
        rep     stosb                   ; the host need not clear new memory
        pop     eax
        pop     edi
        add     eax, RT_HDR
        pop     edx
        pop     ecx
        pop     ebx
        ret
.fail:
        mov     esi, rt_MsgNoMem
        xor     edi, edi
        jmp     rt_Error
; ---------------------------------------------------------------------------
; AllocStrings: allocate the zero-filled block of a string array and note its
; element size, so that a string written into an element stays inside it
;  IN:  EDX:EAX size in bytes (element count times element size, as MUL
;       leaves it), EBX element count
;  OUT: EAX address of the block, SI and DI its handle
;  Preserves: all other registers
;  Failure: a size that needs more than 32 bits, a negative or oversized
;           size, or no memory left, ends the program
; ---------------------------------------------------------------------------
AllocStrings:
        test    edx, edx
        jnz     AllocBlock.fail         ; the product did not fit 32 bits
        push    edx
        push    eax
        test    ebx, ebx
        jz      .sized                  ; no elements: element size 0
        div     ebx                     ; EAX = element size
        mov     edx, eax
.sized:
        pop     eax
        call    AllocBlock
        mov     [eax-RT_HDR+16], edx
        pop     edx
        ret
; ---------------------------------------------------------------------------
; ChangeBlockSize: change the size of a block; the contents are kept up to
; the smaller of both sizes, and what the block gains is zero-filled
;  IN:  EAX new size in bytes, SI and DI the handle
;  OUT: EAX new address of the block, SI and DI its new handle
;  Preserves: all other registers
;  Failure: a handle of no block, a negative or oversized size, or no memory
;           ends the program
; ---------------------------------------------------------------------------
ChangeBlockSize:
        push    ebx
        push    ecx
        push    edx
        cmp     eax, RT_MAXSIZE
        ja      .fail
        mov     edx, eax                ; new size
        call    rt_FindHandle           ; EAX header, EBX link to it
        jc      .nohandle
        mov     dword [rt_BlockHint], 0 ; the block may move
        mov     ecx, [eax+4]            ; old size
        push    ebx
        push    ecx
        lea     eax, [edx+RT_HDR]
        call    rt_DpmiResize
        pop     ecx
        pop     ebx
        jc      .fail
        mov     [ebx], eax              ; the block may have moved
        mov     [eax+4], edx
        mov     [eax+8], si
        mov     [eax+10], di
        cmp     edx, ecx
        jbe     .done
        push    edi
        push    eax
        lea     edi, [eax+RT_HDR+ecx]
        sub     edx, ecx
        mov     ecx, edx
        xor     eax, eax
        rep     stosb
        pop     eax
        pop     edi
.done:
        add     eax, RT_HDR
        pop     edx
        pop     ecx
        pop     ebx
        ret
.fail:
        mov     esi, rt_MsgNoMem
        xor     edi, edi
        jmp     rt_Error
.nohandle:
        mov     esi, rt_MsgNoBlock
        xor     edi, edi
        jmp     rt_Error
; ---------------------------------------------------------------------------
; FreeBlock: give a block back to the host
;  IN:  SI and DI the handle
;  OUT: -
;  Preserves: all registers
;  Failure: none; a handle that names no block of this program is ignored,
;           so freeing twice does no harm
; ---------------------------------------------------------------------------
FreeBlock:
        push    eax
        push    ebx
        push    ecx
        call    rt_FindHandle
        jc      .done
        mov     ecx, [eax]
        mov     [ebx], ecx              ; unlink
        mov     dword [eax+12], 0
        mov     dword [rt_BlockHint], 0
        call    rt_DpmiFree
.done:
        pop     ecx
        pop     ebx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_FindBlock: the memory block that holds the 4 bytes at an address
;  IN:  EAX address
;  OUT: CF clear, ECX = bytes from EAX to the end of the block and
;       [rt_BlockHint] = its header; CF set when no block holds the address
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_FindBlock:
        push    ebx
        mov     ebx, [rt_BlockHint]     ; a loop mostly writes the same string
        test    ebx, ebx
        jz      .list
        mov     ecx, eax
        sub     ecx, ebx
        sub     ecx, RT_HDR             ; offset inside the block
        jb      .list
        cmp     ecx, [ebx+4]
        jb      .found
.list:
        mov     ebx, [rt_BlockList]
.next:
        test    ebx, ebx
        jz      .none
        mov     ecx, eax
        sub     ecx, ebx
        sub     ecx, RT_HDR
        jb      .skip
        cmp     ecx, [ebx+4]
        jb      .found
.skip:
        mov     ebx, [ebx]
        jmp     .next
.found:
        mov     [rt_BlockHint], ebx
        neg     ecx
        add     ecx, [ebx+4]
        pop     ebx
        clc
        ret
.none:
        pop     ebx
        stc
        ret
; ---------------------------------------------------------------------------
; rt_FindRoom: the room a string or a transfer has from an address on: up to
; the end of the memory block, and in a string array's block up to the end
; of the element the address lies in
;  IN:  EAX address
;  OUT: CF clear and ECX = bytes from EAX to the end of the element (or of
;       the block); CF set when no block holds the address
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_FindRoom:
        call    rt_FindBlock
        jc      .done
        push    eax
        push    ebx
        push    edx
        mov     ebx, [rt_BlockHint]     ; the header rt_FindBlock found
        mov     ebx, [ebx+16]
        test    ebx, ebx
        jz      .whole                  ; no elements: the whole block
        push    ecx
        mov     ecx, [rt_BlockHint]
        sub     eax, ecx
        sub     eax, RT_HDR             ; offset inside the block
        xor     edx, edx
        div     ebx                     ; EDX = offset inside the element
        pop     ecx
        sub     ebx, edx                ; bytes to the end of the element
        cmp     ebx, ecx
        jae     .whole
        mov     ecx, ebx
.whole:
        pop     edx
        pop     ebx
        pop     eax
        clc
.done:
        ret
; ---------------------------------------------------------------------------
; rt_FindHandle: the block that a handle names
;  IN:  SI and DI the handle
;  OUT: CF clear, EAX = the block's header, EBX = the cell that points to the
;       header (rt_BlockList or the previous header's next field);
;       CF set when no block has that handle
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_FindHandle:
        mov     ebx, rt_BlockList
.next:
        mov     eax, [ebx]
        test    eax, eax
        jz      .none
        cmp     [eax+8], si
        jne     .skip
        cmp     [eax+10], di
        jne     .skip
        clc
        ret
.skip:
        mov     ebx, eax                ; the next field is at offset 0
        jmp     .next
.none:
        stc
        ret
; ---------------------------------------------------------------------------
; Memcopy, Memcopyw, Memcopyd: copy memory; overlapping areas are copied as
; if through a buffer
;  IN:  EAX source address, EBX destination address, ECX count of bytes,
;       16-bit words or 32-bit words (0 or less: nothing)
;  OUT: -
;  Preserves: all registers
;  Failure: none (the addresses are the program's business)
; ---------------------------------------------------------------------------
Memcopyd:
        push    ecx
        shl     ecx, 2
        jmp     rt_CopyScaled
Memcopyw:
        push    ecx
        shl     ecx, 1
        jmp     rt_CopyScaled
Memcopy:
        push    ecx
rt_CopyScaled:
        push    esi
        push    edi
        test    ecx, ecx
        jle     .done
        mov     esi, eax
        mov     edi, ebx
        cmp     esi, edi
        jae     .forward
        lea     esi, [eax+ecx-1]
        cmp     esi, edi
        jb      .reset                  ; no overlap
        lea     edi, [ebx+ecx-1]
        std
        rep     movsb
        cld
        jmp     .done
.reset:
        mov     esi, eax
.forward:
        rep     movsb
.done:
        pop     edi
        pop     esi
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; Memfill, Memfillw, Memfilld: fill memory with a value
;  IN:  EAX value (its low 8, 16 or 32 bits), EBX address, ECX count of
;       bytes, 16-bit words or 32-bit words (0 or less: nothing)
;  OUT: -
;  Preserves: all registers
;  Failure: none (the address is the program's business)
; ---------------------------------------------------------------------------
Memfill:
        push    ecx
        push    edi
        mov     edi, ebx
        test    ecx, ecx
        jle     .done
        rep     stosb
.done:
        pop     edi
        pop     ecx
        ret
Memfillw:
        push    ecx
        push    edi
        mov     edi, ebx
        test    ecx, ecx
        jle     .done
        rep     stosw
.done:
        pop     edi
        pop     ecx
        ret
Memfilld:
        push    ecx
        push    edi
        mov     edi, ebx
        test    ecx, ecx
        jle     .done
        rep     stosd
.done:
        pop     edi
        pop     ecx
        ret
