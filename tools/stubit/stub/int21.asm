; ===========================================================================
; int21.asm - the protected-mode INT 21h: DOS with 32-bit registers and flat
; pointers
;
; The program calls DOS as it would call its host: 32-bit counts, pointers
; DS:EDX, DS:ESI, ES:EDI, ES:EBX with 32-bit offsets (through any selector of
; the descriptor table). Each service copies what DOS reads into the transfer
; buffer below 1 MiB, runs DOS in real mode (rm_call) and copies back what DOS
; wrote; buffers of any length go through in pieces of XFER_SIZE bytes. A
; function not in the table answers carry with AX=1 (invalid function).
;
; Routines: pm_int21 (the handler) and one service per function below.
; Every service: IN the frame (EBP, services.asm), DS = the stub, ES = flat;
; OUT CF clear, or CF set with AX = the DOS error code (svc_finish puts it
; into the frame); it may change every register but EBP.
; ===========================================================================
%include "services.asm"

DTA_SIZE        equ 43          ; what find first/next write into the DTA
XFER_NAME2      equ 512         ; second name (rename), tail (EXEC)
XFER_DTA        equ 768         ; the real-mode DTA of find first/next
XFER_FCB        equ 896         ; EXEC: two empty FCBs
XFER_EXEC       equ 960         ; EXEC: the real-mode parameter block
TAIL_MAX        equ 126         ; characters of a command tail

; ---------------------------------------------------------------------------
; pm_int21: the protected-mode INT 21h handler (entered through pm_vectors)
;  IN:  the program's registers, AH = function; an IRETD frame
;  OUT: the registers and flags the function answers; CF = failure
; ---------------------------------------------------------------------------
pm_int21:
        svc_enter
        movzx   eax, byte [ebp+F_EAX+1]
        mov     esi, dos_table
        mov     edi, dos_table_end
        mov     bx, 1                   ; DOS: invalid function
        call    svc_route
        svc_leave

; The functions, each with its service (AH, routine).
%macro DOS 2
        dw      %1
        dd      %2
%endmacro
dos_table:
        DOS     00h, dos_terminate
        DOS     01h, dos_plain          ; read character with echo
        DOS     02h, dos_plain          ; write character
        DOS     06h, dos_plain          ; direct console input and output
        DOS     07h, dos_plain          ; read character without echo
        DOS     08h, dos_plain          ; read character, Ctrl-C checked
        DOS     09h, dos_print
        DOS     0Ah, dos_line_input
        DOS     0Bh, dos_plain          ; input status
        DOS     0Ch, dos_flush_input
        DOS     0Dh, dos_plain          ; disk reset
        DOS     0Eh, dos_plain          ; select drive
        DOS     19h, dos_plain          ; current drive
        DOS     1Ah, dos_set_dta
        DOS     25h, dos_set_vector
        DOS     2Ah, dos_plain          ; get date
        DOS     2Bh, dos_plain          ; set date
        DOS     2Ch, dos_plain          ; get time
        DOS     2Dh, dos_plain          ; set time
        DOS     2Eh, dos_plain          ; set the verify flag
        DOS     2Fh, dos_get_dta
        DOS     30h, dos_plain          ; DOS version
        DOS     33h, dos_plain          ; Ctrl-Break checking
        DOS     35h, dos_get_vector
        DOS     36h, dos_plain          ; free disk space
        DOS     39h, dos_name           ; create directory
        DOS     3Ah, dos_name           ; remove directory
        DOS     3Bh, dos_name           ; set current directory
        DOS     3Ch, dos_open           ; create file
        DOS     3Dh, dos_open           ; open file
        DOS     3Eh, dos_plain          ; close file
        DOS     3Fh, dos_read
        DOS     40h, dos_write
        DOS     41h, dos_name           ; delete file
        DOS     42h, dos_seek
        DOS     43h, dos_name           ; file attributes
        DOS     44h, dos_ioctl
        DOS     45h, dos_duplicate
        DOS     46h, dos_plain          ; force duplicate handle
        DOS     47h, dos_get_directory
        DOS     4Bh, dos_exec
        DOS     4Ch, dos_terminate
        DOS     4Dh, dos_plain          ; return code of the last child
        DOS     4Eh, dos_find_first
        DOS     4Fh, dos_find_next
        DOS     51h, dos_get_psp
        DOS     54h, dos_plain          ; verify flag
        DOS     56h, dos_rename
        DOS     57h, dos_file_time
        DOS     58h, dos_plain          ; allocation strategy
        DOS     59h, dos_plain          ; extended error information
        DOS     5Bh, dos_open           ; create new file
        DOS     62h, dos_get_psp
        DOS     68h, dos_plain          ; commit file
