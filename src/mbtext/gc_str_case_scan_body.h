// Body of the case-blind block scan (gc_str_case_scan_int.h), written once
// for any block width: included by gc_str_scan16.cpp and gc_str_scan32.cpp
// after their `Blocks` (see gc_str_scan_body.h), which also give:
//   Blocks::lowered(x)     ASCII capitals of x in lower case
//   Blocks::equal(x, y)    bit k set when byte k of x and y are equal
//   Blocks::highs(x)       bit k set when byte k of x is above 0x7F

constexpr uint32_t kAllOfBlock = kWidth == 32 ? ~0u : (1u << kWidth) - 1;

// The block at p, every byte before it agreeing (carry: the byte before p is
// above 0x7F): the offset of its first byte that does not agree (a letter
// that differs in case as a trail byte does not), kWidth when all do.
template <bool kUtf8>
inline int blockAgrees(const GCCaseScan& s, int32_t from, int32_t p, uint32_t carry) {
  const auto x = Blocks::load(s.a + p), y = Blocks::load(s.b + p);
  const uint32_t agree = Blocks::equal(Blocks::lowered(x), Blocks::lowered(y));
  const int first = agree == kAllOfBlock ? int(kWidth) : __builtin_ctz(~agree);
  if (!kUtf8) {
    // A letter after a byte above 0x7F may be a trail byte: walked to.
    const uint32_t before = first == int(kWidth) ? kAllOfBlock : (1u << first) - 1;
    const uint32_t high = Blocks::highs(x);
    for (uint32_t doubt = ~Blocks::equal(x, y) & (high << 1 | carry) & before; doubt != 0; doubt &= doubt - 1)
      if (!gcStrCaseStartsChar(s, from, p + __builtin_ctz(doubt))) return __builtin_ctz(doubt);
  }
  return first;
}

// Whether every byte of the two blocks at p (agreeing up to case, every
// byte before p agreeing) that differs between the texts right after a
// byte above 0x7F starts a character: those bytes picked out of both
// blocks at once, each walked to.
inline bool pairDoubtsStart(const GCCaseScan& s, int32_t from, int32_t p, typename Blocks::Vec x0,
                            typename Blocks::Vec x1, uint32_t same0, uint32_t same1) {
  constexpr uint64_t kAllOfPair = kWidth == 32 ? ~0ull : (1ull << (2 * kWidth)) - 1;
  const uint64_t high = Blocks::highs(x0) | uint64_t(Blocks::highs(x1)) << kWidth;
  const uint64_t carry = p > from && s.a[p - 1] >= 0x80 ? 1u : 0u;
  const uint64_t same = same0 | uint64_t(same1) << kWidth;
  for (uint64_t doubt = ~same & (high << 1 | carry) & kAllOfPair; doubt != 0; doubt &= doubt - 1)
    if (!gcStrCaseStartsChar(s, from, p + __builtin_ctzll(doubt))) return false;
  return true;
}

template <bool kUtf8>
int32_t caseAgree(const GCCaseScan& s, int32_t from, int32_t m) {
  constexpr int32_t w = int32_t(kWidth);
  int32_t p = from;
  for (; p + 2 * w <= m; p += 2 * w) {
    // Two blocks a step while both agree whole (in a page with trail
    // bytes, each letter that differs in case after a byte above 0x7F
    // starting a character).
    const auto x0 = Blocks::load(s.a + p), y0 = Blocks::load(s.b + p);
    const auto x1 = Blocks::load(s.a + p + w), y1 = Blocks::load(s.b + p + w);
    const uint32_t same0 = Blocks::equal(x0, y0), same1 = Blocks::equal(x1, y1);
    if ((same0 & same1) == kAllOfBlock) continue;
    if ((Blocks::equal(Blocks::lowered(x0), Blocks::lowered(y0)) &
         Blocks::equal(Blocks::lowered(x1), Blocks::lowered(y1))) != kAllOfBlock)
      break;
    if (!kUtf8 && !pairDoubtsStart(s, from, p, x0, x1, same0, same1)) break;
  }
  // The rest a block at a time, the last one ending at m (its first bytes
  // already known to agree).
  for (;;) {
    if (p >= m) return m;
    const int32_t at = p + w <= m ? p : m - w;
    if (at < from) return p;
    const uint32_t carry = at > from && s.a[at - 1] >= 0x80 ? 1u : 0u;
    const int first = blockAgrees<kUtf8>(s, from, at, carry);
    if (first < w) return at + first;
    p = at + w;
  }
}

