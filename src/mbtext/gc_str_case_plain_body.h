// Body of the case-blind comparison of two NUL-terminated texts in pages
// whose every byte below 0x80 is a character of its own that cases as ASCII
// does (UTF-8 and the single-byte pages; gc_str_case_scan_int.h): included
// by gc_str_scan16.cpp and gc_str_scan32.cpp after gc_str_case_scan_body.h.
//
// The texts are read only as far as the result needs, as strcasecmp reads
// them: up to the first byte that does not agree up to the case of ASCII
// letters (or ends a). Where that byte is ASCII and not a NUL in both
// texts, it decides (an ASCII byte is a character of its own, and every
// character before it reads the same in both texts), whatever the texts'
// lengths. Where one text ends there, the other is measured from there
// and the difference of the lengths decides (a text of 2 GiB or more is
// refused). A byte above 0x7F there leaves the comparison to the whole one
// (gcStrCompareIgnoringCaseTerminated).
//
// The first three blocks are looked at in line; texts that agree through
// them go on in one pass, which compares bytes first and folds the case of
// a pair of blocks only where their bytes differ.
//
// The scans read whole blocks and may read some bytes past a NUL (within
// its page): the exact way (gc_str_reads_int.h) hands them copies of the
// texts padded with zeros (onCopies).

// The first bytes looked at in line without looking at pages again: two
// blocks (a power of two, so that one test a text tells whether they lie
// within its page); the third block has a test of its own.
constexpr size_t kPlainFirst = 2 * kWidth;

// Whether the first bytes at p lie within p's page.
inline bool plainFirstFits(const uint8_t* p) { return plainFits<kPlainFirst>(p); }

// The whole comparison where it refused a text of 2 GiB or more: both
// texts compared up to the shorter one's end (at most 2 GiB less one), so
// that a character that differs before it decides; where none does, the
// lengths would, and the text is refused.
__attribute__((noinline)) int plainLongTexts(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  const size_t m = std::min({std::strlen(reinterpret_cast<const char*>(a)),
                             std::strlen(reinterpret_cast<const char*>(b)), size_t(INT32_MAX - 1)});
  const int r = m == 0 ? 0 : gcStrCompareIgnoringCase(loc, a, int32_t(m), b, int32_t(m));
  loc->status = r != 0 ? GC_OK : GC_E_ARG;
  return r;
}

// The stop i where one text ends or a byte above 0x7F stands: both NULs,
// the same texts; a byte above 0x7F, the whole comparison (of whole
// characters, where a text of 2 GiB or more is read only up to the other's
// end); else the text that goes on is measured from there (a length of
// 2 GiB or more refused) and the lengths decide.
__attribute__((noinline)) int plainEnds(GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t i) {
  const uint8_t ca = a[i], cb = b[i];
  if (ca == cb) { // both NULs: a stop where the bytes are the same is a's NUL
    loc->status = GC_OK;
    return 0;
  }
  if ((ca | cb) >= 0x80) {
    const int r = gcStrCompareIgnoringCaseTerminated(loc, a, b, &loc->status);
    return loc->status == GC_E_ARG ? plainLongTexts(loc, a, b) : r;
  }
  const size_t la = ca != 0 ? i + std::strlen(reinterpret_cast<const char*>(a + i)) : i;
  const size_t lb = cb != 0 ? i + std::strlen(reinterpret_cast<const char*>(b + i)) : i;
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    loc->status = GC_E_ARG;
    return 0;
  }
  loc->status = GC_OK;
  return int32_t(la) - int32_t(lb);
}

// The result from the stop i (every byte before it agreeing, no NUL among
// them): two ASCII bytes, neither a NUL, decide straight on.
__attribute__((always_inline, no_sanitize_address)) inline int plainAt(GCLocale* loc, const uint8_t* a,
                                                                       const uint8_t* b, size_t i) {
  int r;
  if (__builtin_expect(plainDecides(a[i], b[i], &r), 1)) {
    loc->status = GC_OK;
    return r;
  }
  if (r == 0) { // two NULs: a stop where the bytes are the same is a's NUL
    // r as it stands (the compiler would else make a 0 of its own, and
    // move the result between registers on the common way).
    __asm__("" : "+r"(r));
    loc->status = GC_OK;
    return r;
  }
  return plainEnds(loc, a, b, i);
}