dos_table_end:

; ---------------------------------------------------------------------------
; dos_plain: a function without pointers: DOS gets the caller's registers and
; every register comes back as DOS left it
; ---------------------------------------------------------------------------
dos_plain:
        call    rmc_load
        call    rmc_dos
        call    rmc_results
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=00h / AH=4Ch: terminate (AL the exit code; 0 for AH=00h)
; ---------------------------------------------------------------------------
dos_terminate:
        mov     al, [ebp+F_EAX]
        cmp     byte [ebp+F_EAX+1], 4Ch
        je      .code
        mov     al, 0
.code:
        jmp     pm_exit

; ---------------------------------------------------------------------------
; INT 21h AH=09h: write a string ending in '$' (DS:EDX; any length)
; ---------------------------------------------------------------------------
dos_print:
        PTR     esi, F_DS, F_EDX
.piece:
        mov     edi, [xfer_lin]
        mov     ecx, XFER_SIZE - 1
.copy:
        mov     al, [es:esi]
        mov     [es:edi], al
        inc     edi
        cmp     al, '$'
        je      .last
        inc     esi
        jz      .close                  ; the top of memory ends the text too
        loop    .copy
.close:
        mov     byte [es:edi], '$'
        call    .write
        test    esi, esi
        jnz     .piece
        ret
.last:                                  ; the piece with the '$': the last one
.write:
        call    rmc_load
        mov     dword [ebp+F_RMC+RMC_EDX], 0
        call    rmc_dos
        mov     byte [ebp+F_EAX], '$'
        clc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=0Ah: buffered keyboard input (DS:EDX: maximum, count, characters)
; ---------------------------------------------------------------------------
dos_line_input:
        PTR     esi, F_DS, F_EDX
        movzx   ecx, byte [es:esi]
        add     ecx, 2
        push    esi
        push    ecx
        mov     edi, [xfer_lin]
        call    flat_copy
        call    rmc_load
        mov     dword [ebp+F_RMC+RMC_EDX], 0
        mov     byte [ebp+F_RMC+RMC_EAX+1], 0Ah
        call    rmc_dos
        pop     ecx
        pop     edi
        mov     esi, [xfer_lin]
        call    flat_copy
        clc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=0Ch: clear the keyboard buffer, then run function AL (01h, 06h,
; 07h, 08h or 0Ah)
; ---------------------------------------------------------------------------
dos_flush_input:
        call    rmc_load
        mov     word [ebp+F_RMC+RMC_EAX], 0C00h ; only the clearing
        call    rmc_dos
        mov     al, [ebp+F_EAX]
        cmp     al, 0Ah
        je      dos_line_input
        cmp     al, 01h
        je      dos_plain_al
        cmp     al, 06h
        je      dos_plain_al
        cmp     al, 07h
        je      dos_plain_al
        cmp     al, 08h
        je      dos_plain_al
        clc
        ret
dos_plain_al:                           ; the function in AL, as AH
        mov     [ebp+F_EAX+1], al
        call    dos_plain
        mov     byte [ebp+F_EAX+1], 0Ch
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=1Ah: set the disk transfer address (DS:EDX)
; ---------------------------------------------------------------------------
dos_set_dta:
        PTR     eax, F_DS, F_EDX
        mov     [dta_flat], eax
        clc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=2Fh: get the disk transfer address (ES:EBX, ES the flat selector)
; ---------------------------------------------------------------------------
dos_get_dta:
        call    dta_address
        mov     [ebp+F_EBX], eax
        mov     ax, [cs:sel_data]
        mov     [ebp+F_ES], ax
        clc
        ret

; dta_address: EAX = flat address of the program's DTA (PSP:80h until set).
; Preserves all other registers.
dta_address:
        mov     eax, [dta_flat]
        test    eax, eax
        jnz     .set
        movzx   eax, word [psp_seg]
        shl     eax, 4
        add     eax, 80h
.set:
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=25h: set the protected-mode vector AL to DS:EDX (the flat data
; selector stands for the flat code selector, as SETVECT passes DS)
; ---------------------------------------------------------------------------
dos_set_vector:
        movzx   ebx, byte [ebp+F_EAX]
        mov     cx, [ebp+F_DS]
        mov     edx, [ebp+F_EDX]
        cmp     cx, [cs:sel_data]
        jne     .set
        mov     cx, [cs:sel_code]
.set:
        call    set_pm_vector
        ret

