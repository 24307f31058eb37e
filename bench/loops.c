/* Compute benchmark: the algorithm of loops.bas, written in C. */
#include <stdint.h>
#include <stdio.h>

int main(void) {
    int32_t sum = 0;
    for (int32_t a = 1; a <= 3000; a++) {
        for (int32_t b = 1; b <= 3000; b++) {
            int32_t x = a * b % 7;
            sum += x;
        }
    }
    printf("sum: %d\n", (int)sum);
    return 0;
}
