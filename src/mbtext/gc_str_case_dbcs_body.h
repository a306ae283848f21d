// Body of the case-blind comparison of two NUL-terminated texts in a
// double-byte page whose ASCII bytes may be trail bytes: included by
// gc_str_case_scan_body.h after its helpers.
//
// The texts are read only as far as the first byte that does not agree (the
// same byte in both, or ASCII letters of the same upper case) or ends a, as
// strcasecmp reads them. A byte that differs between the texts agrees only
// where it is no trail byte: where the run of lead bytes before it is even.
// The first block decides short texts without more; the head's next blocks
// look their lead bytes up only where a byte that differs right after one
// above 0x7F is their first stop (or the first block had such a byte), with
// the state carried from the block before or found from the text's start;
// past the head, windows of two blocks are passed over on one test where
// they are the same byte for byte, until one is not: from there on every
// window is compared up to case at once, its trail bytes found from its lead
// bytes and the state carried from the window before. At the stop, two ASCII
// bytes decide, and so does a lead byte against an ASCII byte (characters of
// different lengths); a NUL of one text leaves it to the lengths (the other
// text measured from there, 2 GiB or more refused); any other byte above
// 0x7F there, or a trail byte that differs, leaves it to the whole
// comparison (gcStrCompareIgnoringCaseTerminated).

// Constants of caseAgreeing, read from memory as operands (the compiler
// would else build each in registers, three instructions apiece).
struct alignas(32) CaseConsts {
  int8_t bit[32];      // 0x20, the bit between an ASCII letter's cases
  int8_t bias[32];     // 'a'..'z' (with the bit) moved to -128..-103
  int8_t below[32];    // -102: below it, a letter
};
constexpr CaseConsts kCaseConsts = [] {
  CaseConsts c{};
  for (int i = 0; i < 32; ++i) {
    c.bit[i] = 0x20;
    c.bias[i] = int8_t(0x80 - 'a');
    c.below[i] = int8_t(-128 + 26);
  }
  return c;
}();

inline const CaseConsts* caseConsts() {
  const CaseConsts* p = &kCaseConsts;
  __asm__("" : "+r"(p));
  return p;
}

using CaseBytes = int8_t __attribute__((vector_size(kWidth)));
using CaseUBytes = uint8_t __attribute__((vector_size(kWidth)));
using CaseVec = typename Blocks::Vec;

inline CaseBytes caseBytesOf(const int8_t* p) {
  CaseBytes v;
  std::memcpy(&v, p, kWidth);
  return v;
}

// The block at p as an operand: the compiler may read it where it is used
// (Blocks::load holds a block in a register).
using CaseBytesAnywhere = int8_t __attribute__((vector_size(kWidth), aligned(1), may_alias));
__attribute__((always_inline, no_sanitize_address)) inline CaseBytes caseBytesAt(const uint8_t* p) {
  return *reinterpret_cast<const CaseBytesAnywhere*>(p);
}

// 0xFF at each byte where x and y are the same (same: 0xFF there), or
// ASCII letters that differ only in case; else 0.
inline CaseBytes caseAgreeing(CaseBytes bx, CaseBytes by, CaseBytes same, const CaseConsts* k) {
  const CaseBytes bit = caseBytesOf(k->bit);
  const CaseBytes flipped = (bx ^ by) == bit;
  // The sum wraps as bytes do (unsigned: no overflow).
  const auto moved = CaseBytes(CaseUBytes(bx | bit) + CaseUBytes(caseBytesOf(k->bias)));
  const CaseBytes letter = caseBytesOf(k->below) > moved;
  return same | (flipped & letter);
}

// Bit k set where byte k of x is a lead byte of the page cp: by its two
// ranges where GCObj::leadRanges holds them (kRanged, its leadRanged;
// constants read from memory as operands), else by the nibble table.
template <bool kRanged>
inline uint32_t leadsOf(CaseVec x, const GCObj* cp) {
  if (!kRanged) return Blocks::leads(x, cp->leadNibbles);
  const auto outside = [&x, cp](int r) {
    const CaseBytes moved = CaseBytes(CaseUBytes(CaseBytes(x)) + CaseUBytes(caseBytesOf(cp->leadRanges[2 * r])));
    return moved > caseBytesOf(cp->leadRanges[2 * r + 1]);
  };
  return ~Blocks::highs(CaseVec(outside(0) & outside(1))) & kAllOfBlock;
}

inline uint32_t leadsIn(CaseVec x, const GCObj* cp) {
  return cp->leadRanged ? leadsOf<true>(x, cp) : leadsOf<false>(x, cp);
}

// Bit k set where byte k of x is zero, or where the mask m is 0 there.
inline uint32_t stopsWhere(CaseVec x, CaseBytes m) { return Blocks::zeros(Blocks::lowest(x, CaseVec(m))); }

// The bits of two blocks side by side.
inline uint64_t pairBits(uint32_t first, uint32_t second) { return first | uint64_t(second) << kWidth; }

// The bits up to and including the lowest of stops, all where there is none.
inline uint64_t upToFirst(uint64_t stops) { return stops == 0 ? ~0ull : stops ^ (stops - 1); }

