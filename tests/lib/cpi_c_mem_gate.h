/* The allocation gate of tests/lib/fail_alloc_preload.c as the C hosts
 * that meet the end of memory use it: its switches found in the process,
 * one call let through `k` allocations and then refused one (`once`) or
 * every one until it returns, and the memory alert a refused call answers.
 * Plain C99; RTLD_DEFAULT needs _GNU_SOURCE defined before the first
 * include. */
#ifndef CPI_C_MEM_GATE_H
#define CPI_C_MEM_GATE_H

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "cpi_c_check.h"

#define NO_MEMORY 0x100003L

/* The preloaded gate's switches. */
typedef struct {
  long* left;
  long* refused;
  long* once;
} alloc_gate;

/* 1 when the gate is preloaded (its switches found), else 0, said. */
static inline int gate_found(alloc_gate* g) {
  g->left = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_left");
  g->refused = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_refused");
  g->once = (long*)dlsym(RTLD_DEFAULT, "fail_alloc_once");
  if (g->left != NULL && g->refused != NULL && g->once != NULL) return 1;
  fprintf(stderr, "the allocation gate is not preloaded\n");
  return 0;
}

/* The next call may make `k` allocations, then meets a refusal: one alone
 * (`once`) or each until gate_opened. */
static inline long gate_closed_at(const alloc_gate* g, long k, int once) {
  const long met = *g->refused;
  *g->once = once;
  *g->left = k;
  return met;
}

/* Memory back; the allocations refused since gate_closed_at answered `met`. */
static inline long gate_opened(const alloc_gate* g, long met) {
  *g->left = -1;
  *g->once = 0;
  return *g->refused - met;
}

/* A call that answered `code` having met `met` refusals: when it failed,
 * it answered the memory alert in words (checked; `what` names the call).
 * The alerts cleared. 1 when the call failed. */
static inline int refused_in_words(long code, long met, const char* what) {
  char text[512];
  top_alert(text, sizeof text);
  cpi_alert_clear();
  if (code != 0) {
    const int worded = code == NO_MEMORY && strstr(text, "Not enough memory to allocate") != NULL;
    if (!worded || met == 0) fprintf(stderr, "%s: answered 0x%lx: %s\n", what, code, text);
    CHECK(worded && met > 0);
  }
  return code != 0;
}

#endif
