// Addition and subtraction of plain decimal texts of up to 38 digits either
// side of the point, worked on the digits themselves: each operand's digits
// are read in place, five words a side lined up with the point, added (or
// subtracted) eight at a time with the carry running from byte to byte, and
// the sum is written in its normal form with word stores. There is no
// conversion to binary and no digit loop. A sum past 38 integer digits is
// left to the general path.
#include "core/cmn/cmn_dec_sum_int.h"

namespace cmn_dec_sum_words {
namespace {

constexpr long kWords = (kSide + kDigitsPerWord - 1) / kDigitsPerWord;  // words a side

// Digit values, one a byte, least significant in byte 0: integer word k
// holds the digits of 10^(8k) .. 10^(8k+7); fraction word k the fraction
// digits 8k+1 .. 8k+8, the first of them in byte 7. A fixed count of words
// a side lets them stay in registers.
template <long W>
struct digit_words {
  uint64_t ints[W + 1];  // the last one takes a carry
  uint64_t frac[W];
};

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

}  // namespace

bool sum_wide(const cmn_ty_decimal* a_dec, const cmn_ty_decimal* b_dec, bool negate_b, cmn_ty_decimal* result) {
  const plain a = scan(a_dec), b = scan(b_dec);
  return plain_text(a) && plain_text(b) && sum_words<kWords>(a, b, b.negative != negate_b, result);
}

void write_long(uint64_t int_low, uint64_t int_high, uint64_t frac_first, uint64_t frac_next, bool negative,
                cmn_ty_decimal* out) {
  digit_words<2> w = {{int_low, int_high, 1}, {frac_first, frac_next}};
  write_sum(w, negative, out);  // 33 digits: always written
}

}  // namespace cmn_dec_sum_words