int32_t caseAgreeEither(const GCCaseScan& s, int32_t from, int32_t m) {
  return s.lead ? caseAgree<false>(s, from, m) : caseAgree<true>(s, from, m);
}

// The case-blind head (gcStrCaseHead): the first NUL of p at or after block
// k within the head (nul: block k's NULs), kHead when there is none there.
__attribute__((no_sanitize_address)) inline size_t headNul(const uint8_t* p, size_t k, uint32_t nul) {
  if (nul != 0) return k * kWidth + size_t(__builtin_ctz(nul));
  for (++k; k < kHead / kWidth; ++k)
    if (const uint32_t m = Blocks::zeros(Blocks::load(p + k * kWidth)); m != 0)
      return k * kWidth + size_t(__builtin_ctz(m));
  return kHead;
}

// Whether p has a NUL at or after block k within the head (nul: block k's
// NULs): the blocks after k looked at together.
__attribute__((no_sanitize_address)) inline bool endsInHead(const uint8_t* p, size_t k, uint32_t nul) {
  if (nul != 0 || k + 1 == kHead / kWidth) return nul != 0;
  auto low = Blocks::load(p + (k + 1) * kWidth);
  if (k == 0) low = Blocks::lowest(low, Blocks::load(p + 2 * kWidth));
  return Blocks::zeros(low) != 0;
}

