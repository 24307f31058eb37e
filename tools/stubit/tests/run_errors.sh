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
expect no-arguments "usage: stubit \[--symbols ELF \[--debug DBG\] | --listing LST --lines LINES\] \[--stack SIZE\] EXE"
expect two-arguments "usage: stubit \[--symbols ELF \[--debug DBG\] | --listing LST --lines LINES\] \[--stack SIZE\] EXE" a.exe b.exe
expect listing-without-lines "usage: stubit" --listing a.lst sym0.exe
expect debug-and-lines "usage: stubit" --symbols a.elf --debug a.dbg --listing a.lst --lines a.dbg sym0.exe
expect symbols-without-exe "usage: stubit" --symbols only.elf
expect debug-without-symbols "usage: stubit" --debug prog.dbg sym0.exe
# --debug: a debug file that is none, one of a version not known, one with a
# damaged record, and one of a program compiled without -g (no line labels)
printf 'section .text\nrt_ProgramStart:\nnop\nret\n' > plain.asm
printf 'hello\r\n' > none.dbg
printf 'ORVIK-DEBUG\t2\r\n' > v2.dbg
printf 'ORVIK-DEBUG\t1\r\nline\tBasLine1\tp.bas\tten\r\n' > badline.dbg
printf 'ORVIK-DEBUG\t1\r\nline\tBasLine1\tp.bas\t1\r\n' > plain.dbg
for d in none v2 badline plain listing; do nasm -f elf32 plain.asm -o "plain-$d.exe"; done
expect debug-not-one "none.dbg is not a debug file" --symbols p.elf --debug none.dbg plain-none.exe
expect debug-version "a debug file of version 2 cannot be read" --symbols p.elf --debug v2.dbg plain-v2.exe
expect debug-damaged "a damaged record: line" --symbols p.elf --debug badline.dbg plain-badline.exe
expect debug-without-g "not compiled for debugging (-g)" --symbols p.elf --debug plain.dbg plain-plain.exe
expect listing-missing "cannot open the listing nothere.lst" --listing nothere.lst --lines plain.dbg plain-listing.exe
expect not-elf "is not an ELF object" text.exe
expect elf64 "is not a 32-bit ELF object" elf64.exe
expect already-linked "is already an executable" linked.exe
expect directory "is not a regular file" adir.exe
# --symbols keeps the linked program: an ELF executable whose symbols stand
# at the addresses the DOS executable runs at.
printf 'section .text\nstart_here:\nnop\nsecond_one:\nret\n' > sym.asm
nasm -f elf32 sym.asm -o sym.exe && "$STUBIT" --symbols sym.elf sym.exe
if nm sym.elf 2>/dev/null | grep -q '^00400001 t second_one$' && [ "$(head -c2 sym.exe)" = MZ ]; then
  passes=$((passes + 1))
else
  echo "FAIL symbols: $(nm sym.elf 2>&1 | head -3)"; failures=$((failures + 1))
fi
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
# A relocation that cannot be kept in the table (an offset from the GOT) is
# refused after the link, the object left as it was.
printf 'extern _GLOBAL_OFFSET_TABLE_\nsection .text\nmov eax, [ebx + v wrt ..gotoff]\nsection .data\nv dd 5\n' > gotoff.asm
nasm -f elf32 gotoff.asm -o gotoff.exe && cp gotoff.exe gotoff.o
expect gotoff "gotoff.exe: a relocation of type 9 at 0x00400002 cannot be kept" gotoff.exe
if ! cmp -s gotoff.exe gotoff.o || ls | grep -q stubit-; then
  echo "FAIL gotoff: the object was changed or a temporary file left"; failures=$((failures + 1))
fi

# An object with data and no code links, but makes no program.
printf 'section .data\nv dd 5\n' > nocode.asm
nasm -f elf32 nocode.asm -o nocode.exe
expect no-code "nocode.exe: the linked program has no code" nocode.exe

