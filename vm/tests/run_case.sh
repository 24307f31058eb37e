#!/bin/sh
# Runs one case of cases.txt: assembles and stubs its program, runs dosvm and
# compares stdout, the exit code and stderr with what the case expects.
# usage: run_case.sh DOSVM STUBIT TESTS_DIR WORK_DIR CASE [ENGINE [TABLE]]
# With ENGINE the program runs with --engine ENGINE; a machine on which the
# native engine cannot run skips the case (exit 77) and says why. TABLE is
# the case table (default cases.txt). On the native engine, the stderr
# pattern of native_stderr.txt replaces the table's where it has one. A
# stderr pattern that ends in {damaged:NAME} ends in dosvm's message for the
# damaged file NAME.exe instead (damaged/expected.txt).
DOSVM=$1 STUBIT=$2 TESTS=$3 WORK=$4 CASE=$5 ENGINE=$6 TABLE=${7:-cases.txt}
line=$(grep -E "^$CASE +\|" "$TESTS/$TABLE")
[ -n "$line" ] || { echo "no case $CASE in $TESTS/$TABLE"; exit 1; }
field() { printf '%s\n' "$line" | awk -F'|' -v n="$1" '{ gsub(/^ +| +$/, "", $n); print $n }'; }
program=$(field 2) want_exit=$(field 3) command=$(field 4) setup=$(field 5) after=$(field 6) want_err=$(field 7)
if [ "$ENGINE" = native ] && [ "$TABLE" = cases.txt ]; then
  native_err=$(grep -E "^$CASE " "$TESTS/native_stderr.txt" | sed "s/^$CASE *//")
  [ -n "$native_err" ] && want_err=$native_err
fi
case $want_err in
  *'{damaged:'*'}')
    fixture=${want_err##*\{damaged:} fixture=${fixture%\}}
    message=$(sh "$TESTS/damaged/expect.sh" "$fixture" dosvm) || { echo "FAIL $CASE: $message"; exit 1; }
    want_err=${want_err%\{damaged:*}$message ;;
esac

dir="$WORK/$CASE"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
build() { nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/$1.asm" -o "$1.exe" && "$STUBIT" "$1.exe"; }
build "$program" || { echo "FAIL $CASE: cannot build $program"; exit 1; }
if [ -n "$setup" ]; then eval "$setup" || { echo "FAIL $CASE: set-up failed"; exit 1; }; fi

[ -n "$command" ] || command=@
command=$(printf '%s' "$command" | sed "s|@|./$program.exe|")
[ -n "$ENGINE" ] && command="--engine $ENGINE $command"
eval "\"\$DOSVM\" $command" > stdout 2> stderr < /dev/null
rc=$?
if [ -n "$ENGINE" ] && grep -q "the native engine cannot run here" stderr; then
  echo "SKIP $CASE: $(cat stderr)"
  exit 77
fi
if [ -n "$after" ]; then (eval "$after") >> stdout 2>&1; fi

ok=1
if ! cmp -s "$TESTS/expected/$CASE.out" stdout; then
  echo "FAIL $CASE: stdout differs from expected/$CASE.out:"
  diff -u "$TESTS/expected/$CASE.out" stdout
  ok=0
fi
if [ "$rc" != "$want_exit" ]; then
  echo "FAIL $CASE: exit code $rc, expected $want_exit"
  ok=0
fi
if [ -n "$want_err" ] && ! grep -E -q -- "$want_err" stderr; then
  echo "FAIL $CASE: stderr does not match /$want_err/:"
  cat stderr
  ok=0
fi
[ $ok = 1 ] && echo "ok $CASE"
[ $ok = 1 ]
