' Mode 13h drawing called directly, checked by reading pixels back with
' Point: points, straight lines, outlines, filled boxes, a diagonal line,
' the clip window, and a sprite taken with VGet and drawn with VPut and
' VSPut. The results are printed after SCREEN 3.
ASM
%macro PT 2
mov eax, %1
mov ebx, %2
call Point
mov ebx, eax
mov eax, [StringOffset]
call STR$
%endmacro
mov eax, [StringOffset]
mov dword [eax], 0
mov eax, 13h
call Screen
mov eax, 10
mov ebx, 20
mov ecx, 5
call Pset
PT 10, 20
PT -1, 0
PT 320, 0
mov eax, 0
mov ebx, 5
mov edx, 9
mov ecx, 7
call Hline
PT 0, 5
PT 9, 5
PT 10, 5
mov eax, 3
mov ebx, 0
mov edx, 2
mov ecx, 8
call Vline
PT 3, 2
PT 3, 3
mov eax, 20
mov edx, 20
mov ebx, 25
mov edi, 24
mov ecx, 9
call Box
PT 20, 20
PT 25, 24
PT 22, 22
mov eax, 30
mov edx, 30
mov ebx, 32
mov edi, 32
mov ecx, 4
call Fillbox
PT 31, 31
PT 33, 31
mov eax, 50
mov ebx, 50
mov ecx, 55
mov edx, 55
mov edi, 2
call line
PT 52, 52
PT 52, 53
mov dword [ClipX1], 100
mov dword [ClipY1], 100
mov dword [ClipX2], 110
mov dword [ClipY2], 110
mov eax, 90
mov ebx, 105
mov edx, 120
mov ecx, 6
call Hline
mov eax, 50
mov ebx, 50
mov ecx, 1
call Pset
PT 99, 105
PT 100, 105
PT 110, 105
PT 111, 105
PT 50, 50
mov dword [ClipX1], 0
mov dword [ClipY1], 0
mov dword [ClipX2], 319
mov dword [ClipY2], 199
mov eax, 20
mov ebx, 20
mov ecx, 25
mov edx, 24
mov edi, t_sprite
call VGet
mov eax, [StringOffset]
movzx ebx, word [t_sprite]
call STR$
movzx ebx, word [t_sprite + 2]
call STR$
mov eax, 200
mov ebx, 100
mov esi, t_sprite
call VPut
PT 200, 100
PT 205, 104
PT 202, 102
mov eax, 240
mov edx, 150
mov ebx, 250
mov edi, 160
mov ecx, 3
call Fillbox
mov word [transcolor], 0
mov eax, 240
mov ebx, 150
mov esi, t_sprite
call VSPut
PT 240, 150
PT 242, 152
mov eax, 1
mov ebx, 63
mov ecx, 32
mov edx, 0
call SetCol
mov eax, [StringOffset]
mov ebx, [maxx]
call STR$
mov ebx, [maxy]
call STR$
mov eax, 3
call Screen
mov eax, [StringOffset]
mov ebx, [maxx]
call STR$
call Print
jmp t_over
t_sprite: times 4 + 6 * 5 db 0
t_over:
END ASM
