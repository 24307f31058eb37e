; ===========================================================================
; faults.asm - processor exceptions end the program with a message
;
; Routines: exc_entry, fault_text, put_str, put_hex, put_sym.
;
; The message names the exception and the address as the image was linked
; (so it matches the executable's labels and the virtual machine's report),
; the nearest label before it from the payload's symbol table, and the
; program file, for example
;   divide error at 0x0040011A (iflabel3+0x4) in C:\FAULTS.EXE
; The exit code is EXIT_FAULT.
; ===========================================================================
BITS 32

; ---------------------------------------------------------------------------
; exc_entry: a processor exception (vectors 00h-0Fh)
;  IN:  [ESP] = vector, then the error code for 08h and 0Ah-0Eh, then EIP, CS
;  OUT: does not return: the run ends through pm_fault_exit
; ---------------------------------------------------------------------------
exc_entry:
        cli
        mov     ax, [cs:sel_sdata]
        mov     ds, ax
        mov     es, ax
        movzx   ebx, byte [esp]         ; the vector
        lea     esi, [esp + 4]
        cmp     bl, 08h
        je      .code
        cmp     bl, 0Ah
        jb      .frame
        cmp     bl, 0Eh
        ja      .frame
.code:
        add     esi, 4                  ; skip the error code
.frame:
        mov     edx, [ss:esi]           ; EIP
        movzx   ecx, word [ss:esi + 4]  ; CS
        mov     ax, [cs:sel_data]          ; the stub's own stack from here:
        mov     ss, ax                  ; the program's may be what failed
        mov     esp, [stub_lin]
        add     esp, pm_stack_top
        ; falls through

