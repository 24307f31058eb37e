' Keys typed ahead: INKEY$ and INKEY take one key each without waiting,
' CLEARKEYBUFFER drops the rest, and with no key waiting both give nothing.
k$ = INKEY$
PRINT "[" + k$ + "]"
PRINT STR$(INKEY)
CLEARKEYBUFFER
PRINT "[" + INKEY$ + "]" + STR$(INKEY)
