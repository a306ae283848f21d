// The double-byte pages' case-blind head and entry (included by
// gc_str_case_dbcs_body.h after the pass): the first block decided in line
// in the entry, the head's next blocks one at a time, then the pass.
//
// The head's blocks are looked at without their lead bytes: a letter that
// differs in case between the texts agrees there only where the byte
// before it is not above 0x7F (a byte below 0x80 ends a character, so the
// letter starts one). A letter that differs in case right after a byte
// above 0x7F may be a trail byte: it stops a block as a byte that does not
// agree does (a doubt), and only then are the block's trail bytes found
// from its lead bytes, to decide it and every doubt after it in the block.

// 0xFF at each byte of the block x that is no ASCII letter (k: kPlainTables'
// fold, read from memory as operands, as plainStopsOf reads it): with bit
// 0x20 set, the letters are the bytes the sum moves to the lowest signed
// ones.
inline CaseBytes notLetterOf(CaseBytes x, const int8_t* k) {
  const CaseBytes bit = *reinterpret_cast<const CaseBytes*>(k);
  const auto moved = CaseBytes(CaseUBytes(x | bit) + *reinterpret_cast<const CaseUBytes*>(k + 32));
  return moved > *reinterpret_cast<const CaseBytes*>(k + 64);
}

// Zero at each byte of the block x (of a) that stops the head against y
// (b's block at the same place): a NUL of x, a byte that differs other
// than as the two cases of an ASCII letter, and a letter that differs in
// case where the byte before it is above 0x7F (prevHigh: 0xFF there). The
// constants (kPlainTables' fold) are operands read from memory where they
// are used (the compiler would else load them all on every way through).
inline CaseVec quickLow(CaseBytes x, CaseBytes y, CaseBytes prevHigh) {
  const int8_t* k = plainTables()->fold[0];
  const CaseBytes bit = *reinterpret_cast<const CaseBytes*>(k);
  CaseBytes keep = notLetterOf(x, k) | prevHigh;
  // Both kept as they are: the compiler would else make a blend of the
  // one, or build the test from all-ones with the other.
  __asm__("" : "+x"(keep));
  CaseBytes fold = bit & ~keep;
  __asm__("" : "+x"(fold));
  const CaseBytes differ = (x ^ y) & ~fold;
  const CaseUBytes agree = CaseUBytes(differ == CaseBytes{});
  return CaseVec(CaseUBytes(x) < agree ? CaseUBytes(x) : agree);
}

// 0xFF at each byte of the block at p whose byte before is above 0x7F (the
// byte before p read: p is past a text's first block).
__attribute__((always_inline, no_sanitize_address)) inline CaseBytes highBefore(const uint8_t* p) {
  return CaseBytes{} > caseBytesAt(p - 1);
}

// The head's stops in its block at a + at (past a text's first block: the
// byte before it read) against b's: quickLow's.
__attribute__((always_inline, no_sanitize_address)) inline uint32_t headStopsAt(const uint8_t* a, const uint8_t* b,
                                                                                size_t at) {
  return Blocks::zeros(quickLow(CaseBytes(Blocks::load(a + at)), caseBytesAt(b + at), highBefore(a + at)));
}

// Whether the head's stop at (past a text's first byte) is a doubt: a byte
// that differs from b's right after one above 0x7F.
inline bool headDoubtAt(const uint8_t* a, const uint8_t* b, size_t at) {
  return int8_t(a[at - 1]) < 0 && a[at] != b[at];
}

// The block x's bytes moved up by one, a 0 at its first (V: the build's
// block; the thirty-two-byte one in two instructions, which the compiler
// does not find for a shuffle of its own).
template <class V>
inline V movedUpOne(V x) {
  if constexpr (sizeof(V) == 16) return _mm_slli_si128(x, 1);
  else return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 15);
}

// 0xFF at each byte of a text's first block x whose byte before is above
// 0x7F, 0 at the first: the byte before the text is not read (nor is the
// block read again from one byte before it, which for a text that starts
// a cache line would read across two).
inline CaseBytes firstHighBefore(CaseVec x) { return CaseBytes{} > CaseBytes(movedUpOne(x)); }

