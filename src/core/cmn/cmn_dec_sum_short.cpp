// Addition and subtraction of plain decimal texts of at most 16 digits
// either side of the point, the usual figures: both texts are checked by
// one vector compare each, each operand becomes one 256-bit number of digit
// bytes (two 128-bit halves lined up with the point), the order of the
// magnitudes is one comparison, the sum one biased addition whose binary
// carries are the decimal carries, and the normal form is written with
// stores at computed places. Other plain texts take the word path.
#include <algorithm>

#include "core/cmn/cmn_dec_sum_int.h"

namespace cmn_dec_sum_words {
namespace {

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
  // The stores below cover the field from its start to 17 bytes past the
  // point at least: only the field's last 32 bytes need clearing first.
  char* t = out->text;
  constexpr long kCovered = 2 * kDigitsPerWord;
  clear_bytes(t + kCovered, kField - kCovered);
  t[0] = '-';
  const long at = negative ? 1 : 0;
  store_word(t + at, __builtin_bswap64(top << ((kWordBits - kDigitsPerWord * lead) & (kWordBits - 1))) + kZeros);
  // The low word's characters; when the high word did not lead they lie
  // past the point and are overwritten.
  store_word(t + at + lead, __builtin_bswap64(low) + kZeros);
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

constexpr u128 kBias = pair(kCarryBias, kCarryBias);
constexpr u128 kNines128 = pair(kNines, kNines);

// The sum of two narrow operands: their order by one comparison of the
// pairs, then one biased addition per half whose binary carries are the
// decimal carries.
void sum_narrow(const narrow& x, bool a_negative, const narrow& y, bool b_negative, cmn_ty_decimal* result) {
  const bool subtract = a_negative != b_negative;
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
  const bool negative = subtract && b_larger ? b_negative : a_negative;
  const u128 ints_sum = unbias(biased_ints), frac_sum = unbias(biased_frac);
  if (carry && !subtract)
    write_long(low_word(ints_sum), high_word(ints_sum), high_word(frac_sum), low_word(frac_sum), negative, result);
  else
    write_narrow(ints_sum, frac_sum, negative, result);
}

// Whether x is plain and short, in one test: a length n passes when
// n + kPad < kShapeLimit, that is when n <= 16, and a digit count less one
// when it is not negative. (A NUL within 16 + 1 + 16 bytes of the start is
// inside the field.)
constexpr unsigned long kShapeLimit = 32;
constexpr long kPad = kShapeLimit - 1 - kNarrowDigits;
static_assert(2 * kNarrowDigits - 1 < static_cast<long>(kShapeLimit) && (kShapeLimit & (kShapeLimit - 1)) == 0);

inline bool short_text(const plain& x) {
  const unsigned long shape = (x.int_len + kPad) | (x.frac_len + kPad) | (x.int_len + x.frac_len - 1);
  return shape < kShapeLimit && x.bytes[x.end] == '\0';
}

}  // namespace
}  // namespace cmn_dec_sum_words

long cmn_dec_sum(const cmn_ty_decimal* a_dec, const cmn_ty_decimal* b_dec, bool negate_b, cmn_ty_decimal* result) {
  using namespace cmn_dec_sum_words;
  // Each operand is taken to its words before the next is looked at: less
  // to keep at once. Nothing is written before both are read.
  const plain a = scan(a_dec);
  if (short_text(a)) {
    const narrow x = read_narrow(a);
    const plain b = scan(b_dec);
    if (short_text(b)) {
      sum_narrow(x, a.negative, read_narrow(b), b.negative != negate_b, result);
      return 0;
    }
  }
  if (sum_wide(a_dec, b_dec, negate_b, result)) return 0;
  return cmn_dec_sum_general(a_dec, b_dec, negate_b, result);
}
