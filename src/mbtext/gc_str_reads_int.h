// How the comparisons of NUL-terminated texts read them. The fast way reads
// whole blocks, each lying within one page (a read that cannot fault, as
// the C library's own strlen reads), so a block may hold bytes past a
// text's NUL, never looked at. A memory checker cannot tell that from a
// read past the text, so where one watches (the sanitizer builds, and any
// process valgrind runs) the exact way reads only the texts' own bytes.
// Both ways give the same results.
#pragma once

#include <cstdint>

#include "mbtext/gc_types.h"

// The sanitizer builds read exactly: their checks see every read.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGcStrCheckedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kGcStrCheckedBuild = true;
#else
constexpr bool kGcStrCheckedBuild = false;
#endif
#else
constexpr bool kGcStrCheckedBuild = false;
#endif

// Whether the exact way is taken: true until it is chosen before main
// (gcStrExactReadsWanted), so that comparisons made earlier read exactly.
extern __attribute__((visibility("hidden"))) bool gcStrExactReads;

// A sanitizer build, or a process run under valgrind (asked of it once).
bool gcStrExactReadsWanted();

// Takes the exact way or the fast one from now on, GCStrcmp's entries
// with it (tests and benchmarks run either way; not for use while another
// thread compares).
void gcStrSetExactReads(bool exact);

// The comparison by value of two NUL-terminated texts the exact way, as
// gcStrCompareInto (gc_str_scan_int.h): the bytes are taken in runs whose
// ends are known, each measured (strnlen) and then compared (memcmp).
int gcStrCompareExact(const uint8_t* a, const uint8_t* b, uint32_t* status);

// GCStrcmp by value (flags 0) the exact way: two NUL-terminated texts in a
// given locale by gcStrCompareExact, every other call by gcStrcmpOther.
int gcStrcmpValueExact(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
