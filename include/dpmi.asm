; ===========================================================================
; dpmi.asm - the calls to the DPMI host (INT 31h)
;
; Only these routines talk to the host about memory; mem.asm builds the
; program's blocks on them. Sizes and addresses are split into the 16-bit
; register pairs that the DPMI functions use (BX:CX, SI:DI).
;
; Routines for compiled code:
;   GetVect         GETVECT(n): 0204h, the handler's offset    AL n -> EAX
;   SetVect         SETVECT n, handler: 0205h                  BL n, EDX handler
;
; Internal routines of the library:
;   rt_DpmiAlloc    0501h allocate memory block
;   rt_DpmiFree     0502h free memory block
;   rt_DpmiResize   0503h resize memory block
; ===========================================================================
; ---------------------------------------------------------------------------
; GetVect: GETVECT(n), the offset of the handler of interrupt n (DPMI 0204h).
; The handler's selector is kept with it, for SetVect: a BASIC number holds
; the offset alone, and the host's own handlers lie in segments of their own.
;  IN:  AL the interrupt number
;  OUT: EAX the handler's offset
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
GetVect:
        push    ebx
        push    ecx
        push    edx
        movzx   ebx, al
        mov     ax, 0204h
        int     31h
        mov     [rt_VectOffset + ebx*4], edx
        mov     [rt_VectSelector + ebx*2], cx
        mov     eax, edx
        pop     edx
        pop     ecx
        pop     ebx
        ret
; ---------------------------------------------------------------------------
; SetVect: SETVECT n, handler (DPMI 0205h). A handler offset that GetVect
; gave (for any interrupt) is that handler again, with the selector read
; with it; any other offset is code of the program (CS).
;  IN:  BL the interrupt number, EDX the handler's offset
;  OUT: -
;  Preserves: all registers
;  Failure: none (the host keeps the old handler if it refuses)
; ---------------------------------------------------------------------------
SetVect:
        push    eax
        push    ecx
        push    esi
        mov     cx, cs
        xor     esi, esi
.find:
        cmp     word [rt_VectSelector + esi*2], 0
        je      .next
        cmp     [rt_VectOffset + esi*4], edx
        jne     .next
        mov     cx, [rt_VectSelector + esi*2]
        jmp     .set
.next:
        inc     esi
        cmp     esi, 256
        jb      .find
.set:
        mov     ax, 0205h
        int     31h
        pop     esi
        pop     ecx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_DpmiAlloc: DPMI 0501h, allocate a memory block
;  IN:  EAX size in bytes
;  OUT: CF clear, EAX linear address, SI and DI the DPMI handle;
;       CF set when the host refuses (SI, DI unchanged then)
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_DpmiAlloc:
        push    ebx
        push    ecx
        push    esi
        push    edi
        mov     ecx, eax
        mov     ebx, eax
        shr     ebx, 16
        mov     ax, 0501h
        int     31h
        jc      .refused
        shl     ebx, 16
        mov     bx, cx
        mov     eax, ebx
        add     esp, 8                  ; SI, DI are results
        pop     ecx
        pop     ebx
        clc
        ret
.refused:
        pop     edi
        pop     esi
        pop     ecx
        pop     ebx
        stc
        ret
; ---------------------------------------------------------------------------
; rt_DpmiFree: DPMI 0502h, free a memory block
;  IN:  SI and DI the DPMI handle
;  OUT: CF set when the host refuses
;  Preserves: all registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_DpmiFree:
        push    eax
        mov     ax, 0502h
        int     31h
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_DpmiResize: DPMI 0503h, resize a memory block; the contents are kept
;  IN:  EAX new size in bytes, SI and DI the DPMI handle
;  OUT: CF clear, EAX new linear address, SI and DI the new handle;
;       CF set when the host refuses (the old block stays as it was)
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_DpmiResize:
        push    ebx
        push    ecx
        mov     ecx, eax
        mov     ebx, eax
        shr     ebx, 16
        mov     ax, 0503h
        int     31h
        jc      .refused
        shl     ebx, 16
        mov     bx, cx
        mov     eax, ebx
        pop     ecx
        pop     ebx
        clc
        ret
.refused:
        pop     ecx
        pop     ebx
        stc
        ret
