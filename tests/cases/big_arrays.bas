' A LONG array of 8 MiB and a BYTE array of 1 MiB: elements at both ends and
' in the middle, one never written (0), and a sum over a stride.
DIM big(2000000) AS LONG
DIM bytes(1048575) AS BYTE
big(0) = 7
big(1000000) = 8
big(2000000) = 9
bytes(1048575) = 200
FOR i = 0 TO 2000000 STEP 400000
  big(i) = big(i) + i
NEXT
s = 0
FOR i = 0 TO 2000000 STEP 400000
  s = s + big(i)
NEXT
PRINT STR$(big(0)) + STR$(big(1000000)) + STR$(big(2000000)) + STR$(big(1999999))
PRINT STR$(bytes(1048575)) + STR$(bytes(0)) + STR$(s)
