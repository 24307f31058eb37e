#!/bin/sh
# The choice of the engine, case by case: a program's output, exit code and
# the whole of dosvm's stderr (one line about the engine at most, only where
# it is due). "wrapped" cases run under dosvm_no_ldt_helper, where
# modify_ldt is refused and the native engine cannot be set up: auto falls
# back to Unicorn before the program's first instruction, so its output
# comes once and whole (and a VESA program draws as on Unicorn asked for).
# Cases that need the native engine skip where it cannot run at all.
# usage: engine_choice.sh DOSVM STUBIT TESTS_DIR WORK_DIR NO_LDT_HELPER
DOSVM=$1 STUBIT=$2 TESTS=$3 WORK=$4 NO_LDT=$5
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
for p in exitcode shell child; do
  nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/$p.asm" -o $p.exe && "$STUBIT" $p.exe ||
    { echo "FAIL: cannot build $p"; exit 1; }
done

native=yes
"$DOSVM" --engine native exitcode.exe > /dev/null 2> probe.err
if grep -q "the native engine cannot run here" probe.err; then
  native=no
  echo "the cases that need the native engine skip: $(cat probe.err)"
fi

refused="the native engine cannot run here: the kernel refuses 32-bit code segments (modify_ldt)"
shell_refused='dosvm: SHELL "echo host-command" refused: not a program inside the root (--allow-host-shell runs host commands)'
# name | wrapped | needs native | options | program (its output: expected/PROGRAM.out; PROGRAM-:
# none, it never runs) | exit |
# stderr, lines separated by \n
cases="
auto_verbose      | no  | yes | --verbose                                | exitcode | 42 | dosvm: engine: native
auto_quiet        | no  | yes |                                          | exitcode | 42 |
unicorn_verbose   | no  | no  | --engine unicorn --verbose               | exitcode | 42 | dosvm: engine: unicorn
fallback_verbose  | yes | yes | --verbose                                | exitcode | 42 | dosvm: engine: unicorn ($refused)
fallback_quiet    | yes | yes |                                          | exitcode | 42 |
fallback_shell    | yes | yes | --verbose                                | shell    | 0  | dosvm: engine: unicorn ($refused)\n$shell_refused
native_shell      | no  | yes | --verbose                                | shell    | 0  | dosvm: engine: native\n$shell_refused
native_refused    | yes | yes | --engine native --verbose                | exitcode- | 70 | dosvm: $refused
budget_auto       | no  | no  | --max-instructions 100000000             | exitcode | 42 |
budget_verbose    | no  | no  | --verbose --max-instructions 100000000   | exitcode | 42 | dosvm: engine: unicorn (--max-instructions needs the emulator)
budget_native     | no  | no  | --engine native --max-instructions 100000000 | exitcode | 42 | dosvm: --max-instructions runs the program on the Unicorn engine
budget_native_verbose | no | no | --engine native --verbose --max-instructions 100000000 | exitcode | 42 | dosvm: engine: unicorn (--max-instructions needs the emulator)
"

failed=0
field() { printf '%s\n' "$line" | awk -F'|' -v n="$1" '{ gsub(/^ +| +$/, "", $n); print $n }'; }
while IFS= read -r line; do
  [ -n "$line" ] || continue
  name=$(field 1) wrapped=$(field 2) needs=$(field 3) options=$(field 4) program=$(field 5) want_exit=$(field 6)
  want_err=$(field 7)
  if [ "$needs" = yes ] && [ $native = no ]; then
    echo "skip $name"
    continue
  fi
  wrapper=""
  [ "$wrapped" = yes ] && wrapper=$NO_LDT
  want_out=$TESTS/expected/$program.out
  case $program in *-) program=${program%-} want_out=/dev/null ;; esac
  # shellcheck disable=SC2086 # the options are words on purpose
  $wrapper "$DOSVM" $options $program.exe > $name.out 2> $name.err < /dev/null
  rc=$?
  ok=1
  if ! cmp -s "$want_out" $name.out; then echo "FAIL $name: stdout differs:"; diff -u "$want_out" $name.out; ok=0; fi
  if [ "$rc" != "$want_exit" ]; then echo "FAIL $name: exit code $rc, expected $want_exit"; ok=0; fi
  if [ -n "$want_err" ]; then printf '%b\n' "$want_err" > $name.want_err; else : > $name.want_err; fi
  if ! cmp -s $name.want_err $name.err; then echo "FAIL $name: stderr differs:"; diff -u $name.want_err $name.err; ok=0; fi
  [ $ok = 1 ] && echo "ok $name"
  [ $ok = 1 ] || failed=1
done <<END
$cases
END
# After a fallback Unicorn draws into the same frame buffer the native
# engine had made: the picture and output of a VESA program are those of a
# run that asked for Unicorn.
if [ $native = yes ]; then
  nasm -f elf32 -I "$TESTS/gfx/programs/" "$TESTS/gfx/programs/vesa.asm" -o vesa.exe && "$STUBIT" vesa.exe ||
    { echo "FAIL: cannot build vesa"; exit 1; }
  "$DOSVM" --engine unicorn --no-window --png asked.png vesa.exe > asked.out 2> asked.err < /dev/null
  asked_rc=$?
  "$NO_LDT" "$DOSVM" --no-window --png fallen.png vesa.exe > fallen.out 2> fallen.err < /dev/null
  fallen_rc=$?
  if [ $asked_rc = 0 ] && [ $fallen_rc = 0 ] && cmp -s asked.out fallen.out && cmp -s asked.png fallen.png &&
     [ ! -s fallen.err ]; then
    echo "ok fallback_vesa"
  else
    echo "FAIL fallback_vesa: exit codes $asked_rc and $fallen_rc; stdout, picture or stderr differ:"
    diff -u asked.out fallen.out; cmp asked.png fallen.png; cat fallen.err
    failed=1
  fi
fi
# After a fallback the emulator empties and refills its full code buffer as
# when it was asked for: 131,072 blocks chained by direct jumps.
if [ $native = yes ]; then
  nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/hostile.asm" -o hostile.exe && "$STUBIT" hostile.exe ||
    { echo "FAIL: cannot build hostile"; exit 1; }
  "$NO_LDT" "$DOSVM" --code-buffer 4 hostile.exe J > blocks.out 2> blocks.err < /dev/null
  blocks_rc=$?
  if [ $blocks_rc = 0 ] && cmp -s "$TESTS/expected/hostile_chained_blocks.out" blocks.out && [ ! -s blocks.err ]; then
    echo "ok fallback_chained_blocks"
  else
    echo "FAIL fallback_chained_blocks: exit code $blocks_rc; stdout or stderr differ:"
    diff -u "$TESTS/expected/hostile_chained_blocks.out" blocks.out; cat blocks.err
    failed=1
  fi
fi
[ $native = yes ] || [ $failed = 1 ] || exit 77
exit $failed
