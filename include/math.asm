; ===========================================================================
; math.asm - number functions
;
; RND uses three 16-bit generators (Rand1, Rand2, Rand3) combined as one:
; each one steps as seed = seed * a mod m (a, m = 171, 30269; 172, 30307;
; 170, 30323), and the fraction seed / m of the three, summed modulo 1,
; scaled to the limit, is the result. RANDOMIZE n sets Rand3 = n,
; Rand1 = n / 3 and Rand2 = 2 * Rand1; a seed of 0 (or a multiple of its m)
; is taken as 1, so every seed gives a working sequence. Without RANDOMIZE
; every run gives the same sequence.
;
; Routines for compiled code:
;   $ABS    absolute value            EAX -> EAX ("ABS" in the language)
;   SGN     sign: -1, 0 or 1          EAX -> EAX
;   RND     random number 0 to n - 1  AX n (unsigned) -> EAX (0 when n is 0)
; Internal routines of the library:
;   rt_RandStep  step one of the three generators
; ===========================================================================
; ---------------------------------------------------------------------------
; $ABS: absolute value (the name ABS itself is an assembler keyword)
;  IN:  EAX signed number
;  OUT: EAX its absolute value (80000000h stays 80000000h)
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
$ABS:
        test    eax, eax
        jns     .done
        neg     eax
.done:
        ret
; ---------------------------------------------------------------------------
; SGN: sign of a number
;  IN:  EAX signed number
;  OUT: EAX -1 when negative, 0 when zero, 1 when positive
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
SGN:
        test    eax, eax
        jz      .done
        mov     eax, 1
        jg      .done                   ; flags still those of the test
        neg     eax
.done:
        ret
; ---------------------------------------------------------------------------
; RND: the next random number below a limit
;  IN:  AX limit n, read as unsigned 16 bits
;  OUT: EAX a number from 0 to n - 1, evenly spread; 0 when n is 0
;  Preserves: all other registers; Rand1, Rand2 and Rand3 step on
;  Failure: none
; ---------------------------------------------------------------------------
RND:
        push    ebx
        push    ecx
        push    edx
        push    esi
        movzx   esi, ax                 ; the limit
        xor     ebx, ebx                ; sum of the three fractions
        mov     eax, Rand1
        mov     ecx, 30269
        mov     edx, 171
        call    rt_RandStep
        mov     eax, Rand2
        mov     ecx, 30307
        mov     edx, 172
        call    rt_RandStep
        mov     eax, Rand3
        mov     ecx, 30323
        mov     edx, 170
        call    rt_RandStep
        mov     eax, ebx
        mul     esi                     ; EDX = fraction * limit, whole part
        mov     eax, edx
        pop     esi
        pop     edx
        pop     ecx
        pop     ebx
        ret
; rt_RandStep: step one generator. IN: EAX address of its 16-bit seed,
; ECX modulus, EDX multiplier, EBX sum so far. OUT: EBX += new seed / m as a
; 32-bit binary fraction (wrapping is the modulo 1). Changes EAX, EDX.
rt_RandStep:
        push    edi
        push    edx
        mov     edi, eax
        movzx   eax, word [edi]
        xor     edx, edx
        div     ecx                     ; a seed set by RANDOMIZE may be >= m
        mov     eax, edx
        test    eax, eax
        jnz     .seeded
        mov     eax, 1                  ; 0 would stay 0 for ever
.seeded:
        pop     edx
        mul     edx
        div     ecx                     ; EDX:EAX < 2^32 * m: no overflow
        mov     [edi], dx
        xor     eax, eax
        div     ecx                     ; EDX:0 / m = seed * 2^32 / m
        add     ebx, eax
        pop     edi
        ret
