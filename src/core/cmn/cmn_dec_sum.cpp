// Addition and subtraction of plain decimal texts (no exponent, at most 38
// digits either side of the point) worked on the digits themselves, eight
// to a 64-bit word: each operand's digits are read in place, lined up with
// the point, added (or subtracted) eight at a time with the carry running
// from byte to byte, and the sum is written in its normal form with word
// stores. There is no conversion to binary and no digit loop. Any other
// text, and a sum past 38 integer digits, is left to the general path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "core/cmn/cmn_dec_int.h"

namespace {

constexpr long kField = sizeof(cmn_ty_decimal::text);
constexpr long kDigitsPerWord = 8;
constexpr long kWordBits = 64;
constexpr long kSide = CMN_DEC_SIDE_DIGITS;
constexpr long kWords = (kSide + kDigitsPerWord - 1) / kDigitsPerWord;  // words a side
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

// Digit values, one a byte, least significant in byte 0: integer word k
// holds the digits of 10^(8k) .. 10^(8k+7); fraction word k the fraction
// digits 8k+1 .. 8k+8, the first of them in byte 7. W words a side: the
// usual operands fit two, and a fixed count lets the words stay in
// registers.
template <long W>
struct digit_words {
  uint64_t ints[W + 1];  // the last one takes a carry
  uint64_t frac[W];
};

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
bool plain_text(const plain& x) {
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

// x's digits in w: whole words from the point outwards, the part word at
// either end, zeros beyond.
template <long W>
inline __attribute__((always_inline)) void read_words(const plain& x, digit_words<W>* w) {
  const char* int_end = x.bytes + x.int_begin + x.int_len;
  for (long k = 0; k < W; ++k) {
    const long left = x.int_len - k * kDigitsPerWord;
    w->ints[k] = left >= kDigitsPerWord ? full_word(int_end - (k + 1) * kDigitsPerWord)
                 : left > 0             ? top_word(x.bytes + x.int_begin, left)
                                        : 0;
  }
  const char* frac = x.bytes + x.frac_begin;
  for (long k = 0; k < W; ++k) {
    const long left = x.frac_len - k * kDigitsPerWord;
    w->frac[k] = left >= kDigitsPerWord ? full_word(frac + k * kDigitsPerWord)
                 : left > 0             ? last_word(frac + k * kDigitsPerWord, left)
                                        : 0;
  }
}

// Whether |x| < |y|; *equal when they are equal.
template <long W>
inline bool less(const digit_words<W>& x, const digit_words<W>& y, bool* equal) {
  uint64_t p = 0, q = 0;
  long k = W - 1;
  while (k >= 0 && x.ints[k] == y.ints[k]) --k;
  if (k >= 0) {
    p = x.ints[k];
    q = y.ints[k];
  } else {
    long j = 0;
    while (j < W && x.frac[j] == y.frac[j]) ++j;
    if (j < W) {
      p = x.frac[j];
      q = y.frac[j];
    }
  }
  *equal = p == q;
  return p < q;
}

// Eight digit sums x + y with the carry in; *carry becomes the carry out.
inline uint64_t add_digits(uint64_t x, uint64_t y, uint64_t* carry) {
  const uint64_t sum = x + y + *carry;  // at most 19 a byte: no byte overflows
  const uint64_t biased = sum + kCarryBias;
  *carry = biased < sum;
  // A byte that did not carry keeps the bias (and so its top bit): taken off.
  return biased - ((biased >> 7) & kOnes) * (256 - 10);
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

void write_zero(cmn_ty_decimal* r) {
  clear_bytes(r->text, kField);
  std::memcpy(r->text, "0.0", 3);
  r->precision = 2;
  r->scale = 1;
}

void store_word(char* p, uint64_t w) { std::memcpy(p, &w, sizeof w); }

// The normal form of the digit words (not all zero), cut to 38 significant
// digits; false when more than 38 integer digits remain.
template <long W>
bool write_sum(digit_words<W>& r, bool negative, cmn_ty_decimal* out) {
  long top = W;
  while (top >= 0 && r.ints[top] == 0) --top;
  const long lead = top < 0 ? 0 : kDigitsPerWord - __builtin_clzll(r.ints[top]) / 8;
  const long int_digits = top < 0 ? 0 : top * kDigitsPerWord + lead;
  if (int_digits > kSide) return false;
  uint64_t* frac = r.frac;
  if (const long keep = kSide - int_digits; W * kDigitsPerWord > keep) {
    for (long k = 0; k < W; ++k) {
      const long left = keep - k * kDigitsPerWord;
      if (left <= 0)
        frac[k] = 0;
      else if (left < kDigitsPerWord)
        frac[k] &= ~0ULL << (kWordBits - kDigitsPerWord * left);
    }
  }
  long last = W - 1;
  while (last >= 0 && frac[last] == 0) --last;
  const long tail = last < 0 ? 0 : kDigitsPerWord - __builtin_ctzll(frac[last]) / 8;
  const long scale = last < 0 ? 0 : last * kDigitsPerWord + tail;
  if (int_digits + scale == 0) {
    write_zero(out);
    return true;
  }
  // The field is cleared, then written front to back; each word's bytes
  // past its digits are zeros, overwritten by the next piece or left as the
  // NUL and the zeros after it. A '-' is always stored first and, for a
  // value that is not negative, overwritten by the first digit or point.
  char* t = out->text;
  clear_bytes(t, kField);
  t[0] = '-';
  long at = negative ? 1 : 0;
  if (top >= 0) {
    const long drop = kWordBits - kDigitsPerWord * lead;
    store_word(t + at, __builtin_bswap64(r.ints[top] << drop) + (kZeros >> drop));
    at += lead;
    for (long k = top - 1; k >= 0; --k, at += kDigitsPerWord) store_word(t + at, __builtin_bswap64(r.ints[k]) + kZeros);
  }
  if (last >= 0) {
    t[at++] = '.';
    for (long k = 0; k < last; ++k, at += kDigitsPerWord) store_word(t + at, __builtin_bswap64(frac[k]) + kZeros);
    store_word(t + at, __builtin_bswap64(frac[last]) + (kZeros >> (kWordBits - kDigitsPerWord * tail)));
  }
  out->precision = int_digits + scale;
  out->scale = scale;
  return true;
}

template <long W>
bool sum_words(const plain& a, const plain& b, bool b_negative, cmn_ty_decimal* result) {
  digit_words<W> x, y, r;
  read_words(a, &x);
  read_words(b, &y);
  const bool subtract = a.negative != b_negative;
  // A zero's sign never shows: the larger magnitude's sign is the result's.
  bool equal;
  const bool b_larger = less(x, y, &equal);
  if (subtract && equal) {
    write_zero(result);
    return true;
  }
  const digit_words<W>& big = b_larger ? y : x;
  const digit_words<W>& small = b_larger ? x : y;
  const bool negative = b_larger ? b_negative : a.negative;
  // A difference adds the nines' complement and a one: its last carry out
  // only says that nothing was borrowed.
  uint64_t carry = subtract;
  if (subtract) {
    for (long k = W - 1; k >= 0; --k) r.frac[k] = add_digits(big.frac[k], kNines - small.frac[k], &carry);
    for (long k = 0; k < W; ++k) r.ints[k] = add_digits(big.ints[k], kNines - small.ints[k], &carry);
    carry = 0;
  } else {
    for (long k = W - 1; k >= 0; --k) r.frac[k] = add_digits(big.frac[k], small.frac[k], &carry);
    for (long k = 0; k < W; ++k) r.ints[k] = add_digits(big.ints[k], small.ints[k], &carry);
  }
  r.ints[W] = carry;
  return write_sum(r, negative, result);
}

// Plain texts with more digits than the short path takes (scanned again
// here, so that the short path keeps its scans in registers).
__attribute__((noinline)) bool sum_wide(const cmn_ty_decimal* a_dec, const cmn_ty_decimal* b_dec, bool negate_b,
                                        cmn_ty_decimal* result) {
  const plain a = scan(a_dec), b = scan(b_dec);
  return plain_text(a) && plain_text(b) && sum_words<kWords>(a, b, b.negative != negate_b, result);
}

// Operands with at most this many digits either side take the short path.
constexpr long kNarrowDigits = 2 * kDigitsPerWord;  // either side, at most

using u128 = unsigned __int128;
constexpr u128 pair(uint64_t high, uint64_t low) { return static_cast<u128>(high) << kWordBits | low; }
constexpr uint64_t high_word(u128 v) { return static_cast<uint64_t>(v >> kWordBits); }
constexpr uint64_t low_word(u128 v) { return static_cast<uint64_t>(v); }

// ~0 over the low n bytes, 0 <= n <= 8.
inline uint64_t low_bytes(long n) { return ~((~0ULL << (4 * n)) << (4 * n)); }

// An operand of at most 16 digits either side as two 128-bit numbers of
// digit bytes: the integer digits (10^0 in byte 0) and the fraction digits
// (the first in byte 15). The order of (ints, frac) pairs is the order of
// the magnitudes. Each run is read as a whole word where it has eight
// digits, else as its part word.
struct narrow {
  u128 ints, frac;
};

inline __attribute__((always_inline)) narrow read_narrow(const plain& x) {
  uint64_t high = 0, low = 0, first = 0, next = 0;
  const char* ints = x.bytes + x.int_begin;
  if (const long over = x.int_len - kDigitsPerWord; over >= 0) {
    low = full_word(ints + over);
    if (over > 0) high = top_word(ints, over);
  } else if (x.int_len > 0) {
    low = top_word(ints, x.int_len);
  }
  const char* frac = x.bytes + x.frac_begin;
  if (const long rest = x.frac_len - kDigitsPerWord; rest >= 0) {
    first = full_word(frac);
    if (rest > 0) next = last_word(frac + kDigitsPerWord, rest);
  } else if (x.frac_len > 0) {
    first = last_word(frac, x.frac_len);
  }
  return {pair(high, low), pair(first, next)};
}

// Digit bytes back from a biased sum: a byte that did not carry keeps the
// bias, and with it its top bit.
inline uint64_t unbias(uint64_t biased) { return biased - ((biased >> 7) & kOnes) * (256 - 10); }
inline u128 unbias(u128 biased) { return pair(unbias(high_word(biased)), unbias(low_word(biased))); }

// The normal form of a sum of at most 16 integer and 16 fraction digits,
// written with stores at computed places and no branch on its digits.
// Every word is stored with all its characters; those past the digits are
// overwritten by the next store, and the trailing fraction zeros by a
// block of zeros.
void write_narrow(u128 ints, u128 frac, bool negative, cmn_ty_decimal* out) {
  const uint64_t high = high_word(ints), low = low_word(ints);
  const uint64_t top = high != 0 ? high : low;
  const long lead = top != 0 ? kDigitsPerWord - __builtin_clzll(top) / 8 : 0;
  const long int_digits = lead + (high != 0 ? kDigitsPerWord : 0);
  const uint64_t first = high_word(frac), next = low_word(frac);
  const long scale = next != 0    ? 2 * kDigitsPerWord - __builtin_ctzll(next) / 8
                     : first != 0 ? kDigitsPerWord - __builtin_ctzll(first) / 8
                                  : 0;
  if (int_digits + scale == 0) {
    write_zero(out);
    return;
  }
  char* t = out->text;
  clear_bytes(t, kField);
  t[0] = '-';
  const long at = negative ? 1 : 0;
  store_word(t + at, __builtin_bswap64(top << ((kWordBits - kDigitsPerWord * lead) & (kWordBits - 1))) + kZeros);
  store_word(t + at + lead, high != 0 ? __builtin_bswap64(low) + kZeros : 0);
  char* point = t + at + int_digits;
  *point = scale != 0 ? '.' : '\0';
  store_word(point + 1, __builtin_bswap64(first) + kZeros);
  store_word(point + 1 + kDigitsPerWord, __builtin_bswap64(next) + kZeros);
  // Up to 16 bytes past the text, 50 at most from the start: past the
  // field into the counts, which are written next.
  static_assert(2 + 2 * kNarrowDigits + 1 + 2 * kDigitsPerWord <= kField + sizeof out->precision);
  clear_bytes(point + 1 + scale, 2 * kDigitsPerWord);
  out->precision = int_digits + scale;
  out->scale = scale;
}

// A sum with a 17th integer digit, rare: the general writer takes it.
__attribute__((noinline)) bool write_long_sum(u128 ints, u128 frac, bool negative, cmn_ty_decimal* out) {
  digit_words<2> w = {{low_word(ints), high_word(ints), 1}, {high_word(frac), low_word(frac)}};
  return write_sum(w, negative, out);
}

constexpr u128 kBias = pair(kCarryBias, kCarryBias);
constexpr u128 kNines128 = pair(kNines, kNines);

// The sum of two narrow operands: their order by one comparison of the
// pairs, then one biased addition per half whose binary carries are the
// decimal carries.
bool sum_narrow(const plain& a, const plain& b, bool b_negative, cmn_ty_decimal* result) {
  const narrow x = read_narrow(a), y = read_narrow(b);
  const bool subtract = a.negative != b_negative;
  const bool b_larger = x.ints < y.ints || (x.ints == y.ints && x.frac < y.frac);
  // A difference adds the nines' complement of the smaller and a one; its
  // carry out only says that nothing was borrowed. A zero's sign never
  // shows: the larger magnitude's sign is the result's.
  u128 ints, frac;
  if (!subtract) {
    ints = x.ints + y.ints;
    frac = x.frac + y.frac;
  } else if (b_larger) {
    ints = y.ints + (kNines128 - x.ints);
    frac = y.frac + (kNines128 - x.frac) + 1;
  } else {
    ints = x.ints + (kNines128 - y.ints);
    frac = x.frac + (kNines128 - y.frac) + 1;
  }
  // A biased half wrapped when it came out below the bias (the halves hold
  // at most 19 a byte).
  const u128 biased_frac = frac + kBias;
  const u128 biased_ints = ints + kBias + (biased_frac < kBias);
  const bool carry = biased_ints < kBias;
  const bool negative = subtract && b_larger ? b_negative : a.negative;
  if (carry && !subtract) return write_long_sum(unbias(biased_ints), unbias(biased_frac), negative, result);
  write_narrow(unbias(biased_ints), unbias(biased_frac), negative, result);
  return true;
}

}  // namespace

bool cmn_dec_sum_plain(const cmn_ty_decimal* a_dec, const cmn_ty_decimal* b_dec, bool negate_b,
                       cmn_ty_decimal* result) {
  const plain a = scan(a_dec), b = scan(b_dec);
  const bool b_negative = b.negative != negate_b;
  // Both plain and narrow in one test: each length plus 15 stays below 32
  // when it is at most 16, and a digit count less one when it is not
  // negative (a NUL within 16 + 1 + 16 bytes of the start is in the field).
  const unsigned long shapes = (a.int_len + 15) | (a.frac_len + 15) | (a.int_len + a.frac_len - 1) |
                               (b.int_len + 15) | (b.frac_len + 15) | (b.int_len + b.frac_len - 1);
  if (shapes < 32 && (a.bytes[a.end] | b.bytes[b.end]) == 0) return sum_narrow(a, b, b_negative, result);
  return sum_wide(a_dec, b_dec, negate_b, result);
}
