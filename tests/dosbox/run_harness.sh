#!/bin/sh
# The harness itself, with a DOS program of its own (harness.asm, no
# extender): RUNDUMP.COM passes the command tail and the keys, and gives back
# the exit code, the text screen (harness.screen, written by hand), and a mode
# 13h picture with its palette, both when the program ends in mode 13h and
# when it goes back to text mode first.
# usage: run_harness.sh TOOLS WORK_DIR
TOOLS=$1 WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/dosbox.sh"
result=0
check() {  # WHAT WANT GOT
  [ "$2" = "$3" ] || { echo "$1: $3, expected $2"; result=1; }
}
bytes() { od -A n -t u1 -j "$2" -N "$3" "$1" | tr -s ' ' | sed 's/^ //'; }

dosbox_prepare "$WORK/text"
cp "$TOOLS/HARNESS.COM" "$WORK/text/d/"
"$TOOLS/dosbox_dump" keys z "$WORK/text/d/KEYS.BIN" || fail "cannot write the keys"
dosbox_session "$WORK/text" 'D:\RUNDUMP.COM D:\HARNESS.COM one two' || fail "the text case hangs"
check "text: exit code" 3 "$(dosbox_exit "$WORK/text")"
dosbox_screen "$WORK/text" > "$WORK/text/screen.txt"
diff -u "$HERE/harness.screen" "$WORK/text/screen.txt" || { echo "text: the screen differs"; result=1; }

for mode in 13 13t; do
  dosbox_prepare "$WORK/$mode"
  cp "$TOOLS/HARNESS.COM" "$WORK/$mode/d/"
  dosbox_session "$WORK/$mode" "D:\\RUNDUMP.COM D:\\HARNESS.COM $mode" || fail "the $mode case hangs"
  check "$mode: exit code" 0 "$(dosbox_exit "$WORK/$mode")"
  check "$mode: pixels 0 and 1" "1 2" "$(bytes "$WORK/$mode/d/VGA.BIN" 0 2)"
  check "$mode: DAC register 1" "63 0 0" "$(bytes "$WORK/$mode/d/PAL.BIN" 3 3)"
done
check "13t: the mode at the end" 3 "$(bytes "$WORK/13t/d/SCREEN.BIN" 4000 1)"
check "13: the mode at the end" 19 "$(bytes "$WORK/13/d/SCREEN.BIN" 4000 1)"
[ $result -eq 0 ] || fail "the DOSBox harness"
echo "passed: the DOSBox harness"