template <bool kHeadFits, size_t kAt>
int dbcsHeadDoubt(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint32_t* status,
                  uint64_t stops);

// The head's blocks from i on, past a page's end (every byte before i
// agreeing, no NUL among them): one at a time up to the head's end while
// they lie within both pages, as dbcsHeadFrom looks at them; where a
// block's first stop is a byte that differs right after one above 0x7F,
// or the block does not lie within both pages, the pass from there.
__attribute__((noinline, no_sanitize_address)) int dbcsHeadAfterPageEnd(const GCLocale* loc, const uint8_t* a,
                                                                         const uint8_t* b, const GCObj* cp, size_t i,
                                                                         uint32_t* status) {
  for (; i < kHead && (firstBlockFits(a + i) & firstBlockFits(b + i)); i += kWidth) {
    const uint32_t m = headStopsAt(a, b, i);
    if (m == 0) continue;
    const size_t at = i + lowestBit(m);
    if (headDoubtAt(a, b, at)) break;
    return dbcsAt(loc, a, b, cp->leadNibbles, at, status);
  }
  return dbcsFrom(loc, a, b, cp, resumeAt(i, TrailState{}), status);
}

// The head's block at kAt where it runs past a text's page (every byte
// before agreeing, no NUL among them): the block that ends at the nearer
// page's end looked at from kAt, as the head's blocks are (its bytes
// before kAt agree); its first stop decides where the byte before it is
// not above 0x7F, or the pass from kAt where it is; without one the head
// goes on past the page's end (dbcsHeadAfterPageEnd).
template <size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadAtPageEnd(const GCLocale* loc, const uint8_t* a,
                                                                      const uint8_t* b, const GCObj* cp,
                                                                      uint32_t* status) {
  const size_t room = std::min(toPageEndOf(a + kAt), toPageEndOf(b + kAt)); // less than a block
  const size_t from = kAt + room - kWidth;
  const uint32_t m = headStopsAt(a, b, from) >> (kWidth - room);
  if (m == 0) return dbcsHeadAfterPageEnd(loc, a, b, cp, kAt + room, status);
  const size_t at = kAt + lowestBit(m);
  if (headDoubtAt(a, b, at)) return dbcsFrom(loc, a, b, cp, resumeAt(kAt, TrailState{}), status);
  return dbcsAt(loc, a, b, cp->leadNibbles, at, status);
}

// dbcsAtOther at the first stop of the head's block at kAt (stops: its
// stops), its offset worked out here: the caller, which has the stops in a
// register for the way to dbcsHeadDoubt, then needs none for the offset
// (one more would take a frame).
template <size_t kAt>
__attribute__((noinline)) int dbcsAtStopOf(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp,
                                           uint64_t stops, uint32_t* status) {
  return dbcsAtOther(loc, a, b, cp->leadNibbles, kAt + lowestBit(stops), status);
}

// The head's blocks from the one at kAt on (past the first block, every
// byte before agreeing, no NUL among them) one at a time where they lie
// within both pages (else dbcsHeadAtPageEnd), then the pass (the state of
// its first byte not known). A block's first stop decides where the byte
// before it is not above 0x7F or the bytes are the same (a's NUL); else
// the block is looked at with its trail bytes (dbcsHeadDoubt). Every call
// a tail call, so that the way needs no frame. kHeadFits: the head lies
// within both texts' pages.
template <bool kHeadFits, size_t kAt>
__attribute__((always_inline, no_sanitize_address)) inline int dbcsHeadFrom(const GCLocale* loc, const uint8_t* a,
                                                                            const uint8_t* b, const GCObj* cp,
                                                                            uint32_t* status) {
  if constexpr (kAt == kHead) {
    return dbcsFrom(loc, a, b, cp, resumeAt(kAt, TrailState{}), status);
  } else {
    if (!kHeadFits && !(firstBlockFits(a + kAt) & firstBlockFits(b + kAt)))
      return dbcsHeadAtPageEnd<kAt>(loc, a, b, cp, status);
    const uint32_t m = headStopsAt(a, b, kAt);
    if (m == 0) return dbcsHeadFrom<kHeadFits, kAt + kWidth>(loc, a, b, cp, status);
    const size_t low = lowestBit(m);
    const uint8_t ca = a[kAt + low], cb = b[kAt + low];
    if (headDoubtAt(a, b, kAt + low)) return dbcsHeadDoubt<kHeadFits, kAt>(loc, a, b, cp, status, m);
    if ((int8_t(ca) > 0) & (int8_t(cb) > 0)) {
      *status = GC_OK;
      return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
    }
    if (ca == cb) { // a's NUL
      *status = GC_OK;
      return 0;
    }
    return dbcsAtStopOf<kAt>(loc, a, b, cp, m, status);
  }
}

