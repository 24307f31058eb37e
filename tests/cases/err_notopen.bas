' Writing to a channel that was never opened is a run-time error.
PRINT "start"
PRINT 3, "lost"
PRINT "not printed"
