// String comparison by value and without regard to case.
#include "mbtext/gc_str.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_len_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_map.h"
#include "mbtext/gc_str_case_scan_int.h"
#include "mbtext/gc_str_int.h"
#include "mbtext/gc_str_scan_int.h"
#include "mbtext/gc_types_int.h"

namespace {

constexpr uint32_t kAccepted = kGCStrCmpAccepted;

int byValue(const uint8_t* a, int32_t la, const uint8_t* b, int32_t lb) {
  int32_t m = std::min(la, lb);
  if (m > 0) {
    int r = std::memcmp(a, b, size_t(m));
    if (r != 0) return r < 0 ? -1 : 1;
  }
  return la - lb;
}

// Upper-cases both whole texts with the language's special mappings and
// compares the results. Memory or mapping failures fall back on comparing
// by value, with the status saying why.
int compareMapped(GCLocale* loc, const uint8_t* a, int32_t la, const uint8_t* b, int32_t lb) {
  auto room = [](int32_t n) { return uint32_t(std::min<int64_t>(int64_t(n) * 8, 0x7FFFFFFF)); };
  char* ba = static_cast<char*>(gcAlloc(room(la)));
  char* bb = ba ? static_cast<char*>(gcAlloc(room(lb))) : nullptr;
  if (!ba || !bb) {
    gcFree(ba);
    loc->status = GC_E_NOMEM;
    return byValue(a, la, b, lb);
  }
  int32_t ma = GCMapString(loc, ba, int32_t(room(la)), reinterpret_cast<const char*>(a), la, 0x80000025u);
  int32_t mb = ma > 0 ? GCMapString(loc, bb, int32_t(room(lb)), reinterpret_cast<const char*>(b), lb,
                                    0x80000025u)
                      : 0;
  int r;
  if (ma > 0 && mb > 0) {
    loc->status = GC_OK;
    r = byValue(reinterpret_cast<uint8_t*>(ba), ma, reinterpret_cast<uint8_t*>(bb), mb);
  } else {
    if (loc->status == GC_OK) loc->status = GC_E_ARG;
    r = byValue(a, la, b, lb);
  }
  gcFree(ba);
  gcFree(bb);
  return r;
}

// Every other kind of comparison: counted texts, character counts, case.
__attribute__((noinline)) int compareGeneral(GCLocale* locale, const char* s1, int32_t len1, const char* s2,
                                             int32_t len2, uint32_t flags) {
  GCLocale* loc = gcLocaleOrDefault(locale);
  if (flags & ~kAccepted) {
    loc->status = GC_E_ARG;
    return 0;
  }
  loc->status = GC_OK;
  gcStrPairToBytes(loc, s1, &len1, s2, &len2, &flags);
  const auto* a = reinterpret_cast<const uint8_t*>(s1);
  const auto* b = reinterpret_cast<const uint8_t*>(s2);
  len1 = len1 < 0 ? gcTextLen(s1) : gcStrWhole(loc, a, len1);
  len2 = len2 < 0 ? gcTextLen(s2) : gcStrWhole(loc, b, len2);
  if (len1 < 0 || len2 < 0) {
    loc->status = GC_E_ARG;
    return 0;
  }
  if (len1 == 0 || len2 == 0) return len1 - len2;
  if (flags == 0) return byValue(a, len1, b, len2);

  if (!(flags & GC_CMP_NOSPECIAL) && gcStrHasSpecialUpper(loc)) return compareMapped(loc, a, len1, b, len2);

  return gcStrCompareIgnoringCase(loc, a, len1, b, len2);
}

// Two NUL-terminated texts by value in one pass (gc_str_scan_int.h): the
// same results as measuring both and comparing, a text of 2 GiB or more
// refused where its length is needed, a null text read as an empty one.
inline int compareTerminated(GCLocale* loc, const char* s1, const char* s2) {
  return gcStrCompareInto(reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2), &loc->status);
}

// The same in the thread's default locale, looked up out of line.
__attribute__((noinline)) int compareTerminatedByDefault(const char* s1, const char* s2) {
  return compareTerminated(gcLocaleFallback(), s1, s2);
}

// Whether two NUL-terminated texts compare without regard to case by the
// code page's table alone (no special upper cases to apply), the flags
// being caseFlags.
inline bool caseBlindTerminated(const GCLocale* loc, uint32_t flags) {
  return (loc->flags & GC_LF_PLAIN_UPPER) != 0 || (flags & GC_CMP_NOSPECIAL) != 0 || !gcStrHasSpecialUpper(loc);
}


// Two NUL-terminated texts without regard to case: short texts of a page
// whose ASCII bytes case as ASCII does tried from their first blocks first
// (gc_str_case_scan_int.h).
inline int caseBlind(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  const GCObj* cp = loc->codepage;
  if (!cp || !(cp->flags & GC_OBJ_ASCII_CASE)) return gcStrCompareIgnoringCaseTerminated(loc, a, b, &loc->status);
  const bool trails = !gcStrSingle(loc) && !(cp->flags & GC_OBJ_NO_ASCII_TRAIL);
  return gcStrCaseCompare(loc, a, b, trails ? cp : nullptr, &loc->status);
}

} // namespace

int gcStrCaseTerminated(GCLocale* loc, const char* s1, const char* s2, uint32_t flags) {
  if (s1 && s2 && caseBlindTerminated(loc, flags))
    return caseBlind(loc, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2));
  return compareGeneral(loc, s1, -1, s2, -1, flags);
}

int gcStrcmpOther(GCLocale* locale, const char* s1, int32_t len1, const char* s2, int32_t len2,
                  uint32_t flags) {
  if (flags == 0 && (len1 & len2) < 0) // both NUL-terminated (a missing text is empty)
    return locale ? compareTerminated(locale, s1, s2) : compareTerminatedByDefault(s1, s2);
  if (locale && (len1 & len2) < 0 && gcStrCaseFlags(flags)) {
    if (s1 && s2 && gcStrCasePlainLocale(locale))
      return gcStrCasePlain(locale, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2));
    return gcStrCaseTerminated(locale, s1, s2, flags);
  }
  return compareGeneral(locale, s1, len1, s2, len2, flags);
}

// Every comparison goes to the chosen build's way for its flags
// (gc_str_scan_int.h): by value, where two NUL-terminated texts are
// compared in line, or the case-blind entry (gc_str_case_scan_int.h).
int GCStrcmp(GCLocale* locale, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
#if defined(__x86_64__)
  if (flags == 0) return gcStrcmpValueChosen(locale, s1, len1, s2, len2, flags);
  return gcStrcaseChosen(locale, s1, len1, s2, len2, flags);
#else
  return gcStrcmpOther(locale, s1, len1, s2, len2, flags);
#endif
}
