show
END
SUB show
PRINT "s"
END SUB

' a comment
x = 1
PRINT "never"
SUB other
END SUB
y = 2
