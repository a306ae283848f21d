// The one-pass scan in thirty-two-byte blocks, for processors with AVX2 (and BMI1).
// Only the functions below the target switch use those instructions; the
// standard headers come before it and keep the plain instruction set.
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
#include <immintrin.h>

// BMI1 too: the scans write out andn and tzcnt (every processor with AVX2
// has it).
bool gcStrCompare32Usable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

// GCC takes the instruction set for the functions below from its target
// pragma, clang from an attribute it applies to each of them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Blocks::loweredOnce's constants, a block each.
constexpr struct Lowering {
  alignas(32) uint8_t b[3][32];
  constexpr Lowering() : b() {
    for (int i = 0; i < 32; ++i) {
      b[0][i] = 0x80 - 'A';
      b[1][i] = uint8_t(-128 + 26);
      b[2][i] = 0x20;
    }
  }
} kLowering;

// A block of zeros in memory (Blocks::zerosOnce).
alignas(32) constexpr uint8_t kZeroBlock[32] = {};

struct Blocks {
  using Vec = __m256i;
  static constexpr size_t kWidth = 32;
  // BMI1's instructions (tzcnt, andn) usable: this build runs only where
  // the processor has them as well.
  static constexpr bool kBmi = true;
  // Each block is loaded once into a register: the compiler would else
  // fold a block used twice into two memory operands, two loads.
  __attribute__((no_sanitize_address)) static Vec load(const uint8_t* p) {
    Vec v = _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    __asm__("" : "+x"(v));
    return v;
  }
  static Vec stopsOf(Vec x, Vec y) { return _mm256_min_epu8(x, _mm256_cmpeq_epi8(x, y)); }
  // b's block is left to the compiler, which compares it from memory.
  __attribute__((no_sanitize_address)) static Vec stops(const uint8_t* a, const uint8_t* b) {
    return stopsOf(load(a), _mm256_loadu_si256(reinterpret_cast<const Vec*>(b)));
  }
  static Vec lowest(Vec x, Vec y) { return _mm256_min_epu8(x, y); }
  static uint32_t zeros(Vec x) {
    return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())));
  }
  // The same with the zero block read as an operand from memory, for
  // blocks looked at once: no instruction sets a register aside for it.
  static uint32_t zerosOnce(Vec x) {
    Vec z;
    __asm__("vpcmpeqb %[zero], %[x], %[z]" : [z] "=x"(z) : [x] "x"(x), [zero] "m"(kZeroBlock));
    return uint32_t(_mm256_movemask_epi8(z));
  }
  static bool hasZero(Vec x) {
    const Vec z = _mm256_cmpeq_epi8(x, _mm256_setzero_si256());
    return !_mm256_testz_si256(z, z);
  }
  // Whether any bit of x is set (one test).
  static bool anySet(Vec x) { return !_mm256_testz_si256(x, x); }
  __attribute__((no_sanitize_address)) static uint32_t alignedNuls(const uint8_t* p) {
    return zeros(_mm256_load_si256(reinterpret_cast<const Vec*>(p)));
  }
  // 'A'-'Z' moved to 0x80-0x99, the lowest bytes as signed numbers.
  static Vec lowered(Vec x) {
    const Vec capital =
        _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 26), _mm256_add_epi8(x, _mm256_set1_epi8(0x80 - 'A')));
    return _mm256_or_si256(x, _mm256_and_si256(capital, _mm256_set1_epi8(0x20)));
  }
  // The same for blocks looked at once (outside a loop), the constants read
  // from memory as operands: the compiler would else build each one in a
  // register from an integer, three instructions a constant.
  static Vec loweredOnce(Vec x) {
    const Vec* k = reinterpret_cast<const Vec*>(kLowering.b);
    __asm__("" : "+r"(k));
    const Vec capital = _mm256_cmpgt_epi8(_mm256_load_si256(k + 1), _mm256_add_epi8(x, _mm256_load_si256(k)));
    return _mm256_or_si256(x, _mm256_and_si256(capital, _mm256_load_si256(k + 2)));
  }

  static uint32_t equal(Vec x, Vec y) { return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y))); }
  static uint32_t highs(Vec x) { return uint32_t(_mm256_movemask_epi8(x)); }
  // Bit k set where byte k of x is a lead byte of the page whose
  // GCObj::leadNibbles is nib: the entry of the low nibble masked by the
  // high nibble's bit (none below 8).
  static uint32_t leads(Vec x, const uint8_t* nib) {
    const Vec low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nib)));
    const Vec bits = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, //
                                      0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128);
    const Vec nibble = _mm256_set1_epi8(0x0F);
    const Vec high = _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    const Vec both = _mm256_and_si256(high, _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)));
    return ~zeros(both);
  }
};

#include "mbtext/gc_str_scan_body.h"
#include "mbtext/gc_str_case_fold_body.h"
#include "mbtext/gc_str_case_scan_body.h"
#include "mbtext/gc_str_case_plain_body.h"

} // namespace

int gcStrCompare32(const uint8_t* a, const uint8_t* b) { return compareOrTooLong(a, b); }

int gcStrCompareInto32(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  if (__builtin_expect(gcStrExactReads, 0)) return gcStrCompareExact(a, b, status);
  return compare(StatusWord{status}, a, b);
}

int gcStrcmpValue32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  if (__builtin_expect(byValueTerminated(loc, len1, len2), 1))
    return compare(LocaleStatus{loc}, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2));
  return gcStrcmpOther(loc, s1, len1, s2, len2, flags);
}

int gcStrcmp32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  if (flags == 0) return gcStrcmpValue32(loc, s1, len1, s2, len2, flags);
  return gcStrcase32(loc, s1, len1, s2, len2, flags);
}

int32_t gcStrCaseAgree32(const GCCaseScan& s, int32_t from, int32_t m) { return caseAgreeEither(s, from, m); }

int gcStrCaseHead32(const uint8_t* a, const uint8_t* b) { return caseHeadWhereItFits(a, b); }

int gcStrCaseCompare32(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                       uint32_t* status) {
  return eitherWay(a, b, [=](const uint8_t* x, const uint8_t* y) {
    return caseCompareEither(loc, x, y, trailsOf, status);
  });
}

int gcStrCasePlain32(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  return eitherWay(a, b, [loc](const uint8_t* x, const uint8_t* y) { return casePlain(loc, x, y); });
}

int gcStrcase32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  return strcmpCaseEntry<false>(loc, s1, len1, s2, len2, flags);
}

int gcStrcaseExact32(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2, uint32_t flags) {
  return strcmpCaseEntry<true>(loc, s1, len1, s2, len2, flags);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
