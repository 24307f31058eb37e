#!/bin/sh
# gdb's machine interface (gdb --interpreter=mi2, what graphical front-ends
# drive) against dosvm --gdb: the two-file project of gdb_source/ built with
# make -g, then a scripted exchange: each command is sent once the answer to
# the one before has come, and the answer must match its pattern.
# usage: gdb_mi.sh BIN_DIR WORK_DIR   (exit 77: no gdb)
BIN=$1 WORK=$2
HERE=$(cd "$(dirname "$0")/gdb_source" && pwd)
command -v gdb > /dev/null || { echo "skip: gdb is not installed"; exit 77; }
. "$(dirname "$0")/gdb_project.sh"
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
build_project "$BIN" "$HERE" || exit 1

"$BIN/dosvm" --no-window --timeout 120 --gdb 0 two.exe > out.txt 2> dosvm.err < /dev/null &
dosvm_pid=$!
port_of dosvm.err "$dosvm_pid" || exit 1

mkfifo to_gdb
timeout 120 gdb --interpreter=mi2 -nx < to_gdb > mi.out 2>&1 &
gdb_pid=$!
exec 3> to_gdb

# exchange COMMAND PATTERN: sends the command, then waits (up to a minute)
# for a line after what came before that matches the pattern
seen=0
exchange() {
  printf '%s\n' "$1" >&3
  for _ in $(seq 600); do
    line=$(tail -n +$((seen + 1)) mi.out | grep -n -E -m1 -- "$2")
    if [ -n "$line" ]; then
      seen=$((seen + ${line%%:*}))
      echo "ok   $1"
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL $1: no /$2/ in the answer"
  kill "$gdb_pid" "$dosvm_pid" 2> /dev/null
  echo "--- gdb said:"; cat mi.out; echo "--- dosvm said:"; cat dosvm.err
  exit 1
}

failures=0
f='[^}]*'  # inside one frame={...}
exchange "-file-exec-and-symbols two.elf" '^\^done'
exchange "-target-select remote 127.0.0.1:$port" '^\^connected'
exchange "-break-insert Lib.bas:3" "^\\^done,bkpt=\\{number=\"1\",${f}fullname=\"[^\"]*/Sub/Lib\\.bas\",line=\"3\""
exchange "-exec-continue" "^\\*stopped,reason=\"breakpoint-hit\",${f}frame=\\{${f}func=\"addup\",${f}line=\"3\""
exchange "-stack-list-frames" "^\\^done,stack=\\[frame=\\{level=\"0\",${f}func=\"addup\"${f}\\},frame=\\{level=\"1\",${f}func=\"main\",${f}fullname=\"[^\"]*/Main\\.bas\",line=\"9\""
exchange "-data-evaluate-expression total" '^\^done,value="0"'
exchange "-data-evaluate-expression v" '^\^done,value="1"'
exchange "-exec-finish" "^\\*stopped,reason=\"function-finished\",frame=\\{${f}func=\"main\",${f}line=\"10\""
exchange "-break-delete" '^\^done'
exchange "-exec-next" "^\\*stopped,reason=\"end-stepping-range\",frame=\\{${f}func=\"main\",${f}line=\"9\""
exchange "-break-watch total" '^\^done,wpt=\{number="2",exp="total"\}'
exchange "-exec-continue" '^\*stopped,reason="watchpoint-trigger",wpt=\{number="2",exp="total"\},value=\{old="1",new="3"\},frame=\{[^}]*func="addup"'
exchange "-interpreter-exec console \"set var total = 50\"" '^\^done'
exchange "-break-delete" '^\^done'
exchange "-exec-continue" '^\*stopped,reason="exited-normally"'
exchange "-gdb-exit" '^\^exit'
exec 3>&-
wait "$gdb_pid"
wait "$dosvm_pid"
tr -d '\r' < out.txt | grep -q '^Report 153 7 53$' && echo "ok   program output" ||
  { echo "FAIL program output: $(cat out.txt)"; failures=$((failures + 1)); }
[ $failures -eq 0 ] || { echo "--- gdb said:"; cat mi.out; echo "--- dosvm said:"; cat dosvm.err; exit 1; }
