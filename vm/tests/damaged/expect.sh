#!/bin/sh
# Prints what LOADER (dosvm or stub) is expected to say of the damaged file
# FIXTURE.exe: its pattern in expected.txt of this folder. Fails, saying so,
# when the table has no such file or the loader does not run it ("-").
# usage: expect.sh FIXTURE dosvm|stub
table=$(dirname "$0")/expected.txt
case $2 in dosvm) n=2 ;; stub) n=3 ;; *) echo "expect.sh: unknown loader $2"; exit 2 ;; esac
pattern=$(awk -F'|' -v name="$1" -v n="$n" '
  /^#/ { next }
  { key = $1; gsub(/^ +| +$/, "", key) }
  key == name { p = $n; gsub(/^ +| +$/, "", p); print p; found = 1; exit }
  END { if (!found) exit 1 }' "$table") || { echo "no damaged file $1 in $table"; exit 1; }
[ -n "$pattern" ] && [ "$pattern" != - ] || { echo "$1: no $2 message in $table"; exit 1; }
printf '%s\n' "$pattern"
