// The double-byte pages' case-blind pass past the head (included by
// gc_str_case_dbcs_body.h after the helpers it shares with the head): two
// blocks a window, windows the same byte for byte passed over on one test
// until one is not, every window after it compared up to case at once with
// its trail bytes found from its lead bytes and the state carried on.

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
// kPlainTables' fold (with the byte below which a moved byte is a letter),
// and of each lead-byte range the bias that moves its first
// byte to -128 and the byte below which a byte so moved lies in it.
struct WindowConsts {
  CaseBytes bit, bias, below, zero;
  CaseBytes leadBias[2], leadBelow[2];
};

template <LeadWay kWay>
inline WindowConsts windowConsts(const GCObj* cp) {
  const auto& fold = plainTables()->fold;
  // The last letter moved is -103: no overflow.
  WindowConsts k{caseBytesOf(fold[0]), caseBytesOf(fold[1]), caseBytesOf(fold[2]) + 1, CaseBytes{}, {}, {}};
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