# u32 FILE OFFSET: the little-endian dword there, in hex (8 digits).
u32() { od -A n -t x4 -j "$2" -N 4 "$1" | tr -d ' '; }
# check NAME WANT GOT
check() {
  if [ "$2" = "$3" ]; then passes=$((passes + 1)); else
    echo "FAIL $1: $3, expected $2"; failures=$((failures + 1)); fi
}
# A good object becomes the stub and the payload: header fields, the one
# absolute address (at image offset 1), the code bytes and the labels.
printf 'section .text\nstart:\nmov eax, v\niflabel3:\nret\nsection .data\nv dd 5\nsection .bss\nw resd 3\n' > good.asm
nasm -f elf32 good.asm -o good.exe
if "$STUBIT" good.exe; then
  # The payload starts where the MZ header's load image ends, rounded to 16.
  set -- $(od -A n -t u2 -j 2 -N 4 good.exe)
  end=$(($2 * 512)) && [ "$1" -ne 0 ] && end=$((end - 512 + $1))
  payload=$(((end + 15) / 16 * 16))
  check mz "5a4d" "$(od -A n -t x2 -N 2 good.exe | tr -d ' ')"
  check magic 3233564f "$(u32 good.exe "$payload")"
  check version 00000001 "$(u32 good.exe $((payload + 4)))"
  check link-base 00400000 "$(u32 good.exe $((payload + 12)))"
  check entry 00400000 "$(u32 good.exe $((payload + 16)))"
  image=$((0x$(u32 good.exe $((payload + 20)))))
  check image-size 00001004 "$(u32 good.exe $((payload + 24)))"
  check zero-filled 0000000c "$(u32 good.exe $((payload + 28)))"
  check code-size 00001000 "$(u32 good.exe $((payload + 32)))"
  check relocations 00000001 "$(u32 good.exe $((payload + 40)))"
  check relocation 00000001 "$(u32 good.exe $((payload + $((0x$(u32 good.exe $((payload + 36))))))))"
  check stack 00100000 "$(u32 good.exe $((payload + 52)))"
  check code "b8001040 00c3" "$(od -A n -t x1 -j $((payload + image)) -N 6 good.exe | tr -d ' ' | sed 's/^\(........\)/\1 /')"
  check labels "start iflabel3 v w" "$(grep -a -o -E 'iflabel3|start|w|v' good.exe | tail -4 | tr '\n' ' ' | sed 's/ $//')"
else
  echo "FAIL good: stubit failed"; failures=$((failures + 1))
fi
# An empty TMP or TMPDIR (as a build driver may pass) does not stop the link.
nasm -f elf32 good.asm -o empty-tmp.exe
if TMP= TMPDIR= "$STUBIT" empty-tmp.exe && cmp -s good.exe empty-tmp.exe; then
  passes=$((passes + 1))
else
  echo "FAIL empty_tmp: no executable with TMP and TMPDIR empty"; failures=$((failures + 1))
fi
# --stack: the size in the header's stack field, in whole 4 KiB pages; sizes
# outside 4 KiB..3 MiB and words that are no size are refused, the object
# left as it was.
for c in "4096 00001000" "4K 00001000" "4097 00002000" "640k 000a0000" "2M 00200000" "3M 00300000" \
         "3145728 00300000"; do
  set -- $c
  nasm -f elf32 good.asm -o stack.exe
  if "$STUBIT" --stack "$1" stack.exe; then
    check "stack-$1" "$2" "$(u32 stack.exe $((payload + 52)))"
  else
    echo "FAIL stack-$1: stubit refused it"; failures=$((failures + 1))
  fi
done
nasm -f elf32 good.asm -o stack-sym.exe
if "$STUBIT" --stack 8K --symbols stack.elf stack-sym.exe && [ -f stack.elf ]; then
  check stack-and-symbols 00002000 "$(u32 stack-sym.exe $((payload + 52)))"
else
  echo "FAIL stack-and-symbols: stubit failed"; failures=$((failures + 1))
fi
for bad in 0 4095 3145729 4M 12G 99999999999999999999 -4K 1X K "" 1MB; do
  nasm -f elf32 good.asm -o badstack.exe && cp badstack.exe badstack.o
  expect "stack-$bad" "--stack $bad: not a stack size from 4K to 3M" --stack "$bad" badstack.exe
  cmp -s badstack.exe badstack.o || { echo "FAIL stack-$bad: the object was changed"; failures=$((failures + 1)); }
done
echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
