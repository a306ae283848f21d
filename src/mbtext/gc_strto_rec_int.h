// The number-reading record (gc_strto_rec.cpp): the reader of plain
// numbers kept per thread with the locale state it was made from. The
// comparison with the locale's state is made in line on every call.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_strto_int.h"

namespace gcstrto {

constexpr int kRecordDigits = 10;
constexpr size_t kRecordClassBytes = 4 * kRecordDigits;

struct NumberRecord {
  bool valid = false;
  // The state the record was made from.
  const GCObj* cp = nullptr;
  const uint8_t* section = nullptr;
  uint32_t size = 0;
  uint16_t id = 0;
  uint16_t flags = 0;
  unsigned char thousands = 0;
  uint32_t mapflag = 0;
  const uint8_t* main = nullptr;      // the page's main table (or the built-in one)
  uint8_t pageFlags[2] = {};          // its flags word (ASCII- or EBCDIC-based)
  uint8_t classes[kRecordClassBytes] = {};  // the digits' class words
  uint8_t leads[kRecordDigits] = {};        // and their lead lengths
  // What was made from it.
  char thousandsText[4] = {};
  TokenReader reader{};
  bool quick = false;  // the reader reads plain decimal digits in line (quickReadable)
};

// Each thread's record (made on its first number, then whenever the state
// differs).
extern constinit thread_local NumberRecord tlNumberRecord;

// Whether the N bytes at a and b are the same, eight at a time without an
// early exit.
template <size_t N>
inline bool sameBytes(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
  if constexpr (N >= 16) {
    // Sixteen at a time, the last block ending at the last byte.
    auto block = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i same = _mm_cmpeq_epi8(block(a + N - 16), block(b + N - 16));
    for (size_t i = 0; i + 16 < N; i += 16) same = _mm_and_si128(same, _mm_cmpeq_epi8(block(a + i), block(b + i)));
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
#endif
  if constexpr (N > 8 && N < 16) {
    // Two words, the second ending at the last byte.
    uint64_t x0, y0, x1, y1;
    std::memcpy(&x0, a, 8);
    std::memcpy(&y0, b, 8);
    std::memcpy(&x1, a + N - 8, 8);
    std::memcpy(&y1, b + N - 8, 8);
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
  }
  uint64_t diff = 0;
  size_t i = 0;
  for (; i + 8 <= N; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    diff |= x ^ y;
  }
  for (; i < N; ++i) diff |= uint64_t(a[i] ^ b[i]);
  return diff == 0;
}

inline bool sameState(const NumberRecord& r, const GCLocale* loc, const uint8_t* section, uint32_t mapflag) {
  const GCObj* cp = loc->codepage;
  if (!r.valid || r.cp != cp || r.section != section || r.flags != loc->flags ||
      r.thousands != loc->sep[GC_SEP_THOUSANDS] || r.mapflag != mapflag)
    return false;
  if (cp && (r.size != cp->sect_size[0] || r.id != cp->id)) return false;
  // The tables the record read, read again in place.
  const TokenReader& t = r.reader;
  if (!sameBytes<sizeof r.pageFlags>(r.pageFlags, r.main + GC_CPM_FLAGS)) return false;
  if (t.cls && !sameBytes<kRecordClassBytes>(r.classes, t.cls + 4 * unsigned(t.zero))) return false;
  return t.lens.single || sameBytes<kRecordDigits>(r.leads, t.lens.lead + t.zero);
}

// Makes r from loc as it is now.
void recordBuild(NumberRecord* r, GCLocale* loc, const uint8_t* section, uint32_t mapflag);

// The thread's kept record when it was made for loc's state as it is now
// (and loc's page has no shift codes), else null; nothing is made or
// changed (the reader's locale may be another one in the same state).
inline const NumberRecord* keptNumberRecord(const GCLocale* loc, uint32_t mapflag) {
  if (loc->flags & GC_LF_SHIFT) return nullptr;
  const NumberRecord* r = &tlNumberRecord;
  __asm__("" : "+r"(r)); // looked up once (numberReader below)
  const uint8_t* section = loc->codepage ? gcObjSection(loc->codepage) : nullptr;
  return sameState(*r, loc, section, mapflag) ? r : nullptr;
}

// The reader of plain numbers (the locale's thousands separator, the
// page's plain signs; neither monetary items nor the territory's) for loc
// as it is now, kept per thread between calls; null for a page with shift
// codes. Valid until the thread's next call.
inline TokenReader* numberReader(GCLocale* loc, uint32_t mapflag) {
  if (loc->flags & GC_LF_SHIFT) return nullptr;
  // The record's address is looked up once: in position-independent code
  // each look-up of a thread-local is a call, which the compiler would
  // otherwise repeat at every use of the record (spilling the registers
  // the call may change around each).
  NumberRecord* r = &tlNumberRecord;
  __asm__("" : "+r"(r));
  const uint8_t* section = loc->codepage ? gcObjSection(loc->codepage) : nullptr;
  if (!sameState(*r, loc, section, mapflag)) recordBuild(r, loc, section, mapflag);
  r->reader.loc = loc;
  return &r->reader;
}

}  // namespace gcstrto
