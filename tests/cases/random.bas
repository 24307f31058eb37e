' RND(n) stays within 0 to n - 1; RANDOMIZE with the same seed repeats the
' same numbers.
bad = 0
FOR i = 1 TO 1000
r = RND(6)
IF r < 0 THEN bad = bad + 1
IF r > 5 THEN bad = bad + 1
NEXT
PRINT "out of range:" + STR$(bad)
RANDOMIZE 1234
a = RND(30000)
b = RND(30000)
RANDOMIZE 1234
c = RND(30000)
d = RND(30000)
IF a = c & b = d THEN PRINT "repeats"
t = TIMER
IF t >= 0 & t < 8640000 THEN PRINT "timer in range"