// The bits of a window of n bytes.
template <size_t n>
constexpr uint64_t kAllOf = n == 64 ? ~0ull : (1ull << n) - 1;

constexpr uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;

// The trail bytes of a window of n bytes (leads: its lead bytes; carry:
// its byte 0 is a trail byte), lead bytes among them, with whether the
// byte after the window is one (*next). A lead byte that is no trail byte
// starts a run of lead bytes counted from it (starts): shifted on by one
// and with every odd bit set, less the starts, the bits of a run counted
// from an even bit borrow through it, so that after the odd bits are
// flipped back each byte after a character's lead byte is set, and the
// bytes of the runs other than those lead bytes; the runs themselves
// flipped out leave the trail bytes.
template <size_t n>
inline uint64_t windowTrails(uint64_t leads, uint64_t carry, uint64_t* next) {
  const uint64_t starts = leads & ~carry;
  const uint64_t code = (((starts << 1) | kOddBits) - starts) ^ kOddBits;
  *next = (code & leads) >> (n - 1) & 1;
  return (code ^ (leads | carry)) & kAllOf<n>;
}

// Whether byte i of a is a trail byte, as far as the scan knows it: from
// the window before (known), else counted back.
struct TrailState {
  uint64_t trail = 0;
  bool known = false;
};

// How a pass finds a block's lead bytes: by one range compare where
// GCObj::leadRanges holds one range twice, by two where it holds two, else
// by the nibble table.
enum class LeadWay { one, two, nibbles };

// Whether the page's lead bytes are one range (held twice): a range's
// bias and bound side by side at the end of the one row and the start of
// the next, the two ranges compared in one test.
inline bool oneLeadRange(const GCObj* cp) {
  uint16_t first, second;
  std::memcpy(&first, &cp->leadRanges[0][31], 2);
  std::memcpy(&second, &cp->leadRanges[2][31], 2);
  return first == second;
}

// The constants of a pass's window step, held in registers through it:
// caseAgreeing's, and of each lead-byte range the bias that moves its first
// byte to -128 and the byte below which a byte so moved lies in it.
struct WindowConsts {
  CaseBytes bit, bias, below, zero;
  CaseBytes leadBias[2], leadBelow[2];
};

template <LeadWay kWay>
inline WindowConsts windowConsts(const GCObj* cp) {
  const CaseConsts* c = caseConsts();
  WindowConsts k{caseBytesOf(c->bit), caseBytesOf(c->bias), caseBytesOf(c->below), CaseBytes{}, {}, {}};
  if (kWay != LeadWay::nibbles) {
    for (int r = 0; r < 2; ++r) {
      k.leadBias[r] = caseBytesOf(cp->leadRanges[2 * r]);
      k.leadBelow[r] = caseBytesOf(cp->leadRanges[2 * r + 1]) + 1; // at most 0: no overflow
    }
  }
  return k;
}

// Bit k set where byte k of x is a lead byte of the page cp.
template <LeadWay kWay>
inline uint32_t leadBitsOf(CaseVec x, const WindowConsts& k, const GCObj* cp) {
  if (kWay == LeadWay::nibbles) return Blocks::leads(x, cp->leadNibbles);
  const auto inside = [&x, &k](int r) {
    return k.leadBelow[r] > CaseBytes(CaseUBytes(CaseBytes(x)) + CaseUBytes(k.leadBias[r]));
  };
  if (kWay == LeadWay::one) return Blocks::highs(CaseVec(inside(0)));
  return Blocks::highs(CaseVec(inside(0) | inside(1)));
}

// Zero at each byte of x that agrees with y's (s: x ^ y): the same byte, or
// ASCII letters that differ in bit 0x20 alone; else not.
inline CaseBytes disagreeing(CaseBytes x, CaseBytes s, const WindowConsts& k) {
  CaseBytes letter = k.below > CaseBytes(CaseUBytes(x | k.bit) + CaseUBytes(k.bias));
  // Kept a plain mask: the compiler would else make a blend of the two.
  __asm__("" : "+x"(letter));
  return s & ~(letter & k.bit);
}

// The trail bytes of a window whose last byte is at bit last (leads: its
// lead bytes; carry: its byte 0 is a trail byte), with bits past last, and
// whether the byte after its last is one (*next); as windowTrails.
inline uint64_t trailsUpTo(uint64_t leads, uint64_t carry, size_t last, uint64_t* next) {
  uint64_t marked = leads | carry;
  // Kept apart from the next line: the compiler would else clear the carry
  // out of the lead bytes by a mask of its own (two instructions more).
  __asm__("" : "+r"(marked));
  const uint64_t starts = marked ^ carry;
  const uint64_t code = (((starts << 1) | kOddBits) - starts) ^ kOddBits;
  // The lead bytes that start characters (the starts where the carry takes
  // byte 0, whose code is then clear): the lead bytes no longer needed.
  *next = (code & starts) >> last & 1;
  return code ^ marked;
}

using CaseWords = uint16_t __attribute__((vector_size(kWidth)));

