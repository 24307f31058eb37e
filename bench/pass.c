/* The loops of pass_reg.bas and pass_store.bas, natively: the same three
   instructions, 50 million passes each. Prints ns per pass of each. */
#include <stdint.h>
#include <stdio.h>
#include <time.h>

static int32_t var;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

int main(void) {
    uint32_t eax = 0;
    double t0 = now();
    __asm__ volatile("mov $50000000, %%ecx\n1:\n add %%ecx, %0\n dec %%ecx\n jnz 1b\n"
                     : "+r"(eax) : : "ecx", "cc");
    double t1 = now();
    __asm__ volatile("mov $50000000, %%ecx\n1:\n mov %%ecx, %0\n dec %%ecx\n jnz 1b\n"
                     : "=m"(var) : : "ecx", "cc");
    double t2 = now();
    printf("%.2f %.2f\n", (t1 - t0) / 5e7, (t2 - t1) / 5e7);
    return (int)(eax & 0) ;
}
