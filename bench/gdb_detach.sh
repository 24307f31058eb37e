#!/bin/sh
# How fast a program runs on after gdb detached from it: bench/loops.bas
# (nested loops, no services) timed in dosvm's Unicorn engine alone, and
# under --gdb with a gdb that connects at the first instruction and detaches
# at once. A benchmark, not a test (see docs/performance.md).
#   bench/gdb_detach.sh [BUILD_DIR]    (default build/ of the checkout)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${1:-$ROOT/build}/bin
command -v gdb > /dev/null || { echo "gdb_detach: gdb is not installed"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
# ten times the outer loop, so that gdb's start counts little
sed 's/^FOR a = 1 TO 3000/FOR a = 1 TO 30000/' "$ROOT/bench/loops.bas" > prog.bas
TEMP=$PWD TMP= "$BIN/orvik" -bas prog.bas -asm prog.asm -exe prog.exe -g > orvik.out 2>&1 < /dev/null ||
  { cat orvik.out; exit 1; }
now() { date +%s%N; }

s=$(now)
"$BIN/dosvm" --no-window --timeout 0 --engine unicorn PROG.EXE > alone.out 2>&1 < /dev/null
alone=$(( ($(now) - s) / 1000000 ))

s=$(now)
"$BIN/dosvm" --no-window --timeout 0 --gdb 0 PROG.EXE > detached.out 2> dosvm.err < /dev/null &
pid=$!
port=
while [ -z "$port" ]; do
  port=$(sed -n 's/^dosvm: waiting for gdb on 127\.0\.0\.1:\([0-9]*\)$/\1/p' dosvm.err)
  sleep 0.05
done
gdb -batch -nx -ex "file PROG.ELF" -ex "target remote 127.0.0.1:$port" -ex "detach" > gdb.out 2>&1 < /dev/null
wait "$pid"
detached=$(( ($(now) - s) / 1000000 ))

cmp -s alone.out detached.out || { echo "gdb_detach: the outputs differ"; cat alone.out detached.out; exit 1; }
printf 'bench/loops.bas in dosvm (unicorn)   %6d ms\n' "$alone"
printf 'the same after gdb detached          %6d ms\n' "$detached"
