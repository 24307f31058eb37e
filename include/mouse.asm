; ===========================================================================
; mouse.asm - mouse
;
; Everything goes through the mouse driver (INT 33h). Positions are the
; driver's own coordinates; SCREEN sets them to the pixels of a graphics
; mode (rt_MouseRange), since a driver may not know the VESA modes and
; counts mode 13h in double-width steps. MOUSEEXIST calls the driver's reset
; in the compiled code itself, and the reset gives the driver's own range.
;
; Routines for compiled code:
;   Mouseshow    show the mouse pointer
;   Mousehide    hide the mouse pointer
;   Mousebutton  buttons held down          -> BX (bit 0 left, bit 1 right)
;   Getmousex    horizontal position        -> EBX
;   Getmousey    vertical position          -> EBX
; Internal routines of the library:
;   rt_MouseState  buttons and position from the driver
;   rt_MouseRange  the pointer's range: the pixels of the screen
; ===========================================================================
; ---------------------------------------------------------------------------
; Mouseshow: show the mouse pointer (INT 33h function 1)
;  IN:  -
;  OUT: -
;  Preserves: all registers
;  Failure: none; without a driver nothing happens
; ---------------------------------------------------------------------------
Mouseshow:
        push    eax
        mov     eax, 1
        int     33h
        pop     eax
        ret
; ---------------------------------------------------------------------------
; Mousehide: hide the mouse pointer (INT 33h function 2)
;  IN:  -
;  OUT: -
;  Preserves: all registers
;  Failure: none
; ---------------------------------------------------------------------------
Mousehide:
        push    eax
        mov     eax, 2
        int     33h
        pop     eax
        ret
; ---------------------------------------------------------------------------
; rt_MouseState: INT 33h function 3
;  IN:  -
;  OUT: BX buttons, CX x, DX y (upper halves cleared)
;  Preserves: EAX and the others
;  Failure: none
; ---------------------------------------------------------------------------
rt_MouseState:
        push    eax
        xor     ebx, ebx
        xor     ecx, ecx
        xor     edx, edx
        mov     eax, 3
        int     33h
        movzx   ebx, bx
        movzx   ecx, cx
        movzx   edx, dx
        pop     eax
        ret
; ---------------------------------------------------------------------------
; Mousebutton: the buttons held down
;  IN:  -
;  OUT: EBX bit 0 left button, bit 1 right button
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Mousebutton:
        push    ecx
        push    edx
        call    rt_MouseState
        pop     edx
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; Getmousex: horizontal mouse position
;  IN:  -
;  OUT: EBX x
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Getmousex:
        push    ecx
        push    edx
        call    rt_MouseState
        mov     ebx, ecx
        pop     edx
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; Getmousey: vertical mouse position
;  IN:  -
;  OUT: EBX y
;  Preserves: all other registers
;  Failure: none
; ---------------------------------------------------------------------------
Getmousey:
        push    ecx
        push    edx
        call    rt_MouseState
        mov     ebx, edx
        pop     edx
        pop     ecx
        ret
; ---------------------------------------------------------------------------
; rt_MouseRange: limit the pointer to the screen's pixels, 0..[maxx] and
; 0..[maxy] (INT 33h functions 7 and 8)
;  IN:  -
;  OUT: -
;  Preserves: all registers
;  Failure: none; without a driver nothing happens
; ---------------------------------------------------------------------------
rt_MouseRange:
        pushad
        mov     eax, 7
        xor     ecx, ecx
        mov     edx, [maxx]
        int     33h
        mov     eax, 8
        xor     ecx, ecx
        mov     edx, [maxy]
        int     33h
        popad
        ret
