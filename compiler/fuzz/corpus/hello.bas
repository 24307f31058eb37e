' The first program: prints a greeting.
PRINT "Hello, world!"
