x = 1
CASE 2
  PRINT "two"
SUB later
END SUB
