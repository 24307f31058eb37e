' IF blocks, single-line IF, ELSE, nesting, AND/OR, NOT, signed and
' string comparisons.
x = 5
IF x = 5 THEN PRINT "single-line"
IF x > 3 THEN
PRINT "block"
ELSE
PRINT "not printed 1"
END IF
IF x < 3 THEN
PRINT "not printed 2"
ELSE
PRINT "else branch"
END IF
IF x = 1 OR x = 5 THEN PRINT "or"
IF x = 5 AND x = 6 THEN PRINT "not printed 3"
IF x >= 5 & x <= 5 THEN PRINT "range"
IF x => 6 | x =< 4 THEN PRINT "not printed 4"
IF NOT x = 4 THEN PRINT "not"
IF x <> 4 THEN PRINT "differs"
IF x <> 5 THEN PRINT "not printed 5"
n = -3
IF n < 0 THEN PRINT "negative"
IF n > x THEN PRINT "not printed 6"
a$ = "abc"
IF a$ = "abc" THEN PRINT "strings equal"
IF a$ = "abd" THEN PRINT "not printed 7"
IF a$ = "ab" THEN PRINT "not printed 8"
IF a$ + "d" = "abcd" THEN PRINT "joined equal"
IF NOT a$ = "x" THEN PRINT "strings differ"
IF x = 5 THEN
IF x = 6 THEN
PRINT "not printed 9"
ELSE
PRINT "nested"
END IF
PRINT "outer"
END IF
PRINT "end"
