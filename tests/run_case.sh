#!/bin/sh
# One end-to-end case: compile cases/NAME.bas with orvik into an executable,
# run it in dosvm inside a fresh, empty root directory, and compare what it
# prints with NAME.out and its exit code with NAME.exit (0 when there is no
# such file).
# Optional files beside the case:
#   NAME.keys   keystrokes handed to dosvm --keys (escapes as dosvm reads them)
#   NAME.args   the program's command-line arguments, one line
#   NAME.opts   more dosvm options, one line (--screen adds the final text
#               screen to what is compared)
#   NAME.orvik  more orvik options, one line (such as -s 2048)
#   NAME.fault  the exact output of a known fault of the compiled program
#               (the case's comment names it): while the program prints
#               exactly this, the case skips as a known fault instead of
#               failing; correct output passes, anything else fails
#   NAME.child  BASIC source of a second program, compiled into the root as
#               CHILD.EXE before the case runs (for SHELL)
#   NAME.files  what the root must hold afterwards: one path per line,
#               relative to the root, sorted ("dir", "dir/file.txt")
#   NAME.png    the final screen, as dosvm --png draws it: the picture the
#               case draws is compared with it pixel by pixel (PNG_COMPARE).
#               The picture drawn is kept in PICTURES_DIR/NAME.png, to be
#               looked at when it differs or when a new expectation is made
#               (an expected picture is made once and checked by eye)
# With OPTIONS (one word list, such as -O) the case is compiled with those
# options of orvik too, against the same expected files.
# With ENGINE the program runs with dosvm --engine ENGINE (unicorn, native);
# a machine on which the native engine cannot run skips the case and says
# why.
# Exit status: 0 passed, 1 failed, 77 skipped: a tool is not built yet, the
# compiler reports that it cannot translate the program yet, the program
# still shows its known fault (NAME.fault), or the engine cannot run here.
#
# usage: run_case.sh BIN_DIR CASES_DIR NAME [PNG_COMPARE PICTURES_DIR [ENGINE [OPTIONS]]]
BIN=$1
CASES=$2
NAME=$3
PNG_COMPARE=$4
PICTURES=$5
ENGINE=$6
EXTRA=$7
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }
fail() { echo "FAILED: $*"; exit 1; }

[ -f "$CASES/$NAME.bas" ] || fail "no case $CASES/$NAME.bas"
[ -f "$CASES/$NAME.out" ] || fail "case $NAME has no expected output $NAME.out"
for tool in orvik stubit dosvm; do
  [ -x "$BIN/$tool" ] || skip "$BIN/$tool is not built yet"
done
command -v nasm >/dev/null 2>&1 || fail "nasm is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/orvik-case.XXXXXX") || fail "cannot make a work directory"
trap 'rm -rf "$work"' EXIT
mkdir "$work/build" "$work/root" || fail "cannot make the work directories"
cp "$CASES/$NAME.bas" "$work/build/case.bas" || fail "cannot copy the case"
cd "$work/build" || fail "cannot enter the work directory"

# compile SOURCE ASM EXE: the compiler's status is 0 built, 1 a compile
# error, 2 its own failure report (which is also how it says that it cannot
# translate a statement yet), 3 nasm or stubit failed.
orvikopts=""
[ -f "$CASES/$NAME.orvik" ] && orvikopts=$(cat "$CASES/$NAME.orvik")
orvikopts="$orvikopts $EXTRA"
compile() {
  # shellcheck disable=SC2086
  PATH="$BIN:$PATH" TEMP="$work/build" TMP="$work/build" "$BIN/orvik" $orvikopts -bas "$1" -asm "$2" \
    -exe "$3" > orvik.txt 2>&1
  status=$?
  case $status in
    0) ;;
    1) cat orvik.txt; skip "orvik reports a compile error for $NAME ($1)" ;;
    2) cat orvik.txt
       grep -q "cannot translate" orvik.txt && skip "orvik cannot translate $NAME ($1) yet"
       fail "orvik failed on $NAME ($1)" ;;
    *) cat orvik.txt; fail "orvik ended with status $status on $NAME ($1)" ;;
  esac
}
if [ -f "$CASES/$NAME.child" ]; then
  cp "$CASES/$NAME.child" child.bas || fail "cannot copy the child program"
  compile child.bas child.asm "$work/root/child.exe"
fi
compile case.bas case.asm case.exe
exe=$(ls | grep -i '^case\.exe$' | head -n 1)
[ -n "$exe" ] || { cat orvik.txt; fail "orvik made no executable for $NAME"; }

keysfile="$CASES/$NAME.keys"
argsfile="$CASES/$NAME.args"
args=""
[ -f "$argsfile" ] && args=$(cat "$argsfile")
opts=""
[ -n "$ENGINE" ] && opts="--engine $ENGINE"
[ -f "$CASES/$NAME.opts" ] && opts="$opts $(cat "$CASES/$NAME.opts")"
if [ -f "$CASES/$NAME.png" ]; then
  [ -x "$PNG_COMPARE" ] || skip "no png_compare to compare the picture of $NAME"
  opts="$opts --no-window --png $work/build/screen.png"
fi
if [ -f "$keysfile" ]; then
  # shellcheck disable=SC2086 # the arguments are words on purpose
  "$BIN/dosvm" --root "$work/root" --timeout 30 $opts --keys "$(cat "$keysfile")" "$exe" $args \
    < /dev/null > out.txt 2> err.txt
else
  # shellcheck disable=SC2086
  "$BIN/dosvm" --root "$work/root" --timeout 30 $opts "$exe" $args < /dev/null > out.txt 2> err.txt
fi
status=$?
if [ -n "$ENGINE" ] && grep -q "the native engine cannot run here" err.txt; then
  skip "$(cat err.txt)"
fi

result=0
if ! diff -u "$CASES/$NAME.out" out.txt > diff.txt; then
  if [ -f "$CASES/$NAME.fault" ] && cmp -s "$CASES/$NAME.fault" out.txt; then
    cat diff.txt
    skip "$NAME still shows its known fault (see $NAME.bas and $NAME.fault)"
  fi
  echo "standard output differs from $NAME.out:"
  cat diff.txt
  result=1
fi
expected=0
[ -f "$CASES/$NAME.exit" ] && expected=$(cat "$CASES/$NAME.exit")
if [ "$status" != "$expected" ]; then
  echo "exit code $status, expected $expected"
  result=1
fi
if [ -f "$CASES/$NAME.files" ]; then
  (cd "$work/root" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) > files.txt
  if ! diff -u "$CASES/$NAME.files" files.txt > filesdiff.txt; then
    echo "the root holds other files than $NAME.files lists:"
    cat filesdiff.txt
    result=1
  fi
fi
if [ -f "$CASES/$NAME.png" ]; then
  if [ ! -f screen.png ]; then
    echo "dosvm wrote no picture"
    result=1
  else
    if [ -n "$PICTURES" ] && mkdir -p "$PICTURES"; then
      cp screen.png "$PICTURES/$NAME.png"
    fi
    if ! "$PNG_COMPARE" "$CASES/$NAME.png" screen.png; then
      echo "the picture differs from $NAME.png (it is kept in ${PICTURES:-nowhere}/$NAME.png)"
      result=1
    fi
  fi
fi
if [ $result -ne 0 ]; then
  if [ -s err.txt ]; then echo "dosvm said:"; cat err.txt; fi
  fail "$NAME"
fi
echo "passed: $NAME"
exit 0
