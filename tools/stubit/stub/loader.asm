; ===========================================================================
; loader.asm - places the program image in extended memory and starts it
; (32-bit protected mode, DOS reached through rm_call)
;
; Routines: pm_load (from rm_start), vdisk_check, ldr_dos, ldr_read_at,
; check_payload, check_range, place_image, copy_in, relocate, start_program,
; refuse_file.
;
; Memory from the 4 KiB-aligned start A of the extended memory:
;   image (code, data) | zero-filled part | to 4 KiB | stack | symbol table
;   | to 4 KiB | free (mem_free_lo .. mem_free_hi, for DPMI memory blocks)
; Every rule of the executable format is checked before anything is placed;
; a file that breaks one is refused with one line naming the file.
; ===========================================================================
BITS 32

; ---------------------------------------------------------------------------
; pm_load: load and start the program
;  IN:  protected mode from go_prot (flat SS on the stub's stack), IF = 0
;  OUT: does not return
; ---------------------------------------------------------------------------
pm_load:
        cmp     byte [pm_path], PATH_DPMI
        je      .open                   ; the host's memory is the host's
        cmp     word [xms_handle], 0
        jne     .open
        call    vdisk_check
.open:
        call    open_file
        call    check_payload
        cmp     byte [pm_path], PATH_DPMI
        jne     .place
        call    dpmi_image_memory
.place:
        call    place_image
        call    copy_in
        call    relocate
        call    load_symbols
        mov     ebx, [file_handle]
        mov     eax, 3E00h              ; close
        call    ldr_dos
        mov     word [file_handle], 0
        jmp     start_program

; ---------------------------------------------------------------------------
; vdisk_check: without XMS, keep clear of extended memory that a VDISK-style
; RAM disk claims (its header at 1 MiB, or its INT 19h segment)
;  IN:  DS = SEL_SDATA32, A20 on. OUT: ext_base raised, ext_size cut
;  Destroys: EAX, EBX, ECX, ESI, ES
; ---------------------------------------------------------------------------
vdisk_check:
        mov     ax, [cs:sel_data]
        mov     es, ax
        mov     ebx, [ext_base]         ; candidate new base
        movzx   esi, word [es:19h * 4 + 2]
        shl     esi, 4
        cmp     dword [es:esi + 12h], 'VDIS'
        jne     .high
        cmp     byte [es:esi + 16h], 'K'
        jne     .high
        mov     eax, [es:esi + 2Ch]
        and     eax, 0FFFFFFh           ; the first free address (24 bits)
        cmp     eax, ebx
        jbe     .high
        mov     ebx, eax
.high:
        cmp     dword [es:100013h], 'VDIS'
        jne     .cut
        cmp     byte [es:100017h], 'K'
        jne     .cut
        movzx   eax, word [es:10001Eh]  ; the first free KiB
        shl     eax, 10
        cmp     eax, ebx
        jbe     .cut
        mov     ebx, eax
.cut:
        mov     eax, [ext_base]
        add     eax, [ext_size]         ; the end stays where it was
        sub     eax, ebx
        jae     .set
        xor     eax, eax
.set:
        mov     [ext_base], ebx
        mov     [ext_size], eax
        mov     ax, ds
        mov     es, ax
        ret

; ---------------------------------------------------------------------------
; ldr_dos: call INT 21h in real mode with the stub's structure
;  IN:  EAX, EBX, ECX, EDX = the registers for DOS; DS = ES = the transfer
;       buffer's segment in real mode; DS (protected) = SEL_SDATA32
;  OUT: EAX, EDX = DOS's; CF = DOS's carry
;  Preserves: every other register
; ---------------------------------------------------------------------------
ldr_dos:
        push    edi
        push    ebx
        push    ecx
        mov     edi, ldr_rmc
        mov     [edi + RMC_EAX], eax
        mov     [edi + RMC_EBX], ebx
        mov     [edi + RMC_ECX], ecx
        mov     [edi + RMC_EDX], edx
        xor     eax, eax
        mov     [edi + RMC_ESI], eax
        mov     [edi + RMC_EDI], eax
        mov     [edi + RMC_EBP], eax
        mov     [edi + RMC_FLAGS], ax
        mov     ax, [xfer_seg]
        mov     [edi + RMC_DS], ax
        mov     [edi + RMC_ES], ax
        xor     eax, eax
        mov     [edi + RMC_FS], eax     ; FS, GS
        mov     [edi + RMC_SP], eax     ; SP, SS: the stub's stack
        add     edi, [stub_lin]
        mov     bx, (RMC_INT << 8) | 21h
        call    rm_call
        mov     eax, [ldr_rmc + RMC_EAX]
        mov     edx, [ldr_rmc + RMC_EDX]
        bt      word [ldr_rmc + RMC_FLAGS], 0
        pop     ecx
        pop     ebx
        pop     edi
        ret

; ---------------------------------------------------------------------------
; open_file: open the program file and learn its size
;  IN:  DS = SEL_SDATA32, prog_path. OUT: file_handle, file_size; a refusal
;       when DOS cannot open or seek it
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI
; ---------------------------------------------------------------------------
open_file:
        push    es
        mov     ax, [cs:sel_data]
        mov     es, ax
        mov     esi, prog_path
        mov     edi, [xfer_lin]
        mov     ecx, 128
        cld
        rep movsb
        pop     es
        mov     eax, 3D00h              ; open for reading
        xor     edx, edx
        call    ldr_dos
        mov     esi, msg_open
        jc      refuse_file
        movzx   eax, ax
        mov     [file_handle], eax
        mov     ebx, eax
        mov     eax, 4202h              ; to the end: the size
        xor     ecx, ecx
        xor     edx, edx
        call    ldr_dos
        mov     esi, msg_read
        jc      refuse_file
        shl     edx, 16
        mov     dx, ax
        mov     [file_size], edx
        ret

; ---------------------------------------------------------------------------
; ldr_read_at: read bytes of the program file into the transfer buffer
;  IN:  EAX = file offset, ECX = count (at most XFER_SIZE), DS = SEL_SDATA32
;  OUT: the bytes at xfer_lin; a refusal when fewer are there (the file is
;       cut short) or DOS fails
;  Preserves: every register
; ---------------------------------------------------------------------------
ldr_read_at:
        pushad
        mov     esi, ecx
        mov     edx, eax                ; seek: CX:DX = offset
        shr     eax, 16
        mov     ecx, eax
        mov     eax, 4200h
        mov     ebx, [file_handle]
        call    ldr_dos
        mov     ecx, esi
        mov     esi, msg_read
        jc      refuse_file
        mov     eax, 3F00h              ; read CX bytes to DS:0
        xor     edx, edx
        call    ldr_dos
        jc      refuse_file
        movzx   eax, ax
        cmp     eax, ecx
        mov     esi, msg_cut
        jb      refuse_file
        popad
        ret

; ---------------------------------------------------------------------------
; check_range: does a part lie inside the payload?
;  IN:  EAX = its offset from the payload header, ECX = its size,
;       EDX = bytes from the payload header to the end of the file
;  OUT: CF = 1 when offset + size goes beyond EDX (overflow included)
;  Preserves: every register but the flags
; ---------------------------------------------------------------------------
check_range:
        cmp     eax, edx
        ja      .out
        push    edx
        sub     edx, eax
        cmp     edx, ecx                ; CF = 1 when room < size
        pop     edx
        ret
.out:
        stc
        ret

; ---------------------------------------------------------------------------
; check_payload: find the payload header after the MZ image and apply the
; format's rules to it
;  IN:  DS = SEL_SDATA32, the file open. OUT: payload_pos, hdr (the stack
;       size 0 replaced by DEFAULT_STACK); a refusal for any broken rule
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI
; ---------------------------------------------------------------------------
check_payload:
        push    es
        mov     ax, [cs:sel_data]
        mov     es, ax
        xor     eax, eax
        mov     ecx, 32
        call    ldr_read_at             ; the MZ header
        mov     esi, [xfer_lin]
        mov     edi, msg_bad_hdr
        cmp     word [es:esi], 'MZ'
        jne     .bad
        movzx   eax, word [es:esi + 4]  ; pages
        shl     eax, 9
        movzx   ebx, word [es:esi + 2]  ; bytes in the last page
        test    ebx, ebx
        jz      .end
        sub     eax, 512
        add     eax, ebx
.end:
        add     eax, 15
        and     eax, ~15
        mov     [payload_pos], eax
        mov     edx, [file_size]
        mov     edi, msg_cut
        sub     edx, eax
        jb      .bad
        cmp     edx, PH_SIZE
        jb      .bad
        mov     ecx, PH_SIZE
        call    ldr_read_at             ; the payload header
        mov     esi, [xfer_lin]
        push    edi
        mov     edi, hdr
        push    ds
        push    es
        pop     ds
        pop     es
        rep movsb                       ; into hdr (ES = the stub)
        push    ds
        push    es
        pop     ds
        pop     es
        pop     edi
        ; EDX = bytes from the payload header to the end of the file
        mov     edi, msg_bad_hdr
        cmp     dword [hdr + PH_MAGIC], PH_MAGIC_VALUE
        jne     .bad
        mov     edi, msg_version
        cmp     dword [hdr + PH_VERSION], PH_VERSION_VALUE
        jne     .bad
        mov     edi, msg_bad_hdr
        cmp     dword [hdr + PH_HDRSIZE], PH_SIZE
        jb      .bad
        test    dword [hdr + PH_LINKBASE], 0FFFh
        jnz     .bad
        mov     eax, [hdr + PH_CODESIZE]
        cmp     eax, [hdr + PH_IMGSIZE]
        ja      .bad
        mov     eax, [hdr + PH_ENTRY]   ; the entry lies in the code
        sub     eax, [hdr + PH_LINKBASE]
        jb      .bad
        cmp     eax, [hdr + PH_CODESIZE]
        jae     .bad
        mov     edi, msg_cut            ; every table lies in the file
        mov     eax, [hdr + PH_HDRSIZE]
        xor     ecx, ecx
        call    check_range
        jc      .bad
        mov     eax, [hdr + PH_IMGOFF]
        mov     ecx, [hdr + PH_IMGSIZE]
        call    check_range
        jc      .bad
        mov     ecx, [hdr + PH_RELCOUNT]
        cmp     ecx, 40000000h
        jae     .bad
        shl     ecx, 2
        mov     eax, [hdr + PH_RELOFF]
        call    check_range
        jc      .bad
        mov     eax, [hdr + PH_SYMOFF]
        test    eax, eax
        jz      .nosym
        mov     ecx, [hdr + PH_SYMSIZE]
        call    check_range
        jc      .bad
        jmp     .stack
.nosym:
        mov     dword [hdr + PH_SYMSIZE], 0
.stack:
        cmp     dword [hdr + PH_STACK], 0
        jne     .done
        mov     dword [hdr + PH_STACK], DEFAULT_STACK
.done:
        pop     es
        ret
.bad:
        pop     es
        mov     esi, edi
        jmp     refuse_file

; ---------------------------------------------------------------------------
; place_image: choose where everything goes, or refuse for lack of memory
; (naming what is needed and what there is)
;  IN:  DS = SEL_SDATA32, hdr checked, ext_base/ext_size
;  OUT: img_base, img_end, entry_lin, stack_top, sym_lin, mem_free_lo/hi
;  Destroys: EAX, EBX, ECX, EDX, ESI
; ---------------------------------------------------------------------------
place_image:
        mov     ebx, [ext_base]
        add     ebx, 0FFFh
        jc      no_memory
        and     ebx, ~0FFFh             ; A
        mov     [img_base], ebx
        mov     eax, ebx                ; the entry
        add     eax, [hdr + PH_ENTRY]
        sub     eax, [hdr + PH_LINKBASE]
        mov     [entry_lin], eax
        mov     eax, ebx                ; image and zero-filled part
        add     eax, [hdr + PH_IMGSIZE]
        jc      no_memory
        add     eax, [hdr + PH_ZEROSIZE]
        jc      no_memory
        mov     [img_end], eax
        add     eax, 0FFFh              ; the stack, 4 KiB aligned
        jc      no_memory
        and     eax, ~0FFFh
        mov     ecx, [hdr + PH_STACK]
        add     ecx, 0FFFh
        jc      no_memory
        and     ecx, ~0FFFh
        add     eax, ecx
        jc      no_memory
        mov     [stack_top], eax
        mov     [sym_lin], eax          ; the symbols
        add     eax, [hdr + PH_SYMSIZE]
        jc      no_memory
        add     eax, 0FFFh
        jc      no_memory
        and     eax, ~0FFFh
        mov     edx, [ext_base]
        add     edx, [ext_size]         ; the end of our memory
        jc      .short
        and     edx, ~0FFFh
        cmp     eax, edx
        ja      .short
        mov     [mem_free_lo], eax
        mov     [mem_free_hi], edx
        cmp     dword [hdr + PH_SYMSIZE], 0
        jne     .done
        mov     dword [sym_lin], 0
.done:
        ret
.short:
        sub     eax, [ext_base]         ; what the program needs from the start
        clc                             ; of our memory on (CF = 0: known)
        ; falls through

; ---------------------------------------------------------------------------
; no_memory: refuse the file for lack of extended memory with "PATH: not
; enough extended memory to run this program: it needs N KiB, M KiB are
; free." (N unknown: "it needs more than 4 GiB"), and on a line of its own
; the hint that an expanded-memory manager is holding memory when one is
; loaded
;  IN:  CF = 0 and EAX = the bytes needed, or CF = 1: more than 4 GiB;
;       DS = SEL_SDATA32
; ---------------------------------------------------------------------------
no_memory:
        setc    bl
        mov     ecx, eax
        mov     ax, ds
        mov     es, ax
        mov     edi, exit_msg
        mov     esi, prog_path
        call    put_str
        mov     esi, msg_colon
        call    put_str
        mov     esi, msg_no_mem
        call    put_str
        mov     esi, msg_huge
        test    bl, bl
        jnz     .found
        mov     esi, msg_needs
        call    put_str
        mov     eax, ecx
        shr     eax, 10
        test    ecx, 3FFh
        jz      .kib
        inc     eax                     ; whole KiB, rounded up
.kib:
        call    put_dec
        mov     esi, msg_kib
.found:
        call    put_str
        mov     eax, [ext_size]
        shr     eax, 10
        call    put_dec
        mov     esi, msg_free
        call    put_str
        cmp     byte [ems_present], 0
        je      .end
        mov     esi, msg_ems_hint
        call    put_str
.end:
        mov     byte [edi], 0
        mov     byte [exit_code], EXIT_REFUSED
        jmp     pm_leave

; ---------------------------------------------------------------------------
; copy_part: copy a part of the file to flat memory through the transfer buffer
;  IN:  EAX = offset from the payload header, ECX = size, EDI = flat
;       destination, DS = SEL_SDATA32 (the range checked before)
;  OUT: the bytes there. Destroys: EAX, ECX, ESI, EDI
; ---------------------------------------------------------------------------
copy_part:
        add     eax, [payload_pos]
        push    ebx
        push    es
        mov     bx, [cs:sel_data]
        mov     es, bx
.chunk:
        test    ecx, ecx
        jz      .done
        mov     ebx, XFER_SIZE
        cmp     ecx, ebx
        jae     .read
        mov     ebx, ecx
.read:
        push    ecx
        mov     ecx, ebx
        call    ldr_read_at
        mov     esi, [xfer_lin]
        push    ds
        push    es
        pop     ds
        cld
        rep movsb
        pop     ds
        pop     ecx
        add     eax, ebx
        sub     ecx, ebx
        jmp     .chunk
.done:
        pop     es
        pop     ebx
        ret

; ---------------------------------------------------------------------------
; copy_in: the image into place and its zero-filled part cleared
;  IN:  DS = SEL_SDATA32, placed. OUT: the image in memory.
;  Destroys: EAX, ECX, ESI, EDI
; ---------------------------------------------------------------------------
copy_in:
        mov     eax, [hdr + PH_IMGOFF]
        mov     ecx, [hdr + PH_IMGSIZE]
        mov     edi, [img_base]
        call    copy_part
        push    es
        mov     ax, [cs:sel_data]
        mov     es, ax
        mov     ecx, [hdr + PH_ZEROSIZE]
        xor     eax, eax
        cld
        rep stosb                       ; EDI is at the image's end
        pop     es
        ret

; ---------------------------------------------------------------------------
; relocate: add (A - link base) to every field the relocation table names,
; refusing the file when one lies outside the image
;  IN:  DS = SEL_SDATA32, the image in place. OUT: the image relocated
;  Destroys: EAX, EBX, ECX, EDX, ESI, EDI, EBP
; ---------------------------------------------------------------------------
relocate:
        push    es
        mov     ax, [cs:sel_data]
        mov     es, ax
        mov     ebx, [img_base]
        mov     edx, ebx
        sub     edx, [hdr + PH_LINKBASE] ; the difference to add
        mov     eax, [hdr + PH_RELOFF]
        add     eax, [payload_pos]
        mov     ebp, [hdr + PH_RELCOUNT]
.chunk:
        test    ebp, ebp
        jz      .done
        mov     ecx, XFER_SIZE / 4
        cmp     ebp, ecx
        jae     .read
        mov     ecx, ebp
.read:
        sub     ebp, ecx
        push    ecx
        shl     ecx, 2
        call    ldr_read_at
        add     eax, ecx
        pop     ecx
        mov     esi, [xfer_lin]
.entry:
        mov     edi, [es:esi]           ; o: o + 4 <= image size
        add     esi, 4
        push    eax
        mov     eax, [hdr + PH_IMGSIZE]
        sub     eax, 4
        jb      .bad
        cmp     edi, eax
        ja      .bad
        pop     eax
        add     [es:ebx + edi], edx
        loop    .entry
        jmp     .chunk
.done:
        pop     es
        ret
.bad:
        pop     eax
        pop     es
        mov     esi, msg_bad_reloc
        jmp     refuse_file

; ---------------------------------------------------------------------------
; load_symbols: the symbol table into memory after the stack (for faults)
;  IN:  DS = SEL_SDATA32, placed. OUT: the table at sym_lin, sym_size
;  Destroys: EAX, ECX, ESI, EDI
; ---------------------------------------------------------------------------
load_symbols:
        mov     ecx, [hdr + PH_SYMSIZE]
        mov     [sym_size], ecx
        test    ecx, ecx
        jz      .done
        mov     eax, [hdr + PH_SYMOFF]
        mov     edi, [sym_lin]
        call    copy_part
.done:
        ret

; ---------------------------------------------------------------------------
; start_program: jump to the entry point as the machine model says
;  IN:  DS = SEL_SDATA32, everything placed
;  OUT: CS = SEL_CODE32, DS = ES = FS = GS = SS = SEL_DATA32, ESP = the
;       stack top, interrupts enabled, the other registers 0
; ---------------------------------------------------------------------------
start_program:
%ifdef DEBUG_LOAD
        mov     ax, ds
        mov     es, ax
        mov     edi, exit_msg
        mov     eax, [ext_base]
        call    put_hex
        mov     al, ' '
        stosb
        mov     eax, [ext_size]
        call    put_hex
        mov     al, ' '
        stosb
        mov     eax, [img_base]
        call    put_hex
        mov     al, ' '
        stosb
        mov     eax, [stack_top]
        call    put_hex
        mov     al, ' '
        stosb
        mov     eax, [mem_free_hi]
        call    put_hex
        mov     ax, 0A0Dh
        stosw
        mov     edi, [xfer_lin]
        mov     esi, exit_msg
        push    es
        mov     ax, [cs:sel_data]
        mov     es, ax
        mov     ecx, 50
        rep movsb
        pop     es
        mov     eax, 4000h
        mov     ebx, 1
        mov     ecx, 46
        xor     edx, edx
        call    ldr_dos
        mov     byte [exit_msg], 0
%endif
        mov     eax, [entry_lin]
        mov     ebx, [stack_top]
        mov     cx, [cs:sel_data]
        mov     ss, cx
        mov     esp, ebx
        mov     ds, cx
        mov     es, cx
        mov     fs, cx
        mov     gs, cx
        push    dword FLAG_IF | 2       ; EFLAGS
        push    dword [cs:sel_code]
        push    eax
        xor     eax, eax
        xor     ebx, ebx
        xor     ecx, ecx
        xor     edx, edx
        xor     esi, esi
        xor     edi, edi
        xor     ebp, ebp
        iretd

; ---------------------------------------------------------------------------
; refuse_file: refuse the program file with "PATH: reason"
;  IN:  ESI = offset of the zero-ended reason in the stub, DS = SEL_SDATA32
; ---------------------------------------------------------------------------
refuse_file:
        mov     ax, ds
        mov     es, ax
        mov     edi, exit_msg
        push    esi
        mov     esi, prog_path
        call    put_str
        mov     esi, msg_colon
        call    put_str
        pop     esi
        call    put_str
        mov     byte [edi], 0
        mov     byte [exit_code], EXIT_REFUSED
        jmp     pm_leave

msg_colon       db ': ', 0
msg_open        db 'cannot open the program file.', 0
msg_read        db 'cannot read the program file.', 0
msg_cut         db 'the file is damaged (cut short).', 0
msg_bad_hdr     db 'the file is damaged (bad program header).', 0
msg_version     db 'the program was made for another version of the extender.', 0
msg_bad_reloc   db 'the file is damaged (a relocation lies outside the image).', 0
msg_no_mem      db 'not enough extended memory to run this program: ', 0
msg_needs       db 'it needs ', 0
msg_huge        db 'it needs more than 4 GiB, ', 0
msg_kib         db ' KiB, ', 0
msg_free        db ' KiB are free.', 0
msg_ems_hint    db 13, 10, 'An expanded-memory (EMS) manager is loaded and holds memory: give it less, or start DOS without it.', 0