// Bytes of x ^ y that are 0 or 0x20 alone, bit 0x20 moved up to their top
// bit (one shift of the block's 16-bit words: no bit crosses into the next
// byte's top).
inline CaseVec caseBitUp(CaseBytes s) { return CaseVec(CaseWords(s) << 2); }

// The bytes a pass looks at in one step: two blocks.
constexpr size_t kWindow = 2 * kWidth;

// The outcome of a window step where the window holds no stop.
constexpr size_t kWindowPasses = kWindow;

// Of the bytes of a window (the blocks x0 and x1 of a, its first back
// bytes left out) that differ between the texts (differ), those that are
// trail bytes; trail: whether the window's first byte (after back) is a
// trail byte, then whether the byte after the window is one.
template <LeadWay kWay>
__attribute__((always_inline, no_sanitize_address)) inline uint64_t windowTrailsAmong(CaseVec x0, CaseVec x1,
                                                                                      uint64_t differ, size_t back,
                                                                                      const GCObj* cp,
                                                                                      const WindowConsts& k,
                                                                                      uint64_t& trail) {
  const uint64_t all = kAllOf<kWindow> >> back, last = kWindow - 1 - back;
  if (kWay == LeadWay::nibbles && kWidth == 16) {
    // Without a byte shuffle the lead bytes are looked up one by one: only
    // where a byte that differs follows one above 0x7F (a trail byte
    // follows a lead byte), or the window's last byte is above 0x7F.
    const uint64_t highs = pairBits(Blocks::highs(x0), Blocks::highs(x1)) >> back;
    if (((highs << 1 | trail) & differ & all) == 0 && (highs >> last & 1) == 0) {
      trail = 0;
      return 0;
    }
  }
  uint64_t next = 0;
  const uint64_t leads = pairBits(leadBitsOf<kWay>(x0, k, cp), leadBitsOf<kWay>(x1, k, cp)) >> back;
  const uint64_t wrong = trailsUpTo(leads, trail, last, &next) & differ & all;
  trail = next;
  return wrong;
}

// dbcsWindowStop where the window holds a stop (a byte from back on that
// does not agree or is a NUL of a), from its blocks x0 and x1, their
// bytes' differences from b's (s0, s1) and those of them that do not
// agree (r0, r1): the stop's offset from the window's start plus back, or
// kCaseTrailStop where a byte that differs up to it is a trail byte (trail:
// whether the byte at back is one).
template <LeadWay kWay>
__attribute__((always_inline)) inline size_t windowStopsOf(CaseVec x0, CaseVec x1, CaseBytes s0, CaseBytes s1,
                                                           CaseBytes r0, CaseBytes r1, size_t back, const GCObj* cp,
                                                           const WindowConsts& k, uint64_t trail) {
  const uint64_t agree = pairBits(Blocks::highs(CaseVec(r0 == k.zero)), Blocks::highs(CaseVec(r1 == k.zero)));
  const uint64_t same = pairBits(Blocks::highs(CaseVec(s0 == k.zero)), Blocks::highs(CaseVec(s1 == k.zero)));
  const uint64_t stops = (~agree | pairBits(Blocks::zeros(x0), Blocks::zeros(x1))) >> back & kAllOf<kWindow> >> back;
  const uint64_t wrong = windowTrailsAmong<kWay>(x0, x1, ~same >> back, back, cp, k, trail);
  const uint64_t any = stops | wrong;
  if ((wrong & (any ^ (any - 1))) != 0) return kCaseTrailStop;
  return size_t(__builtin_ctzll(stops));
}

// The same out of line (the pass's loops keep their registers).
template <LeadWay kWay>
__attribute__((noinline)) size_t dbcsWindowStops(CaseVec x0, CaseVec x1, CaseBytes s0, CaseBytes s1, CaseBytes r0,
                                                 CaseBytes r1, size_t back, const GCObj* cp, uint64_t trail) {
  return windowStopsOf<kWay>(x0, x1, s0, s1, r0, r1, back, cp, windowConsts<kWay>(cp), trail);
}

// The exact step: the two blocks at a + at and b + at (both within their
// pages), of which the first back bytes were looked at before. From there
// on: kWindowPasses where every byte agrees, none is a NUL of a and none
// that differs between the texts is a trail byte; else the offset from
// at + back of the first byte that does not agree or is a NUL of a, or
// kCaseTrailStop where a byte that differs up to it is a trail byte.
// trail: whether byte at + back is a trail byte, then whether the byte
// after the window is one. kStopsInline: a stop worked out in line (where
// the step is taken once).
template <LeadWay kWay, bool kStopsInline = false>
__attribute__((always_inline, no_sanitize_address)) inline size_t dbcsWindowStop(const uint8_t* a, const uint8_t* b,
                                                                                ptrdiff_t at, size_t back,
                                                                                const GCObj* cp,
                                                                                const WindowConsts& k,
                                                                                uint64_t& trail) {
  const CaseVec x0 = Blocks::load(a + at), x1 = Blocks::load(a + at + kWidth);
  const CaseBytes s0 = CaseBytes(x0) ^ caseBytesAt(b + at), s1 = CaseBytes(x1) ^ caseBytesAt(b + at + kWidth);
  const CaseBytes r0 = disagreeing(CaseBytes(x0), s0, k), r1 = disagreeing(CaseBytes(x1), s1, k);
  if (__builtin_expect(Blocks::anySet(CaseVec(r0 | r1 | (CaseBytes(Blocks::lowest(x0, x1)) == k.zero))), 0)) {
    const size_t stop = kStopsInline ? windowStopsOf<kWay>(x0, x1, s0, s1, r0, r1, back, cp, k, trail)
                                     : dbcsWindowStops<kWay>(x0, x1, s0, s1, r0, r1, back, cp, trail);
    // A window with a stop ends the pass (the bytes before back agree).
    if (stop == kWindowPasses) __builtin_unreachable();
    return stop;
  }
  // Every byte agrees: one that differs differs in bit 0x20 alone.
  const uint64_t differ = pairBits(Blocks::highs(caseBitUp(s0)), Blocks::highs(caseBitUp(s1))) >> back;
  return windowTrailsAmong<kWay>(x0, x1, differ, back, cp, k, trail) != 0 ? kCaseTrailStop : kWindowPasses;
}

