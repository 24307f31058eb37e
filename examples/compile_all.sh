#!/bin/sh
# Compiles every example program with orvik and fails when one of them does
# not compile: a non-zero exit status or an error in its log.
#   examples/compile_all.sh [path/to/orvik]
# The library texts come from include/ of the repository when it holds them,
# else from the placeholders of the golden tests. With ORVIK_ASSEMBLE=1 and a
# complete include/, each output is also assembled with nasm.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ORVIK=${1:-${ORVIK_BUILD:-$ROOT/build}/bin/orvik}
if [ ! -x "$ORVIK" ]; then
  echo "compile_all: no compiler at $ORVIK" >&2
  exit 2
fi
INCLUDE=$ROOT/include
if [ ! -f "$INCLUDE/code.inc" ]; then
  INCLUDE=$ROOT/compiler/tests/golden/include
  ORVIK_ASSEMBLE=0
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvik-examples.XXXXXX") || exit 2
trap 'rm -rf "$WORK"' EXIT
failed=0
count=0
for source in "$ROOT"/examples/*.bas; do
  name=$(basename "$source" .bas)
  dir=$WORK/$name
  mkdir -p "$dir"
  cp "$source" "$dir/prog.bas"
  ln -s "$INCLUDE" "$dir/include"
  count=$((count + 1))
  if ! (cd "$dir" && TEMP="$dir" TMP= "$ORVIK" -bas prog.bas -asm prog.asm -logtofile \
        >stdout.txt 2>&1 </dev/null); then
    echo "FAIL $name: orvik ended with an error" >&2
    sed 's/^/    /' "$dir/stdout.txt" "$dir/orvik.log" >&2 2>/dev/null
    failed=$((failed + 1))
    continue
  fi
  if [ -s "$dir/orvik.log" ]; then
    echo "FAIL $name: the log reports an error" >&2
    sed 's/^/    /' "$dir/orvik.log" >&2
    failed=$((failed + 1))
    continue
  fi
  if [ "${ORVIK_ASSEMBLE:-0}" = 1 ]; then
    if ! (cd "$dir" && nasm -f elf32 -o prog.o PROG.ASM >nasm.txt 2>&1); then
      echo "FAIL $name: nasm does not assemble the output" >&2
      sed 's/^/    /' "$dir/nasm.txt" >&2
      failed=$((failed + 1))
      continue
    fi
  fi
  echo "ok   $name"
done
if [ "$count" -eq 0 ]; then
  echo "compile_all: no example programs found" >&2
  exit 2
fi
[ "$failed" -eq 0 ]
