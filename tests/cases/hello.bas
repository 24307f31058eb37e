' The smallest program: one PRINT of a literal.
PRINT "Hello, world!"
