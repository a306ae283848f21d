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

template <bool kUtf8>
int32_t caseAgree(const GCCaseScan& s, int32_t from, int32_t m) {
  constexpr int32_t w = int32_t(kWidth);
  int32_t p = from;
  for (; p + 2 * w <= m; p += 2 * w) {
    // Two blocks a step while both agree whole.
    const auto x0 = Blocks::load(s.a + p), y0 = Blocks::load(s.b + p);
    const auto x1 = Blocks::load(s.a + p + w), y1 = Blocks::load(s.b + p + w);
    const bool same = (Blocks::equal(x0, y0) & Blocks::equal(x1, y1)) == kAllOfBlock;
    if (!same && (!kUtf8 || (Blocks::equal(Blocks::lowered(x0), Blocks::lowered(y0)) &
                             Blocks::equal(Blocks::lowered(x1), Blocks::lowered(y1))) != kAllOfBlock))
      break;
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
// k within the head, kHead when there is none there.
__attribute__((no_sanitize_address)) inline size_t headNul(const uint8_t* p, size_t k, uint32_t first) {
  if (first != 0) return k * kWidth + size_t(__builtin_ctz(first));
  for (++k; k < kHead / kWidth; ++k)
    if (const uint32_t m = Blocks::zeros(Blocks::load(p + k * kWidth)); m != 0)
      return k * kWidth + size_t(__builtin_ctz(m));
  return kHead;
}

inline int asciiUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Whether each byte of a at the set bits of doubt (in the block at base)
// starts a character, walked to by the page's lead-byte lengths.
__attribute__((noinline)) bool startChars(const GCObj* cp, const uint8_t* a, const uint8_t* b, size_t base,
                                          uint32_t doubt) {
  const GCCaseScan s{a, b, gcCpMain(cp) + GC_CPM_LEADLEN};
  for (; doubt != 0; doubt &= doubt - 1)
    if (!gcStrCaseStartsChar(s, 0, int32_t(base + size_t(__builtin_ctz(doubt))))) return false;
  return true;
}

// kTrails: an ASCII byte of the page cp may be the trail byte of a
// double-byte character, so a byte after one above 0x7F that differs
// between the texts must start a character (else the head gives up).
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
      if (doubt != 0 && !startChars(cp, a, b, k * kWidth, doubt)) return kGCStrCaseUndecided;
      carry = high >> (kWidth - 1);
    }
    if (stop == 0) continue;
    const size_t i = k * kWidth + size_t(__builtin_ctz(stop));
    const uint8_t ca = a[i], cb = b[i];
    if ((ca | cb) >= 0x80) return kGCStrCaseUndecided;
    const size_t la = headNul(a, k, nulA), lb = headNul(b, k, Blocks::zeros(y));
    if (la == kHead || lb == kHead) return kGCStrCaseUndecided;
    if (ca != 0 && cb != 0) return asciiUpper(ca) - asciiUpper(cb);
    return int(la) - int(lb);
  }
  return kGCStrCaseUndecided;
}

inline bool caseHeadFits(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) <= kPage - kHead; }

inline int caseHeadEither(const uint8_t* a, const uint8_t* b, const GCObj* trailsOf) {
  if (!(caseHeadFits(a) & caseHeadFits(b))) return kGCStrCaseUndecided;
  return trailsOf ? caseHead<true>(a, b, trailsOf) : caseHead<false>(a, b, nullptr);
}

// The whole comparison (gcStrCaseCompare): the pages whose ASCII bytes may
// be trail bytes on a way of their own, so that the others' needs no frame.
template <bool kTrails>
inline int caseCompareOf(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* cp, uint32_t* status) {
  const int r = caseHeadFits(a) & caseHeadFits(b) ? caseHead<kTrails>(a, b, cp) : kGCStrCaseUndecided;
  if (r == kGCStrCaseUndecided) return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
  *status = GC_OK;
  return r;
}

__attribute__((noinline)) int caseCompareTrails(const GCLocale* loc, const uint8_t* a, const uint8_t* b,
                                                const GCObj* cp, uint32_t* status) {
  return caseCompareOf<true>(loc, a, b, cp, status);
}

inline int caseCompareEither(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const GCObj* trailsOf,
                             uint32_t* status) {
  if (trailsOf) return caseCompareTrails(loc, a, b, trailsOf, status);
  return caseCompareOf<false>(loc, a, b, nullptr, status);
}
