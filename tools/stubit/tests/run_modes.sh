#!/bin/sh
# The executable stubit writes gets the mode of a new program file (0777
# less the umask), under umask 022 and 077; when stubit fails, the object it
# was given keeps its contents and its mode.
# usage: run_modes.sh STUBIT WORKDIR
STUBIT=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
cd "$WORK" || exit 1
failures=0

printf 'section .text\nmov eax, 1\n' > ok.asm
printf 'extern missing_routine\nsection .text\ncall missing_routine\n' > undef.asm
for case in "022 755" "077 700"; do
  mask=${case% *} want=${case#* }
  nasm -f elf32 ok.asm -o "ok$mask.exe" && chmod 640 "ok$mask.exe"
  (umask "$mask" && "$STUBIT" "ok$mask.exe") || { echo "FAIL umask $mask: stubit failed"; failures=$((failures + 1)); }
  got=$(stat -c %a "ok$mask.exe")
  [ "$got" = "$want" ] && echo "ok   umask $mask gives $want" ||
    { echo "FAIL umask $mask: mode $got, not $want"; failures=$((failures + 1)); }
done

# A link that fails leaves the object as it was.
nasm -f elf32 undef.asm -o undef.exe && chmod 640 undef.exe
cp undef.exe undef.before
(umask 022 && "$STUBIT" undef.exe) 2>/dev/null && { echo "FAIL failed_link: stubit succeeded"; failures=$((failures + 1)); }
if [ "$(stat -c %a undef.exe)" = 640 ] && cmp -s undef.exe undef.before; then
  echo "ok   failed_link_leaves_the_object"
else
  echo "FAIL failed_link_leaves_the_object: mode $(stat -c %a undef.exe)"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ]
