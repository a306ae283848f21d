/* A seeded sequence of numbers for the C hosts that take a state apart in a
 * random order: the same seed gives the same order on every machine (the
 * C library's rand() is not the same everywhere). Plain C99. */
#ifndef CPI_C_RANDOM_H
#define CPI_C_RANDOM_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
  unsigned long long state;
} cpi_c_random;

/* The next number of the sequence (splitmix64). */
static inline unsigned long long cpi_c_random_next(cpi_c_random* r) {
  unsigned long long z = (r->state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/* A number below `n` (> 0). */
static inline long cpi_c_random_below(cpi_c_random* r, long n) {
  return (long)(cpi_c_random_next(r) % (unsigned long long)n);
}

/* `count` indexes 0 .. count-1 in the sequence's order (Fisher-Yates);
 * null when the memory is not there. The caller frees it. */
static inline long* cpi_c_random_order(cpi_c_random* r, long count) {
  long* order = malloc((size_t)(count > 0 ? count : 1) * sizeof *order);
  long i;
  if (order == NULL) return NULL;
  for (i = 0; i < count; ++i) order[i] = i;
  for (i = count - 1; i > 0; --i) {
    const long j = cpi_c_random_below(r, i + 1);
    const long kept = order[i];
    order[i] = order[j];
    order[j] = kept;
  }
  return order;
}

/* The seed a text names: a number, or `random` for one drawn from the
 * calendar time and the processor time used so far. */
static inline unsigned long long cpi_c_random_seed(const char* text) {
  cpi_c_random mix;
  if (strcmp(text, "random") != 0) return strtoull(text, NULL, 10);
  mix.state = (unsigned long long)time(NULL) << 20 ^ (unsigned long long)clock();
  return cpi_c_random_next(&mix) % 1000000007ull;
}

#endif
