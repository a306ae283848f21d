// Body of the one-pass scan (gc_str_scan_int.h), written once for any block
// width: included by gc_str_scan16.cpp and gc_str_scan32.cpp inside an
// unnamed namespace after each defines `Blocks`:
//   Blocks::kWidth                bytes in a block (a power of two, at most 32)
//   Blocks::Vec                   one block
//   Blocks::load(p)               the block at p (any alignment)
//   Blocks::stopsOf(x, y)         zero bytes where blocks x and y differ or x has a NUL
//   Blocks::stops(a, b)           the same for the blocks at a and b (b's read as an operand)
//   Blocks::hasZero(x)            whether x has a zero byte
//   Blocks::lowest(x, y)          bytewise minimum
//   Blocks::zeros(x)              bit k set when byte k of x is zero
//   Blocks::alignedNuls(p)        the same for the NULs of the aligned block at p
//
// The texts are read as strcmp reads them: block by block up to the first
// byte where they differ or a ends (the stop). Different bytes there
// decide, whatever lies beyond; only where a text ends at the stop (equal
// texts, or one a prefix of the other) is the longer one measured on, for
// the difference of the lengths and the refusal of a text of 2 GiB or more.
// A block is read only while it lies within the page of its first byte, and
// only from a byte the text reaches (every byte before the stop is a byte of
// both texts), so nothing beyond either NUL's page is touched; bytes read
// past a NUL are never looked at (hence no address checks).

constexpr uintptr_t kPage = 4096;
constexpr size_t kWidth = Blocks::kWidth;
constexpr size_t kStep = 4 * kWidth;
// Three blocks, the head the case-blind bodies look at first.
constexpr size_t kHead = 3 * kWidth;

// The bits of an offset in a page above those of an offset in a step (read
// from memory as an operand of stepFits).
constexpr uintptr_t kStepBits = (kPage - 1) & ~uintptr_t(kStep - 1);

inline size_t toPageEnd(const uint8_t* p) { return kPage - (reinterpret_cast<uintptr_t>(p) & (kPage - 1)); }

// The zero bits of two blocks side by side (stops, or NULs of one text).
inline uint64_t stopBits(typename Blocks::Vec x, typename Blocks::Vec y) {
  return uint64_t(Blocks::zeros(x)) | uint64_t(Blocks::zeros(y)) << kWidth;
}

// The place of the lowest bit of m (not 0) as a full-width number: the
// builtin's int would be widened again by an instruction of its own.
inline size_t lowestBit(uint64_t m) {
  size_t k;
  __asm__("rep bsf %1, %0" : "=r"(k) : "r"(m) : "cc");
  return k;
}

// The place of the lowest bit of m in *k, false where m is 0: one
// instruction tells both (tzcnt's carry flag where the build may use BMI1,
// else bsf's zero flag; *k is left undefined for an m of 0).
inline bool lowestIn(uint32_t m, size_t* k) {
  bool none;
  size_t at;
  if constexpr (Blocks::kBmi)
    __asm__("tzcnt %k2, %k0" : "=r"(at), "=@ccc"(none) : "r"(m));
  else
    __asm__("bsf %k2, %k0" : "=r"(at), "=@ccz"(none) : "r"(m));
  *k = at;
  return !none;
}

// The stop bits of the blocks at a and b.
__attribute__((no_sanitize_address)) inline uint32_t stopsAt(const uint8_t* a, const uint8_t* b) {
  return Blocks::zeros(Blocks::stops(a, b));
}

// The same for blocks looked at once (outside a loop).
__attribute__((no_sanitize_address)) inline uint32_t stopsOnce(const uint8_t* a, const uint8_t* b) {
  return Blocks::zerosOnce(Blocks::stops(a, b));
}

