; ===========================================================================
; vga.asm - screen modes and drawing
;
; Modes of SCREEN:
;   mode        screen                   set through          text
;   3           80x25 characters         INT 10h AH=00h       80x25
;   13h (13)    320x200, 256 colours     INT 10h AH=00h       40x25, 8x8
;   101h        640x480, 256 colours     VESA 4F02h, linear   80x25, 8x16
;   103h        800x600, 256 colours     VESA 4F02h, linear   80x25, 8x16
;   105h        1024x768, 256 colours    VESA 4F02h, linear   80x25, 8x16
; SCREEN 13 (decimal) is taken as 13h too, since that is how BASIC programs
; name this mode (mode 0Dh, 16 colours, is not offered). The VESA modes are
; set by svga.asm; any other number, or a VESA mode the machine cannot give,
; ends the program with "screen mode not supported". The text columns are
; those of the BIOS character services, which PRINT uses in every mode.
; In a graphics mode SCREEN also sets the mouse driver's range to the
; mode's pixels, so that MOUSEX and MOUSEY are pixel coordinates.
;
; Drawing writes one byte per pixel at [vaddress] + y * rt_Pitch + x, where
; [vaddress] is the visible screen (0A0000h, or the linear frame buffer of
; a VESA mode) unless SETVOFFS pointed it at a buffer of the same shape,
; and rt_Pitch is the length of a line in bytes (320 in mode 13h, the
; bytes per line of the VESA mode information). Every pixel is clipped to
; ClipX1..ClipX2, ClipY1..ClipY2 and to the screen; SCREEN resets the clip
; window to the whole screen. In the text mode the drawing routines draw
; nothing and Point gives -1.
;
; Routines for compiled code:
;   Screen   select a mode            EAX mode
;   Pset     one point                EAX x, EBX y, ECX colour
;   Point    read one point           EAX x, EBX y -> EAX colour (-1 off
;                                     the screen)
;   line     a line of any slope      EAX x1, EBX y1, ECX x2, EDX y2,
;                                     EDI colour
;   Hline    a horizontal line        EAX x1, EBX y, EDX x2, ECX colour
;   Vline    a vertical line          EAX x, EBX y1, EDX y2, ECX colour
;   Box      a rectangle's outline    EAX x1, EDX y1, EBX x2, EDI y2,
;                                     ECX colour
;   Fillbox  a filled rectangle       EAX x1, EDX y1, EBX x2, EDI y2,
;                                     ECX colour
;   SetCol   one palette entry        EAX index, EBX red, ECX green,
;                                     EDX blue (0 to 63 each)
; Internal routines of the library:
;   rt_Plot      one clipped pixel
;   rt_ClipSpan  clip a run of pixels
; Macro:
;   rt_PIXEL_ADDRESS  EDI = the address of pixel EAX, EBX in [vaddress]
; ===========================================================================
%macro rt_PIXEL_ADDRESS 0
        mov     edi, [rt_Pitch]
        imul    edi, ebx
        add     edi, eax
        add     edi, [vaddress]
%endmacro
; ---------------------------------------------------------------------------
; Screen: select a screen mode
;  IN:  EAX mode: 3 text, 13h (or 13) 320x200x256, 101h/103h/105h VESA
;  OUT: [maxx], [maxy] the last column and row (pixels, or characters in the
;       text mode); [vaddress] the visible screen in a graphics mode; the
;       clip window is the whole screen; the cursor is at the top left
;       corner; in a graphics mode the mouse's range is the screen
;  Preserves: all registers
;  Failure: a mode that cannot be set ends the program
; ---------------------------------------------------------------------------
Screen:
        pushad
        cmp     eax, 3
        je      .text
        cmp     eax, 13h
        je      .vga
        cmp     eax, 13
        je      .vga
        call    rt_SvgaMode
        jnc     .graphics
        mov     esi, rt_MsgScreenMode
        jmp     rt_ErrorNum
.text:
        mov     ax, 0003h
        int     10h
        mov     dword [rt_ScreenMode], 3
        mov     dword [maxx], 79
        mov     dword [maxy], 24
        mov     dword [rt_LastCol], 79
        jmp     .home
