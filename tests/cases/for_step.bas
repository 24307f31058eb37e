' A FOR loop never runs its body with a value past its end: a step that
' does not land on the end value stops before it, and a loop whose start
' is already past its end does not run at all.
s$ = ""
FOR i = 1 TO 6 STEP 2
s$ = s$ + STR$(i)
NEXT
PRINT s$
s$ = ""
FOR i = 6 TO 1 STEP -4
s$ = s$ + STR$(i)
NEXT
PRINT s$
FOR i = 5 TO 1
PRINT "not printed"
NEXT
PRINT "done"
