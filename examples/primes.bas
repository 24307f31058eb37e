' Prime sieve: crosses out the multiples of every prime up to the limit,
' then prints the primes that are left and how many there are.
CONST limit = 1000
DIM sieve(limit) AS BYTE
FOR i = 2 TO limit
  sieve(i) = 1
NEXT
count = 0
FOR i = 2 TO limit
  IF sieve(i) = 1 THEN
    count = count + 1
    PRINT STR$(i)
    j = i + i
    DO WHILE j <= limit
      sieve(j) = 0
      j = j + i
    LOOP
  END IF
NEXT
PRINT "Primes up to" + STR$(limit) + ":" + STR$(count)
