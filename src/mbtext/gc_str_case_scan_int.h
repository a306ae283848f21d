// Where two texts of a multibyte page agree up to the case of ASCII
// letters, passed over a block at a time: sixteen bytes a step on every
// x86-64 processor, thirty-two with AVX2 (gcStrUse32 chooses, as for the
// comparison by value).
#pragma once

#include <cstdint>

#include "mbtext/gc_locale.h"
#include "mbtext/gc_str.h"
#include "mbtext/gc_types.h"
#include "mbtext/gc_str_scan_int.h"

// The two texts and, in a page other than UTF-8, its lead-byte lengths
// (characters of at most two bytes, every ASCII byte a character of its own
// at a character start). The page's table upper-cases ASCII as ASCII does.
struct GCCaseScan {
  const uint8_t* a;
  const uint8_t* b;
  const uint8_t* lead; // null: UTF-8, where every ASCII byte starts a character
};

// Whether the walk from the character start from lands on i, both texts
// agreeing before i: an ASCII byte ends its character, so the walk starts
// after the last one before i.
inline bool gcStrCaseStartsChar(const GCCaseScan& s, int32_t from, int32_t i) {
  int32_t at = i;
  while (at > from && s.a[at - 1] >= 0x80) --at;
  while (at < i) {
    const int n = s.lead[s.a[at]];
    at += n < 1 ? 1 : n;
  }
  return at == i;
}

// The flags GCStrcmp accepts, and whether they compare without regard to
// case (GC_FL_CHARS alone does not).
constexpr uint32_t kGCStrCmpAccepted = 0x80000000u | GC_FL_CHARS | GC_CMP_NOSPECIAL | GC_FL_ICASE;
inline bool gcStrCaseFlags(uint32_t flags) {
  return (flags & ~kGCStrCmpAccepted) == 0 && (flags & ~GC_FL_CHARS) != 0;
}

// Whether the locale's language has no special upper cases and its code
// page's bytes below 0x80 are characters of their own that case as ASCII
// does (gcStrCasePlain's pages).
inline bool gcStrCasePlainLocale(const GCLocale* loc) { return (loc->flags & GC_LF_PLAIN_CASE) != 0; }

// GCStrcmp of two NUL-terminated texts (either may be null) in a given
// locale with flags for which gcStrCaseFlags holds, by any way but
// gcStrCasePlain's.
int gcStrCaseTerminated(GCLocale* loc, const char* s1, const char* s2, uint32_t flags);

// Two NUL-terminated texts compared without regard to case from their
// first three blocks, in a page whose every byte below 0x80 is a character
// of its own that cases as ASCII does (GC_OBJ_ASCII_CASE and
// GC_OBJ_NO_ASCII_TRAIL): the result when the first byte whose upper case
// differs (or that ends a) is ASCII in both texts and both end within
// those blocks; else kGCStrCaseUndecided. Texts whose blocks do not lie
// within their pages are left undecided.
constexpr int kGCStrCaseUndecided = INT32_MIN;

#if defined(__x86_64__)
int gcStrCaseHead16(const uint8_t* a, const uint8_t* b);
int gcStrCaseHead32(const uint8_t* a, const uint8_t* b);
// The whole case-blind comparison of two NUL-terminated texts where the
// page's flags hold GC_OBJ_ASCII_CASE: decided from the texts' first
// blocks where they can be, else in one pass past them, what neither
// decides left to gcStrCompareIgnoringCaseTerminated. trailsOf: the page
// where it is not GC_OBJ_NO_ASCII_TRAIL (a difference after a byte above
// 0x7F is taken only at a character start, told by its lead bytes), else
// null.
int gcStrCaseCompare16(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                       uint32_t* status);
int gcStrCaseCompare32(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                       uint32_t* status);
inline int gcStrCaseCompare(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                            uint32_t* status) {
  return gcStrUse32 ? gcStrCaseCompare32(loc, a, b, trailsOf, status)
                    : gcStrCaseCompare16(loc, a, b, trailsOf, status);
}
// The same in a page whose every byte below 0x80 is a character of its own
// (UTF-8, single-byte pages: GC_OBJ_NO_ASCII_TRAIL) and a locale whose
// language has no special upper cases, the status in loc's; neither text
// null. The texts are read only as far as the result needs: a text of
// 2 GiB or more is refused only where the lengths decide.
int gcStrCasePlain16(GCLocale* loc, const uint8_t* a, const uint8_t* b);
int gcStrCasePlain32(GCLocale* loc, const uint8_t* a, const uint8_t* b);
inline int gcStrCasePlain(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  return gcStrUse32 ? gcStrCasePlain32(loc, a, b) : gcStrCasePlain16(loc, a, b);
}
// GCStrcmp past its comparison by value as each build makes it (gcStrcmp16
// and gcStrcmp32 end in it): two NUL-terminated texts without regard to
// case in a locale without special upper cases compared on the build's own
// blocks, every other call handed to gcStrCaseTerminated or gcStrcmpOther.
int gcStrcase16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
int gcStrcase32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
// The same the exact way (gc_str_reads_int.h): the scans on copies.
int gcStrcaseExact16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
int gcStrcaseExact32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags);
// From the character start from, the first byte below m at which the texts
// do not agree (bytes the same in both, or ASCII letters of the same upper
// case that start characters), or m; every byte before it agrees. Where
// less than a block lies between from and m, from may be given instead.
int32_t gcStrCaseAgree16(const GCCaseScan& s, int32_t from, int32_t m);
int32_t gcStrCaseAgree32(const GCCaseScan& s, int32_t from, int32_t m);
inline int32_t gcStrCaseAgree(const GCCaseScan& s, int32_t from, int32_t m) {
  return gcStrUse32 ? gcStrCaseAgree32(s, from, m) : gcStrCaseAgree16(s, from, m);
}
#else
int gcStrCaseCompare(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                     uint32_t* status);
inline int gcStrCasePlain(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  return gcStrCaseCompare(loc, a, b, nullptr, &loc->status);
}
inline int32_t gcStrCaseAgree(const GCCaseScan&, int32_t from, int32_t) { return from; }
#endif
