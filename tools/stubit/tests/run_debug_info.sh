#!/bin/sh
# The debug information that stubit --debug adds for orvik -g, as gdb reads
# it from PROG.ELF alone (no program runs): debug_info/prog.bas compiled,
# debug_info/commands.gdb run in gdb's batch mode, and its output compared
# with debug_info/expected.txt (addresses written ADDR, the work directory
# WORK): where line breakpoints land (a line without code: the next one that
# has some), the functions, the variables with their types, a constant and
# the source lines of a SUB; the label of line 9, which shares its address
# with the end of the FOR loop before it, is line 9. Not-yet-allocated
# arrays and strings read as having no elements.
# usage: run_debug_info.sh BIN_DIR WORK_DIR   (exit 77: no gdb)
BIN=$1 WORK=$2
HERE=$(cd "$(dirname "$0")/debug_info" && pwd)
command -v gdb > /dev/null || { echo "skip: gdb is not installed"; exit 77; }
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
cp "$HERE/prog.bas" . || exit 1
TEMP=$PWD TMP= "$BIN/orvik" -bas prog.bas -asm prog.asm -exe prog.exe -g > orvik.out 2>&1 < /dev/null ||
  { echo "FAIL: orvik"; cat orvik.out; exit 1; }
gdb -batch -nx -ex "set width 0" -ex "file PROG.ELF" -x "$HERE/commands.gdb" > gdb.out 2>&1 < /dev/null
sed "s|$PWD|WORK|g; s/0x[0-9a-f]\{1,8\}/ADDR/g" gdb.out > got.txt
diff -u "$HERE/expected.txt" got.txt && echo "ok   debug information as gdb reads it"
