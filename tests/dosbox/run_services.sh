#!/bin/sh
# A test program of the DOS extender's services (vm/tests/programs/NAME.asm,
# one that judges its own results) in DOSBox: assembled and made into an
# executable by stubit, run through RUNDUMP.COM with its standard output
# redirected to a file; that output (CR LF read as LF) must equal
# vm/tests/expected/NAME.out and the exit code must be 0. Keys in
# vm/tests/programs/NAME.keys (as dosvm --keys writes them) are put into the
# BIOS keyboard buffer first.
# usage: run_services.sh STUBIT VM_TESTS_DIR NAME TOOLS WORK_DIR
STUBIT=$1 TESTS=$2 NAME=$3 TOOLS=$4 WORK=$5
. "$(dirname "$0")/dosbox.sh"

[ -x "$STUBIT" ] || skip "$STUBIT is not built yet"
dir=$WORK/$NAME
dosbox_prepare "$dir"
nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/$NAME.asm" -o "$dir/prog.exe" \
  || fail "cannot assemble $NAME"
"$STUBIT" "$dir/prog.exe" > "$dir/stubit.txt" 2>&1 || { cat "$dir/stubit.txt"; fail "stubit failed on $NAME"; }
mv "$dir/prog.exe" "$dir/d/PROG.EXE" || fail "cannot place the executable"
if [ -f "$TESTS/programs/$NAME.keys" ]; then
  "$TOOLS/dosbox_dump" keys "$(cat "$TESTS/programs/$NAME.keys")" "$dir/d/KEYS.BIN" \
    || fail "the keys of $NAME do not fit the BIOS buffer"
fi
dosbox_session "$dir" 'D:\RUNDUMP.COM D:\PROG.EXE > D:\OUT.TXT' || fail "$NAME hangs in DOSBox"
result=0
code=$(dosbox_exit "$dir")
[ "$code" = 0 ] || { echo "exit code $code, expected 0"; result=1; }
tr -d '\r' < "$dir/d/OUT.TXT" > "$dir/out.txt" 2>/dev/null
diff -u "$TESTS/expected/$NAME.out" "$dir/out.txt" || { echo "the output differs"; result=1; }
[ $result -eq 0 ] || fail "$NAME in DOSBox"
echo "passed: $NAME in DOSBox"
