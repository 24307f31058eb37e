; The program's exit code is dosvm's.
%include "common.inc"
_start:
  sayln "exiting with 42"
  exit 42