// The bytes from i to the nearer of the two texts' page ends (from the
// bytes before each page end: fewer instructions than toPageEndOf).
inline size_t roomAt(const uint8_t* a, const uint8_t* b, size_t i) {
  const uintptr_t before = std::min(~reinterpret_cast<uintptr_t>(a + i) & (kPage - 1),
                                    ~reinterpret_cast<uintptr_t>(b + i) & (kPage - 1));
  return size_t(before) + 1;
}

// Whether the two blocks at a + at and b + at are the same byte for byte,
// without a NUL (one test).
__attribute__((always_inline, no_sanitize_address)) inline bool sameWindow(const uint8_t* a, const uint8_t* b,
                                                                           ptrdiff_t at) {
  const CaseVec x0 = Blocks::load(a + at), x1 = Blocks::load(a + at + kWidth);
  const CaseBytes same = (CaseBytes(x0) == caseBytesAt(b + at)) & (CaseBytes(x1) == caseBytesAt(b + at + kWidth));
  return !Blocks::hasZero(Blocks::lowest(Blocks::lowest(x0, x1), CaseVec(same)));
}

// The same for the two windows from at (one test).
__attribute__((always_inline, no_sanitize_address)) inline bool sameWindows(const uint8_t* a, const uint8_t* b,
                                                                            ptrdiff_t at) {
  const CaseVec x0 = Blocks::load(a + at), x1 = Blocks::load(a + at + kWidth);
  const CaseVec x2 = Blocks::load(a + at + 2 * kWidth), x3 = Blocks::load(a + at + 3 * kWidth);
  const CaseBytes same = (CaseBytes(x0) == caseBytesAt(b + at)) & (CaseBytes(x1) == caseBytesAt(b + at + kWidth)) &
                         (CaseBytes(x2) == caseBytesAt(b + at + 2 * kWidth)) &
                         (CaseBytes(x3) == caseBytesAt(b + at + 3 * kWidth));
  const CaseVec low = Blocks::lowest(Blocks::lowest(x0, x1), Blocks::lowest(x2, x3));
  return !Blocks::hasZero(Blocks::lowest(low, CaseVec(same)));
}

// The pass once a window has differed in more than its bytes (from i, at
// least a window into the texts; trail: whether byte i is a trail byte):
// every window takes the exact step, two blocks a step while both lie
// within their pages, then the window that ends at the nearer page's end.
// The first stop from i on, kCaseTrailStop as dbcsWindowStop gives it.
template <LeadWay kWay>
__attribute__((no_sanitize_address)) size_t dbcsFoldFrom(const uint8_t* a, const uint8_t* b, size_t i,
                                                         const GCObj* cp, uint64_t trail) {
  const WindowConsts k = windowConsts<kWay>(cp);
  for (;;) {
    const size_t room = roomAt(a, b, i);
    if (room >= kWindow) {
      // Counted up to 0, the windows read back from where they end (one
      // instruction less a step).
      const size_t count = room & ~(kWindow - 1);
      const uint8_t* const ea = a + i + count;
      const uint8_t* const eb = b + i + count;
      ptrdiff_t j = -ptrdiff_t(count);
      do {
        const size_t at = dbcsWindowStop<kWay>(ea, eb, j, 0, cp, k, trail);
        if (at != kWindowPasses) return at == kCaseTrailStop ? at : i + count - size_t(-j) + at;
        j += kWindow;
      } while (j != 0);
      i += count;
    } else {
      const size_t back = kWindow - room;
      const size_t at = dbcsWindowStop<kWay>(a, b, ptrdiff_t(i - back), back, cp, k, trail);
      if (at != kWindowPasses) return at == kCaseTrailStop ? at : i + at;
      i += room;
    }
  }
}

