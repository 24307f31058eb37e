' SELECT CASE with lists of values and CASE ELSE, nested.
k = 2
SELECT CASE k
CASE 1
PRINT "one"
CASE 2, 3
PRINT "two or three"
CASE ELSE
PRINT "other"
END SELECT
k = 7
SELECT CASE k
CASE 1
PRINT "one"
CASE 2, 3
PRINT "two or three"
CASE ELSE
PRINT "other"
END SELECT
c$ = "b"
SELECT CASE c$
CASE "a"
PRINT "letter a"
CASE "b"
SELECT CASE k
CASE 7
PRINT "b and seven"
END SELECT
PRINT "letter b"
END SELECT
