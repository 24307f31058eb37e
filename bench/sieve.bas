' Compute benchmark: a sieve of Eratosthenes to 10 million with a byte array.
' Prints the number of primes below or equal to 10 million (664579).
DIM sieve(10000000) AS BYTE
count = 0
FOR i = 2 TO 10000000
  IF sieve(i) = 0 THEN
    count =+ 1
    IF i < 3163 THEN
      j = i * i
      DO WHILE j <= 10000000
        sieve(j) = 1
        j =+ i
      LOOP
    END IF
  END IF
NEXT
PRINT "primes:" + STR$(count)
END
