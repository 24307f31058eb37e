' A string array whose size does not fit 32 bits (536870913 elements of 8
' bytes: 2^32 + 8) is refused when the DIM runs, not allocated with the
' size cut to 8 bytes.
PRINT "before"
DIM h$(536870912) AS STRING * 4
h$(1) = "x"
PRINT "not reached"
