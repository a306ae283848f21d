// Body of the case-blind comparison of two NUL-terminated texts in pages
// whose every byte below 0x80 is a character of its own that cases as ASCII
// does (UTF-8 and the single-byte pages; gc_str_case_scan_int.h): included
// by gc_str_scan16.cpp and gc_str_scan32.cpp after gc_str_case_scan_body.h.
//
// Where the head of three blocks lies within both texts' pages, the blocks
// are taken one by one up to the first byte that does not agree up to the
// case of ASCII letters (or ends a); where that byte is ASCII in both
// texts, it decides (an ASCII byte is a character of its own, and every
// character before it reads the same in both texts) once both texts are
// known to end before 2 GiB: within the head, else measured from there.
// A byte above 0x7F there leaves the comparison to the whole one
// (gcStrCompareIgnoringCaseTerminated); texts that agree through the head
// are passed over in one pass from its end.

// The first bit of the head's first two blocks' mask, else of its third
// block's, else kHead.
inline size_t plainFirstOf(uint64_t firstTwo, uint32_t third) {
  if (firstTwo != 0) return size_t(__builtin_ctzll(firstTwo));
  return third != 0 ? 2 * kWidth + size_t(__builtin_ctz(third)) : kHead;
}

// The first NUL of the head at p, kHead when there is none there.
__attribute__((no_sanitize_address)) inline size_t plainHeadNul(const uint8_t* p) {
  return plainFirstOf(stopBits(Blocks::load(p), Blocks::load(p + kWidth)), Blocks::zeros(Blocks::load(p + 2 * kWidth)));
}

// Whether the head at p holds a NUL.
__attribute__((no_sanitize_address)) inline bool plainEndsInHead(const uint8_t* p) {
  return Blocks::hasZero(Blocks::lowest(Blocks::lowest(Blocks::load(p), Blocks::load(p + kWidth)),
                                        Blocks::load(p + 2 * kWidth)));
}

// The result from the first byte i that does not agree (or ends a), every
// byte before it agreeing and no NUL among them, each text that goes on
// past i measured from there.
__attribute__((noinline)) int plainMeasured(GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t i) {
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, &loc->status);
  const size_t la = ca != 0 ? i + measure(a + i) : i;
  const size_t lb = cb != 0 ? i + measure(b + i) : i;
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    loc->status = GC_E_ARG;
    return 0;
  }
  loc->status = GC_OK;
  if ((ca != 0) & (cb != 0)) return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  return int32_t(la) - int32_t(lb);
}

// Texts that agree through the head (no NUL in it): the one pass from its
// end.
__attribute__((noinline)) int plainPastHead(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  return plainMeasured(loc, a, b, caseStopFrom<false>(a, b, kHead, nullptr));
}

// Where one text ends at the stop i within the head: the other text's
// length from its NULs in the head, else measured.
__attribute__((noinline)) int plainPrefix(GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t i) {
  const size_t la = a[i] != 0 ? plainHeadNul(a) : i, lb = b[i] != 0 ? plainHeadNul(b) : i;
  if ((la == kHead) | (lb == kHead)) return plainMeasured(loc, a, b, i);
  loc->status = GC_OK;
  return int(la) - int(lb);
}

// The stop i within the head (ends: both texts known to end within it).
// The common way first and straight on: two ASCII bytes, neither a NUL
// (signed, each above 0).
__attribute__((no_sanitize_address)) inline int plainAt(GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t i,
                                                        bool ends) {
  const uint8_t ca = a[i], cb = b[i];
  if (__builtin_expect((int8_t(ca) > 0) & (int8_t(cb) > 0), 1)) {
    if (__builtin_expect(!ends, 0) && !(plainEndsInHead(a) & plainEndsInHead(b))) return plainMeasured(loc, a, b, i);
    loc->status = GC_OK;
    return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  }
  if (ca == cb) { // both NULs: the same texts
    loc->status = GC_OK;
    return 0;
  }
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, &loc->status);
  return plainPrefix(loc, a, b, i);
}