.vga:
        mov     ax, 0013h
        int     10h
        mov     dword [rt_ScreenMode], 13h
        mov     dword [maxx], 319
        mov     dword [maxy], 199
        mov     dword [rt_Pitch], 320
        mov     dword [vaddress], 0A0000h
        mov     dword [rt_LastCol], 39  ; 8-pixel characters: 40 columns
.graphics:
        call    rt_MouseRange
.home:
        mov     dword [ClipX1], 0
        mov     dword [ClipY1], 0
        mov     eax, [maxx]
        mov     [ClipX2], eax
        mov     eax, [maxy]
        mov     [ClipY2], eax
        mov     word [textx], 0
        mov     word [texty], 0
        popad
        ret
; ---------------------------------------------------------------------------
; rt_Plot: one pixel, clipped
;  IN:  EAX x, EBX y, CL colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
rt_Plot:
        cmp     dword [rt_ScreenMode], 3
        je      .off
        cmp     eax, [ClipX1]
        jl      .off
        cmp     eax, [ClipX2]
        jg      .off
        cmp     ebx, [ClipY1]
        jl      .off
        cmp     ebx, [ClipY2]
        jg      .off
        cmp     eax, [maxx]
        ja      .off                    ; unsigned: x < 0 too
        cmp     ebx, [maxy]
        ja      .off
        push    edi
        rt_PIXEL_ADDRESS
        mov     [edi], cl
        pop     edi
.off:
        ret
; ---------------------------------------------------------------------------
; rt_ClipSpan: the part of a run EAX..EDX (either order) that lies inside
; the clip window and the screen on one axis
;  IN:  EAX, EDX ends of the run, ESI clip low, EDI clip high, EBP last
;       screen coordinate
;  OUT: CF clear, EAX <= EDX the clipped run; CF set when nothing is left
;  Preserves: all other registers
;  Failure: CF
; ---------------------------------------------------------------------------
rt_ClipSpan:
        cmp     eax, edx
        jle     .ordered
        xchg    eax, edx
.ordered:
        test    esi, esi
        jns     .lowok
        xor     esi, esi                ; the clip window may pass the edge
.lowok:
        cmp     edi, ebp
        jle     .highok
        mov     edi, ebp
.highok:
        cmp     eax, esi
        jge     .fromok
        mov     eax, esi
.fromok:
        cmp     edx, edi
        jle     .took
        mov     edx, edi
.took:
        cmp     eax, edx
        jg      .empty
        clc
        ret
.empty:
        stc
        ret
; ---------------------------------------------------------------------------
; Pset: set one point
;  IN:  EAX x, EBX y, ECX colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Pset:
        jmp     rt_Plot
; ---------------------------------------------------------------------------
; Point: read one point
;  IN:  EAX x, EBX y
;  OUT: EAX colour 0 to 255; -1 off the screen or in the text mode
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Point:
        cmp     dword [rt_ScreenMode], 3
        je      .off
        cmp     eax, [maxx]
        ja      .off
        cmp     ebx, [maxy]
        ja      .off
        push    edi
        rt_PIXEL_ADDRESS
        movzx   eax, byte [edi]
        pop     edi
        ret
.off:
        mov     eax, -1
        ret
; ---------------------------------------------------------------------------
; Hline: a horizontal line from x1 to x2 (either order) on row y
;  IN:  EAX x1, EBX y, EDX x2, ECX colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Hline:
        pushad
        cmp     dword [rt_ScreenMode], 3
        je      .done
        cmp     ebx, [ClipY1]
        jl      .done
        cmp     ebx, [ClipY2]
        jg      .done
        cmp     ebx, [maxy]
        ja      .done
        mov     esi, [ClipX1]
        mov     edi, [ClipX2]
        mov     ebp, [maxx]
        call    rt_ClipSpan
        jc      .done
        rt_PIXEL_ADDRESS
        sub     edx, eax
        xchg    eax, ecx
        lea     ecx, [edx+1]
        rep     stosb
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; Vline: a vertical line from y1 to y2 (either order) in column x
;  IN:  EAX x, EBX y1, EDX y2, ECX colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Vline:
        pushad
        cmp     dword [rt_ScreenMode], 3
        je      .done
        cmp     eax, [ClipX1]
        jl      .done
        cmp     eax, [ClipX2]
        jg      .done
        cmp     eax, [maxx]
        ja      .done
        push    eax
        mov     eax, ebx
        mov     esi, [ClipY1]
        mov     edi, [ClipY2]
        mov     ebp, [maxy]
        call    rt_ClipSpan
        mov     ebx, eax
        pop     eax
        jc      .done
        rt_PIXEL_ADDRESS
        sub     edx, ebx
        inc     edx                     ; rows to draw
