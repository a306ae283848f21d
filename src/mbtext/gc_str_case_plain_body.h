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

// The first NUL of the head at p, kHead when there is none there.
__attribute__((no_sanitize_address)) inline size_t plainHeadNul(const uint8_t* p) {
  return firstOf(stopBits(Blocks::load(p), Blocks::load(p + kWidth)), Blocks::zeros(Blocks::load(p + 2 * kWidth)));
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
__attribute__((no_sanitize_address)) inline int plainAt(GCLocale* loc, const uint8_t* a, const uint8_t* b, size_t i,
                                                        bool ends) {
  const uint8_t ca = a[i], cb = b[i];
  if (ca == cb) { // both NULs: the same texts
    loc->status = GC_OK;
    return 0;
  }
  if ((ca | cb) >= 0x80) return gcStrCompareIgnoringCaseTerminated(loc, a, b, &loc->status);
  if ((ca == 0) | (cb == 0)) return plainPrefix(loc, a, b, i);
  if (!ends && !(plainEndsInHead(a) & plainEndsInHead(b))) return plainMeasured(loc, a, b, i);
  loc->status = GC_OK;
  return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
}

// Texts whose head does not lie within their pages (plainHeadFits): a
// missing text read as an empty one, as the general comparison reads it
// whatever the case flags; others from their first blocks where those lie
// within their pages, else in one pass.
__attribute__((noinline)) int plainElsewhere(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  if (a == nullptr || b == nullptr)
    return gcStrcmpOther(loc, reinterpret_cast<const char*>(a), -1, reinterpret_cast<const char*>(b), -1, GC_FL_ICASE);
  return caseCompareOf<false>(loc, a, b, nullptr, &loc->status);
}

// False for a null p, and for a p at a page's very start: the head at p
// lies within p's page.
inline bool plainHeadFits(const uint8_t* p) {
  return ((reinterpret_cast<uintptr_t>(p) - 1) & (kPage - 1)) < kPage - kHead;
}

// The whole comparison (gcStrCasePlain, where a text may also be null).
// The first block's NULs tell
// whether texts that differ there both end there (short texts need no
// more loads); past it each block is taken by its stops alone (a NUL of
// b where a has none is a difference).
__attribute__((no_sanitize_address)) inline int casePlain(GCLocale* loc, const uint8_t* a, const uint8_t* b) {
  if (!(plainHeadFits(a) & plainHeadFits(b))) return plainElsewhere(loc, a, b);
  const auto x0 = Blocks::load(a), y0 = Blocks::load(b);
  const uint32_t nulA = Blocks::zeros(x0), nulB = Blocks::zeros(y0);
  const uint32_t stop0 = (~Blocks::equal(Blocks::lowered(x0), Blocks::lowered(y0)) | nulA) & kAllOfBlock;
  if (stop0 != 0) return plainAt(loc, a, b, size_t(__builtin_ctz(stop0)), (nulA != 0) & (nulB != 0));
  for (size_t k = 1; k < kHead / kWidth; ++k) {
    const uint32_t stop = Blocks::zeros(caseStops(Blocks::load(a + k * kWidth), Blocks::load(b + k * kWidth)));
    if (stop != 0) return plainAt(loc, a, b, k * kWidth + size_t(__builtin_ctz(stop)), false);
  }
  return plainPastHead(loc, a, b);
}

// GCStrcmp on this build with flags other than 0: two NUL-terminated texts
// without regard to case in a locale of gcStrCasePlain's here, anything
// else by gcStrcmpOther.
inline int strcmpCaseEntry(GCLocale* loc, const char* s1, int32_t len1, const char* s2, int32_t len2,
                           uint32_t flags) {
  if (loc != nullptr && (len1 & len2) < 0 && gcStrCaseFlags(flags) && gcStrCasePlainLocale(loc))
    return casePlain(loc, reinterpret_cast<const uint8_t*>(s1), reinterpret_cast<const uint8_t*>(s2));
  return gcStrcmpOther(loc, s1, len1, s2, len2, flags);
}
