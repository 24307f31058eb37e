' WAITKEY and SLEEP take one key each, waiting when none is there yet.
WAITKEY
PRINT INKEY$
SLEEP 1
PRINT "[" + INKEY$ + "]"
