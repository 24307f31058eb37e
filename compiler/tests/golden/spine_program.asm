; library text code.inc
 
Label0:    ; start
mov eax, 1
;MouseShow
Call NEAR Mouseshow
Label1:    ; loop1
;loop1: MOUSEHIDE
Call NEAR Mousehide
;ClearKeyBuffer
CALL ClearKeyBuffer
;GOSUB done
CALL NEAR Label2
;goto LOOP1
JMP NEAR Label1
;ASM
  mov ebx, 2
JMP NEAR Label0
; } End Asm
Label2:    ; done
;done: RET
RET
;END
XOR AX, AX
CALL NEAR EndProgram
; ---------------------------------------------------
; *             Internal routines                   *
; ---------------------------------------------------
; library text string.asm
; library text mouse.asm
; library text file.asm
; library text math.asm
; library text text.asm
; library text misc.asm
; library text keyb.asm
; library text mem.asm
; library text vga.asm
; library text sprite.asm
; library text svga.asm
; library text dpmi.asm
; library text endprg.inc
mov ax, 4C00h
int 21h
; library text data.inc
TmpStringSize DD  64000
