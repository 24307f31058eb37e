; ===========================================================================
; xmem.asm - the memory blocks of DPMI 0500h-0503h: the extended memory after
; the program (mem_free_lo .. mem_free_hi)
;
; The blocks are kept in a table at the top of that memory (out of the
; program's way below it), one entry per block, sorted by address:
;   +0 address, +4 size the program asked for, +8 handle (never 0)
; A block of 4 KiB or more starts on a 4 KiB boundary and takes whole pages;
; a smaller one starts on a 16-byte boundary and takes whole paragraphs. A new
; block, and what a resize adds, reads as zero; a resize keeps the contents
; and moves the block when it cannot grow where it is. Sizes are checked
; before they are rounded, so no size wraps around.
;
; Routines:
;   heap_alloc, heap_free, heap_resize, heap_info  (the four functions)
;   heap_init, heap_round, heap_place, heap_insert, heap_remove, heap_find
; ===========================================================================
BITS 32

HEAP_ENTRY      equ 12          ; bytes of a table entry
HEAP_MAX_BLOCKS equ 8192        ; entries of the table at most
ERR_NO_MEMORY   equ 8013h       ; DPMI: not enough memory
ERR_BAD_VALUE   equ 8021h       ; DPMI: invalid value (a size of 0)
ERR_BAD_HANDLE  equ 8023h       ; DPMI: invalid handle

; ---------------------------------------------------------------------------
; heap_init: place the table at the top of the free memory (once)
;  IN:  -   OUT: heap_lo, heap_hi, heap_tbl, heap_cap set   Preserves: all
; ---------------------------------------------------------------------------
heap_init:
        cmp     byte [heap_ready], 0
        jne     .done
        pushad
        mov     byte [heap_ready], 1
        mov     eax, [mem_free_lo]
        mov     edx, [mem_free_hi]
        mov     [heap_lo], eax
        mov     [heap_hi], eax          ; empty unless there is room
        xor     ecx, ecx
        sub     edx, eax
        jbe     .store
        mov     ecx, edx                ; a table of at most 1/21 of the memory
        shr     ecx, 8
        cmp     ecx, HEAP_MAX_BLOCKS
        jbe     .cap
        mov     ecx, HEAP_MAX_BLOCKS
.cap:
        imul    ebx, ecx, HEAP_ENTRY
        add     ebx, 4095
        and     ebx, ~4095
        mov     eax, [mem_free_hi]
        sub     eax, ebx
        mov     [heap_tbl], eax
        mov     [heap_hi], eax
.store:
        mov     [heap_cap], ecx
        popad
.done:
        ret

; ---------------------------------------------------------------------------
; heap_round: the bytes a block of EAX bytes takes, and its alignment
;  IN:  EAX size (not 0)
;  OUT: CF clear, EAX rounded size, ECX alignment - 1 (4095 or 15);
;       CF set when the rounded size does not fit in 32 bits
;  Preserves: all other registers
; ---------------------------------------------------------------------------
heap_round:
        mov     ecx, 15
        cmp     eax, 4096
        jb      .round
        mov     ecx, 4095
.round:
        add     eax, ecx
        jc      .done
        not     ecx
        and     eax, ecx
        not     ecx
.done:
        ret

; ---------------------------------------------------------------------------
; heap_place: the first gap between blocks that holds EAX bytes
;  IN:  EAX rounded size, ECX alignment - 1
;  OUT: CF clear, EAX address, EBX the index where its entry goes;
;       CF set when no gap is large enough
;  Preserves: all other registers
; ---------------------------------------------------------------------------
heap_place:
        push    edx
        push    esi
        push    edi
        push    ebp
        mov     ebp, eax                ; size wanted
        mov     edx, [heap_lo]          ; end of the block before the gap
        xor     ebx, ebx
        mov     esi, [heap_tbl]
.gap:
        mov     edi, [heap_hi]          ; start of the block after the gap
        cmp     ebx, [heap_count]
        jae     .fit
        mov     edi, [es:esi]
.fit:
        mov     eax, edx
        add     eax, ecx
        jc      .full
        not     ecx
        and     eax, ecx                ; the gap's first aligned address
        not     ecx
        cmp     eax, edi
        ja      .next
        push    edi
        sub     edi, eax
        cmp     edi, ebp
        pop     edi
        jae     .found
.next:
        cmp     ebx, [heap_count]
        jae     .full
        mov     eax, [es:esi+4]         ; this block's end
        push    ecx
        call    heap_round
        pop     ecx
        mov     edx, [es:esi]
        add     edx, eax
        inc     ebx
        add     esi, HEAP_ENTRY
        jmp     .gap
.found:
        clc
        jmp     .done
.full:
        stc
.done:
        pop     ebp
        pop     edi
        pop     esi
        pop     edx
        ret

; ---------------------------------------------------------------------------
; heap_insert: a new entry at index EBX (the entries from there move up)
;  IN:  EBX index, EAX address, EDX size, ESI handle; heap_count < heap_cap
;  OUT: the entry in the table, heap_count + 1
;  Preserves: all registers
; ---------------------------------------------------------------------------
heap_insert:
        pushad
        mov     ecx, [heap_count]
        sub     ecx, ebx                ; entries to move
        imul    ecx, ecx, HEAP_ENTRY / 4
        imul    edi, [heap_count], HEAP_ENTRY
        add     edi, [heap_tbl]
        add     edi, HEAP_ENTRY - 4     ; the last dword of the new last entry
        push    esi
        lea     esi, [edi - HEAP_ENTRY]
        push    ds
        push    es
        pop     ds
        std
        rep     movsd
        cld
        pop     ds
        pop     esi
        imul    edi, ebx, HEAP_ENTRY
        add     edi, [heap_tbl]
        mov     [es:edi], eax
        mov     [es:edi+4], edx
        mov     [es:edi+8], esi
        inc     dword [heap_count]
        popad
        ret

; ---------------------------------------------------------------------------
; heap_remove: take the entry at index EBX out (the entries after it move down)
;  IN:  EBX index < heap_count   OUT: heap_count - 1   Preserves: all registers
; ---------------------------------------------------------------------------
heap_remove:
        pushad
        dec     dword [heap_count]
        mov     ecx, [heap_count]
        sub     ecx, ebx
        imul    ecx, ecx, HEAP_ENTRY / 4
        imul    edi, ebx, HEAP_ENTRY
        add     edi, [heap_tbl]
        lea     esi, [edi + HEAP_ENTRY]
        push    ds
        push    es
        pop     ds
        rep     movsd
        pop     ds
        popad
        ret

; ---------------------------------------------------------------------------
; heap_find: the entry of a handle
;  IN:  EDX handle
;  OUT: CF clear, EBX its index, ESI the entry's flat address; CF set and
;       AX = ERR_BAD_HANDLE when no block has it
;  Preserves: all other registers
; ---------------------------------------------------------------------------
heap_find:
        xor     ebx, ebx
        mov     esi, [heap_tbl]
        test    edx, edx
        jz      .none
.next:
        cmp     ebx, [heap_count]
        jae     .none
        cmp     [es:esi+8], edx
        je      .found                  ; CF clear
        inc     ebx
        add     esi, HEAP_ENTRY
        jmp     .next
.none:
        mov     ax, ERR_BAD_HANDLE
        stc
.found:
        ret

; ---------------------------------------------------------------------------
; heap_alloc: a new zero-filled block
;  IN:  EAX size
;  OUT: CF clear, EAX address, EDX handle; CF set and AX = ERR_BAD_VALUE
;       (size 0) or ERR_NO_MEMORY
;  Preserves: EBP
; ---------------------------------------------------------------------------
heap_alloc:
        call    heap_init
        mov     edx, eax
        test    eax, eax
        jz      .bad_value
        call    heap_round
        jc      .no_memory
        mov     edi, [heap_count]
        cmp     edi, [heap_cap]
        jae     .no_memory
        push    eax
        call    heap_place
        pop     ecx                     ; the rounded size
        jc      .no_memory
        call    new_handle
        call    heap_insert
        push    eax
        mov     edi, eax
        xor     eax, eax
        shr     ecx, 2
        rep     stosd
        pop     eax
        mov     edx, esi
        clc
        ret
.bad_value:
        mov     ax, ERR_BAD_VALUE
        stc
        ret
.no_memory:
        mov     ax, ERR_NO_MEMORY
        stc
        ret

; new_handle: ESI = a handle no block has had (never 0). Preserves the rest.
new_handle:
        inc     dword [heap_last_handle]
        jz      new_handle
        mov     esi, [heap_last_handle]
        ret

; ---------------------------------------------------------------------------
; heap_free: give a block back
;  IN:  EDX handle   OUT: CF clear; CF set and AX = ERR_BAD_HANDLE
; ---------------------------------------------------------------------------
heap_free:
        call    heap_init
        call    heap_find
        jc      .done
        call    heap_remove
.done:
        ret

; ---------------------------------------------------------------------------
; heap_resize: change a block's size, keeping its contents; it grows where it
; is when the room after it allows, else it moves (its own room counting as
; free)
;  IN:  EAX new size, EDX handle
;  OUT: CF clear, EAX address (the handle stays); CF set and AX =
;       ERR_BAD_HANDLE, ERR_BAD_VALUE (size 0) or ERR_NO_MEMORY, the block
;       as it was
;  Preserves: EBP
; ---------------------------------------------------------------------------
R_ADDR          equ -4          ; the block's address
R_OLD           equ -8          ; its size
R_NEW           equ -12         ; the size asked for
R_ROUND         equ -16         ; the bytes the new size takes
R_ALIGN         equ -20         ; their alignment - 1
R_HANDLE        equ -24
R_INDEX         equ -28         ; the block's index in the table
heap_resize:
        call    heap_init
        push    ebp
        mov     ebp, esp
        sub     esp, 28
        mov     [ebp+R_NEW], eax
        mov     [ebp+R_HANDLE], edx
        call    heap_find
        jc      .leave
        mov     [ebp+R_INDEX], ebx
        mov     eax, [es:esi]
        mov     [ebp+R_ADDR], eax
        mov     eax, [es:esi+4]
        mov     [ebp+R_OLD], eax
        mov     eax, [ebp+R_NEW]
        mov     cx, ERR_BAD_VALUE
        test    eax, eax
        jz      .refuse
        call    heap_round
        mov     [ebp+R_ROUND], eax
        mov     [ebp+R_ALIGN], ecx
        mov     cx, ERR_NO_MEMORY
        jc      .refuse
        mov     edi, [heap_hi]          ; the room up to the next block
        lea     eax, [ebx+1]
        cmp     eax, [heap_count]
        jae     .room
        mov     edi, [es:esi+HEAP_ENTRY]
.room:
        sub     edi, [ebp+R_ADDR]
        cmp     edi, [ebp+R_ROUND]
        jb      .move
        mov     eax, [ebp+R_NEW]        ; it fits where it is
        mov     [es:esi+4], eax
        mov     eax, [ebp+R_ADDR]
        jmp     .zero
.move:
        call    heap_remove
        mov     eax, [ebp+R_ROUND]
        mov     ecx, [ebp+R_ALIGN]
        call    heap_place
        jc      .no_room
        mov     edx, [ebp+R_NEW]
        mov     esi, [ebp+R_HANDLE]
        call    heap_insert
        mov     edi, eax
        mov     esi, [ebp+R_ADDR]
        call    kept_bytes
        call    flat_move
.zero:                                  ; EAX = the address
        call    kept_bytes
        lea     edi, [eax + ecx]
        neg     ecx
        add     ecx, [ebp+R_ROUND]
        push    eax
        xor     eax, eax
        rep     stosb
        pop     eax
        clc
.leave:
        mov     esp, ebp
        pop     ebp
        ret
.no_room:                               ; back where it was
        mov     ebx, [ebp+R_INDEX]
        mov     eax, [ebp+R_ADDR]
        mov     edx, [ebp+R_OLD]
        mov     esi, [ebp+R_HANDLE]
        call    heap_insert
        mov     cx, ERR_NO_MEMORY
.refuse:
        mov     ax, cx
        stc
        jmp     .leave

; kept_bytes: ECX = the smaller of the old and the new size (heap_resize's
; frame). Preserves the rest.
kept_bytes:
        mov     ecx, [ebp+R_OLD]
        cmp     ecx, [ebp+R_NEW]
        jbe     .done
        mov     ecx, [ebp+R_NEW]
.done:
        ret

; ---------------------------------------------------------------------------
; flat_move: copy ECX bytes from flat ESI to flat EDI; the two may overlap
;  Preserves: EAX, EBX, EDX, EBP; the direction flag clear
; ---------------------------------------------------------------------------
flat_move:
        cmp     edi, esi
        jbe     flat_copy               ; forwards is safe
        push    ds
        push    es
        pop     ds
        lea     esi, [esi + ecx - 1]
        lea     edi, [edi + ecx - 1]
        std
        rep     movsb
        cld
        pop     ds
        ret

; ---------------------------------------------------------------------------
; heap_info: the largest free block and the free bytes in all
;  IN:  -
;  OUT: EAX largest block that can be allocated, EDX free bytes in all,
;       ECX bytes the blocks may use in all (free or not)
;  Preserves: EBX, ESI, EDI, EBP
; ---------------------------------------------------------------------------
heap_info:
        call    heap_init
        push    ebx
        push    esi
        push    edi
        xor     eax, eax                ; largest gap
        xor     edx, edx                ; sum of the gaps
        mov     edi, [heap_lo]          ; end of the block before the gap
        mov     esi, [heap_tbl]
        xor     ebx, ebx
.gap:
        mov     ecx, [heap_hi]
        cmp     ebx, [heap_count]
        jae     .measure
        mov     ecx, [es:esi]
.measure:
        push    eax
        call    gap_largest
        add     edx, ecx                ; the gap's bytes
        sub     edx, edi
        cmp     eax, [esp]
        jae     .larger
        mov     eax, [esp]
.larger:
        add     esp, 4
.advance:
        cmp     ebx, [heap_count]
        jae     .done
        push    eax
        mov     eax, [es:esi+4]
        call    heap_round
        mov     edi, [es:esi]
        add     edi, eax
        pop     eax
        inc     ebx
        add     esi, HEAP_ENTRY
        jmp     .gap
.done:
        mov     ecx, [heap_hi]
        sub     ecx, [heap_lo]
        pop     edi
        pop     esi
        pop     ebx
        ret

; gap_largest: the largest block heap_place can put into the gap [EDI, ECX)
; (4 KiB aligned when it is 4 KiB or more). OUT: EAX. Preserves the rest.
gap_largest:
        lea     eax, [edi + 4095]
        and     eax, ~4095
        cmp     eax, ecx
        ja      .small
        neg     eax
        add     eax, ecx
        and     eax, ~4095
        cmp     eax, 4096
        jae     .done
.small:
        lea     eax, [edi + 15]
        and     eax, ~15
        cmp     eax, ecx
        ja      .none
        neg     eax
        add     eax, ecx
        and     eax, ~15
        cmp     eax, 4096 - 16
        jbe     .done
        mov     eax, 4096 - 16
        ret
.none:
        xor     eax, eax
.done:
        ret
