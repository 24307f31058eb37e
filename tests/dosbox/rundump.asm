; RUNDUMP.COM PROGRAM [ARGUMENTS]: runs PROGRAM (INT 21h AH=4Bh), then writes
; what it left behind for the DOSBox harness (tests/dosbox/dosbox.sh):
; on drive D: (its own folder, so that the program's root holds only what the
; program wrote):
;   EXIT.BIN    2 bytes: the exit code and how the program ended (AH=4Dh),
;               or FF FF when it could not be started
;   SCREEN.BIN  the 80x25 text screen (4000 bytes of B800:0000), then the
;               video mode and the cursor's row and column (BIOS data area)
;   VGA.BIN, PAL.BIN  for a program that used mode 13h: its 64000 bytes at
;               A000:0000 and its 256 DAC registers (768 bytes, 6 bits each),
;               taken when the mode is left (a hook of INT 10h AH=00h catches
;               the program's or its extender's switch back to text) or, when
;               the program ends in mode 13h, from the screen itself
; Before the program starts, the key words of D:\KEYS.BIN (scan code high, ASCII
; low; at most 15) are put into the BIOS keyboard buffer (INT 16h AH=05h).
        org     100h
        cpu     386

start:  mov     sp, stack_top
        mov     bx, (program_end - start + 100h + BSS_SIZE + 15) / 16
        mov     ah, 4Ah                 ; keep only this program's memory
        int     21h
        mov     bx, (64000 + 768 + 15) / 16
        mov     ah, 48h                 ; the picture buffer
        int     21h
        jc      near fail
        mov     [picture_seg], ax
        call    parse_tail
        call    push_keys
        call    hook_video
        mov     [saved_sp], sp
        mov     ax, 4B00h
        mov     dx, program_name
        mov     bx, exec_block
        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        int     21h
        cli
        mov     ax, cs                  ; DOS may leave any stack behind
        mov     ss, ax
        mov     sp, [cs:saved_sp]
        sti
        mov     ds, ax
        mov     es, ax
        mov     word [exit_info], 0FFFFh
        jc      .ended
        mov     ah, 4Dh
        int     21h
        mov     [exit_info], ax
.ended: call    unhook_video
        mov     dx, name_exit
        mov     si, exit_info
        mov     cx, 2
        call    write_file
        call    dump_screen
        call    dump_picture
        mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

; parse_tail: the first word of the command tail into program_name (ASCIIZ),
; the rest (with its count and CR) into child_tail.
parse_tail:
        mov     si, 81h
        movzx   cx, byte [80h]
        add     cx, si                  ; CX = the end of the tail
.skip:  cmp     si, cx
        jae     .name_done
        cmp     byte [si], ' '
        jne     .name
        inc     si
        jmp     .skip
.name:  mov     di, program_name
.copy:  cmp     si, cx
        jae     .name_done
        lodsb
        cmp     al, ' '
        je      .space
        cmp     al, 13
        je      .name_done
        stosb
        jmp     .copy
.space: dec     si
.name_done:
        mov     byte [di], 0
        mov     di, child_tail + 1
        xor     bx, bx
.rest:  cmp     si, cx
        jae     .rest_done
        lodsb
        cmp     al, 13
        je      .rest_done
        stosb
        inc     bx
        jmp     .rest
.rest_done:
        mov     byte [di], 13
        mov     [child_tail], bl
        ret

; push_keys: the words of KEYS.BIN into the BIOS keyboard buffer.
push_keys:
        mov     ax, 3D00h
        mov     dx, name_keys
        int     21h
        jc      .none
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, 30
        mov     dx, key_words
        int     21h
        jc      .close
        shr     ax, 1
        mov     si, key_words
        mov     di, ax
.next:  test    di, di
        jz      .close
        mov     cx, [si]
        mov     ah, 05h
        int     16h
        add     si, 2
        dec     di
        jmp     .next
.close: mov     ah, 3Eh
        int     21h
.none:  ret

