#!/bin/sh
# The differential test of -O: random programs (diffgen, seeds FIRST to
# LAST) compiled with and without -O and run by dosvm must print the same
# and end with the same exit code. The first seed that differs fails the
# test and keeps its program and both outputs in the message.
#
# usage: run_differential.sh BIN_DIR DIFFGEN FIRST LAST
BIN=$1
GEN=$2
FIRST=$3
LAST=$4
KIT_WORK=diff
. "$(dirname "$0")/kit.sh"
cd "$work" || exit 1
build() {  # build NAME OPTIONS...
  name=$1; shift
  PATH="$BIN:$PATH" TEMP="$work" TMP="$work" "$BIN/orvik" "$@" -bas prog.bas -asm "$name.asm" \
    -exe "$name.exe" > "$name.log" 2>&1 || { cat "$name.log"; return 1; }
}
seed=$FIRST
while [ "$seed" -le "$LAST" ]; do
  "$GEN" "$seed" > prog.bas || { echo "FAILED: diffgen $seed"; exit 1; }
  build plain || { echo "FAILED: seed $seed does not compile"; cat prog.bas; exit 1; }
  build fast -O || { echo "FAILED: seed $seed does not compile with -O"; cat prog.bas; exit 1; }
  "$BIN/dosvm" --timeout 30 PLAIN.EXE < /dev/null > plain.out 2>&1; plain=$?
  "$BIN/dosvm" --timeout 30 FAST.EXE < /dev/null > fast.out 2>&1; fast=$?
  if [ ! -s plain.out ]; then echo "FAILED: seed $seed printed nothing"; cat prog.bas; exit 1; fi
  if [ "$plain" != "$fast" ] || ! cmp -s plain.out fast.out; then
    echo "FAILED: seed $seed: exit codes $plain and $fast with -O; the program:"
    cat prog.bas
    echo "--- without -O / with -O:"
    diff plain.out fast.out
    exit 1
  fi
  seed=$((seed + 1))
done
echo "passed: seeds $FIRST to $LAST"