// Where the texts first differ or a ends, looking from i on (every byte
// before i known equal and not NUL). Four blocks a step while both pages
// hold them, then single blocks, then the block that ends at the nearer
// page's end.
__attribute__((no_sanitize_address)) size_t firstStop(const uint8_t* a, const uint8_t* b, size_t i) {
  for (;;) {
    const size_t room = std::min(toPageEnd(a + i), toPageEnd(b + i));
    if (room >= kStep) {
      const size_t end = i + (room & ~(kStep - 1));
      do {
        const auto s0 = Blocks::stops(a + i, b + i), s1 = Blocks::stops(a + i + kWidth, b + i + kWidth);
        const auto s2 = Blocks::stops(a + i + 2 * kWidth, b + i + 2 * kWidth);
        const auto s3 = Blocks::stops(a + i + 3 * kWidth, b + i + 3 * kWidth);
        if (Blocks::hasZero(Blocks::lowest(Blocks::lowest(s0, s1), Blocks::lowest(s2, s3)))) {
          const uint64_t low = stopBits(s0, s1);
          if (low != 0) return i + size_t(__builtin_ctzll(low));
          return i + 2 * kWidth + size_t(__builtin_ctzll(stopBits(s2, s3)));
        }
        i += kStep;
      } while (i != end);
    } else if (room >= kWidth) {
      const size_t end = i + (room & ~(kWidth - 1));
      do {
        const uint32_t m = stopsAt(a + i, b + i);
        if (m != 0) return i + size_t(__builtin_ctz(m));
        i += kWidth;
      } while (i != end);
    } else if (i + room >= kWidth) {
      // The block that ends at the page's end: its first bytes were
      // already found equal and not NUL.
      const size_t back = kWidth - room;
      const uint32_t m = stopsAt(a + i - back, b + i - back) >> back;
      if (m != 0) return i + size_t(__builtin_ctz(m));
      i += room;
    } else {
      if (a[i] != b[i] || a[i] == 0) return i;
      ++i;
    }
  }
}

// Length of the text at p: its first bytes through aligned loads (an
// aligned block never crosses a page) up to kMeasured bytes, so that a
// text of a few blocks needs no call; the rest of a long text through
// strlen.
constexpr size_t kMeasured = 128;

__attribute__((no_sanitize_address)) size_t measure(const uint8_t* p) {
  const uintptr_t off = reinterpret_cast<uintptr_t>(p) & (kWidth - 1);
  const uint8_t* q = p - off;
  const uint32_t m = Blocks::alignedNuls(q) >> off;
  if (m != 0) return size_t(__builtin_ctz(m));
  for (size_t k = kWidth; k < kMeasured; k += kWidth) {
    const uint32_t next = Blocks::alignedNuls(q + k);
    if (next != 0) return (k - off) + size_t(__builtin_ctz(next));
  }
  return (kMeasured - off) + std::strlen(reinterpret_cast<const char*>(q + kMeasured));
}

// A text this long or longer is refused where its length is needed.
constexpr size_t kTooLong = size_t(INT32_MAX);

