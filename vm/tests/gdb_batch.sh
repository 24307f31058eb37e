#!/bin/sh
# Debian's gdb against dosvm --gdb, in batch mode: examples/subs.bas compiled
# with orvik -g; gdb takes the symbols from PROG.ELF, breaks at the label of
# a BASIC line inside a SUB's loop (which it names as that SUB's line),
# reads a variable by its data symbol, steps one instruction (still on the
# line) and lets the program run to its end.
# usage: gdb_batch.sh ORVIK DOSVM EXAMPLES_DIR WORK_DIR   (exit 77: no gdb)
ORVIK=$1 DOSVM=$2 EXAMPLES=$3 WORK=$4
command -v gdb > /dev/null || { echo "skip: gdb is not installed"; exit 77; }
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
cp "$EXAMPLES/subs.bas" prog.bas
TEMP=$PWD TMP= "$ORVIK" -bas prog.bas -asm prog.asm -exe prog.exe -g > orvik.out 2>&1 < /dev/null ||
  { echo "FAIL: orvik"; cat orvik.out; exit 1; }
# Line 19 is "total = total + k" in SUB addup; total is a long variable.
label=$(tr -d '\r' < PROG.DBG | awk -F'\t' '$1 == "line" && $4 == 19 { print $2 }')
total=$(tr -d '\r' < PROG.DBG | awk -F'\t' '$1 == "name" && $2 == "total" { print $5 }')
[ "$label" = BasLine19 ] && [ "$total" = LongVar0 ] || { echo "FAIL: debug file: $label $total"; cat PROG.DBG; exit 1; }

"$DOSVM" --no-window --timeout 60 --gdb 0 PROG.EXE > dosvm.out 2> dosvm.err < /dev/null &
dosvm_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^dosvm: waiting for gdb on 127\.0\.0\.1:\([0-9]*\)$/\1/p' dosvm.err)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: dosvm does not wait for gdb"; cat dosvm.err; kill "$dosvm_pid"; exit 1; }

timeout 60 gdb -batch -nx -ex "set confirm off" -ex "file PROG.ELF" -ex "target remote 127.0.0.1:$port" \
  -ex "break $label" -ex "continue" -ex "x/wd &$total" -ex "continue" -ex "x/wd &$total" \
  -ex "stepi" -ex "info registers eip" -ex "delete" -ex "continue" > gdb.out 2>&1
wait "$dosvm_pid"
rc=$?

failures=0
check() {  # NAME PATTERN FILE: the file has a line matching the pattern
  if grep -E -q -- "$2" "$3"; then echo "ok   $1"; else echo "FAIL $1: no /$2/ in $3"; failures=$((failures + 1)); fi
}
check stopped_at_the_line "^Breakpoint 1, addup \(\) at .*/prog\.bas:19$" gdb.out
check first_pass_total "^0x[0-9a-f]+( <$total>)?:[[:space:]]+0$" gdb.out
check second_pass_total "^0x[0-9a-f]+( <$total>)?:[[:space:]]+1$" gdb.out
check one_instruction_on "^0x[0-9a-f]+[[:space:]]+19[[:space:]]+total = total \+ k" gdb.out
check ran_to_its_end "exited normally" gdb.out
check program_output "^Sum of the sums up to 5: 35$" dosvm.out
check program_end "^-- end --$" dosvm.out
[ "$rc" -eq 0 ] && echo "ok   exit_code" || { echo "FAIL exit_code: $rc"; failures=$((failures + 1)); }
[ $failures -eq 0 ] || { echo "--- gdb said:"; cat gdb.out; echo "--- dosvm said:"; cat dosvm.err; exit 1; }
