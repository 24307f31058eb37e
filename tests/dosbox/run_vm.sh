#!/bin/sh
# One case of dosvm's NASM case table (vm/tests/cases.txt) in DOSBox: the
# program is assembled and stubbed, run by dosvm (--screen, in a root of its
# own) with the case's arguments, and by RUNDUMP.COM in DOSBox; the exit
# code, the final screen and the files left in the root must agree
# (dosbox.sh compare_with_dosvm). A fault case (KIND fault) compares the exit
# code and finds the label of dosvm's message on DOSBox's screen, where the
# extender reports the fault in its own words.
# usage: run_vm.sh DOSVM STUBIT VM_TESTS TOOLS WORK_DIR CASE [KIND]
DOSVM=$1 STUBIT=$2 TESTS=$3 TOOLS=$4 WORK=$5 CASE=$6 KIND=${7:-screen}
. "$(dirname "$0")/dosbox.sh"
line=$(grep -E "^$CASE +\|" "$TESTS/cases.txt")
[ -n "$line" ] || fail "no case $CASE in $TESTS/cases.txt"
field() { printf '%s\n' "$line" | awk -F'|' -v n="$1" '{ gsub(/^ +| +$/, "", $n); print $n }'; }
program=$(field 2) command=$(field 4) want_err=$(field 7)
args=$(printf '%s' "$command" | sed 's/^@ *//')

dir=$WORK/$CASE
dosbox_prepare "$dir"
mkdir "$dir/root" || fail "cannot make $dir/root"
exe=$(echo "$program" | cut -c1-8 | tr 'a-z' 'A-Z').EXE  # a DOS name, 8.3
nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/$program.asm" -o "$dir/root/$exe" &&
  "$STUBIT" "$dir/root/$exe" || fail "cannot build $program"
cp "$dir/root/$exe" "$dir/c/"
eval "set -- $args"
tail="$*"  # the arguments as DOS passes them: words, one blank apart
"$DOSVM" --root "$dir/root" --timeout 30 --no-window --screen "$dir/root/$exe" "$@" \
  < /dev/null > "$dir/dosvm.txt" 2> "$dir/dosvm.err"
want_exit=$?
dosvm_screen "$dir/dosvm.txt" > "$dir/dosvm.screen"
if [ "$KIND" = fault ]; then
  label=$(printf '%s' "$want_err" | sed -n 's/.*\\(\([A-Za-z_0-9]*\).*/\1/p')
  dosbox_session "$dir" "D:\\RUNDUMP.COM $exe $tail" || fail "$CASE hangs in DOSBox"
  got_exit=$(dosbox_exit "$dir")
  [ "$got_exit" = "$want_exit" ] || fail "$CASE: exit code in DOSBox: $got_exit, in dosvm: $want_exit"
  dosbox_screen "$dir" > "$dir/dosbox.screen"
  grep -q -- "$label" "$dir/dosbox.screen" || { cat "$dir/dosbox.screen"; fail "$CASE: no $label on the screen"; }
else
  compare_with_dosvm "$dir" "$exe" "$tail" "$want_exit" || fail "$CASE (in $dir)"
fi
echo "passed: $CASE"
