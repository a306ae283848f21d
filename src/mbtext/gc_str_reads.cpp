// The choice between the comparisons' fast and exact ways of reading
// (gc_str_reads_int.h), and the comparison by value the exact way.
#include "mbtext/gc_str_reads_int.h"

#include <valgrind/valgrind.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "mbtext/gc_locale.h"
#include "mbtext/gc_str_scan_int.h"

bool gcStrExactReads = true;

bool gcStrExactReadsWanted() { return kGcStrCheckedBuild || RUNNING_ON_VALGRIND != 0; }

namespace {

// A text this long or longer is refused where its length is needed.
constexpr size_t kTooLong = size_t(INT32_MAX);

// The result where the texts agree through i and one ends there, the
// other's length measured on from i where it is not known (kUnknown): the
// difference of the lengths, or GC_E_ARG and 0 when either has 2 GiB or
// more.
constexpr size_t kUnknown = SIZE_MAX;

int byLengths(uint32_t* status, const uint8_t* a, size_t la, const uint8_t* b, size_t lb, size_t i) {
  if (la == kUnknown) la = i + std::strlen(reinterpret_cast<const char*>(a + i));
  if (lb == kUnknown) lb = i + std::strlen(reinterpret_cast<const char*>(b + i));
  if ((la >= kTooLong) | (lb >= kTooLong)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  return int(int32_t(la) - int32_t(lb));
}

// The first run's bytes and the most a run grows to: texts that differ
// early are decided early, long ones cost a few calls a run.
constexpr size_t kFirstRun = 256;
constexpr size_t kLongestRun = size_t(1) << 16;

// What a missing text is read as: no characters.
constexpr uint8_t kNoText[1] = {0};

} // namespace

int gcStrCompareExact(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  if (a == nullptr) a = kNoText;
  if (b == nullptr) b = kNoText;
  if (a[0] != b[0] && a[0] != 0 && b[0] != 0) {
    *status = GC_OK;
    return a[0] < b[0] ? -1 : 1;
  }
  size_t i = 0;
  for (size_t run = kFirstRun;; run = std::min(2 * run, kLongestRun)) {
    // a's bytes before a + i + na are no NUL; where na < run, a ends there.
    const size_t na = strnlen(reinterpret_cast<const char*>(a + i), run);
    // b's likewise before b + i + nb, nb at most na.
    const size_t nb = strnlen(reinterpret_cast<const char*>(b + i), na);
    if (const int c = std::memcmp(a + i, b + i, nb); c != 0) {
      *status = GC_OK;
      return c < 0 ? -1 : 1;
    }
    if (nb < na) return byLengths(status, a, kUnknown, b, i + nb, i + nb);
    i += na;
    if (na < run) return byLengths(status, a, i, b, b[i] == 0 ? i : kUnknown, i);
  }
}

int gcStrcmpValueExact(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  if (((len1 & len2) < 0) & (loc != nullptr))
    return gcStrCompareExact(reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2), &loc->status);
  return gcStrcmpOther(loc, s1, len1, s2, len2, flags);
}
