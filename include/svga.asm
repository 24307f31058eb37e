; ===========================================================================
; svga.asm - the high-resolution VESA modes
;
; The VESA modes 101h (640x480), 103h (800x600) and 105h (1024x768) with 256
; colours are not set yet: they come with the graphics work, through the
; VESA BIOS (INT 10h function 4Fh) and a linear frame buffer. Until then
; rt_SvgaMode refuses every mode and Screen reports "screen mode not
; supported".
;
; Internal routines of the library:
;   rt_SvgaMode   set a VESA mode
; ===========================================================================
; ---------------------------------------------------------------------------
; rt_SvgaMode: set a VESA graphics mode
;  IN:  EAX mode number
;  OUT: CF clear when the mode is set ([maxx], [maxy], [vaddress],
;       rt_Pitch and rt_ScreenMode describe it); CF set when it cannot be
;  Preserves: all registers
;  Failure: CF (for now always: no VESA mode is set yet)
; ---------------------------------------------------------------------------
rt_SvgaMode:
        stc
        ret
