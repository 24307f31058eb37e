#!/bin/sh
# Runs stubit on bad inputs; each must fail (non-zero) with its message.
# usage: run_errors.sh STUBIT WORKDIR
STUBIT=$1
WORK=$2
DAMAGED=$(cd "$(dirname "$0")" && pwd)/damaged
rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
cd "$WORK" || exit 1
failures=0
passes=0

# expect NAME MESSAGE-FRAGMENT FILE...
expect() {
  name=$1 fragment=$2
  shift 2
  out=$("$STUBIT" "$@" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] && printf '%s' "$out" | grep -q -- "$fragment"; then
    passes=$((passes + 1))
  else
    echo "FAIL $name: rc=$rc output: $out"
    failures=$((failures + 1))
  fi
}

printf 'hello\n' > text.exe
printf 'section .text\nmov eax, 1\n' > ok.asm
nasm -f elf64 ok.asm -o elf64.exe
nasm -f elf32 ok.asm -o linked.exe && "$STUBIT" linked.exe
printf 'extern missing_routine\nsection .text\ncall missing_routine\n' > undef.asm
nasm -f elf32 undef.asm -o undef.exe
mkdir adir.exe

expect missing "cannot open missing.exe" missing.exe
expect no-arguments "usage: stubit EXE"
expect two-arguments "usage: stubit EXE" a.exe b.exe
expect not-elf "is not an ELF object" text.exe
expect elf64 "is not a 32-bit ELF object" elf64.exe
expect already-linked "is already an executable" linked.exe
expect directory "is not a regular file" adir.exe
# Damaged objects (findings of the fuzzing campaigns, vm/fuzz): each is
# refused before the linker runs, with its message.
damaged() {  # NAME MESSAGE-FRAGMENT: damaged/NAME.exe
  cp "$DAMAGED/$1.exe" "$1.exe" && expect "damaged-$1" "$2" "$1.exe"
}
damaged no_sections "no_sections.exe has a damaged section table"
damaged symtab_bad_link "symtab_bad_link.exe has a damaged symbol table"
expect undefined-symbol "the linker ld failed on undef.exe" undef.exe
# A failed link leaves the object as it was, and no temporary file behind.
if ! cmp -s undef.exe "$(nasm -f elf32 undef.asm -o undef2.o && echo undef2.o)"; then
  echo "FAIL undefined-symbol: the object was changed"; failures=$((failures + 1))
fi
if ls | grep -q stubit-; then
  echo "FAIL temporary files left: $(ls)"; failures=$((failures + 1))
fi
# A good object becomes an ELF32 executable that keeps its labels.
printf 'section .text\nstart:\nmov eax, 1\niflabel3:\nret\nsection .data\nv dd 5\n' > good.asm
nasm -f elf32 good.asm -o good.exe
if "$STUBIT" good.exe && readelf -h good.exe | grep -q "EXEC" &&
   readelf -h good.exe | grep -q "Entry point address: *0x400000" &&
   readelf -s good.exe | grep -q "iflabel3"; then
  passes=$((passes + 1))
else
  echo "FAIL good: not an executable with entry 0x400000 and its symbols"; failures=$((failures + 1))
fi
# An empty TMP or TMPDIR (as a build driver may pass) does not stop the link.
nasm -f elf32 good.asm -o empty-tmp.exe
if TMP= TMPDIR= "$STUBIT" empty-tmp.exe && readelf -h empty-tmp.exe | grep -q "EXEC"; then
  passes=$((passes + 1))
else
  echo "FAIL empty_tmp: no executable with TMP and TMPDIR empty"; failures=$((failures + 1))
fi
echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
