/* What a C host's process asks of the system for its memory through calls
 * from outside the C library (whose own calls go to itself): liborbisan.so's
 * reservations, the pages it makes writable and those it gives back. The
 * host defines madvise, process_madvise, munmap, mmap and mprotect, as a
 * host's own would; each counts and hands the call on to the next
 * definition (the C library's, or the address sanitizer's, which keeps its
 * own view of the mappings through them). The program defines _GNU_SOURCE
 * before its first include. */
#ifndef CPI_C_MEMORY_CALLS_H
#define CPI_C_MEMORY_CALLS_H

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/uio.h>

typedef struct {
  long given_back; /* bytes: madvise and process_madvise with MADV_DONTNEED, munmap */
  long writable;   /* bytes mapped writable, or made so by mprotect */
  long reserved;   /* bytes mapped, whatever their protection */
  long calls;      /* calls of these five, whatever they did */
} memory_calls;

static memory_calls memory_counted;

/* The next definition of `name` after this program's (the host's own
 * would stand in its place); the process ends when there is none. */
static void* memory_next(const char* name) {
  void* next = dlsym(RTLD_NEXT, name);
  if (next == NULL) {
    fprintf(stderr, "no definition of %s after the host's\n", name);
    abort();
  }
  return next;
}

int madvise(void* start, size_t length, int advice) {
  static int (*next)(void*, size_t, int) = NULL;
  int status;
  if (next == NULL) {
    void* found = memory_next("madvise");
    memcpy(&next, &found, sizeof next);
  }
  status = next(start, length, advice);
  ++memory_counted.calls;
  if (status == 0 && advice == MADV_DONTNEED) memory_counted.given_back += (long)length;
  return status;
}

ssize_t process_madvise(int pidfd, const struct iovec* ranges, size_t count, int advice, unsigned int flags) {
  static ssize_t (*next)(int, const struct iovec*, size_t, int, unsigned int) = NULL;
  ssize_t bytes;
  if (next == NULL) {
    void* found = memory_next("process_madvise");
    memcpy(&next, &found, sizeof next);
  }
  bytes = next(pidfd, ranges, count, advice, flags);
  ++memory_counted.calls;
  if (bytes > 0 && advice == MADV_DONTNEED) memory_counted.given_back += (long)bytes;
  return bytes;
}

int munmap(void* start, size_t length) {
  static int (*next)(void*, size_t) = NULL;
  int status;
  if (next == NULL) {
    void* found = memory_next("munmap");
    memcpy(&next, &found, sizeof next);
  }
  status = next(start, length);
  ++memory_counted.calls;
  if (status == 0) memory_counted.given_back += (long)length;
  return status;
}

void* mmap(void* start, size_t length, int protection, int flags, int fd, off_t offset) {
  static void* (*next)(void*, size_t, int, int, int, off_t) = NULL;
  void* mapped;
  if (next == NULL) {
    void* found = memory_next("mmap");
    memcpy(&next, &found, sizeof next);
  }
  mapped = next(start, length, protection, flags, fd, offset);
  ++memory_counted.calls;
  if (mapped != MAP_FAILED) {
    memory_counted.reserved += (long)length;
    if ((protection & PROT_WRITE) != 0) memory_counted.writable += (long)length;
  }
  return mapped;
}

int mprotect(void* start, size_t length, int protection) {
  static int (*next)(void*, size_t, int) = NULL;
  int status;
  if (next == NULL) {
    void* found = memory_next("mprotect");
    memcpy(&next, &found, sizeof next);
  }
  status = next(start, length, protection);
  ++memory_counted.calls;
  if (status == 0 && (protection & PROT_WRITE) != 0) memory_counted.writable += (long)length;
  return status;
}

#endif
