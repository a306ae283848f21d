// Decimal integers in the kept reader's commonest form, read without the
// token loop: white space, a one-byte sign, ASCII digits, then the end of
// the text or a byte that ends the number. Anything else (a thousands
// separator, wider characters, a value past the limit) is left to the full
// reader, which reads the text again from its start.
#pragma once

#include <cstdint>
#include <cstring>

#include "mbtext/gc_strto_int.h"

namespace gcstrto {

constexpr uint64_t kDigitOnes = 0x0101010101010101ull;
constexpr uint64_t kDigitHigh = 0x8080808080808080ull;
constexpr uint64_t kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The run of ASCII digits at the start of the up to eight bytes of w (memory
// order, the first byte lowest): its length and value.
inline int asciiDigitRun(uint64_t w, uint64_t* value) {
  const uint64_t d = w - kDigitOnes * '0';
  // A byte is no digit when it is below '0' or above '9'; only the first
  // such byte counts (borrows and carries change nothing before it).
  const uint64_t bad = (d | (w + kDigitOnes * (0x80 - '9' - 1))) & kDigitHigh;
  const int n = bad ? __builtin_ctzll(bad) >> 3 : 8;
  if (n == 0) return 0;
  // The n digits moved to the top bytes, zeros before them; then pairs,
  // fours and eights of digits.
  uint64_t v = d << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = ((v * (1 + (100ull << 16))) >> 16) & 0x0000FFFF0000FFFFull;
  v = (v * (1 + (10000ull << 32))) >> 32;
  *value = v;
  return n;
}

// The up to eight bytes from p before stop (n of them, 0 < n), in memory
// order, zeros after the last: no byte at or past stop is read.
inline uint64_t wordBefore(const char* p, const char* stop) {
  uint64_t w = 0;
  const ptrdiff_t n = stop - p;
  std::memcpy(&w, p, n >= 8 ? 8 : size_t(n));
  return w;
}

// Whether t reads plain decimal digits in line: no digit mapping, ASCII
// digits, every one of them a one-byte character no other test takes.
inline bool quickReadable(const TokenReader& t) { return t.flags == 0 && t.zero == '0' && t.plain == 0x3FF; }

// What quickDecimal read: the number's value and end, or a null end when
// the text is left to the full reader.
struct QuickLong {
  long value;
  const char* end;
};
constexpr QuickLong kNotQuick{0, nullptr};

// A signed decimal number of the text's length (above 0) as the full
// reader reads it with t (quickReadable), when the text has the common form.
inline QuickLong quickDecimal(const TokenReader& t, const char* text, int32_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const stop = p + length;
  auto oneByte = [&t](unsigned char c) { return t.lens.lead[c] <= 1; };
  unsigned c = *p;
  bool negative = false;
  if (c - '0' >= 10) {
    if (!oneByte(c)) return kNotQuick;
    if (tokenSpace(&t, c)) { // one run of white space before the number
      do {
        if (++p == stop) return kNotQuick;
        c = *p;
        if (!oneByte(c)) return kNotQuick;
      } while (tokenSpace(&t, c));
    }
    if (c - '0' >= 10) { // a sign, then a digit
      if (t.n1 != 0 && c == static_cast<unsigned char>(t.cmps1[0])) {
        if (t.n1 != 1) return kNotQuick;
      } else if (t.n2 != 0 && c == static_cast<unsigned char>(t.cmps2[0])) {
        if (t.n2 != 1) return kNotQuick;
        negative = true;
      } else {
        return kNotQuick;
      }
      if (++p == stop || (c = *p) - '0' >= 10) return kNotQuick;
    }
  }
  // Up to nine digits, which cannot pass either limit; a tenth is left to
  // the full reader, which finds where a value past the limit stops.
  long v = long(c - '0');
  for (int digits = 1;; ++digits) {
    if (++p == stop) return {negative ? -v : v, reinterpret_cast<const char*>(p)};
    c = *p;
    if (c - '0' >= 10) break;
    if (digits == 9) return kNotQuick;
    v = v * 10 + long(c - '0');
  }
  // The byte after the digits ends the number unless it is wider, the
  // thousands separator or read as a digit of its own.
  if (!oneByte(c) || (t.cmpc1 && c == static_cast<unsigned char>(*t.cmpc1)) || unsigned(t.digits[c]) < 10)
    return kNotQuick;
  return {negative ? -v : v, reinterpret_cast<const char*>(p)};
}

}  // namespace gcstrto
