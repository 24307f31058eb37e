#!/bin/sh
# One end-to-end case (tests/cases/NAME.bas) in DOSBox: compiled by orvik as
# tests/run_case.sh does, run once in dosvm (--screen) and once in DOSBox
# through RUNDUMP.COM, then compared: the exit code, the final text screen
# (text and colours, as dosvm --screen prints it), and every file the
# program left in its root (names and bytes). A mode 13h picture case
# (NAME.png of 320x200) compares the picture in video memory, drawn with the
# palette, with NAME.png pixel by pixel instead of the screen; a VESA picture
# case compares the exit code only (DOSBox's S3 card is another adapter).
# Keys (NAME.keys) are put into the BIOS keyboard buffer before the program
# starts.
# usage: run_e2e.sh BIN_DIR CASES_DIR NAME TOOLS PNG_COMPARE WORK_DIR
BIN=$1 CASES=$2 NAME=$3 TOOLS=$4 PNG_COMPARE=$5 WORK=$6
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
if [ -f "$CASES/$NAME.child" ]; then
  cp "$CASES/$NAME.child" child.bas && compile child.bas "$dir/root/child.exe"
  cp "$dir/root/child.exe" "$dir/c/CHILD.EXE"
fi
compile case.bas case.exe
cp case.exe "$dir/d/CASE.EXE"

args=""
[ -f "$CASES/$NAME.args" ] && args=$(cat "$CASES/$NAME.args")
opts=""
[ -f "$CASES/$NAME.opts" ] && opts=$(grep -v -- --screen "$CASES/$NAME.opts")
picture=""
if [ -f "$CASES/$NAME.png" ]; then
  picture=vesa
  file "$CASES/$NAME.png" | grep -q "320 x 200" && picture=mode13
fi
set --
if [ -f "$CASES/$NAME.keys" ]; then
  keys=$(cat "$CASES/$NAME.keys")
  "$TOOLS/dosbox_dump" keys "$keys" "$dir/d/KEYS.BIN" || fail "the keys of $NAME do not fit the BIOS buffer"
  set -- --keys "$keys"
fi
# shellcheck disable=SC2086
"$BIN/dosvm" --root "$dir/root" --timeout 30 --no-window --screen $opts "$@" case.exe $args \
  < /dev/null > dosvm.txt 2> dosvm.err
want_exit=$?
sed -n '/^===== screen /,$p' dosvm.txt > dosvm.screen

dosbox_session "$dir" "D:\\RUNDUMP.COM D:\\CASE.EXE $args" || fail "$NAME hangs in DOSBox"
got_exit=$(dosbox_exit "$dir")

result=0
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit code in DOSBox: $got_exit, in dosvm: $want_exit"
  result=1
fi
case $picture in
  mode13)
    if [ ! -f "$dir/d/VGA.BIN" ]; then
      echo "the program left no mode 13h picture in DOSBox"
      result=1
    elif ! "$TOOLS/dosbox_dump" png "$dir/d/VGA.BIN" "$dir/d/PAL.BIN" dosbox.png ||
         ! "$PNG_COMPARE" "$CASES/$NAME.png" dosbox.png; then
      echo "the picture in DOSBox ($dir/build/dosbox.png) differs from $NAME.png"
      result=1
    fi ;;
  vesa) ;;
  *)
    if ! dosbox_screen "$dir" > dosbox.screen || ! diff -u dosvm.screen dosbox.screen; then
      echo "the screen in DOSBox (+) differs from dosvm's (-)"
      result=1
    fi ;;
esac
files_of "$dir/root" > dosvm.files
files_of "$dir/c" > dosbox.files
if ! diff -u dosvm.files dosbox.files; then
  echo "the files the program left in DOSBox (+) differ from dosvm's (-)"
  result=1
fi
[ $result -eq 0 ] || fail "$NAME (in $dir)"
echo "passed: $NAME"