; set_pm_vector: pm_vectors[EBX] = CX:EDX.
;  OUT: CF clear, or CF set and AX = 8022h when CX is no code selector
;  Preserves: all other registers
set_pm_vector:
        cmp     byte [pm_path], PATH_DPMI
        je      .host
        movzx   eax, cx
        call    code_selector
        jc      .bad
        pushfd
        cli
        mov     [pm_vectors + ebx*8], edx
        mov     [pm_vectors + ebx*8 + 4], eax  ; the selector, word 0
        popfd
        clc
        ret
.bad:
        mov     ax, 8022h
        ret
.host:                                  ; the host's vectors: 0205h
        push    ebx
        mov     ax, 0205h
        int     31h
        pop     ebx
        jc      .bad
        ret

; code_selector: CF clear when AX names a present code descriptor of the table.
; Preserves all registers.
code_selector:
        push    eax
        push    eax
        call    sel_base
        pop     eax
        jc      .done
        and     eax, 0FFF8h
        mov     al, [gdt + eax + 5]
        and     al, 98h                 ; present, code or data, executable
        cmp     al, 98h
        je      .done                   ; CF clear
        stc
.done:
        pop     eax
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=35h: get the protected-mode vector AL (ES:EBX)
; ---------------------------------------------------------------------------
dos_get_vector:
        movzx   ebx, byte [ebp+F_EAX]
        call    get_pm_vector
        mov     [ebp+F_EBX], edx
        mov     [ebp+F_ES], cx
        ret

; get_pm_vector: CX:EDX = pm_vectors[EBX]; CF clear. Preserves the rest.
get_pm_vector:
        cmp     byte [pm_path], PATH_DPMI
        je      .host
        mov     edx, [pm_vectors + ebx*8]
        mov     cx, [pm_vectors + ebx*8 + 4]
        clc
        ret
.host:                                  ; the host's vectors: 0204h
        push    eax
        mov     ax, 0204h
        int     31h
        pop     eax
        clc
        ret

; ---------------------------------------------------------------------------
; dos_name: a function with one name at DS:EDX (39h, 3Ah, 3Bh, 3Ch, 3Dh, 41h,
; 43h, 5Bh); AX and CX come back as DOS left them
; ---------------------------------------------------------------------------
dos_name:
        call    name_call
        jc      .done
        call    name_results
.done:
        ret

; name_call: the caller's function with its name (DS:EDX) copied to the
; start of the transfer buffer. OUT: CF, AX as DOS answers (AX = 3 for a
; name that is too long, ERR_BAD_POINTER for a bad selector).
name_call:
        PTR     esi, F_DS, F_EDX
        xor     edi, edi
        call    xfer_asciz
        jc      .done
        call    rmc_load
        mov     dword [ebp+F_RMC+RMC_EDX], 0
        call    rmc_dos
.done:
        ret

; ---------------------------------------------------------------------------
; dos_open: 3Ch, 3Dh, 5Bh: a name at DS:EDX; all of EAX = the new handle
; dos_duplicate: 45h: all of EAX = the new handle
; ---------------------------------------------------------------------------
dos_open:
        call    dos_name
        jmp     handle_result
dos_duplicate:
        call    dos_plain
handle_result:
        jc      .done
        movzx   eax, word [ebp+F_EAX]
        mov     [ebp+F_EAX], eax
.done:
        ret

; name_results: the frame's EAX and ECX = the structure's.
name_results:
        push    eax
        mov     eax, [ebp+F_RMC+RMC_ECX]
        mov     [ebp+F_ECX], eax
        pop     eax
        mov     [ebp+F_EAX], eax
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=3Fh: read (BX handle, ECX count, DS:EDX buffer; EAX bytes read).
; A short piece (the end of the file, a console line) ends the read.
; ---------------------------------------------------------------------------
dos_read:
        PTR     edi, F_DS, F_EDX
        mov     ecx, [ebp+F_ECX]        ; bytes still wanted
        xor     edx, edx                ; bytes read
.piece:
        call    piece_size
        call    piece_dos
        jc      transfer_error
        push    ecx
        mov     esi, [xfer_lin]
        mov     ecx, eax
        call    flat_copy               ; EDI advances
        pop     ecx
        call    piece_done
        jnz     .piece
        mov     [ebp+F_EAX], edx
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=40h: write (BX handle, ECX count, DS:EDX data; EAX bytes
; written). A count of 0 cuts the file at its position; a short piece (a full
; disk) ends the write.
; ---------------------------------------------------------------------------
dos_write:
        PTR     esi, F_DS, F_EDX
        mov     ecx, [ebp+F_ECX]
        xor     edx, edx
