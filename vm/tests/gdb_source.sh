#!/bin/sh
# gdb against dosvm --gdb at the level of the BASIC source: the two-file
# project of gdb_source/ is built with make -g, then each session
# gdb_source/NAME.gdb runs in Debian's gdb in batch mode against a fresh
# dosvm, and gdb_source/NAME.expect lists what must come of it: patterns of
# gdb's output that must match lines in their order, and lines of the
# program's own output ("out PATTERN") and of dosvm's stderr ("err PATTERN").
# NAME.dosvm, when there, holds dosvm's options for the session (else a
# timeout of 120 s).
# usage: gdb_source.sh BIN_DIR WORK_DIR [SESSION...]   (exit 77: no gdb)
BIN=$1 WORK=$2
shift 2
HERE=$(cd "$(dirname "$0")/gdb_source" && pwd)
command -v gdb > /dev/null || { echo "skip: gdb is not installed"; exit 77; }
. "$(dirname "$0")/gdb_project.sh"
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
build_project "$BIN" "$HERE" || exit 1

# session NAME: runs NAME.gdb; gdb.NAME.out and out.NAME hold what came of it.
# With NAME.bas, against that program (orvik -g) instead of the project.
session() {
  rm -f "dosvm.$1.err"
  exe=two.exe elf=two.elf
  if [ -f "$HERE/$1.bas" ]; then
    mkdir -p "$1" && cp "$HERE/$1.bas" "$1/" &&
      (cd "$1" && TEMP=$PWD TMP= "$BIN/orvik" -bas "$1.bas" -asm "$1.asm" -exe prog.exe -g > orvik.out 2>&1 < /dev/null) ||
      { echo "FAIL $1: orvik"; cat "$1/orvik.out"; return 1; }
    exe=$1/PROG.EXE elf=$1/PROG.ELF
  fi
  options="--timeout 120"
  [ -f "$HERE/$1.dosvm" ] && options=$(cat "$HERE/$1.dosvm")
  # shellcheck disable=SC2086
  "$BIN/dosvm" --no-window $options --gdb 0 "$exe" > "out.$1" 2> "dosvm.$1.err" < /dev/null &
  pid=$!
  port_of "dosvm.$1.err" "$pid" || return 1
  timeout 120 gdb -batch -nx -ex "set confirm off" -ex "set width 0" -ex "set height 0" -ex "file $elf" \
    -ex "target remote 127.0.0.1:$port" -x "$HERE/$1.gdb" > "gdb.$1.out" 2>&1 < /dev/null
  wait "$pid"  # how it ended is for NAME.expect to say
  return 0
}

# matches NAME: every pattern of NAME.expect in its order in gdb's output,
# every "out" pattern in the program's output
matches() {
  tr -d '\r' < "out.$1" > "out.$1.txt"
  awk -v out="out.$1.txt" -v err="dosvm.$1.err" '
    FNR == NR { if ($0 !~ /^#/ && $0 != "") want[++n] = $0; next }
    { got[++m] = $0 }
    END {
      at = 1; bad = 0
      for (i = 1; i <= n; i++) {
        if (want[i] ~ /^(out|err) /) {
          file = want[i] ~ /^out / ? out : err
          p = substr(want[i], 5); found = 0
          while ((getline line < file) > 0) if (line ~ p) { found = 1; break }
          close(file)
          if (!found) { print "  missing in " file ": " p; bad = 1 }
          continue
        }
        while (at <= m && got[at] !~ want[i]) at++
        if (at > m) { print "  missing (in this order): " want[i]; bad = 1; break }
        at++
      }
      exit bad
    }' "$HERE/$1.expect" "gdb.$1.out"
}

failures=0
[ $# -gt 0 ] || set -- $(cd "$HERE" && ls *.gdb | sed 's/\.gdb$//')
for name in "$@"; do
  if session "$name" && matches "$name"; then
    echo "ok   $name"
  else
    echo "FAIL $name"; echo "--- gdb said:"; cat "gdb.$name.out"; echo "--- dosvm said:"; cat "dosvm.$name.err"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ]
