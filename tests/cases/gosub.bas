' GOSUB and RETURN, GOTO forward and backward, END before the end.
x = 1
GOSUB double
GOSUB double
PRINT STR$(x)
GOTO skip
PRINT "not printed"
skip:
count = 0
again:
count = count + 1
IF count < 3 THEN GOTO again
PRINT "count" + STR$(count)
END
PRINT "not printed either"
double:
x = x * 2
RETURN
