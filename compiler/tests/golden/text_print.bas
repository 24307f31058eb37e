DIMS s$
PRINT s$
PRINT "hi"
PRINT 1, s$
PRINT 2, "x" + s$
