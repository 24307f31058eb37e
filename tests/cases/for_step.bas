' A FOR loop never runs its body with a value past its end: a step that
' does not land on the end value stops before it, counting up and down.
' Known fault (for_step.fault): the compiled loop steps before its test, so
' the body also runs once with the first value past the end (7, and -2).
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