// The first stop from i on (every byte before it agreeing, no NUL among
// them, each byte that differs between the texts there a character start;
// i > 0 or a's first block not within its page), kCaseTrailStop where a
// byte that differs up to it is a trail byte. Windows of two blocks the
// same in both texts and without a NUL are passed over on one test, while
// both lie within their pages and then the window that ends at the nearer
// page's end; the first window that is not takes the exact step, its trail
// bytes counted back where the state st does not hold them, and from there
// on every window does (dbcsFoldFrom). Within a window of the texts' start,
// single blocks, the block that ends at the page's end, then single bytes
// (before a page with less than a block before it). Bytes read past a NUL
// within its page are never looked at.
template <LeadWay kWay>
__attribute__((always_inline, no_sanitize_address)) inline size_t dbcsStopFrom(const uint8_t* a, const uint8_t* b,
                                                                              size_t i, const GCObj* cp,
                                                                              TrailState st) {
  constexpr bool kRanged = kWay != LeadWay::nibbles;
  const uint8_t* nib = cp->leadNibbles;
  for (;;) {
    const size_t room = roomAt(a, b, i);
    size_t back = 0;
    if (room >= kWindow) {
      // The first window on its own (texts that differ soon after the
      // head meet no more tests than that), then two a test (counted up to
      // 0, read back from where they end: one instruction less a step),
      // then one. One offset for both texts (the compiler would else step
      // a pointer into each as well, or keep them for after the loops).
      const size_t end = i + (room & ~(kWindow - 1));
      if (sameWindow(a, b, ptrdiff_t(i))) {
        st.known = false;
        const size_t pairs = (room - kWindow) & ~(2 * kWindow - 1);
        const uint8_t* const ea = a + i + kWindow + pairs;
        const uint8_t* const eb = b + i + kWindow + pairs;
        ptrdiff_t j = -ptrdiff_t(pairs);
        while (j != 0 && sameWindows(ea, eb, j)) j += 2 * kWindow;
        i += kWindow + pairs - size_t(-j);
        __asm__("" : "+r"(i));
        while (i != end && sameWindow(a, b, ptrdiff_t(i))) {
          i += kWindow;
          __asm__("" : "+r"(i));
        }
        __asm__("" : "+r"(i));
        if (i == end) continue;
      }
    } else if (i + room >= kWindow) {
      back = kWindow - room;
      if (sameWindow(a, b, ptrdiff_t(i - back))) {
        st.known = false;
        i += room;
        continue;
      }
    } else {
      st.known = false;
      if (room >= kWidth) {
        const auto x = Blocks::load(a + i), y = Blocks::load(b + i);
        const uint32_t m = Blocks::zeros(caseStops(x, y));
        if (!windowStarts(a, nib, i, Blocks::equal(x, y), Blocks::highs(x), m, kAllOfBlock,
                          [&] { return uint64_t(leadsOf<kRanged>(x, cp)); }))
          return kCaseTrailStop;
        if (m != 0) return i + size_t(__builtin_ctz(m));
        i += kWidth;
      } else if (i + room >= kWidth) {
        const size_t from = kWidth - room;
        const auto x = Blocks::load(a + i - from), y = Blocks::load(b + i - from);
        const uint32_t m = Blocks::zeros(caseStops(x, y)) >> from;
        // The block's bytes before i were looked at before.
        if (!windowStarts(a, nib, i, Blocks::equal(x, y) >> from, Blocks::highs(x) >> from, m,
                          kAllOfBlock >> from, [&] { return uint64_t(leadsOf<kRanged>(x, cp) >> from); }))
          return kCaseTrailStop;
        if (m != 0) return i + size_t(__builtin_ctz(m));
        i += room;
      } else {
        if (a[i] != b[i] && i > 0 && a[i - 1] >= 0x80 && trailAt(a, nib, i)) return kCaseTrailStop;
        if (asciiLower(a[i]) != asciiLower(b[i]) || a[i] == 0) return i;
        ++i;
      }
      continue;
    }
    // A window that is not the same in both texts.
    uint64_t trail = st.known ? st.trail : uint64_t(i > 0 && a[i - 1] >= 0x80 && trailAt(a, nib, i));
    const size_t at =
        dbcsWindowStop<kWay, true>(a, b, ptrdiff_t(i - back), back, cp, windowConsts<kWay>(cp), trail);
    if (at != kWindowPasses) return at == kCaseTrailStop ? at : i + at;
    return dbcsFoldFrom<kWay>(a, b, i - back + kWindow, cp, trail);
  }
}

// The result from the stop i (every byte before it agreeing, no NUL among
// them, each byte that differs right after one above 0x7F up to it a
// character start, where not itself a lead byte): two ASCII bytes decide,
// as does a lead byte against an ASCII byte where it starts a character
// (characters of different lengths: the longer is the greater); where one
// text ends there, the lengths (the other measured from i); any other byte
// above 0x7F leaves it to the whole comparison.
__attribute__((noinline)) int dbcsAtOther(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const uint8_t* nib,
                                          size_t i, uint32_t* status) {
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) {
    const bool oneHigh = (ca != 0) & (cb != 0) & ((ca ^ cb) >= 0x80);
    if (!oneHigh || !isLead(nib, ca >= 0x80 ? ca : cb) || (i > 0 && a[i - 1] >= 0x80 && trailAt(a, nib, i)))
      return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
    *status = GC_OK;
    return ca >= 0x80 ? 1 : -1;
  }
  const size_t la = ca != 0 ? i + measure(a + i) : i;
  const size_t lb = cb != 0 ? i + measure(b + i) : i;
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  return int32_t(la) - int32_t(lb);
}

