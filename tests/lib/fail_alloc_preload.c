/* Preloaded into a C host (LD_PRELOAD) to meet the end of memory at a chosen
 * allocation, as a data limit met there would: once armed, the process's
 * allocations are let through `fail_alloc_left` more times, then each is
 * refused (malloc and its kin answer null, an anonymous writable mapping or
 * a range made writable answers ENOMEM) until the host sets
 * `fail_alloc_left` back to -1. `fail_alloc_refused` counts the refusals.
 * With `fail_alloc_once` set, only the one allocation is refused and those
 * after it are let through again, as a transient end of memory would.
 * The host reaches both through dlsym; nothing changes while they are
 * untouched. Built by tests/lib/c_hosts_release.sh beside the hosts, on
 * glibc (its __libc_ entry points serve the allocations let through). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

/* -1: every allocation let through; n >= 0: n more, then none. */
long fail_alloc_left = -1;
long fail_alloc_refused = 0;
/* Nonzero: disarm after the first refusal (fail_alloc_left back to -1). */
long fail_alloc_once = 0;

static int refused(void) {
  if (fail_alloc_left < 0) return 0;
  if (fail_alloc_left > 0) {
    --fail_alloc_left;
    return 0;
  }
  ++fail_alloc_refused;
  if (fail_alloc_once) fail_alloc_left = -1;
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return refused() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return refused() ? NULL : __libc_calloc(count, size); }
void* realloc(void* p, size_t size) { return refused() ? NULL : __libc_realloc(p, size); }
void* memalign(size_t alignment, size_t size) { return refused() ? NULL : __libc_memalign(alignment, size); }
void* aligned_alloc(size_t alignment, size_t size) { return refused() ? NULL : __libc_memalign(alignment, size); }

int posix_memalign(void** p, size_t alignment, size_t size) {
  void* block = NULL;
  if (refused()) return ENOMEM;
  block = __libc_memalign(alignment, size);
  if (block == NULL) return ENOMEM;
  *p = block;
  return 0;
}

/* The real calls behind the two below, found once. */
typedef void* (*mmap_call)(void*, size_t, int, int, int, off_t);
typedef int (*mprotect_call)(void*, size_t, int);

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  static mmap_call real = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "mmap");
  if ((flags & MAP_ANONYMOUS) && (protection & PROT_WRITE) && refused()) return MAP_FAILED;
  return real(address, length, protection, flags, fd, offset);
}

int mprotect(void* address, size_t length, int protection) {
  static mprotect_call real = NULL;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "mprotect");
  if ((protection & PROT_WRITE) && refused()) return -1;
  return real(address, length, protection);
}