// The first byte from i on at which the texts do not agree up to the case
// of ASCII letters or a ends (every byte before i agreeing, no NUL among
// them): two blocks a step while both lie within their pages, then one,
// then the block that ends at the page's end, byte by byte before a page
// with less than a block before it. Pairs of blocks are compared byte for
// byte (with a's NULs) until a pair differs in more than its bytes' case is
// found; from then on every pair's case is folded. Bytes read past a NUL
// within its page are never looked at.
__attribute__((no_sanitize_address)) size_t plainStopFrom(const uint8_t* a, const uint8_t* b, size_t i) {
  using Vec = typename Blocks::Vec;
  using Bytes = int8_t __attribute__((vector_size(kWidth)));
  bool folding = false;
  for (;;) {
    const size_t room = std::min(toPageEndOf(a + i), toPageEndOf(b + i));
    if (room >= 2 * kWidth) {
      const size_t end = i + (room & ~(2 * kWidth - 1));
      do {
        const auto x0 = Blocks::load(a + i), y0 = Blocks::load(b + i);
        const auto x1 = Blocks::load(a + i + kWidth), y1 = Blocks::load(b + i + kWidth);
        if (!folding) {
          // One test for the same bytes: a zero byte where a byte of either
          // block differs between the texts or is a NUL of a.
          const auto same = Vec((Bytes(x0) == Bytes(y0)) & (Bytes(x1) == Bytes(y1)));
          if (!Blocks::hasZero(Blocks::lowest(Blocks::lowest(x0, x1), same))) {
            i += 2 * kWidth;
            continue;
          }
        }
        const auto s0 = caseStops(x0, y0), s1 = caseStops(x1, y1);
        if (Blocks::hasZero(Blocks::lowest(s0, s1))) return i + size_t(__builtin_ctzll(stopBits(s0, s1)));
        folding = true;
        i += 2 * kWidth;
      } while (i != end);
    } else if (room >= kWidth) {
      const uint32_t m = Blocks::zeros(caseStops(Blocks::load(a + i), Blocks::load(b + i)));
      if (m != 0) return i + size_t(__builtin_ctz(m));
      i += kWidth;
    } else if (i + room >= kWidth) {
      // The block that ends at the page's end: its first bytes were
      // already found to agree.
      const size_t back = kWidth - room;
      const uint32_t m = Blocks::zeros(caseStops(Blocks::load(a + i - back), Blocks::load(b + i - back))) >> back;
      if (m != 0) return i + size_t(__builtin_ctz(m));
      i += room;
    } else {
      if (asciiLower(a[i]) != asciiLower(b[i]) || a[i] == 0) return i;
      ++i;
    }
  }
}

// Texts that agree through their first `from` bytes (no NUL in them): the
// one pass from there.
__attribute__((noinline)) int plainOn(GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t from) {
  return plainAt(loc, a, b, plainStopFrom(a, b, from));
}

// Texts whose first two blocks lie within their pages: those that differ
// in one of them, or in the third where it lies within both pages too, are
// decided from that block; others go on in one pass.
__attribute__((always_inline, no_sanitize_address)) inline int plainFromBlocks(GCLocale* loc, const uint8_t* a,
                                                                               const uint8_t* b) {
  size_t i;
  if (__builtin_expect(plainFirst(plainStopsAt(a, b), &i), 1)) return plainAt(loc, a, b, i);
  if (__builtin_expect(plainFirst(plainStopsAt(a + kWidth, b + kWidth), &i), 1)) return plainAt(loc, a, b, kWidth + i);
  const uint8_t *a2 = a + kPlainFirst, *b2 = b + kPlainFirst;
  if (!(plainFits<kWidth>(a2) & plainFits<kWidth>(b2))) return plainOn(loc, a, b, kPlainFirst);
  if (plainFirst(plainStopsAt(a2, b2), &i)) return plainAt(loc, a, b, kPlainFirst + i);
  return plainOn(loc, a, b, kPlainFirst + kWidth);
}

// Whether the n bytes at p (not null, n a power of two) lie within p's
// page, in one test as plainFits makes it, but true for p at a page's
// start (and false for p exactly n bytes before its page's end, where they
// would just fit).
template <size_t n>
inline bool plainRoomFor(const uint8_t* p) {
  static_assert((n & (n - 1)) == 0 && n < kPage);
  return ((reinterpret_cast<uintptr_t>(p) + n) & (kPage - n)) != 0;
}

