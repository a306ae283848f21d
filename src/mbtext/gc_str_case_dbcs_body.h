// Body of the case-blind comparison of two NUL-terminated texts in a
// double-byte page whose ASCII bytes may be trail bytes (kTrails in
// gc_str_case_scan_body.h, which includes this after its helpers).
//
// The head of three blocks is taken a block at a time, each block's bytes
// that differ right after a byte above 0x7F checked in line against the
// block's own lead bytes (the nibble table); the first byte that does not
// agree up to the case of ASCII letters (or ends a) decides where it is
// ASCII in both texts, once both are known to end before 2 GiB. Texts
// that agree through the head are passed over in one pass from its end.
// A run of lead bytes that begins in an earlier block than the letter
// after it is left to the one pass from the texts' start, a byte above
// 0x7F at the stop to the whole comparison.

// What the head makes of a block's bytes that differ after one above 0x7F.
enum class HeadDoubts { start, trail, unknown };

// trailsOf for the bits of one block, its first byte no trail byte (the
// sums' carries out of the block are of no use here).
inline uint32_t blockTrails(uint32_t leads) {
  constexpr uint32_t kEven = 0x55555555u;
  const uint32_t starts = leads & ~(leads << 1);
  return (((leads + (starts & kEven)) & ~kEven) | ((leads + (starts & ~kEven)) & kEven)) & ~leads;
}

// doubt: bits of the head's block k (the block x of a) whose bytes differ
// between the texts right after a byte above 0x7F. Each starts a character
// where the run of lead bytes before it is even; the run is counted within
// the block, so a doubt in or right after the run of lead bytes at the
// block's start is unknown unless the block is the text's first.
inline HeadDoubts headDoubts(typename Blocks::Vec x, const uint8_t* nib, size_t k, uint32_t doubt) {
  const uint32_t leads = Blocks::leads(x, nib);
  const uint32_t others = ~leads;
  if (k != 0 && (doubt & (others ^ (others - 1))) != 0) return HeadDoubts::unknown;
  return (doubt & blockTrails(leads)) != 0 ? HeadDoubts::trail : HeadDoubts::start;
}

// The result from the stop i (every byte before it agreeing, no NUL among
// them): a byte above 0x7F there leaves it to the whole comparison; else
// each text that goes on past i is measured from there.
__attribute__((noinline)) int dbcsMeasured(const GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t i,
                                           uint32_t* status) {
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  const size_t la = ca != 0 ? i + measure(a + i) : i;
  const size_t lb = cb != 0 ? i + measure(b + i) : i;
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  if ((ca != 0) & (cb != 0)) return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  return int32_t(la) - int32_t(lb);
}

// Texts that agree through the head: the one pass from its end (the bytes
// before it known to agree, each doubt there settled).
__attribute__((noinline)) int dbcsPastHead(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                           const uint8_t* nib, uint32_t* status) {
  const size_t i = caseStopFrom<true>(a, b, kHead, nib);
  if (i == kCaseTrailStop) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  return dbcsMeasured(loc, a, b, i, status);
}

