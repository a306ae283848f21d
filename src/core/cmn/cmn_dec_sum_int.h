// Sums of plain decimal texts, shared by the short path (at most 16
// digits either side, cmn_dec_sum_short.cpp) and the word path (up to 38,
// cmn_dec_sum.cpp); not for other modules. A plain text is an optional
// sign, digits, an optional point and digits, and the NUL, all inside the
// 48-byte field. Digits are worked on as they stand, eight to a 64-bit
// word, one digit value a byte.
//
// Threads: plain functions on their arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "core/cmn/cmn_dec_int.h"

namespace cmn_dec_sum_words {

constexpr long kField = sizeof(cmn_ty_decimal::text);
constexpr long kDigitsPerWord = 8;
constexpr long kWordBits = 64;
constexpr long kSide = CMN_DEC_SIDE_DIGITS;
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kZeros = kOnes * '0';
constexpr uint64_t kNines = kOnes * 9;
// Added to every byte of a digit sum: a byte whose sum reaches 10 overflows
// into the next byte, which is then exactly the decimal carry.
constexpr uint64_t kCarryBias = kOnes * (256 - 10);

// A fraction word is read where its digits start: the last one may reach
// past the field, into the counts that follow it in the same object.
static_assert(offsetof(cmn_ty_decimal, text) == 0 && sizeof(cmn_ty_decimal) >= kField + kDigitsPerWord,
              "a word read at the field's last byte stays inside the decimal");

struct plain {
  const char* bytes;  // the decimal: its field, then its counts
  long int_begin;
  long int_len;  // leading zeros included
  long frac_begin;
  long frac_len;  // trailing zeros included
  long end;       // where the NUL must be
  bool negative;
};

// Bit i is set when byte i of the field is no digit; bits 48 and up are
// set too, so that every search for one stops by the field's end.
inline uint64_t stop_bits(const char* field) {
#if defined(__x86_64__)
  // Adding 0x50 takes the digits to 0x80 .. 0x89, the lowest signed bytes:
  // only they compare below 0x8a (-118).
  const __m128i shift = _mm_set1_epi8(0x50), past_digits = _mm_set1_epi8(-118);
  uint64_t digits = 0;
  for (int block = 0; block < 3; ++block) {
    const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * block)), shift);
    digits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, past_digits))))
              << (16 * block);
  }
  return ~digits;
#else
  uint64_t bits = ~0ULL << kField;
  for (long i = 0; i < kField; ++i) bits |= static_cast<uint64_t>(!cmn_dec_is_digit(field[i])) << i;
  return bits;
#endif
}

// Where the runs of a text lie if it is sign, digits, point, digits, NUL
// (see plain_text for whether it is). The first two stops after the sign
// are taken from the stop bits at once: the second is the end when the
// first is the point.
inline __attribute__((always_inline)) plain scan(const cmn_ty_decimal* d) {
  const char* f = d->text;
  const long sign = f[0] == '-' || f[0] == '+';
  const uint64_t stops = stop_bits(f) & ~static_cast<uint64_t>(sign);
  const long first = __builtin_ctzll(stops);
  const long second = __builtin_ctzll(stops & (stops - 1));
  // The byte read may be the first past the field (then no point).
  const bool point = f[first] == '.';
  const long end = point ? second : first;
  return {reinterpret_cast<const char*>(d), sign, first - sign, first + point, end - first - point, end, f[0] == '-'};
}

// Whether x is a plain text: the NUL inside the field, a digit or more,
// at most 38 either side. The byte read may be one past the field.
inline bool plain_text(const plain& x) {
  return (x.end < kField) & (x.bytes[x.end] == '\0') & (x.int_len + x.frac_len > 0) & (x.int_len <= kSide) &
         (x.frac_len <= kSide);
}

inline uint64_t load_word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The digit values of eight digit characters, the last in byte 0.
inline uint64_t full_word(const char* p) { return __builtin_bswap64(load_word(p) - kZeros); }

// The bias of the characters comes off before the bytes are turned: a
// byte below '0' borrows from the bytes after it in the text, never from
// the digits before it, and those after the wanted digits are dropped.

// The top `count` (1..7) integer digits, which start the run.
inline uint64_t top_word(const char* p, long count) {
  return __builtin_bswap64(load_word(p) - kZeros) >> (kWordBits - kDigitsPerWord * count);
}

// The last `count` (1..7) fraction digits, which end the run.
inline uint64_t last_word(const char* p, long count) {
  return __builtin_bswap64(load_word(p) - kZeros) & (~0ULL << (kWordBits - kDigitsPerWord * count));
}

// Zeros over `bytes` (a multiple of 16) from p. Written as vector stores:
// the compiler turns a memset of this size, or one followed by a byte
// store, into a string instruction that is slow to start.
inline void clear_bytes(void* p, long bytes) {
#if defined(__x86_64__)
  for (long at = 0; at < bytes; at += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(static_cast<char*>(p) + at), _mm_setzero_si128());
#else
  std::memset(p, 0, static_cast<size_t>(bytes));
#endif
}

inline void write_zero(cmn_ty_decimal* r) {
  clear_bytes(r->text, kField);
  std::memcpy(r->text, "0.0", 3);
  r->precision = 2;
  r->scale = 1;
}

inline void store_word(char* p, uint64_t w) { std::memcpy(p, &w, sizeof w); }

// a + b (b negated when negate_b) of plain texts of up to 38 digits either
// side; false when either is no plain text or the sum has more than 38
// integer digits.
bool sum_wide(const cmn_ty_decimal* a, const cmn_ty_decimal* b, bool negate_b, cmn_ty_decimal* result);

// The normal form of a sum of 17 integer digits (the top one 1) and 16
// fraction digits in digit words, as the short path holds them.
void write_long(uint64_t int_low, uint64_t int_high, uint64_t frac_first, uint64_t frac_next, bool negative,
                cmn_ty_decimal* out);

}  // namespace cmn_dec_sum_words
