// The one-pass scan in sixteen-byte blocks (SSE2, every x86-64 processor),
// and the choice between it and the thirty-two-byte build.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_str_case_scan_int.h"
#include "mbtext/gc_str_int.h"
#include "mbtext/gc_str_reads_int.h"
#include "mbtext/gc_str_scan_int.h"
#include "mbtext/gc_types.h"

#if defined(__x86_64__)
#include <emmintrin.h>

namespace {

// A block of zeros in memory (Blocks::zerosOnce).
alignas(16) constexpr uint8_t kZeroBlock[16] = {};

struct Blocks {
  using Vec = __m128i;
  static constexpr size_t kWidth = 16;
  // BMI1's instructions (tzcnt, andn) are not on every processor.
  static constexpr bool kBmi = false;
  // Each block is loaded once into a register: the compiler would else
  // fold a block used twice into two memory operands, two loads.
  __attribute__((no_sanitize_address)) static Vec load(const uint8_t* p) {
    Vec v = _mm_loadu_si128(reinterpret_cast<const Vec*>(p));
    __asm__("" : "+x"(v));
    return v;
  }
  static Vec stopsOf(Vec x, Vec y) { return _mm_min_epu8(x, _mm_cmpeq_epi8(x, y)); }
  // b's block is left to the compiler, which compares it from memory.
  __attribute__((no_sanitize_address)) static Vec stops(const uint8_t* a, const uint8_t* b) {
    return stopsOf(load(a), _mm_loadu_si128(reinterpret_cast<const Vec*>(b)));
  }
  static Vec lowest(Vec x, Vec y) { return _mm_min_epu8(x, y); }
  static uint32_t zeros(Vec x) { return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))); }
  // The same with the zero block read as an operand from memory, for
  // blocks looked at once: no instruction sets a register aside for it.
  static uint32_t zerosOnce(Vec x) {
    __asm__("pcmpeqb %[zero], %[x]" : [x] "+x"(x) : [zero] "m"(kZeroBlock));
    return uint32_t(_mm_movemask_epi8(x));
  }
  static bool hasZero(Vec x) { return zeros(x) != 0; }
  // Whether any bit of x is set.
  static bool anySet(Vec x) { return zeros(x) != 0xFFFF; }
  __attribute__((no_sanitize_address)) static uint32_t alignedNuls(const uint8_t* p) {
    return zeros(_mm_load_si128(reinterpret_cast<const Vec*>(p)));
  }
  // 'A'-'Z' moved to 0x80-0x99, the lowest bytes as signed numbers.
  static Vec lowered(Vec x) {
    const Vec capital = _mm_cmpgt_epi8(_mm_set1_epi8(-128 + 26), _mm_add_epi8(x, _mm_set1_epi8(0x80 - 'A')));
    return _mm_or_si128(x, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
  }
  // The same for blocks looked at once (the constants come from memory here
  // as they are).
  static Vec loweredOnce(Vec x) { return lowered(x); }
  static uint32_t equal(Vec x, Vec y) { return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))); }
  static uint32_t highs(Vec x) { return uint32_t(_mm_movemask_epi8(x)); }
  // Bit k set where byte k of x is a lead byte of the page whose
  // GCObj::leadNibbles is nib: the bytes above 0x7F looked up one by one
  // (SSE2 has no byte shuffle).
  static uint32_t leads(Vec x, const uint8_t* nib) {
    alignas(16) uint8_t b[16];
    _mm_store_si128(reinterpret_cast<Vec*>(b), x);
    uint32_t out = 0;
    for (uint32_t h = highs(x); h != 0; h &= h - 1) {
      const int k = __builtin_ctz(h);
      out |= uint32_t(nib[b[k] & 15] >> ((b[k] >> 4) - 8) & 1) << k;
    }
    return out;
  }
};

#include "mbtext/gc_str_scan_body.h"
#include "mbtext/gc_str_case_fold_body.h"
#include "mbtext/gc_str_case_scan_body.h"
#include "mbtext/gc_str_case_plain_body.h"

} // namespace

