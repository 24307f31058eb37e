#!/bin/sh
# Faults and run-time errors name the BASIC line and the SUB (or the main
# program) they happened in, for programs built with and without -g: a
# division by zero in a SUB of the second file of a project (make), and
# run-time errors in a SUB and in the main program (orvik -exe). Each case:
# the program, dosvm's exit status, and a pattern of its stderr.
# usage: fault_lines.sh BIN_DIR WORK_DIR
BIN=$1 WORK=$2
HERE=$(cd "$(dirname "$0")/fault_lines" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
cp -r "$HERE"/* . || exit 1
printf 'Orvik Studio Project File\r\n100\r\n1024\r\n[Basic Files]\r\n%s\r\n%s\r\n' \
  "$PWD/Main.bas" "$PWD/Sub/Lib.bas" > two.ovp
for g in -g ""; do
  # shellcheck disable=SC2086
  "$BIN/make" -project two.ovp "two$g.exe" "$BIN" $g > make.out 2>&1 || { echo "FAIL: make $g"; cat make.out; exit 1; }
  for p in errors mainerror; do
    mkdir -p "build$g" && cp $p.bas "build$g/" && (cd "build$g" &&
      TEMP=$PWD TMP= "$BIN/orvik" -bas $p.bas -asm $p.asm -exe $p.exe $g > orvik.$p.out 2>&1 < /dev/null) ||
      { echo "FAIL: orvik $p $g"; cat "build$g/orvik.$p.out"; exit 1; }
  done
done

failures=0
while IFS='|' read -r name exe status pattern; do
  [ -z "$name" ] && continue
  "$BIN/dosvm" --no-window --timeout 60 "$exe" > "$name.out" 2> "$name.err" < /dev/null
  rc=$?
  if [ "$rc" -eq "$status" ] && grep -E -q -- "$pattern" "$name.err"; then
    echo "ok   $name"
  else
    echo "FAIL $name: exit $rc (wanted $status), stderr:"; cat "$name.err"; failures=$((failures + 1))
  fi
done <<'CASES'
fault_in_sub|two-g.exe|125|^dosvm: divide error at 0x[0-9A-F]{8} \(BasLine[0-9]+\+0x[0-9A-F]+; line 3 of Lib\.bas, in SUB divide\) in C:.two-g\.exe$
error_in_sub|build-g/ERRORS.EXE|1|^dosvm: the run-time error was in line 6 of errors\.bas, in SUB opener$
error_in_main|build-g/MAINERROR.EXE|1|^dosvm: the run-time error was in line 2 of mainerror\.bas, in the main program$
fault_in_sub_without_g|two.exe|125|^dosvm: divide error at 0x[0-9A-F]{8} \(Sub0\+0xC; line 3 of Lib\.bas, in SUB divide\) in C:.two\.exe$
error_in_sub_without_g|build/ERRORS.EXE|1|^dosvm: the run-time error was in line 6 of errors\.bas, in SUB opener$
error_in_main_without_g|build/MAINERROR.EXE|1|^dosvm: the run-time error was in line 2 of mainerror\.bas, in the main program$
CASES
[ $failures -eq 0 ]
