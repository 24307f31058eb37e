' Each CASE is an IF block of its own and CASE ELSE belongs to the CASE
' right before it: it runs whenever that last CASE does not match, so here
' it runs after CASE 1 matched as well.
k = 1
SELECT CASE k
CASE 1
PRINT "one"
CASE 2
PRINT "two"
CASE ELSE
PRINT "other"
END SELECT
k = 2
SELECT CASE k
CASE 1
PRINT "one"
CASE 2
PRINT "two"
CASE ELSE
PRINT "other"
END SELECT
