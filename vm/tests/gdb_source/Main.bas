' The main program of the project the source-level debugger cases use
DIM scores(5)
DIM names$(2) AS STRING * 6
count% = 7
total = 0
title$ = "Report"
names$(1) = "bob"
FOR i = 1 TO 3
  addup i
NEXT
scores(3) = total
GOSUB report
PRINT title$ + STR$(total) + STR$(count%) + STR$(scores(3))
END
report:
total = total + 100
RETURN
