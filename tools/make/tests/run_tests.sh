#!/bin/bash
# The build driver end to end: error reports of documents and projects, and,
# when stubit, dosvm and the run-time library are built, a real run.
#   run_tests.sh BIN_DIR errors|runs|debug
# The run group exits 77 (skipped) while the kit is incomplete.
set -u
BIN=$1
GROUP=$2
failures=0
skipped=0

fresh_appdir() {
  A=$(mktemp -d)
  ln -s "$BIN/orvik" "$A/orvik"
  ln -s "$BIN/include" "$A/include"
  for t in stubit dosvm; do [ -x "$BIN/$t" ] && ln -s "$BIN/$t" "$A/$t"; done
  cp "$BIN/make" "$A/make"
}

# expect NAME FILE TEXT: the file holds exactly TEXT (with CR LF written as \r\n)
expect() {
  local want got
  want=$(printf "$3" | od -c)
  got=$(od -c < "$2")
  if [ "$want" != "$got" ]; then
    echo "FAIL $1: $2 holds"; od -c < "$2" | head -20; echo "expected"; printf "$3" | od -c | head -20
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

P=$(mktemp -d)
fresh_appdir
if [ "$GROUP" = errors ]; then
# A document whose third line refers to a label that does not exist.
printf 'RET\r\nRET\r\nGOTO nowhere\r\n' > "$A/ov~tmp.bas"
(cd "$A" && ./make -normal ov~tmp.bas "$A/ov~tmp.exe" "$A" 2>/dev/null)
[ $? -ne 0 ] || { echo "FAIL normal_error: make reported success"; failures=$((failures + 1)); }
expect normal_error "$A/errfound.log" '3\r\nObject not defined\r\n'
[ ! -e "$A/ov~tmp.exe" ] || { echo "FAIL normal_error: an executable was written"; failures=$((failures + 1)); }

# A project of two sources: the error stands on line 3 of the second one.
printf 'GOSUB helper\r\n' > "$P/main.bas"
printf 'RET\r\nhelper:\r\nSELECT k\r\n' > "$P/mod.bas"
printf 'Orvik Studio Project File\r\n 100 \r\n 64000 \r\n[Basic Files]\r\n%s\r\n\r\n%s\r\n[Assembly Files]\r\n' \
  "$P/main.bas" "$P/mod.bas" > "$P/x.ovp"
"$A/make" -project "$P/x.ovp" "$P/x.exe" "$A" 2>/dev/null
expect project_error_in_second_file "$A/errfound.log" \
  "3\\r\\nSELECT what !?, only CASE can be used\\r\\n$P/mod.bas\\r\\n"

# The project's option lines reach the compiler: -max 0 is refused.
printf 'Orvik Studio Project File\r\n0, ignored\r\n64000\r\n[Basic Files]\r\n%s\r\n[Assembly Files]\r\n' \
  "$P/main.bas" > "$P/bad-max.ovp"
"$A/make" -project "$P/bad-max.ovp" "$P/x.exe" "$A" 2>/dev/null
expect project_options "$A/errfound.log" \
  "0\\r\\nInvalid value for -max: it must be a number from 1 to 32767\\r\\n$P/bad-max.ovp\\r\\n"

# Not a project file.
printf 'Some Other File\r\n100\r\n64000\r\n[Basic Files]\r\n' > "$P/other.ovp"
"$A/make" -project "$P/other.ovp" "$P/x.exe" "$A" 2>/dev/null
expect not_a_project "$A/errfound.log" "0\\r\\nnot a project file: $P/other.ovp\\r\\n$P/other.ovp\\r\\n"

# A source file that does not exist.
(cd "$A" && ./make -normal missing.bas "$A/ov~tmp.exe" "$A" 2>/dev/null)
expect missing_source "$A/errfound.log" "0\\r\\ncannot read the source file $A/missing.bas\\r\\n"

# Relative paths are read against the current directory, SRC as EXE: a
# document in a folder of its own, built from there.
mkdir -p "$P/here"
printf 'GOTO nowhere\r\n' > "$P/here/doc.bas"
(cd "$P/here" && "$A/make" -normal doc.bas doc.exe "$A" 2>/dev/null)
expect relative_source "$A/errfound.log" '1\r\nObject not defined\r\n'
printf 'GOTO nowhere\r\n' > "$P/rel.bas"
printf 'Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n%s\r\n[Assembly Files]\r\n' \
  "$P/rel.bas" > "$P/here/rel.ovp"
(cd "$P/here" && "$A/make" -project rel.ovp rel.exe "$A" 2>/dev/null)
expect relative_project "$A/errfound.log" "1\\r\\nObject not defined\\r\\n$P/rel.bas\\r\\n"
# The files a project lists by relative paths ("\" or "/") are read against
# the project file's folder, whatever make's current directory.
mkdir -p "$P/proj/src"
printf 'x = 1\r\n' > "$P/proj/src/main.bas"
printf 'GOTO nowhere\r\n' > "$P/proj/lib.bas"
printf 'Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\nsrc\\main.bas\r\nlib.bas\r\n[Assembly Files]\r\n' \
  > "$P/proj/p.ovp"
(cd "$P/here" && "$A/make" -project "$P/proj/p.ovp" p.exe "$A" 2>/dev/null)
expect project_relative_entries "$A/errfound.log" "1\\r\\nObject not defined\\r\\n$P/proj/lib.bas\\r\\n"

# Assembler messages stand at the line of the user's file: the line inside
# an ASM block, the statement whose code the assembler complains about, the
# line of a project's assembly file.
if command -v nasm >/dev/null; then
  printf 'x = 2\r\nASM\r\nmov eax, [y]\r\nEND ASM\r\n' > "$A/ov~tmp.bas"
  (cd "$A" && ./make -normal ov~tmp.bas "$A/ov~tmp.exe" "$A" 2>/dev/null)
  [ $? -ne 0 ] || { echo "FAIL asm_block_error: make reported success"; failures=$((failures + 1)); }
  expect asm_block_error "$A/errfound.log" "3\\r\\nnasm: error: symbol \`y' not defined\\r\\n"

  printf 'RET\r\n' > "$P/main.bas"
  printf 'RET\r\nASM\r\n  jmp nowhere\r\nEND ASM\r\n' > "$P/mod.bas"
  printf 'AsmHello:\r\n  ret\r\n  mov eax, [missing]\r\n' > "$P/lib.asm"
  printf 'Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n%s\r\n[Assembly Files]\r\n%s\r\n' \
    "$P/main.bas" "$P/lib.asm" > "$P/asm.ovp"
  "$A/make" -project "$P/asm.ovp" "$P/asm.exe" "$A" 2>/dev/null
  expect project_asm_file_error "$A/errfound.log" \
    "3\\r\\nnasm: error: symbol \`missing' not defined\\r\\n$P/lib.asm\\r\\n"
  printf 'Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n%s\r\n%s\r\n[Assembly Files]\r\n' \
    "$P/main.bas" "$P/mod.bas" > "$P/asm2.ovp"
  "$A/make" -project "$P/asm2.ovp" "$P/asm.exe" "$A" 2>/dev/null
  expect project_asm_block_error "$A/errfound.log" \
    "3\\r\\nnasm: error: symbol \`nowhere' not defined\\r\\n$P/mod.bas\\r\\n"

  # A warning is reported at its line while the program is still built.
  if [ -x "$BIN/stubit" ]; then
    printf 'PRINT "a"\r\ni%% = 70000\r\n' > "$A/ov~tmp.bas"
    (cd "$A" && ./make -normal ov~tmp.bas "$A/ov~tmp.exe" "$A" 2>/dev/null)
    rc=$?
    expect word_data_warning "$A/errfound.log" "2\\r\\nnasm: warning: word data exceeds bounds [-w+number-overflow]\\r\\n"
    [ $rc -eq 0 ] && [ -s "$A/ov~tmp.exe" ] && echo "ok   word_data_warning_builds" ||
      { echo "FAIL word_data_warning_builds: exit $rc"; failures=$((failures + 1)); }
    rm -f "$A/ov~tmp.exe"
  fi
fi

# A wrong command line changes nothing and says how to call.
"$A/make" -normal only-two "$A" 2>/dev/null
[ $? -eq 2 ] && echo "ok   usage" || { echo "FAIL usage"; failures=$((failures + 1)); }
# --help prints the usage on stdout and succeeds.
out=$("$A/make" --help 2>/dev/null)
rc=$?
[ $rc -eq 0 ] && printf '%s\n' "$out" | grep -q '^usage: make -normal SRC EXE APPDIR' &&
  printf '%s\n' "$out" | grep -q -- '--help' && echo "ok   help" ||
  { echo "FAIL help: exit $rc"; failures=$((failures + 1)); }

fi

# Debug information of a project of two files: every line record names the
# line in its own file (the compiler numbers the lines of the joined source),
# and the stack records of a statement that pushes (OPEN) pass through.
if [ "$GROUP" = debug ] && [ -x "$BIN/stubit" ]; then
  printf 'count = 1\r\nGOSUB twice\r\nshow count\r\nEND\r\n' > "$P/main.bas"
  printf 'twice:\r\ncount = count * 2\r\nRETURN\r\nSUB show(n)\r\nOPEN "x" FOR OUTPUT AS 1\r\nEND SUB\r\n' > "$P/mod.bas"
  printf 'Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n%s\r\n%s\r\n[Assembly Files]\r\n' \
    "$P/main.bas" "$P/mod.bas" > "$P/dbg.ovp"
  "$A/make" -project "$P/dbg.ovp" "$P/dbg.exe" "$A" -g 2>/dev/null
  expect debug_report "$A/errfound.log" ''
  M="$P/main.bas"; D="$P/mod.bas"
  expect debug_file_of_a_project "$P/dbg.dbg" "ORVIK-DEBUG\t1\r
line\tBasLine1\t$M\t1\r\nline\tBasLine2\t$M\t2\r\nline\tBasLine3\t$M\t3\r\nline\tBasLine4\t$M\t4\r
line\tBasLine6\t$D\t2\r\nline\tBasLine7\t$D\t3\r\nline\tBasLine9\t$D\t5\r\nline\tBasLine10\t$D\t6\r
stack\tBasLineStack0\t4\r\nstack\tBasLineStack1\t0\r
name\tcount\tvariable\tlong\tLongVar0\r\nname\tn\tvariable\tlong\tLongVar1\r
name\ttrue\tconstant\tlong\t-1\r\nname\tfalse\tconstant\tlong\t0\r
label\ttwice\tLabel0\r\nsub\tshow\tSub0\tn\r\n"
  nm "$P/dbg.elf" 2>/dev/null | grep -q ' BasLine9$' && echo "ok   symbols_beside_the_executable" ||
    { echo "FAIL symbols_beside_the_executable"; failures=$((failures + 1)); }
  # Without -g nothing is written beside the executable.
  "$A/make" -project "$P/dbg.ovp" "$P/plain.exe" "$A" 2>/dev/null
  [ -e "$P/plain.exe" ] && [ ! -e "$P/plain.dbg" ] && [ ! -e "$P/plain.elf" ] && echo "ok   no_debug_file_without_g" ||
    { echo "FAIL no_debug_file_without_g"; failures=$((failures + 1)); }
  # -gdb needs a port of digits and a run; otherwise make refuses its words.
  for words in "-gdb" "-gdb x1 -run $P" "-gdb 123456 -run $P" "-gdb 0"; do
    "$A/make" -project "$P/dbg.ovp" "$P/gdb.exe" "$A" $words 2>/dev/null
    rc=$?
    [ $rc -eq 2 ] && [ ! -e "$P/gdb.exe" ] && echo "ok   gdb_words_refused: $words" ||
      { echo "FAIL gdb_words_refused: $words (exit $rc)"; failures=$((failures + 1)); }
  done
elif [ "$GROUP" = debug ]; then
  echo "skip debug: stubit is not built yet"
  skipped=1
fi

# Real runs need the whole kit.
if [ "$GROUP" != runs ]; then
  :
elif [ -x "$BIN/stubit" ] && [ -x "$BIN/dosvm" ] && grep -q '_start' "$BIN/include/code.inc" 2>/dev/null; then
  R=$(mktemp -d)
  printf 'stale\r\n' > "$A/errfound.log"
  printf 'PRINT "Hello, world!"\r\n' > "$A/ov~tmp.bas"
  out=$(cd "$A" && ./make -normal ov~tmp.bas "$A/ov~tmp.exe" "$A" -run "$R" 2>&1)
  expect run_clears_report "$A/errfound.log" ''
  [ "$out" = "Hello, world!" ] && echo "ok   run_output" ||
    { echo "FAIL run_output: $out"; failures=$((failures + 1)); }
  # With -run make ends with the program's exit status: its own code, a
  # run-time error (1), a clean end (0). The root may be relative.
  for c in "7|ASM\r\nmov ax, 4C07h\r\nint 21h\r\nEND ASM\r\n" \
           "1|OPEN \"nothere.txt\" FOR INPUT AS 1\r\n" "0|PRINT \"fine\"\r\n"; do
    want=${c%%|*}
    printf "${c#*|}" > "$A/ov~tmp.bas"
    mkdir -p "$R/sub"
    (cd "$R" && "$A/make" -normal "$A/ov~tmp.bas" "$A/ov~tmp.exe" "$A" -run sub >/dev/null 2>&1)
    rc=$?
    [ $rc -eq "$want" ] && [ ! -s "$A/errfound.log" ] && echo "ok   run_exit_status $want" ||
      { echo "FAIL run_exit_status: want $want, got $rc"; failures=$((failures + 1)); }
  done
  # A project with an assembly file: the program calls a routine of it.
  printf 'PRINT "from main"\r\nASM\r\ncall AsmHello\r\nEND ASM\r\n' > "$P/m.bas"
  printf 'AsmHello:\r\nret\r\n' > "$P/lib.asm"
  printf 'Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n%s\r\n[Assembly Files]\r\n%s\r\n' \
    "$P/m.bas" "$P/lib.asm" > "$P/run.ovp"
  out=$("$A/make" -project "$P/run.ovp" "$A/ov~tmp.exe" "$A" -run "$P" 2>&1)
  expect project_run_report "$A/errfound.log" ''
  [ "$out" = "from main" ] && echo "ok   project_run_output" ||
    { echo "FAIL project_run_output: $out"; failures=$((failures + 1)); }
  # -O reaches the compiler (seen through a wrapper that notes its words)
  # and the program runs as without it.
  mv "$A/orvik" "$A/orvik.real"
  printf '#!/bin/sh\necho "$*" >> "%s/orvik.words"\nexec "%s/orvik.real" "$@"\n' "$A" "$A" > "$A/orvik"
  chmod +x "$A/orvik"
  printf 'PRINT "Hello, world!"\r\n' > "$A/ov~tmp.bas"
  out=$("$A/make" -normal "$A/ov~tmp.bas" "$A/ov~tmp.exe" "$A" -O -run "$R" 2>&1)
  [ "$out" = "Hello, world!" ] && grep -q -- ' -O$' "$A/orvik.words" && echo "ok   run_optimised" ||
    { echo "FAIL run_optimised: $out; orvik was given: $(cat "$A/orvik.words")"; failures=$((failures + 1)); }
  rm -f "$A/orvik.words"
  "$A/make" -normal "$A/ov~tmp.bas" "$A/ov~tmp.exe" "$A" -run "$R" > /dev/null 2>&1
  grep -q -- '-O' "$A/orvik.words" && { echo "FAIL plain_not_optimised: $(cat "$A/orvik.words")";
    failures=$((failures + 1)); } || echo "ok   plain_not_optimised"
  rm -rf "$R"
else
  echo "skip runs: stubit, dosvm or the run-time library is not built yet"
  skipped=1
fi

rm -rf "$A" "$P"
[ $failures -eq 0 ] || exit 1
[ $skipped -eq 0 ] || exit 77
exit 0
