; Names in the root that are not regular files or directories: a FIFO as
; a file and as a program. Opening, creating and running them is refused at
; once (nothing blocks); their attributes are still read.
%include "common.inc"

_start:
  name_call 3D00h, "open fifo for reading", n_fifo
  name_call 3D01h, "open fifo for writing", n_fifo
  name_call 3D02h, "open fifo for both", n_fifo
  name_call 3C00h, "create fifo", n_fifo
  name_call 5B00h, "create new fifo", n_fifo
  name_call 4300h, "attributes of fifo", n_fifo
  say "SHELL fifo program"
  exec_program n_program, tail
  result
  exit 0

section .data
n_fifo db "PIPE.TXT", 0
n_program db "pipe", 0
tail db 0, 13
