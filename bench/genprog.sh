#!/bin/sh
# Writes a generated Orvik BASIC program of exactly LINES lines (CR LF) to
# standard output: a realistic mix of assignments with expressions, IF
# blocks, FOR loops, PRINT of strings and SUB calls, in the main program,
# followed by the SUBs it calls and a last comment line found nowhere else.
# Used by bench/run; compiles without error.
#   bench/genprog.sh LINES > prog.bas
LINES=${1:?usage: genprog.sh LINES}
exec awk -v n="$LINES" 'BEGIN {
  nsubs = 40
  # the SUBs at the end: 6 lines each
  subl = nsubs * 6 + 1
  out = 0
  emit("DIM a AS LONG , b AS LONG , c AS LONG , d AS LONG")
  emit("DIM t(99) AS LONG")
  emit("DIM flags(255) AS BYTE")
  emit("a = 1")
  emit("b = 2")
  emit("c = 3")
  emit("d = 4")
  emit("s$ = \"\"")
  k = 0
  # blocks of 16 lines
  while (out + 16 + 1 + subl <= n) {
    emit("a = b + " k " * c - (d * 2)")
    emit("IF a > b THEN")
    emit("  c = a MOD 7 + b")
    emit("  PRINT \"block " k " took the first branch\"")
    emit("ELSE")
    emit("  d = b / 3 + a SHL 2")
    emit("END IF")
    emit("FOR i = 1 TO " (k % 9) + 2)
    emit("  t(i) = t(i) + i * 3")
    emit("  flags(i + 1) = a AND 255")
    emit("NEXT")
    emit("s$ = \"row \" + STR$(a)")
    emit("PRINT s$ + \" done\"")
    emit("work" (k % nsubs) " a , b + 1")
    emit("b = (c + d) * 3 - a")
    emit("c = ABS(b - " k ") + t(3)")
    k++
  }
  while (out + 1 + subl < n) emit("d = d + a - " out)
  emit("END")
  for (j = 0; j < nsubs; j++) {
    emit("SUB work" j "(p , q)")
    emit("  p = p * " j + 1 " + q")
    emit("  IF p > 1000000 THEN p = p MOD 1000")
    emit("  t(" (j % 90) + 1 ") = p - q")
    emit("  PRINT \"in work" j "\"")
    emit("END SUB")
  }
  emit("\047 the end of a generated program of " n " lines")
}
function emit(s) { printf "%s\r\n", s; out++ }'
