' A fault in a SUB of the second file of a project
x = 0
PRINT "before"
divide 7
PRINT "not reached"
