// The one pass of GCStrcmp over two NUL-terminated texts: where they first
// differ (or the first ends), read as strcmp reads them; the rest of a text
// is measured only where one ends there (equal texts, a prefix). Two builds
// of the same scan, sixteen bytes a block on every x86-64 processor and
// thirty-two on those with AVX2 and BMI1; gcStrUse32 says once which one
// this processor runs. Where a memory checker watches, the exact way
// (gc_str_reads_int.h) is taken instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mbtext/gc_types.h"

// Every comparison of GCStrcmp (gc_str.cpp): the builds below take two
// NUL-terminated texts by value in a given locale themselves.
int gcStrcmpOther(GCLocale* locale, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);

// The comparison by value of two NUL-terminated texts (as measuring both and
// comparing their bytes: negative, 0 or positive, a proper prefix giving the
// difference of the lengths; a null text is an empty one), or kGCStrTooLong
// where the lengths are needed (one text ends where they stop agreeing) and
// either has 2 GiB or more (no other result can have that value). Texts
// that differ before either ends are ordered whatever their lengths.
constexpr int kGCStrTooLong = INT32_MIN;

// gcStrCompareInto: the same comparison reporting into a status word
// instead, GC_OK, or GC_E_ARG with the result 0 for such a refusal. It is GCStrcmp's own path (the word is the locale's): nothing is
// left to do after it, so the call is GCStrcmp's last step and no frame is
// kept around it.
#if defined(__x86_64__)
// The two builds, each usable where the processor has its instructions
// (the tests run both).
int gcStrCompare16(const uint8_t* a, const uint8_t* b);
int gcStrCompare32(const uint8_t* a, const uint8_t* b);
int gcStrCompareInto16(const uint8_t* a, const uint8_t* b, uint32_t* status);
int gcStrCompareInto32(const uint8_t* a, const uint8_t* b, uint32_t* status);
bool gcStrCompare32Usable(); // AVX2 and BMI1
// Set once before main (false until then: the sixteen-byte build).
extern const bool gcStrUse32;

// GCStrcmp as each build makes it. gcStrcmpValue16/32 take flags 0: two
// NUL-terminated texts in a given locale compared in line on the build's
// own scan, every other such call handed to gcStrcmpOther; the build's
// case-blind entry (gcStrcase16, gcStrcase32, gc_str_case_scan_int.h) takes
// every other flag. gcStrcmp16/32 are a build's whole GCStrcmp, either way
// by the flags. GCStrcmp goes by the flags straight to the way this
// processor runs (the sixteen-byte build's until it is chosen, before
// main), so that neither way tests them again.
using GCStrcmpEntry = int (*)(GCLocale*, const char*, int32_t, const char*, int32_t, uint32_t);
int gcStrcmpValue16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
int gcStrcmpValue32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
int gcStrcmp16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
int gcStrcmp32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
// Within this library only (read where they are, not through a table).
extern __attribute__((visibility("hidden"))) GCStrcmpEntry gcStrcmpValueChosen;
extern __attribute__((visibility("hidden"))) GCStrcmpEntry gcStrcaseChosen;

inline int gcStrCompareTerminated(const uint8_t* a, const uint8_t* b) {
  return gcStrUse32 ? gcStrCompare32(a, b) : gcStrCompare16(a, b);
}
inline int gcStrCompareInto(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  return gcStrUse32 ? gcStrCompareInto32(a, b, status) : gcStrCompareInto16(a, b, status);
}
#else
int gcStrCompareTerminated(const uint8_t* a, const uint8_t* b);
int gcStrCompareInto(const uint8_t* a, const uint8_t* b, uint32_t* status);
#endif
