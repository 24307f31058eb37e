' totals of a small table
DIM t(3), b(7) AS BYTE
DIM n%, i
DIM name$, w$(2) AS STRING * 10
CONST top = 3
start:
FOR i = 0 TO top
  t(i) = i * 2
NEXT
name$ = "sum"
add 5, name$
GOTO done
done: PRINT name$
SUB add(v, s$)
  total = total + v
END SUB