.piece:
        call    piece_size
        push    ecx
        mov     edi, [xfer_lin]
        mov     ecx, ebx
        call    flat_copy               ; ESI advances
        pop     ecx
        call    piece_dos
        jc      transfer_error
        call    piece_done
        jnz     .piece
        mov     [ebp+F_EAX], edx
        ret

; piece_size: EBX = the next piece: ECX (bytes still to go), at most XFER_SIZE.
; Preserves all other registers.
piece_size:
        mov     ebx, ecx
        cmp     ebx, XFER_SIZE
        jbe     .fits
        mov     ebx, XFER_SIZE
.fits:
        ret

; piece_dos: the caller's function (3Fh, 40h) for a piece of EBX bytes at
; the start of the transfer buffer. OUT: CF and AX as DOS answers; EAX = the
; bytes moved on success. Preserves the rest.
piece_dos:
        call    rmc_load
        mov     [ebp+F_RMC+RMC_ECX], ebx
        mov     dword [ebp+F_RMC+RMC_EDX], 0
        call    rmc_dos
        jc      .done
        movzx   eax, ax
.done:
        ret

; piece_done: count a piece of EAX bytes of the EBX asked for: EDX += EAX,
; ECX -= EAX. ZF clear when another piece follows (the piece was full and
; bytes are left); CF clear. (The frame's EAX keeps the function for the
; next piece; the total goes there at the end.)
piece_done:
        add     edx, eax
        sub     ecx, eax
        cmp     eax, ebx
        jne     .last
        test    ecx, ecx
        ret                             ; ZF from ECX, CF clear
.last:
        xor     eax, eax                ; ZF set, CF clear
        ret

; transfer_error: DOS refused a piece (AX its error): with nothing moved yet
; the call fails; otherwise it answers what was moved, and the next call
; meets the error.
transfer_error:
        test    edx, edx
        jz      .fail
        mov     [ebp+F_EAX], edx
        clc
        ret
.fail:
        stc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=42h: move the file pointer (AL origin, BX handle, CX:DX offset;
; DX:AX the new position, and EAX all of it)
; ---------------------------------------------------------------------------
dos_seek:
        call    rmc_load
        call    rmc_dos
        jc      .done
        mov     dx, [ebp+F_RMC+RMC_EDX]
        mov     [ebp+F_EDX], dx
        shl     edx, 16
        mov     dx, ax
        mov     [ebp+F_EAX], edx
        clc
.done:
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=44h: IOCTL, the subfunctions without a buffer (AL 00h, 01h,
; 06h-0Bh, 0Eh, 0Fh)
; ---------------------------------------------------------------------------
dos_ioctl:
        mov     al, [ebp+F_EAX]
        cmp     al, 01h
        jbe     dos_plain
        cmp     al, 06h
        jb      .refused
        cmp     al, 0Bh
        jbe     dos_plain
        cmp     al, 0Eh
        je      dos_plain
        cmp     al, 0Fh
        je      dos_plain
.refused:
        mov     ax, 1
        stc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=57h: a file's date and time (AL 00h get: CX time, DX date; 01h
; set); the subfunctions with a buffer are refused
; ---------------------------------------------------------------------------
dos_file_time:
        cmp     byte [ebp+F_EAX], 01h
        jbe     dos_plain
        mov     ax, 1
        stc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=47h: get the current directory (DL drive, DS:ESI 64 bytes)
; ---------------------------------------------------------------------------
dos_get_directory:
        PTR     edi, F_DS, F_ESI
        call    rmc_load
        mov     dword [ebp+F_RMC+RMC_ESI], 0
        call    rmc_dos
        jc      .done
        mov     [ebp+F_EAX], ax
        mov     esi, [xfer_lin]
        mov     ecx, 64
        call    flat_copy
        clc
.done:
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=56h: rename (DS:EDX old name, ES:EDI new name)
; ---------------------------------------------------------------------------
dos_rename:
        PTR     esi, F_DS, F_EDX
        xor     edi, edi
        call    xfer_asciz
        jc      .done
        PTR     esi, F_ES, F_EDI
        mov     edi, XFER_NAME2
        call    xfer_asciz
        jc      .done
        call    rmc_load
        mov     dword [ebp+F_RMC+RMC_EDX], 0
        mov     dword [ebp+F_RMC+RMC_EDI], XFER_NAME2
        call    rmc_dos
        mov     [ebp+F_EAX], ax
