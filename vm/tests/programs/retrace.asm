; The display's timing on port 3DAh in real time: the pictures whose
; vertical retrace (bit 3) starts within 18 ticks of the BIOS clock (about
; one second) are about 70 (5 to 80: a busy machine may miss many, an
; unthrottled retrace gives thousands); bit 0 (no pixel drawn) changes, and is set
; whenever bit 3 is.
%include "common.inc"
_start:
  mov dx, 3DAh
  mov ebx, [46Ch]
.sync:                          ; from the start of a tick
  cmp [46Ch], ebx
  je .sync
  mov ebx, [46Ch]
  add ebx, 18
  xor ecx, ecx                  ; pictures
  xor esi, esi                  ; reads with bit 0 clear
  xor edi, edi                  ; reads with bit 0 set
  xor ebp, ebp                  ; reads with bit 3 set and bit 0 clear
.picture:
.out:                           ; out of the retrace first
  cmp [46Ch], ebx
  jae .done
  in al, dx
  call tally
  test al, 8
  jnz .out
.in:                            ; then until it starts
  cmp [46Ch], ebx
  jae .done
  in al, dx
  call tally
  test al, 8
  jz .in
  inc ecx
  jmp .picture
.done:
  cmp ecx, 5
  jb .count
  cmp ecx, 80
  ja .count
  sayln "about 70 pictures a second"
  jmp .bits
.count:
  mov eax, ecx
  call print_dec
  sayln " pictures in a second"
.bits:
  test esi, esi
  jz .no_change
  test edi, edi
  jz .no_change
  sayln "bit 0 changes"
.no_change:
  test ebp, ebp
  jnz .outside
  sayln "the retrace lies in the blanking"
  exit 0
.outside:
  sayln "the retrace outside the blanking"
  exit 0

tally:                          ; counts the bits of AL
  test al, 1
  jz .clear
  inc edi
  ret
.clear:
  inc esi
  test al, 8
  jz .done
  inc ebp
.done:
  ret
