x = 5
PRINT x
