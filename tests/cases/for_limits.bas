' FOR with STEP ends at the 32-bit limits as it does without STEP, counting
' up and down: a next value that does not fit 32 bits is past every end
' value. A start value one step beyond the limit is no problem either.
s$ = ""
FOR l = 2147483646 TO 2147483647 STEP 1
  s$ = s$ + STR$(l)
NEXT
PRINT "up" + s$
s$ = ""
FOR l = 2147483646 TO 2147483647
  s$ = s$ + STR$(l)
NEXT
PRINT "up, no step" + s$
s$ = ""
FOR l = -2147483647 TO -2147483648 STEP -1
  s$ = s$ + STR$(l)
NEXT
PRINT "down" + s$
s$ = ""
FOR l = 0 TO 2147483647 STEP 1000000000
  s$ = s$ + STR$(l)
NEXT
PRINT "up by 1e9" + s$
s$ = ""
FOR l = 0 TO -2147483648 STEP -1000000000
  s$ = s$ + STR$(l)
NEXT
PRINT "down by 1e9" + s$
s$ = ""
FOR l = -2147483648 TO -2147483647 STEP 1
  s$ = s$ + STR$(l)
NEXT
PRINT "from the lowest" + s$
s$ = ""
FOR l = 2147483647 TO 2147483646 STEP -1
  s$ = s$ + STR$(l)
NEXT
PRINT "from the highest" + s$
s$ = ""
st = 2
FOR l = 2147483644 TO 2147483647 STEP st
  s$ = s$ + STR$(l)
NEXT
PRINT "variable step" + s$
s$ = ""
st = 0 - 1
FOR l = -2147483647 TO 2147483647 STEP st
  s$ = s$ + STR$(l)
NEXT
PRINT "negative variable step" + s$
s$ = ""
FOR i% = 32766 TO 32767 STEP 1
  s$ = s$ + STR$(i%)
NEXT
PRINT "integer up" + s$
s$ = ""
FOR i% = -32767 TO -32768 STEP -1
  s$ = s$ + STR$(i%)
NEXT
PRINT "integer down" + s$
