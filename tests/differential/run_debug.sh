#!/bin/sh
# -g with -O: for random programs (diffgen, seeds FIRST to LAST) and every
# example, the debug file is the same as with -g alone (every line keeps its
# label), every label it names is defined in the optimised assembly, and
# the optimised program with line labels runs as the one without.
#
# usage: run_debug.sh BIN_DIR DIFFGEN FIRST LAST EXAMPLES_DIR
BIN=$1
GEN=$2
FIRST=$3
LAST=$4
EXAMPLES=$5
KIT_WORK=debug-opt
. "$(dirname "$0")/kit.sh"
cd "$work" || exit 1
orvik() { PATH="$BIN:$PATH" TEMP="$work" TMP="$work" "$BIN/orvik" "$@" > orvik.txt 2>&1 || { cat orvik.txt; return 1; }; }
check() {  # check NAME: prog.bas compiled four ways
  orvik -g -bas prog.bas -asm plain.asm || { echo "FAILED: $1 does not compile with -g"; exit 1; }
  orvik -g -O -bas prog.bas -asm fast.asm -exe fastg.exe || { echo "FAILED: $1 does not build with -g -O"; exit 1; }
  orvik -O -bas prog.bas -asm nolines.asm -exe fast.exe || { echo "FAILED: $1 does not build with -O"; exit 1; }
  cmp -s PLAIN.DBG FAST.DBG || { echo "FAILED: $1: the debug file differs with -O"; diff PLAIN.DBG FAST.DBG; exit 1; }
  for label in $(awk -F'\t' '$1 == "line" { print $2 }' FAST.DBG); do
    grep -q "^$label:" FAST.ASM || { echo "FAILED: $1: $label is not in the optimised assembly"; exit 1; }
  done
  "$BIN/dosvm" --timeout 60 --no-window --keys 'x\r\e' FASTG.EXE < /dev/null > g.out 2>&1; g=$?
  "$BIN/dosvm" --timeout 60 --no-window --keys 'x\r\e' FAST.EXE < /dev/null > n.out 2>&1; n=$?
  if [ $g != $n ] || ! cmp -s g.out n.out; then
    echo "FAILED: $1 runs differently with -g -O than with -O (exit $g and $n)"; diff n.out g.out; exit 1
  fi
}
seed=$FIRST
while [ "$seed" -le "$LAST" ]; do
  "$GEN" "$seed" > prog.bas || exit 1
  check "seed $seed"
  seed=$((seed + 1))
done
for source in "$EXAMPLES"/*.bas; do
  cp "$source" prog.bas
  check "$(basename "$source")"
done
echo "passed: seeds $FIRST to $LAST and every example"
