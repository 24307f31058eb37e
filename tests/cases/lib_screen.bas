' PRINT on the text screen: the colour [screencolor] lands in the cells it
' writes, [texty]/[textx] place the text, a place beyond the screen is
' taken at its edge, and the cursor ends at the start of the next line.
' Run with --screen, so the final screen is compared too.
ASM
jmp t_over
t_title: dd 5
db 'title'
t_indented: dd 8
db 'indented'
t_r: dd 1
db 'R'
t_over:
call Cls
mov byte [screencolor], 1Eh
mov eax, t_title
call Print
mov byte [screencolor], 07h
mov word [texty], 2
mov word [textx], 5
mov eax, t_indented
call Print
mov word [texty], 5
mov word [textx], 200
mov eax, t_r
call Print
END ASM