; fault_report: end the run with the message of exception EBX at ECX:EDX
; (the CPU's CS:EIP). IN: DS = ES = sel_sdata, a stack of the stub's own.
fault_report:
        cmp     bl, 3                   ; traps report the next instruction
        je      .before
        cmp     bl, 4
        jne     .text
.before:
        dec     edx
.text:
        mov     edi, exit_msg
        call    fault_text
        mov     byte [exit_code], EXIT_FAULT
        jmp     pm_leave

; fault names by vector (00h-0Fh), each zero-ended
fault_names:
        db      'divide error', 0
        db      'debug trap', 0
        db      'non-maskable interrupt', 0
        db      'breakpoint (INT 3)', 0
        db      'overflow (INTO)', 0
        db      'bound range exceeded', 0
        db      'invalid opcode', 0
        db      'no coprocessor', 0
        db      'double fault', 0
        db      'coprocessor segment overrun', 0
        db      'invalid TSS', 0
        db      'segment not present', 0
        db      'stack fault', 0
        db      'general protection fault', 0
        db      'bad memory access', 0
        db      'processor exception', 0
msg_fault_at    db ' at 0x', 0
msg_fault_in    db ' in ', 0
msg_fault_stub  db ' (in the extender)', 0

; ---------------------------------------------------------------------------
; fault_text: write the message of an exception
;  IN:  EBX = vector (0-0Fh), ECX = the faulting CS, EDX = its EIP (of the
;       instruction to name), ES:EDI = where to write (ES = SEL_SDATA32),
;       DS = SEL_SDATA32
;  OUT: a zero-ended text at the old EDI; EDI at its zero
;  Destroys: EAX, ESI
; ---------------------------------------------------------------------------
fault_text:
        mov     esi, fault_names
.find:
        test    ebx, ebx
        jz      .name
.skip:
        lodsb
        test    al, al
        jnz     .skip
        dec     ebx
        jmp     .find
.name:
        call    put_str
        mov     esi, msg_fault_at
        call    put_str
        cmp     cx, [cs:sel_scode]
        je      .stub
        mov     eax, edx                ; flat address -> linked address
        sub     eax, [img_base]
        mov     esi, [img_end]
        sub     esi, [img_base]
        cmp     eax, esi
        jae     .raw                    ; outside the image: the address itself
        add     eax, [hdr + PH_LINKBASE]
        call    put_hex
        call    put_sym
        jmp     .file
.raw:
        mov     eax, edx
        call    put_hex
        jmp     .file
.stub:
        mov     eax, edx
        call    put_hex
        mov     esi, msg_fault_stub
        call    put_str
.file:
        mov     esi, msg_fault_in
        call    put_str
        mov     esi, prog_path
        call    put_str
        mov     byte [edi], 0
        ret

; ---------------------------------------------------------------------------
; put_str: copy a zero-ended text
;  IN:  DS:ESI = the text, ES:EDI = where to
;  OUT: EDI after the copy (no zero written); ESI after the text's zero
;  Destroys: AL
; ---------------------------------------------------------------------------
put_str:
        lodsb
        test    al, al
        jz      .done
        stosb
        jmp     put_str
.done:
        ret

; ---------------------------------------------------------------------------
; put_hex: write EAX as 8 hexadecimal digits (upper case)
;  IN:  EAX = the number, ES:EDI = where to
;  OUT: EDI after the digits
;  Preserves: every other register
; ---------------------------------------------------------------------------
put_hex:
        push    eax
        push    ecx
        push    edx
        mov     edx, eax
        mov     ecx, 8
        jmp     hex_digits

; ---------------------------------------------------------------------------
; put_dec: write EAX in decimal without leading zeros
;  IN:  EAX = the number, ES:EDI = where to
;  OUT: EDI after the digits
;  Preserves: every other register
; ---------------------------------------------------------------------------
put_dec:
        push    eax
        push    ecx
        push    edx
        mov     ecx, 10
        push    dword -1                ; the end of the digits
.divide:
        xor     edx, edx
        div     ecx
        push    edx
        test    eax, eax
        jnz     .divide
.write:
        pop     eax
        cmp     eax, -1
        je      .done
        add     al, '0'
        stosb
        jmp     .write
.done:
        pop     edx
        pop     ecx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; put_hex_short: write EAX in hexadecimal without leading zeros
;  IN:  EAX = the number, ES:EDI = where to
;  OUT: EDI after the digits
;  Preserves: every other register
; ---------------------------------------------------------------------------
put_hex_short:
        push    eax
        push    ecx
        push    edx
        mov     edx, eax
        mov     ecx, 8
.lead:
        test    edx, 0F0000000h         ; skip leading zero digits, keep one
        jnz     hex_digits
        cmp     ecx, 1
        je      hex_digits
        shl     edx, 4
        loop    .lead
; hex_digits: the common end of both: ECX digits from the top of EDX, then
; the registers the entry pushed
hex_digits:
        rol     edx, 4
        mov     al, dl
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .put
        add     al, 'A' - '9' - 1
.put:
        stosb
        loop    hex_digits
        pop     edx
        pop     ecx
        pop     eax
        ret

; ---------------------------------------------------------------------------
; put_sym: write " (label)" or " (label+0xN)" for the nearest label at or
; before a linked address, when the payload has a symbol table
;  IN:  EAX = the linked address, ES:EDI = where to (ES = SEL_SDATA32)
;  OUT: EDI after the text (nothing written without a label)
;  Preserves: every other register
;  Notes: the table (sorted by address: u32 address, u8 length, name) was
;  read into memory at sym_lin; an entry that does not fit ends the search.
; ---------------------------------------------------------------------------
put_sym:
        pushad
        push    ds
        mov     ebp, eax                ; the address to name
        mov     esi, [sym_lin]
        mov     edx, [sym_size]
        add     edx, esi                ; end of the table
        xor     ebx, ebx                ; the best entry so far (flat)
        test    esi, esi
        jz      .none
        mov     cx, [cs:sel_data]
        mov     ds, cx
.scan:
        lea     ecx, [esi + 5]
        cmp     ecx, edx
        ja      .found
        movzx   ecx, byte [esi + 4]
        test    ecx, ecx
        jz      .found
        lea     ecx, [esi + 5 + ecx]
        cmp     ecx, edx
        ja      .found
        cmp     [esi], ebp
        ja      .found
        mov     ebx, esi
        mov     esi, ecx
        jmp     .scan
.found:
        test    ebx, ebx
        jz      .none
        mov     al, ' '
        stosb
        mov     al, '('
        stosb
        movzx   ecx, byte [ebx + 4]
        lea     esi, [ebx + 5]
        rep movsb                       ; the name (DS flat, ES the stub)
        mov     eax, ebp
        sub     eax, [ebx]
        jz      .close
        mov     byte [es:edi], '+'
        mov     word [es:edi + 1], '0x'
        add     edi, 3
        call    put_hex_short
.close:
        mov     al, ')'
        stosb
.none:
        pop     ds
        mov     [esp], edi              ; pushad's EDI slot: the new end
        popad
        ret
