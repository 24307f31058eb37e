/* Compute benchmark: the algorithm of sieve.bas, written in C. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
    uint8_t *sieve = calloc(10000001, 1);
    int32_t count = 0;
    if (!sieve)
        return 1;
    for (int32_t i = 2; i <= 10000000; i++) {
        if (sieve[i] == 0) {
            count += 1;
            /* 3162 squared is 9998244 and 3163 squared exceeds 10000000, so larger primes have
               nothing left to mark; the test also keeps i * i within 32 bits. */
            if (i < 3163) {
                for (int32_t j = i * i; j <= 10000000; j += i)
                    sieve[j] = 1;
            }
        }
    }
    printf("primes: %d\n", (int)count);
    free(sieve);
    return 0;
}
