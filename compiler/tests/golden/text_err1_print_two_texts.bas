PRINT "a", "b"