.row:
        mov     [edi], cl
        add     edi, [rt_Pitch]
        dec     edx
        jnz     .row
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; Box: the outline of a rectangle
;  IN:  EAX x1, EDX y1, EBX x2, EDI y2, ECX colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Box:
        pushad
        mov     esi, ebx                ; x2
        mov     ebp, edx                ; y1
        mov     ebx, ebp
        mov     edx, esi
        call    Hline                   ; top: x1..x2 on y1
        mov     ebx, edi
        call    Hline                   ; bottom: x1..x2 on y2
        mov     ebx, ebp
        mov     edx, edi
        call    Vline                   ; left: y1..y2 in x1
        mov     eax, esi
        call    Vline                   ; right: y1..y2 in x2
        popad
        ret
; ---------------------------------------------------------------------------
; Fillbox: a filled rectangle
;  IN:  EAX x1, EDX y1, EBX x2, EDI y2, ECX colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Fillbox:
        pushad
        cmp     dword [rt_ScreenMode], 3
        je      .done
        push    eax
        push    ebx
        mov     eax, edx
        mov     edx, edi
        mov     esi, [ClipY1]
        mov     edi, [ClipY2]
        mov     ebp, [maxy]
        call    rt_ClipSpan             ; rows y1..y2 that can show
        mov     ebx, eax
        mov     ebp, edx
        pop     edx                     ; x2
        pop     eax                     ; x1
        jc      .done
.row:
        call    Hline
        inc     ebx
        cmp     ebx, ebp
        jle     .row
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; line: a line of any slope from (x1, y1) to (x2, y2), both ends drawn
; (Bresenham: one pixel per step along the longer axis)
;  IN:  EAX x1, EBX y1, ECX x2, EDX y2, EDI colour
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
line:
        pushad
        cmp     dword [rt_ScreenMode], 3
        je      .done
        mov     [rt_LineX2], ecx
        mov     [rt_LineY2], edx
        mov     ebp, ecx
        sub     ebp, eax                ; dx = |x2 - x1|, step sx
        mov     dword [rt_LineSX], 1
        jns     .dxok
        neg     ebp
        mov     dword [rt_LineSX], -1
.dxok:
        mov     esi, edx
        sub     esi, ebx                ; dy = -|y2 - y1|, step sy
        mov     dword [rt_LineSY], 1
        jns     .dyok
        neg     esi
        mov     dword [rt_LineSY], -1
.dyok:
        neg     esi
        mov     ecx, edi                ; CL = colour for rt_Plot
        mov     edi, esi                ; EDI = dy
        lea     esi, [ebp+edi]          ; ESI = error
.step:
        call    rt_Plot
        cmp     eax, [rt_LineX2]
        jne     .more
        cmp     ebx, [rt_LineY2]
        je      .done
.more:
        lea     edx, [esi+esi]          ; e2 = 2 * error
        cmp     edx, edi
        jl      .noxstep
        add     esi, edi
        add     eax, [rt_LineSX]
.noxstep:
        cmp     edx, ebp
        jg      .step
        add     esi, ebp
        add     ebx, [rt_LineSY]
        jmp     .step
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; SetCol: set one entry of the 256-colour palette through the DAC ports
; (3C8h index, then red, green, blue to 3C9h)
;  IN:  EAX index, EBX red, ECX green, EDX blue (0 to 63; higher bits are
;       dropped)
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
SetCol:
        pushad
        mov     esi, edx
        mov     dx, 3C8h
        out     dx, al
        inc     dx
        mov     al, bl
        and     al, 63
        out     dx, al
        mov     al, cl
        and     al, 63
        out     dx, al
        mov     eax, esi
        and     al, 63
        out     dx, al
        popad
        ret