// The common ways (two ASCII bytes, neither a NUL; both NULs, the same
// texts) without a frame; the others out of line.
inline int dbcsAt(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const uint8_t* nib, size_t i,
                  uint32_t* status) {
  const uint8_t ca = a[i], cb = b[i];
  if ((int8_t(ca) > 0) & (int8_t(cb) > 0)) {
    *status = GC_OK;
    return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  }
  if (ca == cb) { // a stop where the bytes are the same is a's NUL
    *status = GC_OK;
    return 0;
  }
  return dbcsAtOther(loc, a, b, nib, i, status);
}

// Where a pass resumes, in one word (so that the calls that hand it on
// keep their arguments in registers): the offset i and what is known of
// byte i there (TrailState).
inline uint64_t resumeAt(size_t i, TrailState st) { return uint64_t(i) << 2 | uint64_t(st.known) << 1 | st.trail; }

// The comparison from where it resumes (as for dbcsStopFrom), the lead
// bytes found kWay.
template <LeadWay kWay>
__attribute__((noinline, no_sanitize_address)) int dbcsPassFrom(const GCLocale* loc, const uint8_t* a,
                                                                const uint8_t* b, const GCObj* cp, uint64_t resume,
                                                                uint32_t* status) {
  const size_t at = dbcsStopFrom<kWay>(a, b, size_t(resume >> 2), cp, TrailState{resume & 1, (resume & 2) != 0});
  if (at == kCaseTrailStop) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  return dbcsAt(loc, a, b, cp->leadNibbles, at, status);
}

// The comparison from where it resumes: the page's way to its lead bytes
// told apart once, the pass reached by a jump.
__attribute__((noinline)) int dbcsFrom(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp,
                                       uint64_t resume, uint32_t* status) {
  if (!cp->leadRanged) return dbcsPassFrom<LeadWay::nibbles>(loc, a, b, cp, resume, status);
  if (oneLeadRange(cp)) return dbcsPassFrom<LeadWay::one>(loc, a, b, cp, resume, status);
  return dbcsPassFrom<LeadWay::two>(loc, a, b, cp, resume, status);
}

// caseAgreeing for the head's blocks, looked at once each: every constant
// (kPlainTables' fold) an operand read from memory where it is used
// (caseAgreeing's test below > moved needs its constant in a register, and
// the compiler would load them all on every way through the head).
inline CaseBytes headAgreeing(CaseBytes bx, CaseBytes by, CaseBytes same) {
  const int8_t* k = plainTables()->fold[0];
  const CaseBytes bit = *reinterpret_cast<const CaseBytes*>(k);
  const CaseBytes flipped = (bx ^ by) == bit;
  const auto moved = CaseBytes(CaseUBytes(bx | bit) + *reinterpret_cast<const CaseUBytes*>(k + 32));
  CaseBytes notLetter = moved > *reinterpret_cast<const CaseBytes*>(k + 64);
  __asm__("" : "+x"(notLetter));
  return same | (flipped & ~notLetter);
}

template <bool kHeadFits, size_t kAt>
int dbcsHeadExact(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint64_t state,
                  uint32_t* status);
template <bool kHeadFits, size_t kAt>
int dbcsHeadFromStart(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint64_t,
                      uint32_t* status);

// The head's blocks from the one at kAt on (past the first block, every
// byte before agreeing, no NUL among them, each byte that differs right
// after one above 0x7F there a character start; state: what is known of
// byte kAt, as resumeAt packs it) one at a time where they lie within both
// pages, then the pass. A byte that differs right after one above 0x7F
// stops a block as a byte that does not agree does; where the first stop
// is such a byte, the block is looked at again with its trail bytes
// (dbcsHeadExact, or dbcsHeadFromStart where the state of its first byte
// is not known and the byte before is above 0x7F). Every call a tail
// call, so that the way needs no frame.
// kHeadFits: the head lies within both texts' pages.
template <bool kHeadFits, size_t kAt>
__attribute__((always_inline, no_sanitize_address)) inline int dbcsHeadFrom(const GCLocale* loc, const uint8_t* a,
                                                                            const uint8_t* b, const GCObj* cp,
                                                                            uint64_t state, uint32_t* status) {
  if constexpr (kAt == kHead) {
    return dbcsFrom(loc, a, b, cp, kAt << 2 | state, status);
  } else {
    if (!kHeadFits && !(firstBlockFits(a + kAt) & firstBlockFits(b + kAt)))
      return dbcsFrom(loc, a, b, cp, kAt << 2 | state, status);
    const auto x = Blocks::load(a + kAt), y = Blocks::load(b + kAt);
    const CaseBytes same = CaseBytes(x) == CaseBytes(y);
    const CaseBytes agree = headAgreeing(CaseBytes(x), CaseBytes(y), same);
    // Where the byte before is above 0x7F, only the same byte agrees.
    const uint32_t m = stopsWhere(x, CaseBytes(Blocks::load(a + kAt - 1)) < 0 ? same : agree);
    if (m == 0) return dbcsHeadFrom<kHeadFits, kAt + kWidth>(loc, a, b, cp, 0, status);
    const size_t at = kAt + lowestBit(m);
    if (a[at] == b[at] || a[at - 1] < 0x80) return dbcsAt(loc, a, b, cp->leadNibbles, at, status);
    if ((state & 2) == 0 && a[kAt - 1] >= 0x80)
      return dbcsHeadFromStart<kHeadFits, kAt>(loc, a, b, cp, state, status);
    return dbcsHeadExact<kHeadFits, kAt>(loc, a, b, cp, state, status);
  }
}

