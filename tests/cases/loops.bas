' FOR with and without STEP, counting down, nested loops, EXIT FOR, DO
' WHILE and DO UNTIL with numbers and strings, EXIT DO.
s$ = ""
FOR i = 1 TO 5
s$ = s$ + STR$(i)
NEXT
PRINT s$
s$ = ""
FOR i = 10 TO 1 STEP -3
s$ = s$ + STR$(i)
NEXT
PRINT s$
n = 0
FOR i = 1 TO 3
FOR j = 1 TO 4
n = n + 1
NEXT
n = n + 100
NEXT
PRINT STR$(n)
FOR i = 1 TO 100
IF i = 4 THEN EXIT FOR
NEXT
PRINT STR$(i)
k = 0
DO WHILE k < 5
k = k + 2
LOOP
PRINT STR$(k)
DO UNTIL k = 0
k = k - 1
IF k = 3 THEN EXIT DO
LOOP
PRINT STR$(k)
DO WHILE NOT k = 0
k = k - 1
LOOP
PRINT STR$(k)
t$ = ""
DO UNTIL t$ = "xxx"
t$ = t$ + "x"
LOOP
PRINT t$