.done:
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=4Eh: find first (DS:EDX pattern, CX attributes; the result in
; the program's DTA)
; ---------------------------------------------------------------------------
dos_find_first:
        call    real_dta
        call    name_call
        jmp     find_results

; ---------------------------------------------------------------------------
; INT 21h AH=4Fh: find next (the search state in the program's DTA)
; ---------------------------------------------------------------------------
dos_find_next:
        call    dta_address
        mov     esi, eax
        mov     edi, [xfer_lin]
        add     edi, XFER_DTA
        mov     ecx, DTA_SIZE
        call    flat_copy
        call    real_dta
        call    rmc_load
        call    rmc_dos
        call    find_results
        ret

; real_dta: point DOS's DTA at XFER_DTA in the transfer buffer.
; Preserves: all registers but EAX.
real_dta:
        call    rmc_load
        mov     word [ebp+F_RMC+RMC_EAX], 1A00h
        mov     dword [ebp+F_RMC+RMC_EDX], XFER_DTA
        call    rmc_dos
        ret

; find_results: after find first/next: AX into the frame; on success the
; real-mode DTA copied into the program's. Keeps CF (and AX on failure).
find_results:
        mov     [ebp+F_EAX], ax
        jc      .done
        call    dta_address
        mov     edi, eax
        mov     esi, [xfer_lin]
        add     esi, XFER_DTA
        mov     ecx, DTA_SIZE
        call    flat_copy
        clc
.done:
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=51h / AH=62h: the PSP (BX = the PSP's selector)
; ---------------------------------------------------------------------------
dos_get_psp:
        mov     ax, [sel_psp]
        mov     [ebp+F_EBX], ax
        clc
        ret

; ---------------------------------------------------------------------------
; INT 21h AH=4Bh AL=00h: load and execute a program (DS:EDX name, ES:EBX
; parameter block: the command tail's 32-bit offset at +6 and its selector
; at +10, 0 meaning DS; EBX = 0: no tail). The child gets the environment of
; the program and empty FCBs.
; ---------------------------------------------------------------------------
dos_exec:
        cmp     byte [ebp+F_EAX], 0
        jne     .refused
        PTR     esi, F_DS, F_EDX
        xor     edi, edi
        call    xfer_asciz
        jc      .done
        call    exec_tail
        jc      .done
        mov     edi, [xfer_lin]
        add     edi, XFER_FCB
        xor     eax, eax
        mov     ecx, (XFER_EXEC - XFER_FCB) / 4
        rep     stosd
        mov     ax, [xfer_seg]          ; EDI = the parameter block now
        mov     word [es:edi], 0        ; the environment: a copy of ours
        mov     word [es:edi+2], XFER_NAME2
        mov     [es:edi+4], ax
        mov     word [es:edi+6], XFER_FCB
        mov     [es:edi+8], ax
        mov     word [es:edi+10], XFER_FCB
        mov     [es:edi+12], ax
        call    rmc_load
        mov     dword [ebp+F_RMC+RMC_EDX], 0
        mov     dword [ebp+F_RMC+RMC_EBX], XFER_EXEC
        mov     word [ebp+F_RMC+RMC_EAX], 4B00h
        lea     edi, [ebp+F_RMC]
        mov     ebx, RMC_INT << 8 | 21h
        call    rm_exec
        mov     ax, [ebp+F_RMC+RMC_EAX]
        bt      word [ebp+F_RMC+RMC_FLAGS], 0
.done:
        ret
.refused:
        mov     ax, 1
        stc
        ret

; exec_tail: the caller's command tail into the transfer buffer at XFER_NAME2
; (length, at most TAIL_MAX characters, CR).
;  OUT: CF set and AX = ERR_BAD_POINTER when a selector is not there
exec_tail:
        mov     edi, [xfer_lin]
        add     edi, XFER_NAME2
        xor     ecx, ecx                ; no tail: length 0
        cmp     dword [ebp+F_EBX], 0
        je      .store
        PTR     esi, F_ES, F_EBX
        movzx   eax, word [es:esi+10]
        mov     esi, [es:esi+6]
        test    eax, eax
        jnz     .selector
        mov     ax, [ebp+F_DS]
.selector:
        call    sel_base
        jc      .bad
        add     esi, eax
        movzx   ecx, byte [es:esi]
        inc     esi
        cmp     ecx, TAIL_MAX
        jbe     .store
        mov     ecx, TAIL_MAX
.store:
        mov     [es:edi], cl
        inc     edi
        call    flat_copy
        mov     byte [es:edi], 13
        clc
        ret
.bad:
        mov     ax, ERR_BAD_POINTER
        ret
