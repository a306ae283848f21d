// The double-byte pages' case-blind head and entry (included by
// gc_str_case_dbcs_body.h after the pass): the first block decided in line
// in the entry, the head's next blocks one at a time, then the pass.

// 0xFF at each byte where x and y are the same (same: 0xFF there), or
// ASCII letters that differ only in case; else 0. For the head's blocks,
// looked at once each: every constant (kPlainTables' fold) an operand read
// from memory where it is used (the compiler would else load them all on
// every way through the head).
inline CaseBytes caseAgreeing(CaseBytes bx, CaseBytes by, CaseBytes same) {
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
    const CaseBytes agree = caseAgreeing(CaseBytes(x), CaseBytes(y), same);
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
  const uint32_t real = stopsWhere(x, caseAgreeing(CaseBytes(x), CaseBytes(y), same));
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