const bool gcStrUse32 = gcStrCompare32Usable();

// The exact way's entries until the way and the build are chosen, before
// main.
GCStrcmpEntry gcStrcmpValueChosen = gcStrcmpValueExact;
GCStrcmpEntry gcStrcaseChosen = gcStrcaseExact16;

void gcStrSetExactReads(bool exact) {
  gcStrExactReads = exact;
  if (exact) {
    gcStrcmpValueChosen = gcStrcmpValueExact;
    gcStrcaseChosen = gcStrUse32 ? gcStrcaseExact32 : gcStrcaseExact16;
  } else {
    gcStrcmpValueChosen = gcStrUse32 ? gcStrcmpValue32 : gcStrcmpValue16;
    gcStrcaseChosen = gcStrUse32 ? gcStrcase32 : gcStrcase16;
  }
}

namespace {
// The way of reading, and the thirty-two-byte build of GCStrcmp where the
// processor has AVX2.
[[maybe_unused]] const bool kStrcmpChosen = [] {
  gcStrSetExactReads(gcStrExactReadsWanted());
  return true;
}();
} // namespace

int gcStrCompare16(const uint8_t* a, const uint8_t* b) { return compareOrTooLong(a, b); }

int gcStrCompareInto16(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  if (__builtin_expect(gcStrExactReads, 0)) return gcStrCompareExact(a, b, status);
  return compare(StatusWord{status}, a, b);
}

int gcStrcmpValue16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  if (__builtin_expect(byValueTerminated(loc, len1, len2), 1))
    return compare(LocaleStatus{loc}, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2));
  return gcStrcmpOther(loc, s1, len1, s2, len2, flags);
}

int gcStrcmp16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  if (flags == 0) return gcStrcmpValue16(loc, s1, len1, s2, len2, flags);
  return gcStrcase16(loc, s1, len1, s2, len2, flags);
}

int32_t gcStrCaseAgree16(const GCCaseScan& s, int32_t from, int32_t m) { return caseAgreeEither(s, from, m); }

int gcStrCaseHead16(const uint8_t* a, const uint8_t* b) { return caseHeadWhereItFits(a, b); }

int gcStrCaseCompare16(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                       uint32_t* status) {
  return eitherWay(a, b, [=](const uint8_t* x, const uint8_t* y) {
    return caseCompareEither(loc, x, y, trailsOf, status);
  });
}

int gcStrCasePlain16(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  return eitherWay(a, b, [loc](const uint8_t* x, const uint8_t* y) { return casePlain(loc, x, y); });
}

int gcStrcase16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  return strcmpCaseEntry<false>(loc, s1, len1, s2, len2, flags);
}

int gcStrcaseExact16(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  return strcmpCaseEntry<true>(loc, s1, len1, s2, len2, flags);
}

#else

int gcStrCompareTerminated(const uint8_t* a, const uint8_t* b) {
  static const uint8_t kNoText[1] = {0};
  if (a == nullptr) a = kNoText;
  if (b == nullptr) b = kNoText;
  size_t i = 0;
  while (a[i] == b[i] && a[i] != 0) ++i;
  // Different bytes decide; a NUL at i makes it the lengths' difference.
  if (a[i] != 0 && b[i] != 0) return a[i] < b[i] ? -1 : 1;
  const size_t la = i + std::strlen(reinterpret_cast<const char*>(a + i));
  const size_t lb = i + std::strlen(reinterpret_cast<const char*>(b + i));
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) return kGCStrTooLong;
  return int(int32_t(la) - int32_t(lb));
}

int gcStrCompareInto(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  const int r = gcStrCompareTerminated(a, b);
  *status = r == kGCStrTooLong ? GC_E_ARG : GC_OK;
  return r == kGCStrTooLong ? 0 : r;
}

// The byte-by-byte comparisons here read only the texts' bytes.
void gcStrSetExactReads(bool exact) { gcStrExactReads = exact; }

int gcStrCaseCompare(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj*, uint32_t* status) {
  return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
}

#endif
