' Output benchmark: prints 100,000 numbered lines to standard output.
FOR i = 1 TO 100000
  PRINT "line" + STR$(i)
NEXT
END