// Texts that plainFirstFits leaves out: a missing text read as an empty
// one by the general comparison (which reads it so whatever the case
// flags); texts at a page's start as the others; texts near a page's end
// from their first block where it lies within both pages (one test a
// text), then a block at a time while their blocks lie within both texts'
// pages and up to the nearer page's end, then in one pass. Every way out a
// tail call, so that none needs a frame.
__attribute__((noinline, no_sanitize_address)) int plainElsewhere(GCLocale* loc, const uint8_t* a,
                                                                  const uint8_t* b) {
  if (a == nullptr || b == nullptr)
    return gcStrCaseTerminated(loc, reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), GC_FL_ICASE);
  if (plainRoomFor<kPlainFirst>(a) & plainRoomFor<kPlainFirst>(b)) return plainFromBlocks(loc, a, b);
  size_t from = 0, i;
  if (plainRoomFor<kWidth>(a) & plainRoomFor<kWidth>(b)) {
    if (plainFirst(plainStopsAt(a, b), &i)) return plainAt(loc, a, b, i);
    from = kWidth;
  }
  const size_t room = std::min(toPageEndOf(a), toPageEndOf(b));
  for (; from + kWidth <= room; from += kWidth)
    if (plainFirst(plainStopsAt(a + from, b + from), &i)) return plainAt(loc, a, b, from + i);
  if (from < room && room >= kWidth) {
    // The block that ends at the nearer page's end (its bytes before from
    // known to agree).
    const size_t back = from + kWidth - room;
    if (plainFirst(plainStopsAt(a + room - kWidth, b + room - kWidth) >> back, &i)) return plainAt(loc, a, b, from + i);
    from = room;
  }
  return plainOn(loc, a, b, from);
}

// The whole comparison (gcStrCasePlain, where a text may also be null).
__attribute__((no_sanitize_address)) inline int casePlain(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  if (__builtin_expect(!(plainFirstFits(a) & plainFirstFits(b)), 0)) return plainElsewhere(loc, a, b);
  return plainFromBlocks(loc, a, b);
}

// The flags GCStrcmp's case-blind callers mostly give (GC_FL_ICASE with
// GC_FL_EXTENDED: one test), else any gcStrCaseFlags holds for.
inline bool plainCaseFlags(uint32_t flags) {
  return __builtin_expect(flags == (GC_FL_EXTENDED | GC_FL_ICASE), 1) || gcStrCaseFlags(flags);
}

// Whether the locale's flags hold the flag of its case-blind way (one of
// GC_LF_PLAIN_CASE and GC_LF_TRAIL_CASE, both in the flags' second byte:
// x86 is little-endian): tested where it stands in memory, one instruction
// with its load, so that neither way keeps the flags in a register.
template <uint32_t kFlag>
inline bool caseWayIs(const GCLocale* loc) {
  static_assert(kFlag >= 0x100 && kFlag < 0x10000);
  const auto* high = reinterpret_cast<const uint8_t*>(&loc->flags) + 1;
  bool set;
  __asm__("testb %2, %1" : "=@ccnz"(set) : "m"(*high), "i"(kFlag >> 8));
  return set;
}

// gcStrCasePlainLocale.
inline bool plainLocale(const GCLocale* loc) { return caseWayIs<GC_LF_PLAIN_CASE>(loc); }

// A double-byte page whose ASCII bytes case as ASCII does but may be trail
// bytes, the language without special upper cases.
inline bool trailLocale(const GCLocale* loc) { return caseWayIs<GC_LF_TRAIL_CASE>(loc); }

// The case-blind scans read whole blocks, some of them past a text's NUL
// (never past its page). The exact way runs them on copies instead: each
// text with its NUL and as many zeros after it as any scan reads past it,
// short texts on the stack, longer ones in one heap block for both.
// Texts of 2 GiB or more, and texts whose copies find no memory, are
// scanned where they are (the scans read a long text only as far as the
// result needs).
constexpr size_t kCopiedText = 256;
constexpr size_t kCopyPadding = 2 * kStep;

struct CaseCopy {
  alignas(64) uint8_t bytes[kCopiedText + 1 + kCopyPadding];
};