hook_video:
        mov     ax, 3510h
        int     21h
        mov     [old_int10], bx
        mov     [old_int10 + 2], es
        push    cs
        pop     es
        mov     ax, 2510h
        mov     dx, int10_hook
        int     21h
        ret

unhook_video:
        push    ds
        lds     dx, [old_int10]
        mov     ax, 2510h
        int     21h
        pop     ds
        ret

; INT 10h: a mode set while the screen is in mode 13h saves the picture
; and the palette first.
int10_hook:
        test    ah, ah
        jnz     .chain
        push    ds
        push    word 40h
        pop     ds
        cmp     byte [49h], 13h
        pop     ds
        jne     .chain
        call    save_picture
        mov     byte [cs:picture_saved], 1
.chain: jmp     far [cs:old_int10]

; save_picture: A000:0000 and the DAC into the picture buffer. Preserves all.
save_picture:
        pusha
        push    ds
        push    es
        cld
        mov     es, [cs:picture_seg]
        xor     di, di
        push    word 0A000h
        pop     ds
        xor     si, si
        mov     cx, 32000
        rep     movsw
        mov     dx, 3C7h
        xor     al, al
        out     dx, al
        mov     dx, 3C9h
        mov     cx, 768
.dac:   in      al, dx
        stosb
        loop    .dac
        pop     es
        pop     ds
        popa
        ret

dump_screen:
        push    ds
        push    word 0B800h
        pop     ds
        xor     si, si
        mov     di, screen_copy
        mov     cx, 2000
        cld
        rep     movsw
        push    word 40h
        pop     ds
        mov     al, [49h]               ; mode
        stosb
        movzx   bx, byte [62h]          ; the active page's cursor
        shl     bx, 1
        mov     ax, [50h + bx]
        xchg    al, ah
        stosw                           ; row, column
        pop     ds
        mov     dx, name_screen
        mov     si, screen_copy
        mov     cx, 4003
        jmp     write_file

dump_picture:
        push    ds
        push    word 40h
        pop     ds
        cmp     byte [49h], 13h
        pop     ds
        jne     .saved
        call    save_picture
        jmp     .write
.saved: cmp     byte [picture_saved], 0
        je      .done
.write: mov     dx, name_vga
        xor     si, si
        mov     cx, 64000
        push    ds
        mov     ds, [picture_seg]
        call    write_file
        pop     ds
        mov     dx, name_pal
        mov     si, 64000
        mov     cx, 768
        push    ds
        mov     ds, [picture_seg]
        call    write_file
        pop     ds
.done:  ret

; write_file: creates the file named at CS:DX and writes CX bytes from DS:SI.
write_file:
        push    ds
        push    cs
        pop     ds
        mov     ah, 3Ch
        push    cx
        xor     cx, cx
        int     21h
        pop     cx
        pop     ds
        jc      .done
        mov     bx, ax
        mov     dx, si
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  ret

name_exit       db      "D:\EXIT.BIN", 0
name_screen     db      "D:\SCREEN.BIN", 0
name_vga        db      "D:\VGA.BIN", 0
name_pal        db      "D:\PAL.BIN", 0
name_keys       db      "D:\KEYS.BIN", 0
picture_saved   db      0
exec_block      dw      0, child_tail, 0, 5Ch, 0, 6Ch, 0

        align   2
program_end:
; Memory after the program's bytes (not in the file).
picture_seg     equ     program_end             ; word
old_int10       equ     picture_seg + 2         ; dword
saved_sp        equ     old_int10 + 4
exit_info       equ     saved_sp + 2
program_name    equ     exit_info + 2           ; 128 bytes
child_tail      equ     program_name + 128      ; 130 bytes
key_words       equ     child_tail + 130        ; 32 bytes
screen_copy     equ     key_words + 32          ; 4004 bytes
stack_top       equ     screen_copy + 4004 + 1024
BSS_SIZE        equ     2 + 4 + 2 + 2 + 128 + 130 + 32 + 4004 + 1024
