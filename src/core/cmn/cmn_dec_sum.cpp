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
  bool negative;
};

// Bit i is set when byte i of the field is no digit; bits 48 and up are
// set too, so that every search for one stops by the field's end.
inline uint64_t stop_bits(const char* field) {
#if defined(__x86_64__)
  // Adding 0x50 takes the digits to 0x80 .. 0x89, the lowest signed bytes:
  // every other byte compares greater than 0x89 (-119).
  const __m128i shift = _mm_set1_epi8(0x50), last_digit = _mm_set1_epi8(-119);
  uint64_t bits = ~0ULL << kField;
  for (int block = 0; block < 3; ++block) {
    const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * block)), shift);
    bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, last_digit))))
            << (16 * block);
  }
  return bits;
#else
  uint64_t bits = ~0ULL << kField;
  for (long i = 0; i < kField; ++i) bits |= static_cast<uint64_t>(!cmn_dec_is_digit(field[i])) << i;
  return bits;
#endif
}

// Sign, digits, point, digits, NUL, all inside the field, with at most 38
// digits either side.
inline __attribute__((always_inline)) bool scan(const cmn_ty_decimal* d, plain* x) {
  const char* f = d->text;
  const uint64_t stops = stop_bits(f);
  const long sign = f[0] == '-' || f[0] == '+';
  x->bytes = reinterpret_cast<const char*>(d);
  x->negative = f[0] == '-';
  x->int_begin = sign;
  const long int_end = sign + __builtin_ctzll(stops >> sign);
  long frac_begin = int_end, frac_end = int_end;
  if (int_end < kField && f[int_end] == '.') {
    frac_begin = int_end + 1;
    frac_end = frac_begin + __builtin_ctzll(stops >> frac_begin);
  }
  x->int_len = int_end - sign;
  x->frac_begin = frac_begin;
  x->frac_len = frac_end - frac_begin;
  // One test for all: the byte read may be the first past the field.
  return (frac_end < kField) & (x->bytes[frac_end] == '\0') & (x->int_len + x->frac_len > 0) &
         (x->int_len <= kSide) & (x->frac_len <= kSide);
}

inline uint64_t load_word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The digit values of eight digit characters, the last in byte 0.
inline uint64_t full_word(const char* p) { return __builtin_bswap64(load_word(p) - kZeros); }

// The top `count` (1..7) integer digits, which start the run: moved down
// to the word's low bytes before the characters' bias is taken off.
inline uint64_t top_word(const char* p, long count) {
  const long drop = kWordBits - kDigitsPerWord * count;
  return (__builtin_bswap64(load_word(p)) >> drop) - (kZeros >> drop);
}

// The last `count` (1..7) fraction digits, which end the run.
inline uint64_t last_word(const char* p, long count) {
  const uint64_t keep = ~0ULL << (kWordBits - kDigitsPerWord * count);
  return (__builtin_bswap64(load_word(p)) & keep) - (kZeros & keep);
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

// Operands with at most this many digits either side take two words a side.
constexpr long kNarrow = 2 * kDigitsPerWord;

}  // namespace

bool cmn_dec_sum_plain(const cmn_ty_decimal* a_dec, const cmn_ty_decimal* b_dec, bool negate_b,
                       cmn_ty_decimal* result) {
  plain a, b;
  if (!scan(a_dec, &a) || !scan(b_dec, &b)) return false;
  const bool b_negative = b.negative != negate_b;
  const long widest = std::max(std::max(a.int_len, b.int_len), std::max(a.frac_len, b.frac_len));
  return widest <= kNarrow ? sum_words<2>(a, b, b_negative, result) : sum_words<kWords>(a, b, b_negative, result);
}