// A NUL of either text at the stop i: equal texts, or one a prefix of the
// other, whose result is the difference of the lengths (the longer text
// measured from i on); GC_E_ARG and 0 when either text has 2 GiB or more.
// The stop is i + off (off: where the block that holds it starts). b comes
// fourth, in the register GCStrcmp's caller puts it in, and i in one that
// holds no text (the compiler would else find the stop in b's register and
// copy b elsewhere first).
__attribute__((noinline)) int decideEnd(uint32_t* status, const uint8_t* a, size_t i, const uint8_t* b, size_t off) {
  i += off;
  const size_t la = a[i] != 0 ? i + measure(a + i) : i;
  const size_t lb = b[i] != 0 ? i + measure(b + i) : i;
  if ((la >= kTooLong) | (lb >= kTooLong)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  return int(int32_t(la) - int32_t(lb));
}

// Where a comparison's status goes: a word of its own, or the locale's
// (GCStrcmp's). The locale's is written as its field, so that the word's
// address is worked out only on the ways that hand it on.
struct StatusWord {
  uint32_t* word;
  void set(uint32_t v) const { *word = v; }
  uint32_t* at() const { return word; }
};

struct LocaleStatus {
  GCLocale* loc;
  void set(uint32_t v) const { loc->status = v; }
  uint32_t* at() const { return &loc->status; }
};

// The bytes ca = a[i] and cb = b[i] at a stop (where they differ or ca is
// a NUL): whether either is a NUL (the lengths decide then), ca, and
// -(ca < cb) in *below, the order of two different bytes being *below | 1.
// One comparison serves both (the lower byte taken by it), and no branch
// depends on the order, which texts in no order mispredict half the time.
// The bytes are read here, so that the registers of a, b and i, still
// needed where a NUL is found, are not taken for them.
inline bool nulAtStop(const uint8_t* a, const uint8_t* b, size_t i, size_t off, uint32_t* ca, int* below) {
  bool nul;
  uint32_t first, least;
  int under;
  __asm__("movzbl %[ma], %k[first]\n\t"
          "movzbl %[mb], %k[least]\n\t"
          "cmp %k[least], %k[first]\n\t"
          "cmovb %k[first], %k[least]\n\t"
          "sbb %k[under], %k[under]\n\t"
          "test %k[least], %k[least]"
          : [first] "=&r"(first), [least] "=&r"(least), [under] "=&r"(under), "=@ccz"(nul)
          : [ma] "m"(a[off + i]), [mb] "m"(b[off + i]));
  *ca = first;
  *below = under;
  return nul;
}

// The result at the stop off + i (off: where the block that holds it
// starts): two different bytes decide, as do two NULs (equal texts) short
// of 2 GiB (kShort: the stop is known to be); a NUL against another byte is
// decideEnd's.
template <bool kShort, class Status>
inline int decideStop(Status status, const uint8_t* a, const uint8_t* b, size_t i, size_t off = 0) {
  status.set(GC_OK);
  uint32_t ca;
  int below;
  if (__builtin_expect(!nulAtStop(a, b, i, off, &ca, &below), 1)) return below | 1;
  // Both NUL: a's byte is one, and b's is not above it (the result then
  // the 0 that tells it, the or's zero flag telling it too).
  int both = below;
  bool equal;
  __asm__("or %k[ca], %k[both]" : [both] "+r"(both), "=@ccz"(equal) : [ca] "r"(ca));
  if (equal && (kShort || i < kTooLong)) return both;
  return decideEnd(status.at(), a, i, b, off);
}

// The scan and the result from i on (the bytes before i equal, no NUL).
__attribute__((noinline)) int compareFrom(uint32_t* status, const uint8_t* a, const uint8_t* b, size_t i) {
  return decideStop<false>(StatusWord{status}, a, b, firstStop(a, b, i));
}

// Whether the step at i (four blocks) holds the stop, and where.
__attribute__((no_sanitize_address)) inline bool stepStops(const uint8_t* a, const uint8_t* b, size_t i, size_t* at) {
  const auto s0 = Blocks::stops(a + i, b + i), s1 = Blocks::stops(a + i + kWidth, b + i + kWidth);
  const auto s2 = Blocks::stops(a + i + 2 * kWidth, b + i + 2 * kWidth);
  const auto s3 = Blocks::stops(a + i + 3 * kWidth, b + i + 3 * kWidth);
  if (!Blocks::hasZero(Blocks::lowest(Blocks::lowest(s0, s1), Blocks::lowest(s2, s3)))) return false;
  const uint64_t low = stopBits(s0, s1);
  *at = low != 0 ? i + lowestBit(low) : i + 2 * kWidth + lowestBit(stopBits(s2, s3));
  return true;
}

// The stop among the `rest` bytes from i on (fewer than a step), where b's
// page ends: whole blocks, then the block that ends at the page's end (its
// first bytes compared again, the bytes before i being known equal and
// without NUL), byte by byte where that block would start before both
// texts. kNone where there is none.
constexpr size_t kNone = SIZE_MAX;

__attribute__((no_sanitize_address)) inline size_t stopBeforePageEnd(const uint8_t* a, const uint8_t* b, size_t i,
                                                                     size_t rest) {
  const size_t end = i + rest;
  for (; i + kWidth <= end; i += kWidth)
    if (const uint32_t m = stopsAt(a + i, b + i); m != 0) return i + lowestBit(m);
  if (i == end) return kNone;
  if (end >= kWidth) {
    const uint32_t m = stopsAt(a + end - kWidth, b + end - kWidth) >> (kWidth - (end - i));
    return m != 0 ? i + lowestBit(m) : kNone;
  }
  for (; i != end; ++i)
    if (a[i] != b[i] || a[i] == 0) return i;
  return kNone;
}

// Where the texts first differ or a ends, from i on where a's blocks are
// aligned to a step (every byte before i equal and without NUL): a's steps
// never cross a page, b's are taken whole up to its page's end; the bytes
// before that end are looked at first, and where they hold no stop b goes
// on into the next page, so the step across it can be read.
__attribute__((no_sanitize_address)) inline size_t alignedStop(const uint8_t* a, const uint8_t* b, size_t i) {
  size_t at;
  for (;;) {
    // The bytes from b + i to its page's end, 0 at a page's start (where
    // a whole step fits).
    const uintptr_t room = -reinterpret_cast<uintptr_t>(b + i);
    for (const size_t end = i + (room & kStepBits); i != end; i += kStep)
      if (stepStops(a, b, i, &at)) return at;
    if (const size_t rest = room & (kStep - 1); rest != 0)
      if (at = stopBeforePageEnd(a, b, i, rest); at != kNone) return at;
    // The step from b's page's start, or across its end where the bytes
    // before it hold no stop.
    if (stepStops(a, b, i, &at)) return at;
    i += kStep;
  }
}

// Texts equal and without NUL through their first step: the scan on from
// where a's steps are aligned (some bytes of the first step read again).
__attribute__((noinline)) int compareOn(uint32_t* status, const uint8_t* a, const uint8_t* b) {
  const size_t aligned = kStep - (reinterpret_cast<uintptr_t>(a) & (kStep - 1));
  return decideStop<false>(StatusWord{status}, a, b, alignedStop(a, b, aligned));
}

// Both texts' first step lies within their pages: its blocks looked at one
// by one (texts of a few blocks stop among them), the stop among them
// deciding, else the scan going on after them. Each block's stop is decided
// where it is found (its offset a part of the addresses read there).
template <class Status>
__attribute__((no_sanitize_address)) inline int compareStep(Status status, const uint8_t* a, const uint8_t* b) {
  size_t i;
  // The way through for texts that stop in the first block is laid out
  // straight (each branch taken costs time).
  if (__builtin_expect(lowestIn(stopsOnce(a, b), &i), 1)) return decideStop<true>(status, a, b, i);
  if (lowestIn(stopsOnce(a + kWidth, b + kWidth), &i)) return decideStop<true>(status, a, b, i, kWidth);
  if (lowestIn(stopsOnce(a + 2 * kWidth, b + 2 * kWidth), &i)) return decideStop<true>(status, a, b, i, 2 * kWidth);
  if (lowestIn(stopsOnce(a + 3 * kWidth, b + 3 * kWidth), &i)) return decideStop<true>(status, a, b, i, 3 * kWidth);
  return compareOn(status.at(), a, b);
}

// What a missing text is read as: no characters.
constexpr uint8_t kNoText[1] = {0};

// False for a null p, and for a p at a page's very start: the step at p
// lies within p's page (the offset of p - 1 in its page below the last
// step's, some of its bits from kStepBits clear).
inline bool stepFits(const uint8_t* p) {
  const uintptr_t before = reinterpret_cast<uintptr_t>(p) - 1;
  if constexpr (Blocks::kBmi) {
    // andn: the bits of kStepBits clear in p - 1, in one instruction that
    // sets the zero flag (the bits read from memory as its operand).
    bool full;
    uintptr_t clear;
    __asm__("andn %[bits], %[before], %[clear]"
            : [clear] "=r"(clear), "=@ccz"(full)
            : [before] "r"(before), [bits] "m"(kStepBits));
    return !full;
  } else {
    return (before & (kPage - 1)) < kStepBits;
  }
}

// Texts that stepFits turned away: a missing text read as an empty one;
// where both first blocks lie within their pages, they and the next whole
// blocks of the first step before the nearer page's end looked at one by
// one, the stop among them deciding; else the scan from where they end.
__attribute__((noinline, no_sanitize_address)) int compareElsewhere(uint32_t* status, const uint8_t* a,
                                                                    const uint8_t* b) {
  if (a == nullptr) a = kNoText;
  if (b == nullptr) b = kNoText;
  // The offset of the text nearer its page's end.
  const size_t nearer =
      std::max(reinterpret_cast<uintptr_t>(a) & (kPage - 1), reinterpret_cast<uintptr_t>(b) & (kPage - 1));
  if (nearer > kPage - kWidth) return compareFrom(status, a, b, 0);
  size_t k;
  if (lowestIn(stopsAt(a, b), &k)) return decideStop<true>(StatusWord{status}, a, b, k);
  const size_t room = std::min(kPage - nearer, kStep);
  size_t i = kWidth;
  for (; i + kWidth <= room; i += kWidth)
    if (lowestIn(stopsAt(a + i, b + i), &k)) return decideStop<true>(StatusWord{status}, a, b, k, i);
  return compareFrom(status, a, b, i);
}

// The comparison of two NUL-terminated texts by value (as measuring both
// and comparing their bytes: negative, 0 or positive, a proper prefix
// giving the difference of the lengths), its status in *status: GC_OK, or
// GC_E_ARG with the result 0 where a text of 2 GiB or more ends at the
// stop or is measured from it.
template <class Status>
inline int compare(Status status, const uint8_t* a, const uint8_t* b) {
  if (__builtin_expect(stepFits(a), 1) && __builtin_expect(stepFits(b), 1)) return compareStep(status, a, b);
  return compareElsewhere(status.at(), a, b);
}

// Whether GCStrcmp by value (flags 0) on this build compares the texts
// itself: both NUL-terminated, in a given locale (every other call goes on
// to gcStrcmpOther).
inline bool byValueTerminated(const GCLocale* loc, int32_t len1, int32_t len2) {
  return ((len1 & len2) < 0) & (loc != nullptr);
}

// The comparison with kGCStrTooLong for a refusal
// (either way, as gcStrExactReads chooses).
inline int compareOrTooLong(const uint8_t* a, const uint8_t* b) {
  uint32_t status = GC_OK;
  const int r = gcStrExactReads ? gcStrCompareExact(a, b, &status) : compare(StatusWord{&status}, a, b);
  return status == GC_OK ? r : kGCStrTooLong;
}