// Constants of caseAgreeing, read from memory as operands (the compiler
// would else build each in registers, three instructions apiece).
struct alignas(32) CaseConsts {
  int8_t bit[32];     // 0x20, the bit between an ASCII letter's cases
  int8_t bias[32];    // 'a'..'z' (with the bit) moved to -128..-103
  int8_t notBelow[32]; // -103: above it, no letter
};
constexpr CaseConsts kCaseConsts = [] {
  CaseConsts c{};
  for (int i = 0; i < 32; ++i) {
    c.bit[i] = 0x20;
    c.bias[i] = int8_t(0x80 - 'a');
    c.notBelow[i] = int8_t(-128 + 25);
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

inline CaseBytes caseBytesOf(const int8_t* p) {
  CaseBytes v;
  std::memcpy(&v, p, kWidth);
  return v;
}

// 0xFF at each byte where x and y are the same, or ASCII letters that
// differ only in case; else 0.
inline CaseBytes caseAgreeing(typename Blocks::Vec x, typename Blocks::Vec y, const CaseConsts* k) {
  const auto bx = CaseBytes(x), by = CaseBytes(y);
  const CaseBytes bit = caseBytesOf(k->bit);
  const CaseBytes flipped = (bx ^ by) == bit;
  // The sum wraps as bytes do (unsigned: no overflow).
  const auto moved = CaseBytes(CaseUBytes(bx | bit) + CaseUBytes(caseBytesOf(k->bias)));
  const CaseBytes notLetter = moved > caseBytesOf(k->notBelow);
  return (bx == by) | (flipped & ~notLetter);
}

inline uint32_t signsOf(CaseBytes v) { return Blocks::highs(typename Blocks::Vec(v)); }

// Whether the text at p ends within the head.
__attribute__((no_sanitize_address)) inline bool dbcsEndsInHead(const uint8_t* p) {
  const auto low = Blocks::lowest(Blocks::lowest(Blocks::load(p), Blocks::load(p + kWidth)),
                                  Blocks::load(p + 2 * kWidth));
  return Blocks::hasZero(low);
}

// The first NUL of the head at p, kHead when there is none.
__attribute__((no_sanitize_address)) inline size_t dbcsHeadEnd(const uint8_t* p) {
  const uint64_t firstTwo = Blocks::zeros(Blocks::load(p)) | uint64_t(Blocks::zeros(Blocks::load(p + kWidth)))
                                                                   << kWidth;
  if (firstTwo != 0) return size_t(__builtin_ctzll(firstTwo));
  const uint32_t third = Blocks::zeros(Blocks::load(p + 2 * kWidth));
  return third != 0 ? 2 * kWidth + size_t(__builtin_ctz(third)) : kHead;
}

// Texts whose first blocks agree through (each doubt there settled) but
// whose heads do not lie within their pages: the one pass from the second
// block.
__attribute__((noinline)) int dbcsPastFirst(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                            const uint8_t* nib, uint32_t* status) {
  const size_t i = caseStopFrom<true>(a, b, kWidth, nib);
  if (i == kCaseTrailStop) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  return dbcsMeasured(loc, a, b, i, status);
}

// The stop i in the head, every byte before it agreeing (no NUL among
// them) and each doubt up to it a character start: different ASCII bytes
// decide once both texts end within the head; a NUL of either text gives
// the difference of the lengths.
__attribute__((noinline, no_sanitize_address)) int dbcsHeadAt(const GCLocale* loc, const uint8_t* a,
                                                               const uint8_t* b, size_t i, uint32_t* status) {
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  if ((ca != 0) & (cb != 0)) {
    if (!(dbcsEndsInHead(a) & dbcsEndsInHead(b))) return dbcsMeasured(loc, a, b, i, status);
    *status = GC_OK;
    return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  }
  const size_t la = ca != 0 ? dbcsHeadEnd(a) : i, lb = cb != 0 ? dbcsHeadEnd(b) : i;
  if ((la == kHead) | (lb == kHead)) return dbcsMeasured(loc, a, b, i, status);
  *status = GC_OK;
  return int(la) - int(lb);
}

// The head's blocks after the first (which agrees through, no NUL in a),
// then the one pass past the head.
__attribute__((noinline, no_sanitize_address)) int dbcsHeadRest(const GCLocale* loc, const uint8_t* a,
                                                                 const uint8_t* b, const GCObj* cp,
                                                                 uint32_t* status) {
  const CaseConsts* c = caseConsts();
  uint32_t carry = a[kWidth - 1] >> 7; // the byte before the block is above 0x7F
  for (size_t k = 1; k < kHead / kWidth; ++k) {
    const auto x = Blocks::load(a + k * kWidth), y = Blocks::load(b + k * kWidth);
    const uint32_t nulA = Blocks::zeros(x);
    const uint32_t stop = (~signsOf(caseAgreeing(x, y, c)) | nulA) & kAllOfBlock;
    const uint32_t high = Blocks::highs(x);
    const uint32_t doubt = ~Blocks::equal(x, y) & (high << 1 | carry) & (stop ^ (stop - 1)) & kAllOfBlock;
    if (doubt != 0) {
      const HeadDoubts d = headDoubts(x, cp->leadNibbles, k, doubt);
      if (d == HeadDoubts::unknown) return caseCompareScan<true>(loc, a, b, cp->leadNibbles, status);
      if (d == HeadDoubts::trail) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
    }
    if (stop != 0) return dbcsHeadAt(loc, a, b, k * kWidth + size_t(__builtin_ctz(stop)), status);
    carry = high >> (kWidth - 1);
  }
  return dbcsPastHead(loc, a, b, cp->leadNibbles, status);
}

// The head's first block where bytes differ after one above 0x7F (marks:
// those bytes, then the block's stops, each in kWidth bits): each must
// start a character; then on as from the first block.
__attribute__((noinline, no_sanitize_address)) int dbcsFirstDoubts(const GCLocale* loc, const uint8_t* a,
                                                                    const uint8_t* b, const GCObj* cp,
                                                                    uint32_t* status, uint64_t marks) {
  const auto x = Blocks::load(a);
  if (headDoubts(x, cp->leadNibbles, 0, uint32_t(marks & kAllOfBlock)) != HeadDoubts::start)
    return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  const auto stop = uint32_t(marks >> kWidth);
  if (stop == 0) return dbcsHeadRest(loc, a, b, cp, status);
  return dbcsHeadAt(loc, a, b, size_t(__builtin_ctz(stop)), status);
}

// The head's first block (kHeadFits: the whole head lies within both
// texts' pages, else only the first blocks): short texts that end there
// decided from it, the rest of the head out of line where it fits, else
// the one pass from the first block's end (or from the start where bytes
// differ after one above 0x7F).
template <bool kHeadFits>
__attribute__((no_sanitize_address)) inline int dbcsFirstBlock(const GCLocale* loc, const uint8_t* a,
                                                               const uint8_t* b, const GCObj* cp, uint32_t* status) {
  const auto x = Blocks::load(a), y = Blocks::load(b);
  const uint32_t nulA = Blocks::zeros(x);
  const uint32_t stop = (~signsOf(caseAgreeing(x, y, caseConsts())) | nulA) & kAllOfBlock;
  // Up to the stop (the whole block where there is none).
  const uint32_t doubt = ~Blocks::equal(x, y) & Blocks::highs(x) << 1 & (stop ^ (stop - 1)) & kAllOfBlock;
  if (doubt != 0) {
    if (!kHeadFits) return caseCompareScan<true>(loc, a, b, cp->leadNibbles, status);
    return dbcsFirstDoubts(loc, a, b, cp, status, doubt | uint64_t(stop) << kWidth);
  }
  if (stop == 0) return kHeadFits ? dbcsHeadRest(loc, a, b, cp, status) : dbcsPastFirst(loc, a, b, cp->leadNibbles, status);
  const auto i = size_t(__builtin_ctz(stop));
  const uint32_t nulB = Blocks::zeros(y);
  // Unless both texts end in the block (the product of its NULs' bits is
  // zero where either has none).
  if (uint64_t(nulA) * nulB == 0)
    return kHeadFits ? dbcsHeadAt(loc, a, b, i, status) : dbcsMeasured(loc, a, b, i, status);
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  *status = GC_OK;
  const int byCase = int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  const int byLength = __builtin_ctz(nulA) - __builtin_ctz(nulB);
  return (ca != 0) & (cb != 0) ? byCase : byLength;
}

// Texts whose heads do not lie within their pages: from the first blocks
// where those do, else in one pass.
__attribute__((noinline)) int dbcsNearPageEnd(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                              const GCObj* cp, uint32_t* status) {
  if (!(firstBlockFits(a) & firstBlockFits(b))) return caseCompareScan<true>(loc, a, b, cp->leadNibbles, status);
  return dbcsFirstBlock<false>(loc, a, b, cp, status);
}

// The whole comparison (gcStrCaseCompare with the page cp).
inline int dbcsCompare(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint32_t* status) {
  if (caseHeadFits(a) & caseHeadFits(b)) return dbcsFirstBlock<true>(loc, a, b, cp, status);
  return dbcsNearPageEnd(loc, a, b, cp, status);
}
