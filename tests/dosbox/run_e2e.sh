#!/bin/sh
# One end-to-end case (tests/cases/NAME.bas) in DOSBox: compiled by orvik as
# tests/run_case.sh does, run once in dosvm (--screen) and once in DOSBox
# through RUNDUMP.COM (dosbox.sh compare_with_dosvm), then compared: the exit code, the final text screen
# (text and colours, as dosvm --screen prints it), and every file the
# program left in its root (names and bytes). A mode 13h picture case
# (NAME.png of 320x200) compares the picture in video memory, drawn with the
# palette, with NAME.png pixel by pixel instead of the screen; a VESA picture
# case compares the exit code only (DOSBox's S3 card is another adapter).
# Keys (NAME.keys) are put into the BIOS keyboard buffer before the program
# starts.
# usage: run_e2e.sh BIN_DIR CASES_DIR NAME TOOLS WORK_DIR
BIN=$1 CASES=$2 NAME=$3 TOOLS=$4 WORK=$5
. "$(dirname "$0")/dosbox.sh"

for tool in orvik stubit dosvm; do
  [ -x "$BIN/$tool" ] || skip "$BIN/$tool is not built yet"
done
dir=$WORK/$NAME
dosbox_prepare "$dir"
mkdir "$dir/build" "$dir/root" || fail "cannot make the work directories"
cd "$dir/build" || fail "cannot enter $dir/build"
cp "$CASES/$NAME.bas" case.bas || fail "no case $NAME"

orvikopts=""
[ -f "$CASES/$NAME.orvik" ] && orvikopts=$(cat "$CASES/$NAME.orvik")
compile() {  # SOURCE EXE
  # shellcheck disable=SC2086
  PATH="$BIN:$PATH" TEMP=$PWD TMP=$PWD "$BIN/orvik" $orvikopts -bas "$1" -asm "${1%.bas}.asm" -exe "$2" \
    > orvik.txt 2>&1 || { cat orvik.txt; fail "orvik failed on $1"; }
}
# The executables lie in the root, in upper case as DOS names them.
if [ -f "$CASES/$NAME.child" ]; then
  cp "$CASES/$NAME.child" child.bas && compile child.bas "$dir/root/CHILD.EXE"
fi
compile case.bas "$dir/root/CASE.EXE"
cp "$dir/root/"* "$dir/c/"

args=""
[ -f "$CASES/$NAME.args" ] && args=$(cat "$CASES/$NAME.args")
opts=""
[ -f "$CASES/$NAME.opts" ] && opts=$(grep -v -- --screen "$CASES/$NAME.opts")
picture=""
if [ -f "$CASES/$NAME.png" ]; then
  picture=vesa
  # 320x200: the width and height in the PNG's header
  [ "$(od -A n -t x1 -j 16 -N 8 "$CASES/$NAME.png" | tr -d ' \n')" = 00000140000000c8 ] && picture=mode13
fi
set --
if [ -f "$CASES/$NAME.keys" ]; then
  keys=$(cat "$CASES/$NAME.keys")
  "$TOOLS/dosbox_dump" keys "$keys" "$dir/d/KEYS.BIN" || fail "the keys of $NAME do not fit the BIOS buffer"
  set -- --keys "$keys"
fi
# shellcheck disable=SC2086
"$BIN/dosvm" --root "$dir/root" --timeout 30 --no-window --screen $opts "$@" "$dir/root/CASE.EXE" $args \
  < /dev/null > "$dir/dosvm.txt" 2> "$dir/dosvm.err"
want_exit=$?
dosvm_screen "$dir/dosvm.txt" > "$dir/dosvm.screen"
compare_with_dosvm "$dir" CASE.EXE "$args" "$want_exit" "$picture" "$CASES/$NAME.png" || fail "$NAME (in $dir)"
echo "passed: $NAME"
