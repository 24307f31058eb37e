' CASE ELSE runs only when no CASE of its SELECT matched.
' Known fault (select_else.fault): each CASE becomes an IF of its own and
' CASE ELSE the ELSE of the last one, so it also runs after CASE 1 matched.
k = 1
SELECT CASE k
CASE 1
PRINT "one"
CASE 2
PRINT "two"
CASE ELSE
PRINT "other"
END SELECT