// dbcsHeadFrom out of line.
template <bool kHeadFits, size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadNext(const GCLocale* loc, const uint8_t* a,
                                                                 const uint8_t* b, const GCObj* cp,
                                                                 uint32_t* status) {
  return dbcsHeadFrom<kHeadFits, kAt>(loc, a, b, cp, status);
}

// The head's block at kAt whose first stop (stops: its stops, as the head
// finds them) is a byte that differs right after one above 0x7F, with its
// trail bytes found from its lead bytes and the state of its first byte
// (carry: a trail byte). Its letters that differ in case right after a
// byte above 0x7F agree where they are no trail bytes; where a stop up to
// the first that remains is a trail byte, the whole comparison decides;
// else that stop does, and without one the head goes on from the next
// block.
template <bool kHeadFits, size_t kAt>
__attribute__((always_inline, no_sanitize_address)) inline int headDoubtWith(const GCLocale* loc, const uint8_t* a,
                                                                             const uint8_t* b, const GCObj* cp,
                                                                             uint32_t stops, uint32_t leads,
                                                                             uint64_t carry, uint32_t* status) {
  uint64_t next = 0;
  const auto trails = uint32_t(windowTrails<kWidth>(leads, carry, &next));
  // Letters that differ in case alone.
  const auto x = Blocks::load(a + kAt);
  const int8_t* k = plainTables()->fold[0];
  const CaseBytes bit = *reinterpret_cast<const CaseBytes*>(k);
  CaseBytes notLetter = notLetterOf(CaseBytes(x), k);
  // Kept a plain mask: the compiler would else make a blend of it.
  __asm__("" : "+x"(notLetter));
  const CaseBytes inCase = ((CaseBytes(x) ^ caseBytesAt(b + kAt)) == bit) & ~notLetter;
  // A trail byte among the stops stays one of them, so the first that
  // remains is the first stop that is a trail byte or differs otherwise.
  const uint32_t real = stops & ~(Blocks::highs(CaseVec(inCase)) & ~trails);
  if (real != 0) {
    const size_t low = lowestBit(real);
    if ((trails >> low & 1) != 0) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
    return dbcsAt(loc, a, b, cp->leadNibbles, kAt + low, status);
  }
  if constexpr (kAt + kWidth == kHead) return dbcsFrom(loc, a, b, cp, resumeAt(kHead, TrailState{next, true}), status);
  else return dbcsHeadNext<kHeadFits, kAt + kWidth>(loc, a, b, cp, status);
}

// headDoubtWith where whether the block's first byte is a trail byte is
// counted back (within the head).
template <bool kHeadFits, size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadCounted(const GCLocale* loc, const uint8_t* a,
                                                                    const uint8_t* b, const GCObj* cp, uint64_t stops,
                                                                    uint32_t* status) {
  const uint64_t carry = trailAt(a, cp->leadNibbles, kAt);
  return headDoubtWith<kHeadFits, kAt>(loc, a, b, cp, uint32_t(stops), leadsIn(Blocks::load(a + kAt), cp), carry,
                                       status);
}

