' SELECT CASE: value lists, nested SELECTs and CASE ELSE. Each CASE is a
' test of its own, and CASE ELSE answers the CASE written just before it.
FOR n = 1 TO 6
  SELECT CASE n
  CASE 1
    PRINT STR$(n) + ": one"
  CASE 2, 3
    PRINT STR$(n) + ": two or three"
    SELECT CASE n
    CASE 3
      PRINT "   and it is three"
    END SELECT
  CASE 4, 5, 6
    PRINT STR$(n) + ": four to six"
  END SELECT
  SELECT CASE n MOD 2
  CASE 0
    PRINT "   even"
  CASE ELSE
    PRINT "   odd"
  END SELECT
NEXT