// ASCII bytes upper-cased (the tables of the pages the head serves agree
// on them).
constexpr struct AsciiUpper {
  uint8_t b[128];
  constexpr AsciiUpper() : b() {
    for (int c = 0; c < 128; ++c) b[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
} kAsciiUpper;

// In a page with trail bytes (kTrails below) every lead-byte length is 0,
// 1 or 2 and no byte below 0x80 is a lead byte (GC_OBJ_ASCII_CASE): a byte
// that is no lead byte ends a character, whether it is one or a trail
// byte, so a run of lead bytes after it pairs off from its first byte.
// nib: the page's GCObj::leadNibbles.
inline bool isLead(const uint8_t* nib, uint8_t c) { return c >= 0x80 && (nib[c & 15] >> ((c >> 4) - 8) & 1) != 0; }

// Whether byte i of a is a trail byte: the run of lead bytes right before
// it, back to a byte that is not one or to the text's start, is odd.
__attribute__((noinline)) bool trailAt(const uint8_t* a, const uint8_t* nib, size_t i) {
  size_t at = i;
  while (at > 0 && isLead(nib, a[at - 1])) --at;
  return ((i - at) & 1) != 0;
}

constexpr uint64_t kEvenBits = 0x5555555555555555ull;

// Of a window's bytes that are no lead bytes (leads: bit k set where byte
// k is one), the trail bytes: each right after a run of lead bytes of odd
// length, the runs counted from their first byte (from their second where
// carry says byte 0 is a trail byte). Each run's first byte is added at
// an even or an odd bit, and the sum's carry out of the run lands on the
// byte after it.
inline uint64_t trailsOf(uint64_t leads, uint64_t carry) {
  const uint64_t starts = leads & ~(leads << 1);
  const uint64_t even = kEvenBits ^ carry;
  const uint64_t fromEven = leads + (starts & even);
  const uint64_t fromOdd = (leads + (starts & ~even)) | carry;
  return ((fromEven & ~kEvenBits) | (fromOdd & kEvenBits)) & ~leads;
}

// Whether no byte at a bit of doubt (bytes of the window of a at base that
// differ between the texts; a doubt on a lead byte also stops the scan
// there) is a trail byte. What comes before the window counts only where
// a doubt lies in the run of lead bytes at its start or right after it.
inline bool doubtsStart(const uint8_t* a, const uint8_t* nib, size_t base, uint64_t leads, uint64_t doubt) {
  const uint64_t others = ~leads;
  const bool early = (doubt & (others ^ (others - 1))) != 0;
  const uint64_t carry = base > 0 && early ? uint64_t(trailAt(a, nib, base)) : 0;
  return (doubt & trailsOf(leads, carry)) == 0;
}

// doubtsStart for the block of a at base, out of line: the short paths that
// meet a doubt seldom keep their registers.
__attribute__((noinline, no_sanitize_address)) bool blockDoubtsStart(const uint8_t* a, const uint8_t* nib,
                                                                     size_t base, uint32_t doubt) {
  return doubtsStart(a, nib, base, Blocks::leads(Blocks::load(a + base), nib), doubt);
}

// kTrails: whether every byte of the window of a at base, up to its first
// stop (the lowest bit of stops; the whole window when there is none),
// that differs from b's right after a byte above 0x7F starts a character.
// same: bit k set when byte k is the same in both texts; high: above
// 0x7F; leadsOf() gives the window's lead bytes, asked only for a doubt.
template <class LeadsOf>
inline bool windowStarts(const uint8_t* a, const uint8_t* nib, size_t base, uint64_t same, uint64_t high,
                         uint64_t stops, uint64_t all, LeadsOf leadsOf) {
  const uint64_t highBefore = base > 0 && a[base - 1] >= 0x80 ? 1 : 0;
  const uint64_t upTo = stops == 0 ? all : (stops ^ (stops - 1)) & all;
  const uint64_t doubt = ~same & (high << 1 | highBefore) & upTo;
  return doubt == 0 || doubtsStart(a, nib, base, leadsOf(), doubt);
}

// kTrails: an ASCII byte of the page cp may be the trail byte of a
// double-byte character, so a byte after one above 0x7F that differs
// between the texts must start a character (else the head gives up).
// Only where the first byte that does not agree is not a NUL of both are
// the texts' ends looked for, and then all at once unless one is a prefix.
template <bool kTrails>
__attribute__((no_sanitize_address)) inline int caseHead(const uint8_t* a, const uint8_t* b, const GCObj* cp) {
  uint32_t carry = 0;
  for (size_t k = 0; k < kHead / kWidth; ++k) {
    const auto x = Blocks::load(a + k * kWidth), y = Blocks::load(b + k * kWidth);
    const uint32_t nulA = Blocks::zeros(x);
    const uint32_t stop = (~Blocks::equal(Blocks::lowered(x), Blocks::lowered(y)) | nulA) & kAllOfBlock;
    if (kTrails) {
      const uint32_t upTo = stop == 0 ? kAllOfBlock : (stop ^ (stop - 1)) & kAllOfBlock;
      const uint32_t high = Blocks::highs(x);
      const uint32_t doubt = ~Blocks::equal(x, y) & (high << 1 | carry) & upTo;
      if (doubt != 0 && !blockDoubtsStart(a, cp->leadNibbles, k * kWidth, doubt)) return kGCStrCaseUndecided;
      carry = high >> (kWidth - 1);
    }
    if (stop == 0) continue;
    const size_t i = k * kWidth + size_t(__builtin_ctz(stop));
    const uint8_t ca = a[i], cb = b[i];
    if ((ca | cb) >= 0x80) return kGCStrCaseUndecided;
    const uint32_t nulB = Blocks::zeros(y);
    if ((ca != 0) & (cb != 0)) {
      // Decided by these bytes once neither text nears 2 GiB.
      if (!(endsInHead(a, k, nulA) & endsInHead(b, k, nulB))) return kGCStrCaseUndecided;
      return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
    }
    const size_t la = headNul(a, k, nulA), lb = headNul(b, k, nulB);
    if (la == kHead || lb == kHead) return kGCStrCaseUndecided;
    return int(la) - int(lb);
  }
  return kGCStrCaseUndecided;
}

inline bool caseHeadFits(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kHead; }

inline int caseHeadEither(const uint8_t* a, const uint8_t* b, const GCObj* trailsOf) {
  if (!(caseHeadFits(a) & caseHeadFits(b))) return kGCStrCaseUndecided;
  return trailsOf ? caseHead<true>(a, b, trailsOf) : caseHead<false>(a, b, nullptr);
}

inline bool firstBlockFits(const uint8_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kWidth;
}

// Texts that both end within their first block, decided from those two
// blocks alone where the first byte whose upper case differs (or that ends
// a) is ASCII in both texts (and, kTrails, every byte up to it that differs
// between the texts after one above 0x7F starts a character of the page
// cp, kWalk; without it, where there is no such byte); else
// kGCStrCaseUndecided.
template <bool kTrails, bool kWalk>
__attribute__((no_sanitize_address)) inline int firstBlockDecides(const uint8_t* a, const uint8_t* b,
                                                                  const GCObj* cp) {
  const auto x = Blocks::load(a), y = Blocks::load(b);
  const uint32_t nulA = Blocks::zeros(x), nulB = Blocks::zeros(y);
  if ((nulA == 0) | (nulB == 0)) return kGCStrCaseUndecided;
  const uint32_t stop = ~Blocks::equal(Blocks::lowered(x), Blocks::lowered(y)) | nulA;
  if (kTrails) {
    const uint32_t upTo = stop ^ (stop - 1);
    const uint32_t doubt = ~Blocks::equal(x, y) & Blocks::highs(x) << 1 & upTo;
    if (doubt != 0 && (!kWalk || !blockDoubtsStart(a, cp->leadNibbles, 0, doubt))) return kGCStrCaseUndecided;
  }
  const auto i = size_t(__builtin_ctz(stop));
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) return kGCStrCaseUndecided;
  if ((ca != 0) & (cb != 0)) return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  return __builtin_ctz(nulA) - __builtin_ctz(nulB);
}

inline size_t toPageEndOf(const uint8_t* p) { return kPage - (reinterpret_cast<uintptr_t>(p) & (kPage - 1)); }

inline uint8_t asciiLower(uint8_t c) { return uint8_t(c - 'A') < 26 ? uint8_t(c + 32) : c; }

// Zero bytes where the lowered blocks x and y differ or x has a NUL (a
// lowered byte is zero only where the byte is).
inline typename Blocks::Vec caseStops(typename Blocks::Vec x, typename Blocks::Vec y) {
  return Blocks::stopsOf(Blocks::lowered(x), Blocks::lowered(y));
}

// A doubt that fails in the one pass (kTrails): a byte that differs
// between the texts right after a byte above 0x7F is no character start.
constexpr size_t kCaseTrailStop = SIZE_MAX;

// The first byte from i on at which the texts do not agree up to the case
// of ASCII letters or a ends (every byte before i agreeing, no NUL among
// them): two blocks a step while both lie within their pages, then one,
// then the block that ends at the page's end, byte by byte before a page
// with less than a block before it. Bytes read past a NUL within its page
// are never looked at. kTrails (nib: the page's GCObj::leadNibbles; each
// byte before i that differs after a byte above 0x7F known to start a
// character): kCaseTrailStop where a byte from i up to that one that
// differs after a byte above 0x7F is no character start (a run of lead
// bytes before it counted back to the text's start where need be).
template <bool kTrails>
__attribute__((no_sanitize_address)) size_t caseStopFrom(const uint8_t* a, const uint8_t* b, size_t i,
                                                         const uint8_t* nib) {
  for (;;) {
    const size_t room = std::min(toPageEndOf(a + i), toPageEndOf(b + i));
    if (room >= 2 * kWidth) {
      const size_t end = i + (room & ~(2 * kWidth - 1));
      do {
        const auto x0 = Blocks::load(a + i), y0 = Blocks::load(b + i);
        const auto x1 = Blocks::load(a + i + kWidth), y1 = Blocks::load(b + i + kWidth);
        [[maybe_unused]] uint32_t same0 = 0, same1 = 0;
        if (kTrails) {
          // Blocks the same in both texts and without a NUL need no more.
          // One test: a zero byte where a byte of either block differs
          // between the texts or is a NUL.
          using Vec = typename Blocks::Vec;
          using Bytes = int8_t __attribute__((vector_size(kWidth)));
          const auto e0 = Vec(Bytes(x0) == Bytes(y0)), e1 = Vec(Bytes(x1) == Bytes(y1));
          if (!Blocks::hasZero(Blocks::lowest(Blocks::lowest(x0, x1), Vec(Bytes(e0) & Bytes(e1))))) {
            i += 2 * kWidth;
            continue;
          }
          same0 = Blocks::highs(e0);
          same1 = Blocks::highs(e1);
        }
        const auto s0 = caseStops(x0, y0), s1 = caseStops(x1, y1);
        const bool stop = Blocks::zeros(Blocks::lowest(s0, s1)) != 0;
        uint64_t m = 0;
        if (stop) m = uint64_t(Blocks::zeros(s0)) | uint64_t(Blocks::zeros(s1)) << kWidth;
        if (kTrails) {
          constexpr uint64_t kAllOfPair = kWidth == 32 ? ~0ull : (1ull << (2 * kWidth)) - 1;
          const uint64_t same = same0 | uint64_t(same1) << kWidth;
          if (same != kAllOfPair) {
            const uint64_t high = Blocks::highs(x0) | uint64_t(Blocks::highs(x1)) << kWidth;
            auto leads = [&] { return Blocks::leads(x0, nib) | uint64_t(Blocks::leads(x1, nib)) << kWidth; };
            if (!windowStarts(a, nib, i, same, high, m, kAllOfPair, leads)) return kCaseTrailStop;
          }
        }
        if (stop) return i + size_t(__builtin_ctzll(m));
        i += 2 * kWidth;
      } while (i != end);
    } else if (room >= kWidth) {
      const auto x = Blocks::load(a + i), y = Blocks::load(b + i);
      const uint32_t m = Blocks::zeros(caseStops(x, y));
      if (kTrails && !windowStarts(a, nib, i, Blocks::equal(x, y), Blocks::highs(x), m, kAllOfBlock,
                                   [&] { return uint64_t(Blocks::leads(x, nib)); }))
        return kCaseTrailStop;
      if (m != 0) return i + size_t(__builtin_ctz(m));
      i += kWidth;
    } else if (i + room >= kWidth) {
      const size_t back = kWidth - room;
      const auto x = Blocks::load(a + i - back), y = Blocks::load(b + i - back);
      const uint32_t m = Blocks::zeros(caseStops(x, y)) >> back;
      // The window's bytes before i were looked at before.
      if (kTrails && !windowStarts(a, nib, i, Blocks::equal(x, y) >> back, Blocks::highs(x) >> back, m,
                                   kAllOfBlock >> back, [&] { return uint64_t(Blocks::leads(x, nib) >> back); }))
        return kCaseTrailStop;
      if (m != 0) return i + size_t(__builtin_ctz(m));
      i += room;
    } else {
      if (kTrails && a[i] != b[i] && i > 0 && a[i - 1] >= 0x80 && trailAt(a, nib, i)) return kCaseTrailStop;
      if (asciiLower(a[i]) != asciiLower(b[i]) || a[i] == 0) return i;
      ++i;
    }
  }
}

// The whole comparison in one pass where the page's ASCII bytes case as
// ASCII does: the first byte that does not agree decides where it is
// ASCII in both (an ASCII byte is then a character of its own, and every
// character before it reads the same in both texts), once both texts are
// measured from there; else gcStrCompareIgnoringCaseTerminated. kTrails
// (nib: the page's GCObj::leadNibbles): a byte that differs after a byte
// above 0x7F up to that one must start a character.
template <bool kTrails>
__attribute__((noinline)) int caseCompareScan(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                              const uint8_t* nib, uint32_t* status) {
  const size_t i = caseStopFrom<kTrails>(a, b, 0, nib);
  if (kTrails && i == kCaseTrailStop) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  const size_t la = ca != 0 ? i + std::strlen(reinterpret_cast<const char*>(a + i)) : i;
  const size_t lb = cb != 0 ? i + std::strlen(reinterpret_cast<const char*>(b + i)) : i;
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  if ((ca != 0) & (cb != 0)) return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  return int32_t(la) - int32_t(lb);
}

// The whole comparison from the head of three blocks (near a page's end
// from the first block); past it in one pass.
template <bool kTrails>
__attribute__((noinline)) int caseCompareFromHead(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                                  const GCObj* cp, uint32_t* status) {
  int r = kGCStrCaseUndecided;
  if (caseHeadFits(a) & caseHeadFits(b)) r = caseHead<kTrails>(a, b, cp);
  else if (firstBlockFits(a) & firstBlockFits(b)) r = firstBlockDecides<kTrails, true>(a, b, cp);
  if (r != kGCStrCaseUndecided) {
    *status = GC_OK;
    return r;
  }
  if (!kTrails) return caseCompareScan<false>(loc, a, b, nullptr, status);
  return caseCompareScan<true>(loc, a, b, cp->leadNibbles, status);
}

// The whole comparison (gcStrCaseCompare): texts that both end in their
// first blocks decided from those where they can be, with nothing else
// around them so that the way needs no frame; every other way is the one
// call above.
template <bool kTrails>
inline int caseCompareOf(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint32_t* status) {
  if (firstBlockFits(a) & firstBlockFits(b)) {
    const int r = firstBlockDecides<kTrails, false>(a, b, cp);
    if (r != kGCStrCaseUndecided) {
      *status = GC_OK;
      return r;
    }
  }
  return caseCompareFromHead<kTrails>(loc, a, b, cp, status);
}

// The double-byte pages' own way (trailsOf set) is in its own body.
#include "mbtext/gc_str_case_dbcs_body.h"

__attribute__((noinline)) int caseCompareTrails(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                                const GCObj* cp, uint32_t* status) {
  return dbcsCompare(loc, a, b, cp, status);
}

inline int caseCompareEither(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                             uint32_t* status) {
  if (trailsOf) return caseCompareTrails(loc, a, b, trailsOf, status);
  return caseCompareOf<false>(loc, a, b, nullptr, status);
}
