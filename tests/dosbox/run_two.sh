#!/bin/sh
# Two programs in one DOSBox session: the first (FIRST.asm of vm/tests/programs
# with ARG: faults.asm ends with a processor fault, exitcode.asm normally),
# the second (exitcode.asm) prints and ends with 42: it must run and end as
# it does alone in dosvm, which shows that the first one's exit gave DOS back
# its machine.
# usage: run_two.sh DOSVM STUBIT VM_TESTS TOOLS WORK_DIR NAME FIRST [ARG]
DOSVM=$1 STUBIT=$2 TESTS=$3 TOOLS=$4 WORK=$5 NAME=$6 FIRST=$7 ARG=${8:-}
. "$(dirname "$0")/dosbox.sh"
dir=$WORK/two_$NAME
dosbox_prepare "$dir"
mkdir "$dir/root" || fail "cannot make $dir/root"
for p in "$FIRST" exitcode; do
  exe=$(echo "$p" | tr 'a-z' 'A-Z').EXE
  nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/$p.asm" -o "$dir/root/$exe" && "$STUBIT" "$dir/root/$exe" ||
    fail "cannot build $p"
done
cp "$dir/root/"*.EXE "$dir/c/"
"$DOSVM" --root "$dir/root" --screen --no-window "$dir/root/EXITCODE.EXE" < /dev/null > "$dir/dosvm.txt" 2>&1
want_exit=$?
dosvm_screen "$dir/dosvm.txt" > "$dir/dosvm.screen"
first=$(echo "$FIRST" | tr 'a-z' 'A-Z').EXE
# The second program's screen starts clear, as dosvm's does.
dosbox_session "$dir" "$first $ARG" cls 'D:\RUNDUMP.COM EXITCODE.EXE' || fail "the session hangs"
got_exit=$(dosbox_exit "$dir")
[ "$got_exit" = "$want_exit" ] || fail "the second program's exit code: $got_exit, expected $want_exit"
dosbox_screen "$dir" > "$dir/dosbox.screen"
diff -u "$dir/dosvm.screen" "$dir/dosbox.screen" || fail "the second program's screen (+) differs from dosvm's (-)"
echo "passed: $FIRST $ARG, then exitcode"
