; DOS console input through the extender, with keys placed in the BIOS
; buffer before the program starts (svc_console.keys: "zhi\rab\rxy"): input
; status, direct input with its zero flag, a buffered line into the
; program's buffer, a line read from handle 0, a key with and without echo.
; Run in DOSBox only (dosvm echoes a line's end its own way). DOS echoes
; 0Ah's line to standard output (so it is part of the expected output) and
; what 3Fh and 01h read to the console device. Each group ends in an "OK" line.
%include "checks.inc"

_start:
  dos 0Bh
  expect al, 0FFh, "input status with keys waiting"
  ok "0Bh: a key waits"
  mov dl, 0FFh
  dos 06h
  fail_if z, "direct input found no key"
  expect al, 'z', "the key of direct input"
  ok "06h: a key without waiting"

  mov byte [line], 10
  mov edx, line
  dos 0Ah
  sayln ""
  expect byte [line + 1], 2, "the length of the buffered line"
  expect word [line + 2], 'hi', "the buffered line"
  expect byte [line + 4], 13, "the buffered line's end"
  ok "0Ah: a line into the program's buffer"

  xor ebx, ebx
  mov ecx, 50
  mov edx, buffer
  dos 3Fh
  fail_if c, "read handle 0"
  expect eax, 4, "the bytes of the line read"
  expect dword [buffer], 0A0D6261h, "the line read"
  ok "3Fh: a line from the keyboard, CR LF included"

  dos 01h
  expect al, 'x', "the key read with echo"
  dos 08h
  expect al, 'y', "the key read without echo"
  ok "01h and 08h: a key with and without echo"

  mov dl, 0FFh
  dos 06h
  fail_if nz, "direct input found a key"
  dos 0Bh
  expect al, 0, "input status without keys"
  ok "06h and 0Bh: no key left"
  exit 0

section .bss
line resb 12
buffer resb 50
