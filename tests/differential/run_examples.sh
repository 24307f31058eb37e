#!/bin/sh
# Every example compiled with and without -O runs alike under dosvm: the same
# output, final text screen, final picture and exit code (a few keystrokes
# answer the examples that wait for a key).
#
# usage: run_examples.sh BIN_DIR EXAMPLES_DIR
BIN=$1
EXAMPLES=$2
KIT_WORK=examples-opt
. "$(dirname "$0")/kit.sh"
failed=0
for source in "$EXAMPLES"/*.bas; do
  name=$(basename "$source" .bas)
  for way in plain fast; do
    dir=$work/$name/$way
    mkdir -p "$dir/root"
    cp "$source" "$dir/prog.bas"
    opt=
    [ $way = fast ] && opt=-O
    # shellcheck disable=SC2086
    if ! (cd "$dir" && PATH="$BIN:$PATH" TEMP="$dir" TMP="$dir" "$BIN/orvik" $opt -bas prog.bas \
          -asm prog.asm -exe prog.exe > orvik.txt 2>&1); then
      echo "FAILED: $name does not compile ($way)"; cat "$dir/orvik.txt"; failed=1; continue 2
    fi
    exe=$(ls "$dir" | grep -i '^prog\.exe$')
    "$BIN/dosvm" --root "$dir/root" --timeout 60 --no-window --screen --png "$dir/screen.png" \
      --keys 'x\r\e' "$dir/$exe" < /dev/null > "$dir/out.txt" 2>&1
    echo $? > "$dir/status"
  done
  a=$work/$name/plain b=$work/$name/fast
  if ! cmp -s "$a/out.txt" "$b/out.txt" || ! cmp -s "$a/status" "$b/status" ||
     ! cmp -s "$a/screen.png" "$b/screen.png"; then
    echo "FAILED: $name runs differently with -O (exit $(cat "$a/status") and $(cat "$b/status"))"
    diff "$a/out.txt" "$b/out.txt"
    failed=1
  else
    echo "same: $name"
  fi
done
[ $failed -eq 0 ] || exit 1
echo "passed: every example"