// The block at p, its load left to the compiler (folded into the
// instructions that use it: the head's blocks are each used a few times
// only).
__attribute__((no_sanitize_address)) inline typename Blocks::Vec plainLoad(const uint8_t* p) {
  typename Blocks::Vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Texts whose head does not lie within their pages (plainHeadFits): a
// missing text read as an empty one by the general comparison (which reads
// it so whatever the case flags); others from their first blocks where
// those lie within their pages, else in one pass.
__attribute__((noinline)) int plainElsewhere(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  if (a == nullptr || b == nullptr)
    return gcStrCaseTerminated(loc, reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), GC_FL_ICASE);
  if (firstBlockFits(a) & firstBlockFits(b)) {
    const int r = firstBlockDecides<false, false>(a, b, nullptr);
    if (r != kGCStrCaseUndecided) {
      loc->status = GC_OK;
      return r;
    }
  }
  return plainMeasured(loc, a, b, caseStopFrom<false>(a, b, 0, nullptr));
}

// False for a null p, and for a p at a page's very start: the head at p
// lies within p's page.
inline bool plainHeadFits(const uint8_t* p) {
  return ((reinterpret_cast<uintptr_t>(p) - 1) & (kPage - 1)) < kPage - kHead;
}

// The head's last block taken by its stops (the head's other blocks
// agreeing, without a NUL).
__attribute__((noinline, no_sanitize_address)) int plainLastBlock(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  const auto x = plainLoad(a + 2 * kWidth), y = plainLoad(b + 2 * kWidth);
  const uint32_t stop = Blocks::zeros(Blocks::stopsOf(Blocks::loweredOnce(x), Blocks::loweredOnce(y)));
  if (stop == 0) return plainPastHead(loc, a, b);
  return plainAt(loc, a, b, 2 * kWidth + unsigned(__builtin_ctz(stop)), Blocks::hasZero(x) & Blocks::hasZero(y));
}

// The whole comparison (gcStrCasePlain, where a text may also be null).
// Texts that differ in their first block are decided from it (short texts
// that both end there need no more loads), texts that differ in the
// second from it and the NULs of the third (the head's last block is
// compared only where the first two agree).
__attribute__((no_sanitize_address)) inline int casePlain(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  if (!(plainHeadFits(a) & plainHeadFits(b))) return plainElsewhere(loc, a, b);
  const auto x0 = plainLoad(a), y0 = plainLoad(b);
  const uint32_t nulA = Blocks::zeros(x0), nulB = Blocks::zeros(y0);
  const uint32_t stop0 = (~Blocks::equal(Blocks::loweredOnce(x0), Blocks::loweredOnce(y0)) | nulA) & kAllOfBlock;
  // Both texts end in the first block where both masks of NULs are not 0
  // (their product, of 64 bits, is not).
  if (__builtin_expect(stop0 != 0, 1))
    return plainAt(loc, a, b, unsigned(__builtin_ctz(stop0)), uint64_t(nulA) * nulB != 0);
  static_assert(kHead == 3 * kWidth);
  const auto x1 = plainLoad(a + kWidth), y1 = plainLoad(b + kWidth);
  const uint32_t stop1 = Blocks::zeros(Blocks::stopsOf(Blocks::loweredOnce(x1), Blocks::loweredOnce(y1)));
  if (__builtin_expect(stop1 == 0, 0)) return plainLastBlock(loc, a, b);
  const auto x2 = plainLoad(a + 2 * kWidth), y2 = plainLoad(b + 2 * kWidth);
  const bool ends = Blocks::hasZero(Blocks::lowest(x1, x2)) & Blocks::hasZero(Blocks::lowest(y1, y2));
  return plainAt(loc, a, b, kWidth + unsigned(__builtin_ctz(stop1)), ends);
}

// GCStrcmp on this build with flags other than 0: two NUL-terminated texts
// without regard to case in a locale without special upper cases here
// (in gcStrCasePlain's pages and in multibyte pages whose ASCII bytes case
// as ASCII does), in others by gcStrCaseTerminated; anything else by
// gcStrcmpOther.
inline int strcmpCaseEntry(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2,
                           uint32_t flags) {
  const auto* a = reinterpret_cast<const uint8_t*>(s1);
  const auto* b = reinterpret_cast<const uint8_t*>(s2);
  // The way through is laid out straight (each branch taken costs time).
  if (__builtin_expect(loc != nullptr && (len1 & len2) < 0 && gcStrCaseFlags(flags), 1)) {
    if (__builtin_expect(gcStrCasePlainLocale(loc), 1)) return casePlain(loc, a, b);
    if (loc->flags & GC_LF_TRAIL_CASE) return dbcsEntry(loc, s1, len1, s2, len2, flags);
    return gcStrCaseTerminated(loc, s1, s2, flags);
  }
  return gcStrcmpOther(loc, s1, len1, s2, len2, flags);
}
