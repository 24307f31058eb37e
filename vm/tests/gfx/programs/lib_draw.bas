' The run-time library's drawing routines in the 320x200 mode, called
' directly (the picture is what is checked): a filled box, an outline, a
' diagonal line, straight lines, points, a line clipped by the clip window,
' a palette entry changed with SetCol, a sprite taken with VGet and drawn
' with VPut and, skipping colour 0, VSPut; then "OK" printed in colour 14.
ASM
mov eax, 13h
call Screen
mov eax, 10
mov edx, 10
mov ebx, 59
mov edi, 49
mov ecx, 4
call Fillbox
mov eax, 70
mov edx, 10
mov ebx, 119
mov edi, 49
mov ecx, 2
call Box
mov eax, 0
mov ebx, 199
mov ecx, 319
mov edx, 60
mov edi, 15
call line
mov eax, 0
mov ebx, 100
mov edx, 319
mov ecx, 9
call Hline
mov eax, 160
mov ebx, 60
mov edx, 199
mov ecx, 10
call Vline
mov eax, 300
mov ebx, 20
mov ecx, 14
call Pset
mov dword [ClipX1], 200
mov dword [ClipY1], 0
mov dword [ClipX2], 249
mov dword [ClipY2], 199
mov eax, 150
mov ebx, 150
mov edx, 300
mov ecx, 12
call Hline
mov dword [ClipX1], 0
mov dword [ClipX2], 319
mov eax, 200
mov ebx, 63
mov ecx, 32
mov edx, 0
call SetCol
mov eax, 130
mov edx, 10
mov ebx, 139
mov edi, 19
mov ecx, 200
call Fillbox
mov eax, 132
mov edx, 12
mov ebx, 137
mov edi, 17
mov ecx, 0
call Fillbox
mov eax, 130
mov ebx, 10
mov ecx, 139
mov edx, 19
mov edi, d_sprite
call VGet
mov eax, 20
mov ebx, 120
mov esi, d_sprite
call VPut
mov eax, 60
mov edx, 110
mov ebx, 89
mov edi, 139
mov ecx, 1
call Fillbox
mov word [transcolor], 0
mov eax, 70
mov ebx, 120
mov esi, d_sprite
call VSPut
mov byte [screencolor], 14
mov word [textx], 30
mov word [texty], 2
mov eax, [StringOffset]
mov dword [eax], 0
mov ebx, d_text
mov ecx, 2
call MoveInmd
call Print
jmp d_over
d_text: db "OK"
d_sprite: times 4 + 10 * 10 db 0
d_over:
END ASM
