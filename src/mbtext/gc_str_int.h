// Pieces shared by the string functions: character lengths within a byte
// count and the conversions between character and byte counts.
#pragma once

#include <cstdint>
#include <cstring>

#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_len_int.h"
#include "mbtext/gc_locale.h"
#include "mbtext/gc_mem_be_int.h"

inline bool gcStrSingle(const GCLocale* loc) { return (loc->flags & GC_LF_SINGLEBYTE) != 0; }

// True when the locale's language has special upper-case mappings (a
// non-zero count of them in its table).
inline bool gcStrHasSpecialUpper(const GCLocale* loc) {
  const GCObj* lang = loc->language;
  if (!lang || !lang->sect[0] || lang->sect_size[0] < 8) return false;
  return gc_be16(lang->sect[0] + 6) != 0;
}

// GC_LF_PLAIN_UPPER, GC_LF_PLAIN_CASE and GC_LF_TRAIL_CASE set or cleared
// for the locale's language and code page.
inline void gcStrSetCaseFlags(GCLocale* loc) {
  constexpr uint8_t kPlainFacts = GC_OBJ_ASCII_CASE | GC_OBJ_NO_ASCII_TRAIL;
  auto flags = uint16_t(loc->flags & ~(GC_LF_PLAIN_UPPER | GC_LF_PLAIN_CASE | GC_LF_TRAIL_CASE));
  if (!gcStrHasSpecialUpper(loc)) {
    flags |= GC_LF_PLAIN_UPPER;
    const GCObj* cp = loc->codepage;
    if (cp && (cp->flags & kPlainFacts) == kPlainFacts) flags |= GC_LF_PLAIN_CASE;
    if (cp && (cp->flags & kPlainFacts) == GC_OBJ_ASCII_CASE && (flags & GC_LF_SINGLEBYTE) == 0)
      flags |= GC_LF_TRAIL_CASE;
  }
  loc->flags = flags;
}

// Length of the character at p when it lies whole within avail bytes
// (avail >= 1), else 0. Single-byte locales: 1.
inline int gcStrCharLen(const GCLocale* loc, const uint8_t* p, int32_t avail) {
  if (avail <= 0) return 0;
  if (gcStrSingle(loc)) return 1;
  return gcCpCharLen(loc->codepage, p, avail);
}

// Lead-byte length of the character at p, regardless of where the text ends
// (at least 1).
inline int gcStrLeadLen(const GCLocale* loc, const uint8_t* p) {
  if (gcStrSingle(loc)) return 1;
  int n = gcCpCharLen(loc->codepage, p, 4);
  if (n > 0) return n;
  n = gcCpLeadLen(loc->codepage, p[0]);
  return n < 1 ? 1 : (n > 4 ? 4 : n);
}

// The longest prefix of whole characters within len bytes of s.
inline int32_t gcStrWhole(const GCLocale* loc, const uint8_t* s, int32_t len) {
  if (len <= 0 || gcStrSingle(loc)) return len < 0 ? 0 : len;
  int32_t at = 0;
  while (at < len) {
    int n = gcCpCharLen(loc->codepage, s + at, len - at);
    if (n < 1) break;
    at += n;
  }
  return at;
}


// Bytes of the first chars characters of s (from single-byte mode).
inline int32_t gcStrCharsToBytes(const GCLocale* loc, const char* s, int32_t chars) {
  if (chars <= 0 || !s) return 0;
  return gcCpCharsToBytes(loc->codepage, s, 0, chars, false);
}

// The lengths of two texts taken together: a missing text has length 0, and
// with 0x4000 in *flags each positive length is turned from characters into
// bytes and the bit is taken off.
inline void gcStrPairToBytes(const GCLocale* loc, const char* s1, int32_t* len1, const char* s2,
                             int32_t* len2, uint32_t* flags) {
  if (!s1) *len1 = 0;
  if (!s2) *len2 = 0;
  if (*flags & GC_FL_CHARS) {
    if (*len1 > 0) *len1 = gcStrCharsToBytes(loc, s1, *len1);
    if (*len2 > 0) *len2 = gcStrCharsToBytes(loc, s2, *len2);
    *flags &= ~GC_FL_CHARS;
  }
}

// The GC_OBJ_ASCII_CASE and GC_OBJ_NO_ASCII_TRAIL bits that hold for the
// code page cp (its sections in place), for its flags when it is loaded.
uint8_t gcCpCaseFacts(const GCObj* cp);

// The code page's lead bytes (lead-byte length 2) from 0x80 up, for
// GCObj::leadNibbles.
void gcCpLeadNibbles(const GCObj* cp, uint8_t out[16]);

// The lead bytes of the table nib (GCObj::leadNibbles) as at most two
// ranges, for GCObj::leadRanges; whether they fit (GCObj::leadRanged).
bool gcCpLeadRanges(const uint8_t nib[16], int8_t out[4][32]);

// GCStrcmp without regard to case once the lengths are known (both above 0,
// whole characters) and the language has no special upper cases to apply:
// the difference of the first upper-cased bytes that differ, of the lead
// lengths where those differ, else len1 - len2.
int gcStrCompareIgnoringCase(const GCLocale* loc, const uint8_t* a, int32_t len1, const uint8_t* b, int32_t len2);

// The same for two NUL-terminated texts, measured here: the status GC_OK,
// or GC_E_ARG with the result 0 when either has 2 GiB or more.
int gcStrCompareIgnoringCaseTerminated(const GCLocale* loc, const uint8_t* a, const uint8_t* b, uint32_t* status);
