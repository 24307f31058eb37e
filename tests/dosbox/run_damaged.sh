#!/bin/sh
# A damaged executable (vm/tests/damaged/NAME.exe, made by make.py) under
# DOSBox and under dosvm: each must end with its message (the table
# vm/tests/damaged/expected.txt) and a non-zero exit code, never hang or
# crash. The file's stub is replaced by the stub of the
# stubit just built (the payload bytes stay as they are damaged), so the
# stub that runs is the current one.
# usage: run_damaged.sh DOSVM STUBIT VM_TESTS TOOLS WORK_DIR NAME
DOSVM=$1 STUBIT=$2 TESTS=$3 TOOLS=$4 WORK=$5 NAME=$6
. "$(dirname "$0")/dosbox.sh"
dir=$WORK/damaged_$NAME
dosbox_prepare "$dir"
mkdir "$dir/root" || fail "cannot make $dir/root"
nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/exitcode.asm" -o "$dir/good.exe" && "$STUBIT" "$dir/good.exe" ||
  fail "cannot build exitcode"
# payload FILE: where the payload starts (the MZ load image's end, rounded to 16)
payload() {
  set -- $(od -A n -t u2 -j 2 -N 4 "$1")
  end=$(($2 * 512)) && [ "$1" -ne 0 ] && end=$((end - 512 + $1))
  echo $(((end + 15) / 16 * 16))
}
want_dosvm=$(sh "$TESTS/damaged/expect.sh" "$NAME" dosvm) || fail "$want_dosvm"
want_stub=$(sh "$TESTS/damaged/expect.sh" "$NAME" stub) || fail "$want_stub"
damaged=$TESTS/damaged/$NAME.exe
{ head -c "$(payload "$dir/good.exe")" "$dir/good.exe"; tail -c +$(($(payload "$damaged") + 1)) "$damaged"; } \
  > "$dir/c/BAD.EXE" || fail "cannot write BAD.EXE"

cp "$dir/c/BAD.EXE" "$dir/root/"
"$DOSVM" --root "$dir/root" "$dir/root/BAD.EXE" < /dev/null > "$dir/dosvm.txt" 2> "$dir/dosvm.err"
status=$?
[ $status -ne 0 ] && grep -E -q -- "^dosvm: .*BAD\.EXE $want_dosvm" "$dir/dosvm.err" ||
  fail "dosvm: exit code $status and the message: $(cat "$dir/dosvm.err")"

dosbox_session "$dir" 'D:\RUNDUMP.COM BAD.EXE' || fail "BAD.EXE hangs in DOSBox"
got_exit=$(dosbox_exit "$dir")
dosbox_screen "$dir" > "$dir/dosbox.screen"
case $got_exit in
  0|none|"not started") cat "$dir/dosbox.screen"; fail "DOSBox: exit code $got_exit" ;;
esac
# The message: a line of text on the screen, the one the table expects.
sed -n '2,26p' "$dir/dosbox.screen" | grep -q '[A-Za-z]' || { cat "$dir/dosbox.screen"; fail "DOSBox: no message"; }
sed -n '2,26p' "$dir/dosbox.screen" | grep -E -q -- "^C:.BAD\.EXE: $want_stub" ||
  { cat "$dir/dosbox.screen"; fail "DOSBox: not the message /$want_stub/"; }
echo "passed: $NAME (dosvm: $(cat "$dir/dosvm.err"); DOSBox: exit code $got_exit, $(sed -n '2,26p' "$dir/dosbox.screen" | grep '[A-Za-z]' | head -1))"
