#!/bin/sh
# Every example program (examples/*.bas) on a small DOS machine: one DOSBox
# session of MEMSIZE MB (DOSBOX_ENV, see dosbox.sh) runs them one after the
# other, each with Esc keys in the BIOS buffer for the ones that wait for a
# key; each must end with exit code 0 (the extender refuses a program that
# does not fit with exit code 1).
# usage: run_examples.sh BIN_DIR EXAMPLES TOOLS WORK_DIR
BIN=$1 EXAMPLES=$2 TOOLS=$3 WORK=$4
. "$(dirname "$0")/dosbox.sh"
for tool in orvik stubit; do
  [ -x "$BIN/$tool" ] || skip "$BIN/$tool is not built yet"
done
dir=$WORK/${DOSBOX_ENV:-plain}_${MEMSIZE:-64}
dosbox_prepare "$dir"
mkdir "$dir/build" || fail "cannot make $dir/build"
cd "$dir/build" || fail "cannot enter $dir/build"
names=""
for source in "$EXAMPLES"/*.bas; do
  name=$(basename "$source" .bas | tr 'a-z' 'A-Z')
  cp "$source" case.bas &&
    PATH="$BIN:$PATH" TEMP=$PWD TMP=$PWD "$BIN/orvik" -bas case.bas -asm case.asm -exe "$dir/c/$name.EXE" \
      > orvik.txt 2>&1 || { cat orvik.txt; fail "orvik failed on $source"; }
  names="$names $name"
done
[ -n "$names" ] || fail "no examples in $EXAMPLES"
# Esc (ASCII 1Bh, scan code 01h), eight times: what the BIOS buffer holds
printf '\033\001\033\001\033\001\033\001\033\001\033\001\033\001\033\001' > "$dir/d/KEYS.BIN"
set --
for name in $names; do
  set -- "$@" "D:\\RUNDUMP.COM $name.EXE" "copy D:\\EXIT.BIN D:\\$name.XIT > NUL"
done
DOSBOX_EXTRA="[dosbox]
memsize=${MEMSIZE:-64}" dosbox_session "$dir" "$@" || fail "the session hangs"
result=0
for name in $names; do
  got=none
  [ -f "$dir/d/$name.XIT" ] && got=$(od -A n -t u1 -N 1 "$dir/d/$name.XIT" | tr -d ' ')
  [ "$got" = 0 ] || { echo "$name.EXE: exit code $got, expected 0"; result=1; }
done
[ $result -eq 0 ] || fail "the examples on the ${DOSBOX_ENV:-plain} machine of ${MEMSIZE:-64} MB (in $dir)"
echo "passed:$names"
