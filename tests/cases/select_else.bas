' CASE ELSE runs only when no CASE of its SELECT matched.
k = 1
SELECT CASE k
CASE 1
PRINT "one"
CASE 2
PRINT "two"
CASE ELSE
PRINT "other"
END SELECT
