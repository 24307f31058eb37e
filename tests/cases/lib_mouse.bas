' The mouse routines with the position and buttons that dosvm is given
' (--mouse in lib_mouse.opts): x, y, then the buttons as bits.
ASM
mov eax, [StringOffset]
mov dword [eax], 0
call Mouseshow
call Getmousex
call STR$
call Getmousey
call STR$
call Mousebutton
call STR$
call Mousehide
call Print
END ASM
