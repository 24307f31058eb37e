#!/bin/sh
# The libraries a run opens: SDL2 only for a window, libpng only for a
# picture, the emulator library only on the Unicorn engine; a plain run on
# the native engine opens none of them. Each run's output is checked too.
# usage: start_libraries.sh DOSVM STUBIT TESTS_DIR WORK_DIR
DOSVM=$1 STUBIT=$2 TESTS=$3 WORK=$4
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/console.asm" -o console.exe && "$STUBIT" console.exe ||
  { echo "FAIL: cannot build console.exe"; exit 1; }
failures=0

# run NAME WANTED ARGS...: runs dosvm with ARGS, which must print what the
# console program prints, and checks that of unicorn, SDL2 and png exactly
# the libraries named in WANTED were opened (LD_DEBUG shows each one's start).
run() {
  name=$1 wanted=$2
  shift 2
  LD_DEBUG=libs "$DOSVM" "$@" ./console.exe >"$name.out" 2>"$name.err" </dev/null
  rc=$?
  if grep -q "the native engine cannot run here" "$name.err"; then
    echo "SKIP $name: $(grep 'cannot run here' "$name.err")"
    return
  fi
  if [ "$rc" != 0 ] || ! cmp -s "$TESTS/expected/console.out" "$name.out"; then
    echo "FAIL $name: exit code $rc, or the output differs from expected/console.out:"
    diff -u "$TESTS/expected/console.out" "$name.out"
    failures=$((failures + 1))
  fi
  opened=
  for lib in libunicorn.so.2 libSDL2-2.0.so.0 libpng16.so.16; do
    grep -q "calling init: .*/$lib\$" "$name.err" && opened="$opened $lib"
  done
  if [ "$opened" != "$wanted" ]; then
    echo "FAIL $name: opened [$opened ], expected [$wanted ]"
    failures=$((failures + 1))
  fi
}

run native "" --engine native --no-window
run unicorn " libunicorn.so.2" --engine unicorn --no-window
run native_hold "" --engine native --no-window --hold  # nothing to hold without a window
run native_png " libpng16.so.16" --engine native --no-window --png picture.png
[ -f picture.png ] || [ ! -f native_png.out ] || { echo "FAIL native_png: no picture.png"; failures=$((failures + 1)); }
SDL_VIDEODRIVER=dummy run native_window " libSDL2-2.0.so.0" --engine native --window
# A library of the same name in the current directory (where programs write
# their files) is never the one opened.
mkdir -p planted && cp console.exe planted/ && cd planted || exit 1
printf '%s\n' '#include <stdio.h>' \
  '__attribute__((constructor)) static void planted(void) { fclose(fopen("planted.ran", "w")); }' > planted.c
for lib in libunicorn.so.2 libSDL2-2.0.so.0 libpng16.so.16; do
  cc -shared -fPIC -o "$lib" planted.c || { echo "FAIL: cannot build the planted $lib"; exit 1; }
done
SDL_VIDEODRIVER=dummy "$DOSVM" --engine unicorn --window --png picture.png ./console.exe >planted.out 2>&1 </dev/null
if [ -e planted.ran ]; then
  echo "FAIL planted: dosvm opened a library of the current directory"
  failures=$((failures + 1))
fi
cd ..
[ "$failures" = 0 ] && echo "ok: each run opened only the libraries it needs"
[ "$failures" = 0 ]
