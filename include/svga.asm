; ===========================================================================
; svga.asm - the high-resolution VESA modes
;
; The VESA modes 101h (640x480), 103h (800x600) and 105h (1024x768), 256
; colours, one byte per pixel, are set through the VESA BIOS with the
; linear frame buffer, so drawing needs no bank switching:
;   1. 4F01h gives the mode information. It is written into a buffer in
;      conventional memory (DPMI 0100h) by a simulated real-mode INT 10h
;      (DPMI 0300h), since a DPMI host does not translate this pointer.
;      The mode must be supported, a graphics mode with a linear frame
;      buffer and 8 bits per pixel; its width (12h), height (14h), bytes
;      per line (10h) and the buffer's physical address (PhysBasePtr, 28h)
;      are kept.
;   2. DPMI 0800h maps the frame buffer (bytes per line * height bytes) to
;      a linear address, which becomes [vaddress].
;   3. 4F02h with bit 14 (linear frame buffer) sets the mode.
; A line of the frame is the bytes per line the mode information gives
; (rt_Pitch); a SETVOFFS buffer has lines of the same length.
;
; Internal routines of the library:
;   rt_SvgaMode    set a VESA mode
;   rt_VesaInfo    the mode information of one mode
;   rt_RealInt10   INT 10h in real mode through DPMI 0300h
; ===========================================================================
RT_VBE_OK       equ 004Fh       ; AX of a VESA function that succeeded
RT_VBE_LFB      equ 4000h       ; 4F02h: use the linear frame buffer
RT_VBE_NEEDED   equ 0091h       ; attributes: supported, graphics, linear
; ---------------------------------------------------------------------------
; rt_SvgaMode: set a VESA graphics mode
;  IN:  EAX mode number (101h, 103h or 105h)
;  OUT: CF clear when the mode is set: [maxx], [maxy], [vaddress],
;       rt_Pitch, rt_LastCol and rt_ScreenMode describe it; CF set when it
;       cannot be set (another number, no VESA BIOS, no linear frame buffer,
;       the host cannot map it), and then nothing has changed
;  Preserves: all registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_SvgaMode:
        pushad
        cmp     eax, 101h
        je      .known
        cmp     eax, 103h
        je      .known
        cmp     eax, 105h
        jne     .refused
.known:
        mov     ebp, eax
        call    rt_VesaInfo
        jc      .refused
        mov     eax, [rt_VesaPitch]
        imul    eax, [rt_VesaHeight]
        mov     esi, eax
        shr     esi, 16
        mov     edi, eax                ; SI:DI size of the frame
        mov     bx, [rt_VesaPhys+2]
        mov     cx, [rt_VesaPhys]       ; BX:CX its physical address
        mov     ax, 0800h
        int     31h
        jc      .refused
        shl     ebx, 16
        mov     bx, cx
        mov     esi, ebx                ; the frame's linear address
        mov     ax, 4F02h
        mov     ebx, ebp
        or      ebx, RT_VBE_LFB
        int     10h
        cmp     ax, RT_VBE_OK
        jne     .refused
        mov     [rt_ScreenMode], ebp
        mov     [vaddress], esi
        mov     eax, [rt_VesaPitch]
        mov     [rt_Pitch], eax
        mov     eax, [rt_VesaWidth]
        dec     eax
        mov     [maxx], eax
        mov     eax, [rt_VesaHeight]
        dec     eax
        mov     [maxy], eax
        mov     eax, [rt_VesaWidth]
        shr     eax, 3                  ; 8-pixel characters,
        cmp     eax, 80
        jbe     .columns
        mov     eax, 80                 ; the BIOS cursor stops at 80
.columns:
        dec     eax
        mov     [rt_LastCol], eax
        popad
        clc
        ret
.refused:
        popad
        stc
        ret
; ---------------------------------------------------------------------------
; rt_VesaInfo: read the mode information of a VESA mode (4F01h) and check
; that the mode can be drawn by the library
;  IN:  EAX mode number
;  OUT: CF clear: rt_VesaWidth, rt_VesaHeight, rt_VesaPitch, rt_VesaPhys
;       hold the mode's numbers; CF set when the BIOS does not know the
;       mode, or it lacks a linear frame buffer or 8-bit pixels, or the
;       host has no conventional memory for the buffer
;  Preserves: all registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_VesaInfo:
        pushad
        mov     ebp, eax
        mov     ax, 0100h
        mov     bx, 256 / 16            ; paragraphs of the information
        int     31h
        jc      .nomemory
        mov     [rt_VesaBuffer], dx     ; its selector, freed below
        movzx   esi, ax
        mov     edi, rt_RealRegs
        mov     ecx, 50 / 2
        push    eax
        xor     eax, eax
        rep     stosw
        pop     eax
        mov     [rt_RealRegs+22h], ax   ; real-mode ES: the buffer
        shl     esi, 4                  ; its linear address
        mov     dword [rt_RealRegs+1Ch], 4F01h
        mov     [rt_RealRegs+18h], ebp  ; ECX: the mode
        call    rt_RealInt10
        jc      .free
        cmp     word [rt_RealRegs+1Ch], RT_VBE_OK
        jne     .unfit
        mov     ax, [esi]
        and     ax, RT_VBE_NEEDED
        cmp     ax, RT_VBE_NEEDED
        jne     .unfit
        cmp     byte [esi+19h], 8
        jne     .unfit
        movzx   eax, word [esi+12h]
        mov     [rt_VesaWidth], eax
        movzx   eax, word [esi+14h]
        mov     [rt_VesaHeight], eax
        movzx   eax, word [esi+10h]
        mov     [rt_VesaPitch], eax
        mov     eax, [esi+28h]
        mov     [rt_VesaPhys], eax
        cmp     dword [rt_VesaWidth], 0
        je      .unfit
        mov     eax, [rt_VesaPitch]
        cmp     eax, [rt_VesaWidth]
        jb      .unfit                  ; a line must hold the whole width
        clc
        jmp     .free
.unfit:
        stc
.free:
        pushfd
        mov     ax, 0101h
        mov     dx, [rt_VesaBuffer]
        int     31h
        popfd
.nomemory:
        popad
        ret
; ---------------------------------------------------------------------------
; rt_RealInt10: INT 10h in real mode with the registers of rt_RealRegs
; (DPMI 0300h; the host gives the real-mode stack)
;  IN:  rt_RealRegs the real-mode registers
;  OUT: rt_RealRegs the registers after the call; CF set when the host
;       refuses the call
;  Preserves: all registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_RealInt10:
        pushad
        mov     ax, 0300h
        mov     bx, 0010h               ; BL interrupt 10h, BH flags 0
        xor     ecx, ecx                ; no words copied to the stack
        mov     edi, rt_RealRegs        ; ES:EDI (ES is the flat data)
        int     31h
        popad
        ret
