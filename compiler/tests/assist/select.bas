x = 2
SELECT CASE x
CASE 1
  PRINT "one"
CASE 2
  PRINT "two"
END SELECT
