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
// Blocks are read only while they lie within the page of their first byte,
// so nothing beyond either NUL's page is touched; bytes read past a NUL are
// never looked at (hence no address checks).

constexpr uintptr_t kPage = 4096;
constexpr size_t kWidth = Blocks::kWidth;
constexpr size_t kStep = 4 * kWidth;

inline size_t toPageEnd(const uint8_t* p) { return kPage - (reinterpret_cast<uintptr_t>(p) & (kPage - 1)); }

// The zero bits of two blocks side by side (stops, or NULs of one text).
inline uint64_t stopBits(typename Blocks::Vec x, typename Blocks::Vec y) {
  return uint64_t(Blocks::zeros(x)) | uint64_t(Blocks::zeros(y)) << kWidth;
}

// Where the texts first differ or a ends, looking from i on (every byte
// before i known equal and not NUL).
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
      // Single blocks up to the last one that fits before either page's end.
      const size_t end = i + (room & ~(kWidth - 1));
      do {
        const uint32_t m = Blocks::zeros(Blocks::stops(a + i, b + i));
        if (m != 0) return i + size_t(__builtin_ctz(m));
        i += kWidth;
      } while (i != end);
    } else if (i + room >= kWidth) {
      // The block that ends at the page's end: its first bytes were
      // already found equal and not NUL.
      const size_t back = kWidth - room;
      const uint32_t m = Blocks::zeros(Blocks::stops(a + i - back, b + i - back)) >> back;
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

// The result once the stop i and both lengths are known, with the status:
// GC_OK, or GC_E_ARG and 0 when either text has 2 GiB or more.
inline int decide(const uint8_t* a, const uint8_t* b, size_t i, size_t la, size_t lb, uint32_t* status) {
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  if (i < la && i < lb) return a[i] < b[i] ? -1 : 1;
  return int(int32_t(la) - int32_t(lb));
}

// The rest of each text measured from the stop i on.
__attribute__((noinline)) int decideMeasured(const uint8_t* a, const uint8_t* b, size_t i, uint32_t* status) {
  return decide(a, b, i, a[i] ? i + measure(a + i) : i, b[i] ? i + measure(b + i) : i, status);
}

// Bit k set when byte k from p on is a NUL, for the block at p where it
// lies within p's page, else up to the end of p's aligned block (which
// never crosses a page).
__attribute__((no_sanitize_address)) inline uint32_t nulsAhead(const uint8_t* p) {
  if ((reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kWidth) return Blocks::zeros(Blocks::load(p));
  const uintptr_t off = reinterpret_cast<uintptr_t>(p) & (kWidth - 1);
  return Blocks::alignedNuls(p - off) >> off;
}

// The same from the stop i, where both texts mostly end within a block
// (texts that differ near their ends), found without a call. Kept out of
// line (as is the longer scan below), so that the short texts' path needs
// no frame.
__attribute__((noinline)) int decideAt(const uint8_t* a, const uint8_t* b, size_t i, uint32_t* status) {
  const uint32_t na = nulsAhead(a + i), nb = nulsAhead(b + i);
  if ((na != 0) & (nb != 0))
    return decide(a, b, i, i + size_t(__builtin_ctz(na)), i + size_t(__builtin_ctz(nb)), status);
  return decideMeasured(a, b, i, status);
}

// Texts equal and without NUL before from: found and decided from there.
__attribute__((noinline)) int compareFrom(const uint8_t* a, const uint8_t* b, size_t from, uint32_t* status) {
  return decideAt(a, b, firstStop(a, b, from), status);
}

// Short texts are decided from their first block when both end there, else
// from their first three blocks: the stop and
// whether both NULs lie among them are found from the same loads, so the
// lengths need no second look unless one text is a prefix of the other.
constexpr size_t kHead = 3 * kWidth;

// False for a null p, and for a p at a page's very start: the head at p
// lies within p's page.
inline bool headFits(const uint8_t* p) {
  return ((reinterpret_cast<uintptr_t>(p) - 1) & (kPage - 1)) < kPage - kHead;
}

// The order of two different bytes, -1 or 1, without a branch on them (the
// compiler would else jump on the comparison, which texts in no order
// mispredict half the time).
inline int orderOf(uint8_t ca, uint8_t cb) {
  int below = -int(ca < cb);
  __asm__("" : "+r"(below));
  return below | 1;
}

// What a missing text is read as: no characters.
constexpr uint8_t kNoText[1] = {0};

// Texts that both end within their first block, decided from those two
// blocks alone: the first byte where they differ or a ends, then the bytes
// there unless one text ends there (the lengths are where the NULs are).
inline int firstBlockDecides(const uint8_t* a, const uint8_t* b, uint32_t nulA, uint32_t nulB, uint32_t same) {
  const auto i = size_t(__builtin_ctz(~same | nulA));
  const uint8_t ca = a[i], cb = b[i];
  if (ca != 0 && cb != 0) return orderOf(ca, cb);
  return __builtin_ctz(nulA) - __builtin_ctz(nulB);
}

// The stop i within the head, where the texts' bytes differ, and at least
// one text goes on past the head: such a text is measured from the head's
// end on, the other from i.
__attribute__((noinline, no_sanitize_address)) int decideBeyondHead(const uint8_t* a, const uint8_t* b, size_t i,
                                                                    uint32_t* status) {
  auto length = [i](const uint8_t* p) {
    const auto ends = Blocks::lowest(Blocks::lowest(Blocks::load(p), Blocks::load(p + kWidth)),
                                     Blocks::load(p + 2 * kWidth));
    if (!Blocks::hasZero(ends)) return kHead + std::strlen(reinterpret_cast<const char*>(p + kHead));
    return i + measure(p + i);
  };
  return decide(a, b, i, length(a), length(b), status);
}

// The bits of a block's bytes in a block's mask.
constexpr uint32_t kBlockBits = uint32_t(~uint64_t(0) >> (64 - kWidth));

// Whether a text's head holds a NUL.
inline bool endsIn(typename Blocks::Vec x0, typename Blocks::Vec x1, typename Blocks::Vec x2) {
  return Blocks::hasZero(Blocks::lowest(Blocks::lowest(x0, x1), x2));
}

// Both heads readable, the first blocks loaded and not both holding a NUL
// (nulA: a's NULs in its first block): short texts decided from the heads,
// longer ones scanned on from where a's blocks are aligned (a few bytes
// are read twice). The stop is looked for a block at a time, the blocks
// past it looked at only for the NULs.
__attribute__((no_sanitize_address)) inline int compareHeadsFrom(const uint8_t* a, const uint8_t* b,
                                                                 typename Blocks::Vec a0, typename Blocks::Vec b0,
                                                                 uint32_t nulA, uint32_t* status) {
  const auto a1 = Blocks::load(a + kWidth), a2 = Blocks::load(a + 2 * kWidth);
  const auto b1 = Blocks::load(b + kWidth), b2 = Blocks::load(b + 2 * kWidth);
  size_t i;
  if (const uint32_t first = (~Blocks::equal(a0, b0) | nulA) & kBlockBits; first != 0) {
    i = unsigned(__builtin_ctz(first));
  } else if (const uint32_t second = Blocks::zeros(Blocks::stopsOf(a1, b1)); second != 0) {
    i = kWidth + unsigned(__builtin_ctz(second));
  } else if (const uint32_t third = Blocks::zeros(Blocks::stopsOf(a2, b2)); third != 0) {
    i = 2 * kWidth + unsigned(__builtin_ctz(third));
  } else {
    return compareFrom(a, b, kHead - (reinterpret_cast<uintptr_t>(a) & (kWidth - 1)), status);
  }
  // A NUL at the stop: the same bytes there are both NULs (equal texts,
  // both ending there); a NUL against another byte is a prefix, the other
  // text measured. Different bytes decide once both texts are known to end
  // within the head (so neither nears 2 GiB); a text that goes on past it
  // is measured from the head's end.
  const uint8_t ca = a[i], cb = b[i];
  if ((ca == 0) | (cb == 0)) {
    if (ca != cb) return decideAt(a, b, i, status);
    *status = GC_OK;
    return 0;
  }
  if (!endsIn(a0, a1, a2) || !endsIn(b0, b1, b2)) return decideBeyondHead(a, b, i, status);
  *status = GC_OK;
  return orderOf(ca, cb);
}

// Whether the text at p, whose head runs past its page's end, has no NUL
// before that end: it goes on into the next page, so its head can be read.
// The page's last kHead bytes are looked at through aligned blocks.
__attribute__((no_sanitize_address)) inline bool runsOnPastPage(const uint8_t* p) {
  const uintptr_t past = (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) - (kPage - kHead);
  const uint8_t* tail = p - past;
  const unsigned __int128 nuls = uint64_t(Blocks::alignedNuls(tail)) |
                                 uint64_t(Blocks::alignedNuls(tail + kWidth)) << kWidth |
                                 static_cast<unsigned __int128>(Blocks::alignedNuls(tail + 2 * kWidth)) << (2 * kWidth);
  return (nuls >> past) == 0;
}

// Whether the head of the (not null) text at p can be read: it lies
// within p's page (which may start at p), or the text goes on into the
// next page.
inline bool headReadable(const uint8_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kHead || runsOnPastPage(p);
}

// Both first blocks readable: texts that both end there decided from those
// two blocks alone, the rest from the heads where both can be read
// (kHeads: known to), else from the stop in the first blocks or by the
// longer scan.
template <bool kHeads>
__attribute__((no_sanitize_address)) inline int compareBlocks(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  const auto a0 = Blocks::load(a), b0 = Blocks::load(b);
  const uint32_t nulA = Blocks::zeros(a0), nulB = Blocks::zeros(b0);
  if ((nulA != 0) & (nulB != 0)) {
    *status = GC_OK;
    return firstBlockDecides(a, b, nulA, nulB, Blocks::equal(a0, b0));
  }
  if (kHeads || (headReadable(a) & headReadable(b))) return compareHeadsFrom(a, b, a0, b0, nulA, status);
  // Near a page's end: decided from the stop in the first blocks, else
  // scanned on after them.
  const uint32_t stop = (~Blocks::equal(a0, b0) | nulA) & kBlockBits;
  if (stop != 0) return decideAt(a, b, size_t(__builtin_ctz(stop)), status);
  return compareFrom(a, b, kWidth, status);
}

// Texts whose heads headFits turned away: a missing text read as an empty
// one, texts whose first blocks fit their pages taken through them (and
// through their heads where those can be read after all: a text at a
// page's start, or one that goes on into the next page), texts whose heads
// can be read taken through them, the rest scanned from their first byte.
__attribute__((noinline)) int compareElsewhere(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  if (a == nullptr) a = kNoText;
  if (b == nullptr) b = kNoText;
  auto fits = [](const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kWidth; };
  if (fits(a) & fits(b)) return compareBlocks<false>(a, b, status);
  if (headReadable(a) & headReadable(b)) return compareBlocks<true>(a, b, status);
  return compareFrom(a, b, 0, status);
}

// The comparison of two NUL-terminated texts by value, its status in
// *status (decide): a text longer than the first three blocks is measured
// only past the stop. Each text's head is checked against its own page
// (the OR of the two offsets, a bound that takes one instruction less,
// sends texts at offsets such as 0x8A0 and 0x7B0 the long way); texts at
// a page's start or nearer their pages' ends are looked at again by
// compareElsewhere.
inline int compare(const uint8_t* a, const uint8_t* b, uint32_t* status) {
  if (headFits(a) & headFits(b)) return compareBlocks<true>(a, b, status);
  return compareElsewhere(a, b, status);
}

// Whether GCStrcmp on this build compares two NUL-terminated texts by value
// in a given locale itself (its first way; every other call goes on to the
// case-blind entry, which hands what it does not take to gcStrcmpOther).
inline bool byValueTerminated(const GCLocale* loc, int32_t len1, int32_t len2, uint32_t flags) {
  return flags == 0 && (len1 & len2) < 0 && loc != nullptr;
}

// The comparison with kGCStrTooLong for a text of 2 GiB or more.
inline int compareOrTooLong(const uint8_t* a, const uint8_t* b) {
  uint32_t status = GC_OK;
  const int r = compare(a, b, &status);
  return status == GC_OK ? r : kGCStrTooLong;
}
