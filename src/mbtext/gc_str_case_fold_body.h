// Where two blocks agree up to the case of ASCII letters, for the
// case-blind comparisons of NUL-terminated texts on the build's blocks
// (gc_str_case_plain_body.h, gc_str_case_dbcs_body.h): included by
// gc_str_scan16.cpp and gc_str_scan32.cpp after their `Blocks`.
//
// Bytes agree where they are the same, or where with bit 0x20 set in both
// they are the same lower-case letter. The constants, 32 bytes each, are
// read from memory as operands (the compiler would else build each one in
// a register from an integer, three instructions a constant); the upper
// cases of ASCII bytes that decide follow them, so that one address serves
// both.
constexpr struct PlainTables {
  alignas(32) int8_t fold[3][32];
  uint8_t upper[128];
  constexpr PlainTables() : fold(), upper() {
    for (int i = 0; i < 32; ++i) {
      fold[0][i] = 0x20;
      fold[1][i] = int8_t(0x80 - 'a'); // 'a'-'z' moved to the lowest signed bytes
      fold[2][i] = int8_t(-128 + 25);  // the highest of them
    }
    for (int c = 0; c < 128; ++c) upper[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
} kPlainTables;

// kPlainTables' address, taken once where it is used more than once.
inline const PlainTables* plainTables() {
  const PlainTables* t = &kPlainTables;
  __asm__("" : "+r"(t));
  return t;
}

// The build's block, as signed and as unsigned bytes.
using PlainWhole = int8_t __attribute__((vector_size(kWidth)));
using PlainWholeU = uint8_t __attribute__((vector_size(kWidth)));

// The block at p, which may run on past a NUL within p's page.
__attribute__((no_sanitize_address)) inline PlainWhole plainBlockAt(const uint8_t* p) {
  PlainWhole v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bit k set where byte k of the blocks x (of a) and y does not agree up to
// the case of ASCII letters or x has a NUL: where x's byte is a letter
// the bytes may differ in bit 0x20 alone, and the lowest of x's byte and
// the all-ones or zero of agreement is zero exactly at a stop.
inline uint32_t plainStopsOf(PlainWhole x, PlainWhole y) {
  using Bytes = PlainWhole;
  using Unsigned = PlainWholeU;
  const int8_t* k = plainTables()->fold[0];
  const Bytes bit = *reinterpret_cast<const Bytes*>(k);
  // The sum wraps, as unsigned bytes; it is compared as signed ones.
  const Bytes moved = Bytes(Unsigned(x | bit) + *reinterpret_cast<const Unsigned*>(k + 32));
  const Bytes notLetter = moved > *reinterpret_cast<const Bytes*>(k + 64);
  Bytes differ = (x ^ y) & ~(bit & ~notLetter);
  // Kept as it is: the compiler would else rebuild the test from blends.
  __asm__("" : "+x"(differ));
  const Unsigned agree = Unsigned(differ == Bytes{});
  const Unsigned low = Unsigned(x) < agree ? Unsigned(x) : agree;
  return Blocks::highs(typename Blocks::Vec(Bytes(low == Unsigned{})));
}

// The same for the blocks at a and at b.
__attribute__((no_sanitize_address)) inline uint32_t plainStopsAt(const uint8_t* a, const uint8_t* b) {
  return plainStopsOf(plainBlockAt(a), plainBlockAt(b));
}

// The offset of the lowest bit of a mask that has one, as a full register
// (the 32-bit count clears the upper half, which the compiler would else
// clear again).
inline size_t plainLowest(uint32_t m) {
  uint64_t i;
  __asm__("tzcnt %k1, %k0" : "=r"(i) : "r"(m) : "cc");
  return size_t(i);
}