// The text of n bytes at p with its NUL at `to`, zeros after it.
inline void takeCopy(uint8_t* to, const uint8_t* p, size_t n) {
  std::memcpy(to, p, n);
  std::memset(to + n, 0, 1 + kCopyPadding);
}

// Room for a copy of n bytes: the text, its NUL and the padding, rounded
// up to whole steps so that the second copy's blocks stay aligned.
inline size_t copyRoom(size_t n) { return (n + 1 + kCopyPadding + kStep - 1) & ~(kStep - 1); }

// scan(a, b) on copies of longer texts (la and lb bytes long) in a heap
// block, else on the texts themselves.
template <class Scan>
__attribute__((noinline)) int onHeapCopies(const uint8_t* a, size_t la, const uint8_t* b, size_t lb, Scan scan) {
  if ((la >= size_t(INT32_MAX)) | (lb >= size_t(INT32_MAX))) return scan(a, b);
  auto* block = static_cast<uint8_t*>(std::malloc(copyRoom(la) + copyRoom(lb)));
  if (block == nullptr) return scan(a, b);
  takeCopy(block, a, la);
  takeCopy(block + copyRoom(la), b, lb);
  const int r = scan(block, block + copyRoom(la));
  std::free(block);
  return r;
}

// scan(a, b) as the exact way runs it: on copies of the texts; a missing
// text is handed to scan as it is (the scans take it to the whole
// comparison without reading).
template <class Scan>
inline int onCopies(const uint8_t* a, const uint8_t* b, Scan scan) {
  if (a == nullptr || b == nullptr) return scan(a, b);
  const size_t la = strnlen(reinterpret_cast<const char*>(a), kCopiedText + 1);
  const size_t lb = strnlen(reinterpret_cast<const char*>(b), kCopiedText + 1);
  if ((la > kCopiedText) | (lb > kCopiedText))
    return onHeapCopies(a, la + std::strlen(reinterpret_cast<const char*>(a + la)), b,
                        lb + std::strlen(reinterpret_cast<const char*>(b + lb)), scan);
  CaseCopy ca, cb;
  takeCopy(ca.bytes, a, la);
  takeCopy(cb.bytes, b, lb);
  return scan(ca.bytes, cb.bytes);
}

// scan(a, b) the way gcStrExactReads chooses.
template <class Scan>
inline int eitherWay(const uint8_t* a, const uint8_t* b, Scan scan) {
  if (__builtin_expect(gcStrExactReads, 0)) return onCopies(a, b, scan);
  return scan(a, b);
}

// casePlain the exact way (kExact) or the fast one (the status in loc's).
template <bool kExact>
inline int casePlainWay(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  if constexpr (kExact)
    return onCopies(a, b, [loc](const uint8_t* x, const uint8_t* y) { return casePlain(loc, x, y); });
  else
    return casePlain(loc, a, b);
}

// GCStrcmp on this build with flags other than 0 (the exact way where
// kExact, else the fast one): two NUL-terminated texts
// without regard to case in a locale without special upper cases here
// (in gcStrCasePlain's pages, and in the double-byte pages' own way for
// pages whose ASCII bytes case as ASCII does but may be trail bytes), in
// others by gcStrCaseTerminated; anything else by gcStrcmpOther. The way
// is told by one flag of the locale, worked out when its code page or
// language changes (gcStrSetCaseFlags).
template <bool kExact>
inline int strcmpCaseEntry(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2,
                           uint32_t flags) {
  const auto* a = reinterpret_cast<const uint8_t*>(s1);
  const auto* b = reinterpret_cast<const uint8_t*>(s2);
  // The way through is laid out straight (each branch taken costs time).
  if (__builtin_expect(loc != nullptr && (len1 & len2) < 0 && plainCaseFlags(flags), 1)) {
    if (__builtin_expect(plainLocale(loc), 1)) return casePlainWay<kExact>(loc, a, b);
    if (trailLocale(loc)) {
      if constexpr (kExact)
        return onCopies(a, b, [loc, flags](const uint8_t* x, const uint8_t* y) {
          return dbcsEntry(loc, reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y), flags);
        });
      else
        return dbcsEntry(loc, s1, s2, flags);
    }
    return gcStrCaseTerminated(loc, s1, s2, flags);
  }
  return gcStrcmpOther(loc, s1, len1, s2, len2, flags);
}