// headDoubtWith, the block's first byte taken as a character start (the
// text's first byte is one) unless the byte before is above 0x7F and a stop
// lies in the block's opening run of lead bytes or right after it: from the
// block's first byte that is no lead byte on, that byte ends a character,
// whatever came before.
template <bool kHeadFits, size_t kAt>
__attribute__((noinline, no_sanitize_address)) int dbcsHeadDoubt(const GCLocale* loc, const uint8_t* a,
                                                                  const uint8_t* b, const GCObj* cp, uint32_t* status,
                                                                  uint64_t stops) {
  const uint32_t leads = leadsIn(Blocks::load(a + kAt), cp);
  const uint32_t opening = ~leads ^ (~leads - 1); // the opening lead bytes and the byte after them
  if (kAt > 0 && a[kAt - 1] >= 0x80 && (stops & opening) != 0)
    return dbcsHeadCounted<kHeadFits, kAt>(loc, a, b, cp, stops, status);
  return headDoubtWith<kHeadFits, kAt>(loc, a, b, cp, uint32_t(stops), leads, 0, status);
}

// The whole comparison from the texts' first blocks, which lie within
// their pages: decided from those where their first stop is not a byte
// that differs right after one above 0x7F (short texts need no more); the
// rest out of line (kHeadFits: the head lies within the pages too; cpOf()
// gives the page).
template <bool kHeadFits, class PageOf>
__attribute__((always_inline, no_sanitize_address)) inline int dbcsFromFirst(const GCLocale* loc, const uint8_t* a,
                                                                             const uint8_t* b, PageOf cpOf,
                                                                             uint32_t* status) {
  const auto x = Blocks::load(a);
  const CaseBytes before = firstHighBefore(x);
  const uint32_t stops = Blocks::zeros(quickLow(CaseBytes(x), caseBytesAt(b), before));
  size_t i;
  if (__builtin_expect(!plainFirst(stops, &i), 0)) return dbcsHeadNext<kHeadFits, kWidth>(loc, a, b, cpOf(), status);
  const auto doubt = [&] { return (Blocks::highs(CaseVec(before)) >> i & 1) != 0; };
  // The common way first: two ASCII bytes, neither a NUL, that decide
  // unless the byte before is above 0x7F (a doubt: the bytes differ).
  int r;
  if (__builtin_expect(plainDecides(a[i], b[i], &r), 1)) {
    if (__builtin_expect(doubt(), 0)) return dbcsHeadDoubt<kHeadFits, 0>(loc, a, b, cpOf(), status, stops);
    *status = GC_OK;
    return r;
  }
  // Both NULs: the same texts, shorter than a block. Else the bytes differ
  // (a stop where they are the same is a's NUL).
  if (r == 0) {
    __asm__("" : "+r"(r));
    *status = GC_OK;
    return r;
  }
  if (doubt()) return dbcsHeadDoubt<kHeadFits, 0>(loc, a, b, cpOf(), status, stops);
  return dbcsAtOther(loc, a, b, cpOf()->leadNibbles, i, status);
}

// The whole comparison (gcStrCaseCompare with the page cp; neither text
// null). Out of the sanitizer's checks, as the blocks it reads in line
// (they may run on past a NUL within its page).
__attribute__((no_sanitize_address)) inline int dbcsCompare(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint32_t* status) {
  if (!(firstBlockFits(a) & firstBlockFits(b)))
    return dbcsFrom(loc, a, b, cp, resumeAt(0, TrailState{0, true}), status);
  return dbcsFromFirst<false>(loc, a, b, [cp] { return cp; }, status);
}

// The locale's page, read where it is used (the compiler would else read
// it before the first block and hold it through the ways that need none).
inline const GCObj* pageWhereUsed(const GCLocale* loc) {
  const GCObj* cp;
  __asm__ volatile("mov %1, %0" : "=r"(cp) : "m"(loc->codepage));
  return cp;
}

// Whether the head at p lies within p's page, in one test (plainFits on the
// power of two at or above the head): false for a null p and for one at a
// page's very start, and for one a little further from its page's end than
// the head (those go the way of texts near a page's end).
inline bool dbcsHeadFits(const char* p) { return plainFits<std::bit_ceil(kHead)>(reinterpret_cast<const uint8_t*>(p)); }

// dbcsEntry's texts where either is null or a head does not fit.
__attribute__((noinline, no_sanitize_address)) int dbcsEntryElsewhere(GCLocale* loc, const char* s1, const char* s2, uint32_t flags) {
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
                             [loc] { return pageWhereUsed(loc); }, &loc->status);
}
