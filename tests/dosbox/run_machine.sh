#!/bin/sh
# The executables on one DOS machine (DOSBOX_ENV, see dosbox.sh; MEMSIZE in
# MB, default 64): in one DOSBox session, HELLO.EXE with OVEXTENDER set (the
# extender's line names the way it took into protected mode, PATH_LINE),
# then PRIMES.EXE (examples/primes.bas) twice. Each must end with exit code
# 0 and leave the screen dosvm leaves.
# usage: run_machine.sh BIN_DIR EXAMPLES TOOLS WORK_DIR PATH_LINE
BIN=$1 EXAMPLES=$2 TOOLS=$3 WORK=$4 PATH_LINE=$5
. "$(dirname "$0")/dosbox.sh"
for tool in orvik stubit dosvm; do
  [ -x "$BIN/$tool" ] || skip "$BIN/$tool is not built yet"
done
dir=$WORK/${DOSBOX_ENV:-plain}_${MEMSIZE:-64}
dosbox_prepare "$dir"
mkdir "$dir/build" "$dir/root" || fail "cannot make the work directories"
cd "$dir/build" || fail "cannot enter $dir/build"
for name in hello primes; do
  exe=$(echo "$name" | tr 'a-z' 'A-Z').EXE
  cp "$EXAMPLES/$name.bas" "$name.bas" &&
    PATH="$BIN:$PATH" TEMP=$PWD TMP=$PWD "$BIN/orvik" -bas "$name.bas" -asm "$name.asm" -exe "$dir/root/$exe" \
      > orvik.txt 2>&1 || { cat orvik.txt; fail "orvik failed on $name.bas"; }
done
cp "$dir/root/"*.EXE "$dir/c/"
"$BIN/dosvm" --root "$dir/root" --timeout 30 --no-window --screen "$dir/root/PRIMES.EXE" \
  < /dev/null > "$dir/dosvm.txt" 2> "$dir/dosvm.err"
[ $? -eq 0 ] || fail "PRIMES.EXE does not end with 0 in dosvm"
dosvm_screen "$dir/dosvm.txt" > "$dir/dosvm.screen"

keep() {  # N: the results of the run before, as D:\N.SCR and D:\N.XIT
  printf '%s\n' "copy D:\\SCREEN.BIN D:\\$1.SCR > NUL" "copy D:\\EXIT.BIN D:\\$1.XIT > NUL"
}
extra=""
[ -n "${MEMSIZE:-}" ] && extra="[dosbox]
memsize=$MEMSIZE"
# shellcheck disable=SC2046
IFS='
'
DOSBOX_EXTRA=$extra dosbox_session "$dir" 'SET OVEXTENDER=1' 'D:\RUNDUMP.COM HELLO.EXE' $(keep HELLO) \
  'SET OVEXTENDER=' cls 'D:\RUNDUMP.COM PRIMES.EXE' $(keep FIRST) cls 'D:\RUNDUMP.COM PRIMES.EXE' $(keep SECOND) ||
  fail "the session hangs"
unset IFS
result=0
exit_of() { [ -f "$dir/d/$1.XIT" ] && od -A n -t u1 -N 1 "$dir/d/$1.XIT" | tr -d ' ' || echo none; }
for run in HELLO FIRST SECOND; do
  [ "$(exit_of $run)" = 0 ] || { echo "$run: exit code $(exit_of $run), expected 0"; result=1; }
done
"$TOOLS/dosbox_dump" screen "$dir/d/HELLO.SCR" | sed -n '2,3p' > "$dir/hello.txt"
printf '%s\n' "$PATH_LINE" "Hello, world!" | diff -u - "$dir/hello.txt" ||
  { echo "HELLO.EXE with OVEXTENDER: the lines (+) differ"; result=1; }
for run in FIRST SECOND; do
  "$TOOLS/dosbox_dump" screen "$dir/d/$run.SCR" > "$dir/$run.screen"
  diff -u "$dir/dosvm.screen" "$dir/$run.screen" || { echo "PRIMES.EXE ($run run): the screen (+) differs from dosvm's (-)"; result=1; }
done
[ $result -eq 0 ] || fail "${DOSBOX_ENV:-plain} machine, ${MEMSIZE:-64} MB (in $dir)"
echo "passed: ${DOSBOX_ENV:-plain} machine, ${MEMSIZE:-64} MB"
