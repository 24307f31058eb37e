; ===========================================================================
; stub.asm - the DOS extender stub in front of every Orvik executable
;
; Assembled with `nasm -f bin stub.asm -o stub.bin` in this folder (add
; -DHAVE_SERVICES once int21.asm and dpmi.asm are present; stub.cmake does
; that by itself). The output is a complete MZ program of the stub alone; the
; program's payload follows it in the file, and loader.asm reads it from
; there. The files of each job are included below in a fixed order; the
; names they share are in stub.inc, every variable of the core in vars.asm.
; ===========================================================================
%include "stub.inc"

MZ_HDR_PARAS    equ 2           ; the MZ header: 32 bytes, no relocations

; --- the MZ header ----------------------------------------------------------
section mzhdr start=0
        db      'MZ'
        dw      (MZ_HDR_PARAS * 16 + stub_image_size) % 512        ; bytes in the last page
        dw      (MZ_HDR_PARAS * 16 + stub_image_size + 511) / 512  ; pages
        dw      0                       ; relocations
        dw      MZ_HDR_PARAS            ; header paragraphs
        dw      stub_extra_paras        ; minimum extra paragraphs
        dw      stub_extra_paras        ; maximum: no more than needed
        dw      0                       ; SS (relative to the load segment)
        dw      rm_stack_top            ; SP
        dw      0                       ; checksum
        dw      rm_start                ; IP
        dw      0                       ; CS
        dw      1Ch                     ; relocation table (empty)
        dw      0                       ; overlay
        times MZ_HDR_PARAS * 16 - ($ - $$) db 0

; --- the load image: code and initialised data, then .bss --------------------
section .text follows=mzhdr vstart=0
section .bss nobits follows=.text align=16
stub_bss_start:

section .text
stub_text_start:
BITS 16
%include "start.asm"
%include "memory.asm"
%include "tables.asm"
%include "rmhooks.asm"
%include "modes.asm"
%include "vcpi.asm"
%include "dpmiclient.asm"
%include "loader.asm"
%include "dispatch.asm"
%include "faults.asm"
%include "exit.asm"

%ifdef HAVE_SERVICES
%include "int21.asm"
%include "int10.asm"
%include "dpmi.asm"
%else
BITS 32
; Until the services are present: INT 21h ends the program (4Ch) or goes to
; DOS with its registers as they are, INT 10h to the BIOS; INT 31h fails
; with the carry.
pm_int10:
        jmp     dflt_stubs + 10h * 8
pm_int21:
        cmp     ah, 4Ch
        je      pm_exit
        jmp     dflt_stubs + 21h * 8
pm_int31:
        or      byte [esp + 8], FLAG_CF
        iretd
%endif

section .text
%include "vars.asm"
section .text
stub_text_end:
section .bss
alignb 16
stub_bss_end:

; sizes for the MZ header: the load image is .text (vstart 0); .bss and the
; transfer buffer are the extra paragraphs DOS must give the stub
stub_image_size  equ stub_text_end - stub_text_start
stub_extra_paras equ (stub_bss_end - stub_bss_start + 15) / 16 + 1 + XFER_SIZE / 16

; The stub's code, data and .bss are one 64 KiB segment (16-bit offsets in
; real mode, 64 KiB limits in protected mode): assembling fails otherwise.
section .text
        times   -(((65520 - stub_image_size - (stub_bss_end - stub_bss_start)) >> 63) & 1) db 0
