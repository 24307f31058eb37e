' Compute benchmark: nested integer loops, 3000 by 3000.
' Prints the sum of (a * b) MOD 7 over every pair.
sum = 0
FOR a = 1 TO 3000
  FOR b = 1 TO 3000
    x = a * b MOD 7
    sum =+ x
  NEXT
NEXT
PRINT "sum:" + STR$(sum)
END
