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
  constexpr uint64_t kAllOfPair = ~0ull >> (64 - 2 * kWidth);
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

// In a double-byte page whose ASCII bytes may be trail bytes (its own way
// in gc_str_case_dbcs_body.h) every lead-byte length is 0, 1 or 2 and no
// byte below 0x80 is a lead byte (GC_OBJ_ASCII_CASE): a byte that is no
// lead byte ends a character, whether it is one or a trail byte, so a run
// of lead bytes after it pairs off from its first byte.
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

// In a double-byte page whose ASCII bytes may be trail bytes: whether
// every byte of the window of a at base, up to its first stop (the lowest
// bit of stops; the whole window when there is none), that differs from
// b's right after a byte above 0x7F starts a character. same: bit k set
// when byte k is the same in both texts; high: above 0x7F; leadsOf()
// gives the window's lead bytes, asked only for a doubt.
template <class LeadsOf>
inline bool windowStarts(const uint8_t* a, const uint8_t* nib, size_t base, uint64_t same, uint64_t high,
                         uint64_t stops, uint64_t all, LeadsOf leadsOf) {
  const uint64_t highBefore = base > 0 && a[base - 1] >= 0x80 ? 1 : 0;
  const uint64_t upTo = stops == 0 ? all : (stops ^ (stops - 1)) & all;
  const uint64_t doubt = ~same & (high << 1 | highBefore) & upTo;
  return doubt == 0 || doubtsStart(a, nib, base, leadsOf(), doubt);
}

// The head of two texts of a page whose every byte below 0x80 is a
// character of its own that cases as ASCII does: the result where the
// first byte that does not agree (or ends a) is ASCII in both texts, else
// kGCStrCaseUndecided. Only where that byte is not a NUL of both are the
// texts' ends looked for, and then all at once unless one is a prefix.
__attribute__((no_sanitize_address)) inline int caseHead(const uint8_t* a, const uint8_t* b) {
  for (size_t k = 0; k < kHead / kWidth; ++k) {
    const auto x = Blocks::load(a + k * kWidth), y = Blocks::load(b + k * kWidth);
    const uint32_t nulA = Blocks::zeros(x);
    const uint32_t stop = (~Blocks::equal(Blocks::lowered(x), Blocks::lowered(y)) | nulA) & kAllOfBlock;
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

// caseHead where both heads lie within their pages, else undecided.
inline int caseHeadWhereItFits(const uint8_t* a, const uint8_t* b) {
  if (!(caseHeadFits(a) & caseHeadFits(b))) return kGCStrCaseUndecided;
  return caseHead(a, b);
}

inline bool firstBlockFits(const uint8_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kWidth;
}

// Texts (of a page as for caseHead) that both end within their first
// block, decided from those two blocks alone where the first byte whose
// upper case differs (or that ends a) is ASCII in both texts; else
// kGCStrCaseUndecided.
__attribute__((no_sanitize_address)) inline int firstBlockDecides(const uint8_t* a, const uint8_t* b) {
  const auto x = Blocks::load(a), y = Blocks::load(b);
  const uint32_t nulA = Blocks::zeros(x), nulB = Blocks::zeros(y);
  if ((nulA == 0) | (nulB == 0)) return kGCStrCaseUndecided;
  const uint32_t stop = ~Blocks::equal(Blocks::lowered(x), Blocks::lowered(y)) | nulA;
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

// A doubt that fails in the double-byte pages' one pass: a byte that
// differs between the texts right after a byte above 0x7F is no character
// start.
constexpr size_t kCaseTrailStop = SIZE_MAX;

// The first byte from i on at which the texts do not agree up to the case
// of ASCII letters or a ends, in one pass (gc_str_case_plain_body.h,
// included after this body).
size_t plainStopFrom(const uint8_t* a, const uint8_t* b, size_t i);

// The whole comparison in one pass where every byte below 0x80 of the page
// is a character of its own that cases as ASCII does: the first byte that
// does not agree decides where it is ASCII in both (every character before
// it reads the same in both texts), once both texts are measured from
// there; else gcStrCompareIgnoringCaseTerminated.
__attribute__((noinline)) int caseCompareScan(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                              uint32_t* status) {
  const size_t i = plainStopFrom(a, b, 0);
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
__attribute__((noinline)) int caseCompareFromHead(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                                  uint32_t* status) {
  int r = kGCStrCaseUndecided;
  if (caseHeadFits(a) & caseHeadFits(b)) r = caseHead(a, b);
  else if (firstBlockFits(a) & firstBlockFits(b)) r = firstBlockDecides(a, b);
  if (r != kGCStrCaseUndecided) {
    *status = GC_OK;
    return r;
  }
  return caseCompareScan(loc, a, b, status);
}

// The whole comparison (gcStrCaseCompare without trailsOf): texts that
// both end in their first blocks decided from those where they can be,
// with nothing else around them so that the way needs no frame; every
// other way is the one call above.
inline int caseCompareOf(const GCLocale* loc, const uint8_t* a, const uint8_t* b, uint32_t* status) {
  if (firstBlockFits(a) & firstBlockFits(b)) {
    const int r = firstBlockDecides(a, b);
    if (r != kGCStrCaseUndecided) {
      *status = GC_OK;
      return r;
    }
  }
  return caseCompareFromHead(loc, a, b, status);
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
  return caseCompareOf(loc, a, b, status);
}