// dbcsHeadFrom out of line.
template <bool kHeadFits, size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadNext(const GCLocale* loc, const uint8_t* a,
                                                                 const uint8_t* b, const GCObj* cp, uint64_t state,
                                                                 uint32_t* status) {
  return dbcsHeadFrom<kHeadFits, kAt>(loc, a, b, cp, state, status);
}

// The head's block at kAt with its trail bytes (trails; next: whether the
// byte after it is one): decided at its first stop (a byte that does not
// agree or a NUL of a, or a trail byte that differs: the whole
// comparison), else on from the next block.
template <bool kHeadFits, size_t kAt>
__attribute__((always_inline, no_sanitize_address)) inline int headBlockWith(const GCLocale* loc, const uint8_t* a,
                                                                             const uint8_t* b, const GCObj* cp,
                                                                             uint32_t trails, uint64_t next,
                                                                             uint32_t* status) {
  const auto x = Blocks::load(a + kAt), y = Blocks::load(b + kAt);
  const CaseBytes same = CaseBytes(x) == CaseBytes(y);
  const uint32_t wrong = trails & ~Blocks::highs(CaseVec(same));
  const uint32_t real = stopsWhere(x, headAgreeing(CaseBytes(x), CaseBytes(y), same));
  const uint32_t any = real | wrong;
  if ((wrong & (any ^ (any - 1))) != 0) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  if (real != 0) return dbcsAt(loc, a, b, cp->leadNibbles, kAt + lowestBit(real), status);
  const uint64_t known = resumeAt(0, TrailState{next, true});
  if constexpr (kAt + kWidth == kHead) return dbcsFrom(loc, a, b, cp, kHead << 2 | known, status);
  else return dbcsHeadNext<kHeadFits, kAt + kWidth>(loc, a, b, cp, known, status);
}

// The head's block at kAt, its first stop a byte that differs right after
// one above 0x7F: its trail bytes found from its lead bytes and the state
// of its first byte (a character start where not known: the byte before
// is not above 0x7F); a byte that differs agrees only where it is none.
// Then on from the next block, whose first byte's state is then known.
template <bool kHeadFits, size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadExact(const GCLocale* loc, const uint8_t* a,
                                                                  const uint8_t* b, const GCObj* cp, uint64_t state,
                                                                  uint32_t* status) {
  uint64_t next = 0;
  const auto trails = uint32_t(windowTrails<kWidth>(leadsIn(Blocks::load(a + kAt), cp), state & 1, &next));
  return headBlockWith<kHeadFits, kAt>(loc, a, b, cp, trails, next, status);
}

// The same where the state of the block's first byte is not known and the
// byte before it is above 0x7F: the trail bytes from the text's start (its
// first byte a character start) to the block's end.
template <bool kHeadFits, size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadFromStart(const GCLocale* loc, const uint8_t* a,
                                                                      const uint8_t* b, const GCObj* cp, uint64_t,
                                                                      uint32_t* status) {
  static_assert(kAt == kWidth || kAt == 2 * kWidth);
  uint64_t carry = 0, next = 0;
  if (kAt == 2 * kWidth) windowTrails<kWidth>(leadsIn(Blocks::load(a), cp), 0, &carry);
  const uint64_t leads = pairBits(leadsIn(Blocks::load(a + kAt - kWidth), cp), leadsIn(Blocks::load(a + kAt), cp));
  const auto trails = uint32_t(windowTrails<2 * kWidth>(leads, carry, &next) >> kWidth);
  return headBlockWith<kHeadFits, kAt>(loc, a, b, cp, trails, next, status);
}

// The texts past what their first block decides (marks: its bytes up to
// the first stop that differ right after one above 0x7F, then its stops,
// each in 32 bits) where there are such bytes and a stop: those bytes must
// start characters.
__attribute__((noinline, no_sanitize_address)) int dbcsFirstStop(const GCLocale* loc, const uint8_t* a,
                                                                  const uint8_t* b, const GCObj* cp, uint64_t marks,
                                                                  uint32_t* status) {
  uint64_t next = 0;
  if ((uint32_t(marks) & windowTrails<kWidth>(leadsIn(Blocks::load(a), cp), 0, &next)) != 0)
    return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  return dbcsAt(loc, a, b, cp->leadNibbles, lowestBit(marks >> 32), status);
}

