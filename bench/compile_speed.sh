#!/bin/sh
# Compile speed of orvik: generates a program of N lines (default 200000)
# and reports lines per second for the whole run. A benchmark, not a test.
#   bench/compile_speed.sh [LINES] [KIND]    KIND: spine (labels, jumps, raw
#   assembler) or expr (assignments with expressions)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ORVIK=${ORVIK:-$ROOT/build/bin/orvik}
LINES=${1:-200000}
KIND=${2:-spine}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
awk -v n="$LINES" -v kind="$KIND" 'BEGIN {
  if (kind == "expr") {
    print "DIM a AS LONG"; print "DIM b AS LONG"; print "DIM c AS LONG"
    for (i = 3; i < n; i++) {
      if (i % 3 == 0) print "a = b + " i " * c - (b * 2)"
      else if (i % 3 == 1) print "b = a MOD 7 + c"
      else print "c = a / 3 + b SHL 2"
    }
  } else {
    for (i = 0; i < n; i++) {
      if (i % 4 == 0) print "l" i ":"
      else if (i % 4 == 1) print ".mov eax, " i
      else if (i % 4 == 2) print "GOSUB l" (i - 2)
      else print "MOUSESHOW"
    }
  }
}' > "$WORK/prog.bas"
cp -r "$ROOT/include" "$WORK/include" 2>/dev/null || mkdir -p "$WORK/include"
for f in code.inc string.asm mouse.asm file.asm math.asm text.asm misc.asm keyb.asm mem.asm \
         vga.asm sprite.asm svga.asm dpmi.asm endprg.inc data.inc; do
  [ -f "$WORK/include/$f" ] || echo "; $f" > "$WORK/include/$f"
done
cd "$WORK"
start=$(date +%s.%N)
TEMP="$WORK" TMP= "$ORVIK" -bas prog.bas -asm out.asm -max 30000 -logtofile >/dev/null
end=$(date +%s.%N)
if [ -s orvik.log ]; then echo "the compile failed:"; cat orvik.log; exit 1; fi
awk -v s="$start" -v e="$end" -v n="$LINES" -v k="$KIND" 'BEGIN {
  t = e - s; printf "%s: %d lines in %.3f s = %.0f lines/s\n", k, n, t, n / t }'
