// Where two blocks agree up to the case of ASCII letters, for the
// case-blind comparisons of NUL-terminated texts on the build's blocks
// (gc_str_case_plain_body.h, gc_str_case_dbcs_body.h): included by
// gc_str_scan16.cpp and gc_str_scan32.cpp after their `Blocks`.
//
// Bytes agree where they are the same, or where with bit 0x20 set in both
// they are the same lower-case letter. The constants, 32 bytes each, are
// read from memory as operands (the compiler would else build each one in
// a register from an integer, three instructions a constant); the tables of
// the bytes that decide follow them, so that one address serves all.

// What a NUL gives in the tables below: -kBothEnd on a's side, kBothEnd on
// b's. A byte above 0x7F gives -1 and 0, so that no pair but two NULs sums
// to 0 without deciding.
constexpr int kBothEnd = 64;

constexpr struct PlainTables {
  alignas(32) int8_t fold[3][32];
  uint8_t upper[128];

  // The bytes at a stop, looked up on each side: a's byte gives its upper
  // case (above 0) where it is ASCII and not a NUL, else a number below 0;
  // b's byte minus its upper case (below 0), else one of at least 0. The
  // pair decides straight where a's entry is at least 0 and b's below 0
  // (one instruction on the sign of ~ua & ub), and then the sum of the two
  // is the result. Of the other pairs only two NULs sum to 0 (kBothEnd).
  int8_t upperA[256];
  int8_t upperB[256];
  constexpr PlainTables() : fold(), upper(), upperA(), upperB() {
    for (int i = 0; i < 32; ++i) {
      fold[0][i] = 0x20;
      fold[1][i] = int8_t(0x80 - 'a'); // 'a'-'z' moved to the lowest signed bytes
      fold[2][i] = int8_t(-128 + 25);  // the highest of them
    }
    for (int c = 0; c < 128; ++c) upper[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (int c = 0; c < 256; ++c) {
      const bool decides = c > 0 && c < 0x80;
      upperA[c] = int8_t(decides ? upper[c] : c == 0 ? -kBothEnd : -1);
      upperB[c] = int8_t(decides ? -upper[c] : c == 0 ? kBothEnd : 0);
    }
  }
} kPlainTables;

// Where the build may use BMI1 (Blocks::kBmi), tzcnt's carry tells a mask
// without bits and andn's sign two bytes that decide, each in one
// instruction.
constexpr bool kPlainBmi = Blocks::kBmi;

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

// Whether the n bytes at p lie within p's page (n a power of two), in one
// test: p's place in its page moved on by n - 1 has a bit above n's unless
// it wrapped past the page's end or p is at the page's very start. So
// false for a null p, and for one at a page's start.
template <size_t n>
inline bool plainFits(const uint8_t* p) {
  static_assert((n & (n - 1)) == 0 && n < kPage);
  return ((reinterpret_cast<uintptr_t>(p) + n - 1) & (kPage - n)) != 0;
}

// The offset of the lowest bit of a mask that has one, as a full register
// (the 32-bit count clears the upper half, which the compiler would else
// clear again).
inline size_t plainLowest(uint32_t m) {
  uint64_t i;
  __asm__("tzcnt %k1, %k0" : "=r"(i) : "r"(m) : "cc");
  return size_t(i);
}

// Whether the mask m has a bit; the offset of its lowest one in *i then.
inline bool plainFirst(uint32_t m, size_t* i) {
  if constexpr (kPlainBmi) {
    // In r8, which the entry no longer needs once a block is looked at
    // (left to itself the compiler moves the offset between registers on
    // the way past the first block).
    register uint64_t at __asm__("r8");
    bool none;
    __asm__("tzcnt %k2, %k0" : "=r"(at), "=@ccc"(none) : "r"(m));
    *i = size_t(at);
    return !none;
  }
  if (m == 0) return false;
  *i = plainLowest(m);
  return true;
}

// Whether the bytes ca (of a) and cb at a stop decide straight: both ASCII,
// neither a NUL (every character before them read the same in both
// texts). The result in *r then: the difference of their upper cases;
// else *r is 0 only for two NULs.
inline bool plainDecides(uint8_t ca, uint8_t cb, int* r) {
  const PlainTables* t = plainTables();
  int ua = t->upperA[ca];
  const int ub = t->upperB[cb];
  if constexpr (kPlainBmi) {
    // The sum first, by lea, then the test into a's entry.
    bool decides;
    __asm__("leal (%q1,%q3), %k0\n\tandn %k3, %k1, %k1" : "=&r"(*r), "+r"(ua), "=@ccs"(decides) : "r"(ub));
    return decides;
  }
  *r = ua + ub;
  return (~ua & ub) < 0;
}
