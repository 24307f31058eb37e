; ===========================================================================
; sprite.asm - sprites: rectangles of pixels kept in memory
;
; Sprite layout (what VGet writes and VPut and VSPut read):
;   offset 0   16 bits  width w in pixels (1 to 65535)
;   offset 2   16 bits  height h in pixels (1 to 65535)
;   offset 4   w * h    colour bytes, row after row from the top left
;                       corner, w bytes a row with no gap between rows
; so a sprite takes 4 + w * h bytes, whatever the screen's line length.
; Sprites work in every graphics mode (vga.asm): VGet reads through Point,
; so pixels off the screen are taken as 0; VPut and VSPut draw through
; rt_Plot, clipped like every drawing routine. In the text mode VGet stores
; the pixels as 0 and VPut draws nothing.
;
; Routines for compiled code:
;   VGet    copy a rectangle into memory   EAX x1, EBX y1, ECX x2, EDX y2,
;                                          EDI address
;   VPut    draw a sprite                  EAX x, EBX y, ESI address
;   VSPut   draw a sprite, skipping the colour [transcolor]
;                                          EAX x, EBX y, ESI address
; Internal routines of the library:
;   rt_DrawSprite  the common part of VPut and VSPut
; ===========================================================================
; ---------------------------------------------------------------------------
; VGet: copy the rectangle (x1, y1)-(x2, y2) (corners in either order) of
; the screen into memory as a sprite; pixels off the screen read as 0
;  IN:  EAX x1, EBX y1, ECX x2, EDX y2, EDI address of the sprite memory
;  OUT: -
;  Preserves: all registers
;  Failure: a rectangle wider or higher than 65535, or a sprite that does
;           not fit the memory block EDI lies in, ends the program
; ---------------------------------------------------------------------------
VGet:
        pushad
        cmp     eax, ecx
        jle     .xordered
        xchg    eax, ecx
.xordered:
        cmp     ebx, edx
        jle     .yordered
        xchg    ebx, edx
.yordered:
        sub     ecx, eax
        inc     ecx                     ; width
        sub     edx, ebx
        inc     edx                     ; height
        cmp     ecx, 0FFFFh
        ja      .toolarge
        cmp     edx, 0FFFFh
        ja      .toolarge
        push    ecx
        push    eax
        mov     eax, ecx
        imul    eax, edx
        add     eax, 4
        mov     esi, eax                ; bytes the sprite takes
        mov     eax, edi
        call    rt_FindBlock
        jc      .sized                  ; memory outside blocks: as given
        cmp     esi, ecx
        ja      .nofit
.sized:
        pop     eax
        pop     ecx
        mov     [edi], cx
        mov     [edi+2], dx
        add     edi, 4
        mov     ebp, ecx                ; width, again for each row
        mov     esi, eax                ; x1
.row:
        mov     ecx, ebp
        mov     eax, esi
.pixel:
        push    eax
        call    Point
        test    eax, eax
        jns     .onscreen
        xor     eax, eax
.onscreen:
        stosb
        pop     eax
        inc     eax
        loop    .pixel
        inc     ebx
        dec     edx
        jnz     .row
        popad
        ret
.toolarge:
.nofit:
        mov     esi, rt_MsgSprite
        xor     edi, edi
        jmp     rt_Error
; ---------------------------------------------------------------------------
; VPut: draw a sprite with its top left corner at (x, y)
;  IN:  EAX x, EBX y, ESI address of the sprite
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
VPut:
        push    edx
        mov     edx, -1                 ; no colour is skipped
        call    rt_DrawSprite
        pop     edx
        ret
; ---------------------------------------------------------------------------
; VSPut: draw a sprite with its top left corner at (x, y); pixels of the
; colour [transcolor] (its low 8 bits) are left out, so the background shows
;  IN:  EAX x, EBX y, ESI address of the sprite
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
VSPut:
        push    edx
        movzx   edx, byte [transcolor]
        call    rt_DrawSprite
        pop     edx
        ret
; rt_DrawSprite: the common part of VPut and VSPut. IN: EAX x, EBX y,
; ESI sprite, EDX colour to skip (-1: none). Preserves all registers.
rt_DrawSprite:
        pushad
        movzx   ebp, word [esi]         ; width
        movzx   edi, word [esi+2]       ; height
        add     esi, 4
        test    ebp, ebp
        jz      .done
        test    edi, edi
        jz      .done
        mov     [rt_SpriteX], eax
.row:
        mov     eax, [rt_SpriteX]
        push    ebp
.pixel:
        movzx   ecx, byte [esi]
        inc     esi
        cmp     ecx, edx
        je      .skip
        call    rt_Plot
.skip:
        inc     eax
        dec     ebp
        jnz     .pixel
        pop     ebp
        inc     ebx
        dec     edi
        jnz     .row
.done:
        popad
        ret