// The same where the first block has no stop: the trail bytes of the two
// first blocks found at once, and the next block looked at with its own
// (such texts mostly have letters that differ in case after bytes above
// 0x7F there too); then on from the block after it, the state of its
// first byte known.
template <bool kHeadFits>
__attribute__((noinline, no_sanitize_address)) int dbcsFirstDoubts(const GCLocale* loc, const uint8_t* a,
                                                                    const uint8_t* b, const GCObj* cp, uint64_t marks,
                                                                    uint32_t* status) {
  const auto doubt = uint32_t(marks);
  const uint32_t first = leadsIn(Blocks::load(a), cp);
  uint64_t next = 0;
  if (!kHeadFits && !(firstBlockFits(a + kWidth) & firstBlockFits(b + kWidth))) {
    if ((doubt & windowTrails<kWidth>(first, 0, &next)) != 0)
      return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
    return dbcsFrom(loc, a, b, cp, resumeAt(kWidth, TrailState{next, true}), status);
  }
  const uint64_t trails =
      windowTrails<2 * kWidth>(pairBits(first, leadsIn(Blocks::load(a + kWidth), cp)), 0, &next);
  if ((doubt & trails) != 0) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  return headBlockWith<kHeadFits, kWidth>(loc, a, b, cp, uint32_t(trails >> kWidth), next, status);
}

// The whole comparison from the texts' first blocks, which lie within
// their pages: decided from those where they differ there in ASCII bytes,
// no byte up to there differing right after one above 0x7F (short texts
// need no more); the rest out of line (kHeadFits: so does the head).
template <bool kHeadFits>
__attribute__((always_inline, no_sanitize_address)) inline int dbcsFromFirst(const GCLocale* loc, const uint8_t* a,
                                                                             const uint8_t* b, uint32_t* status) {
  const PlainWhole x = plainBlockAt(a), y = plainBlockAt(b);
  const uint32_t stops = plainStopsOf(x, y);
  // Bytes that differ right after a byte above 0x7F, up to the first stop.
  const uint32_t doubt =
      ~Blocks::equal(CaseVec(x), CaseVec(y)) & Blocks::highs(CaseVec(x)) << 1 & (stops ^ (stops - 1));
  if (__builtin_expect(stops == 0, 0) || doubt != 0) {
    // Those bytes must start characters (dbcsFirstStop, dbcsFirstDoubts);
    // without them the head's next blocks go on.
    const uint64_t marks = (doubt & kAllOfBlock) | uint64_t(stops) << 32;
    if ((doubt & kAllOfBlock) == 0) return dbcsHeadNext<kHeadFits, kWidth>(loc, a, b, loc->codepage, 0, status);
    if (stops != 0) return dbcsFirstStop(loc, a, b, loc->codepage, marks, status);
    return dbcsFirstDoubts<kHeadFits>(loc, a, b, loc->codepage, marks, status);
  }
  const size_t i = plainLowest(stops);
  const uint8_t ca = a[i], cb = b[i];
  // The common way first: two ASCII bytes, neither a NUL (signed, each
  // above 0); both NULs: the same texts, shorter than a block.
  if ((int8_t(ca) > 0) & (int8_t(cb) > 0)) {
    const uint8_t* upper = plainTables()->upper;
    *status = GC_OK;
    return int(upper[ca]) - int(upper[cb]);
  }
  if (ca == cb) {
    *status = GC_OK;
    return 0;
  }
  return dbcsAtOther(loc, a, b, loc->codepage->leadNibbles, i, status);
}

// The whole comparison (gcStrCaseCompare with the page cp; neither text
// null).
inline int dbcsCompare(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint32_t* status) {
  if (!(firstBlockFits(a) & firstBlockFits(b)))
    return dbcsFrom(loc, a, b, cp, resumeAt(0, TrailState{0, true}), status);
  return dbcsFromFirst<false>(loc, a, b, status);
}

// Whether the head at p lies within p's page, from p less one: false for a
// null p (and for one at a page's very start).
inline bool dbcsHeadFits(const char* p) {
  return ((reinterpret_cast<uintptr_t>(p) - 1) & (kPage - 1)) < kPage - kHead;
}

// dbcsEntry's texts where either is null or a head does not fit.
__attribute__((noinline)) int dbcsEntryElsewhere(GCLocale* loc, const char* s1, const char* s2, uint32_t flags) {
  if (s1 == nullptr || s2 == nullptr) return gcStrCaseTerminated(loc, s1, s2, flags);
  return dbcsCompare(loc, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2), loc->codepage,
                     &loc->status);
}

// GCStrcmp's case-blind entry in a locale with GC_LF_TRAIL_CASE, its
// lengths -1 and flags for which gcStrCaseFlags holds. Texts whose heads
// lie within their pages go on without looking at pages again.
__attribute__((no_sanitize_address)) inline int dbcsEntry(GCLocale* loc, const char* s1, const char* s2,
                                                          uint32_t flags) {
  if (!(dbcsHeadFits(s1) & dbcsHeadFits(s2))) return dbcsEntryElsewhere(loc, s1, s2, flags);
  return dbcsFromFirst<true>(loc, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2),
                             &loc->status);
}
