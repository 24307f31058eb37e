' Procedures: SUBs called before their bodies, parameters, EXIT SUB, a FOR
' loop inside a SUB called from a FOR loop, and a GOSUB routine.
total = 0
FOR i = 1 TO 5
  addup i
NEXT
PRINT "Sum of the sums up to 5:" + STR$(total)
greet "Orvik"
greet ""
GOSUB footer
END

footer:
PRINT "-- end --"
RETURN

SUB addup (v)
  FOR k = 1 TO v
    total = total + k
  NEXT
END SUB

SUB greet (who$)
  IF who$ = "" THEN EXIT SUB
  PRINT "Hello, " + who$
END SUB
