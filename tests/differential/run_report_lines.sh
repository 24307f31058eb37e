#!/bin/sh
# An assembler error in an ASM block, a fault and a run-time error are
# reported at the same BASIC line with and without -O (and, for the runs,
# with and without -g): each case is a fixture of report_lines/, what is
# looked at (the compiler's or dosvm's messages) and a pattern that names
# the line, which every build of the case must show.
#
# usage: run_report_lines.sh BIN_DIR
BIN=$1
KIT_WORK=report-lines
. "$(dirname "$0")/kit.sh"
HERE=$(cd "$(dirname "$0")/report_lines" && pwd)
cd "$work" || exit 1
failures=0
while IFS='|' read -r name what pattern; do
  [ -z "$name" ] && continue
  for flags in "" "-O" "-g" "-g -O"; do
    build=$(echo "b$flags" | tr -d ' -')
    mkdir -p "$build" && cp "$HERE/$name.bas" "$build/" || exit 1
    # shellcheck disable=SC2086
    (cd "$build" && PATH="$BIN:$PATH" TEMP=$PWD TMP= "$BIN/orvik" -bas "$name.bas" -asm "$name.asm" \
      -exe "$name.exe" $flags > "$name.orvik" 2>&1 < /dev/null)
    rc=$?
    upper=$(echo "$name" | tr a-z A-Z)
    if [ "$what" = compiler ]; then
      shown="$build/$name.orvik"
      [ $rc -ne 0 ] || { echo "FAIL $name $flags: the build succeeded"; failures=$((failures + 1)); continue; }
    else
      [ $rc -eq 0 ] || { echo "FAIL $name $flags: no build"; cat "$build/$name.orvik"; failures=$((failures + 1)); continue; }
      shown="$build/$name.err"
      "$BIN/dosvm" --no-window --timeout 60 "$build/$upper.EXE" > "$build/$name.out" 2> "$shown" < /dev/null
    fi
    if grep -E -q -- "$pattern" "$shown"; then
      echo "ok   $name $flags"
    else
      echo "FAIL $name $flags: no line matches $pattern in:"; cat "$shown"; failures=$((failures + 1))
    fi
  done
done <<'CASES'
asmerr|compiler|^ASMERR\.BAS:7: error: 
divide|dosvm|^dosvm: divide error at 0x[0-9A-F]{8} \(.*; line 7 of divide\.bas, in the main program\) in 
subdiv|dosvm|^dosvm: divide error at 0x[0-9A-F]{8} \(.*; line 7 of subdiv\.bas, in SUB divide\) in 
openerr|dosvm|^dosvm: the run-time error was in line 5 of openerr\.bas, in the main program$
CASES
[ $failures -eq 0 ]
