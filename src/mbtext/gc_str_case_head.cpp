// GCStrcmp without regard to case on two NUL-terminated texts: their first
// bytes compared one by one where that decides, measured once, then
// compared whole (gc_str_case.cpp).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_str_int.h"

namespace {

// The first bytes of two NUL-terminated texts, up to kHeadBytes, compared
// character by character where that decides without their lengths: the
// byte at which the texts first differ in upper case or one ends, with the
// difference in *result (0 where the lengths decide); -1 where the whole
// comparison must tell.
constexpr size_t kHeadBytes = 10;

// A single-byte page.
ptrdiff_t headSingle(const uint8_t* upper, const uint8_t* a, const uint8_t* b, int* result) {
  for (size_t i = 0; i < kHeadBytes; ++i) {
    const uint8_t x = a[i], y = b[i];
    if (x == y && x != 0) continue;
    if (x == 0 || y == 0) return *result = 0, ptrdiff_t(i);
    if (upper[x] != upper[y]) return *result = int(upper[x]) - int(upper[y]), ptrdiff_t(i);
  }
  return -1;
}

// UTF-8. Bytes the same in both pass; where the texts first differ in two
// ASCII bytes, both are characters of their own and every character before
// them reads the same in both texts (an ASCII byte ends a character's
// reading alike in both), so the upper cases, or the lengths at a NUL,
// decide; a difference beside a byte above 0x7F needs the whole comparison.
ptrdiff_t headUtf8(const uint8_t* upper, const uint8_t* a, const uint8_t* b, int* result) {
  for (size_t i = 0; i < kHeadBytes; ++i) {
    const uint8_t x = a[i], y = b[i];
    if (x == y && x != 0) continue;
    if ((x | y) >= 0x80) return -1;
    if (x == 0 || y == 0) return *result = 0, ptrdiff_t(i);
    if (upper[x] != upper[y]) return *result = int(upper[x]) - int(upper[y]), ptrdiff_t(i);
  }
  return -1;
}

// Other multibyte pages, character by character by their lead bytes: the
// same characters pass, characters of one byte compare by upper case,
// characters of different lengths by their lengths.
ptrdiff_t headLead(const uint8_t* lead, const uint8_t* upper, const uint8_t* a, const uint8_t* b, int* result) {
  auto length = [lead](uint8_t c) { return lead[c] < 1 ? 1 : (lead[c] > 4 ? 4 : int(lead[c])); };
  for (size_t i = 0; i < kHeadBytes;) {
    const uint8_t x = a[i], y = b[i];
    if (x == y) { // the same lead byte: the same length
      if (x == 0) return *result = 0, ptrdiff_t(i);
      if (lead[x] <= 1) {
        ++i;
      } else if (lead[x] == 2 && a[i + 1] == b[i + 1] && a[i + 1] != 0) {
        i += 2;
      } else {
        return -1;
      }
      continue;
    }
    if (x == 0 || y == 0) return *result = 0, ptrdiff_t(i);
    const int nx = length(x), ny = length(y);
    if (nx != ny) return *result = nx - ny, ptrdiff_t(i);
    if (nx != 1) return -1;
    if (upper[x] != upper[y]) return *result = int(upper[x]) - int(upper[y]), ptrdiff_t(i);
    ++i;
  }
  return -1;
}

} // namespace

int gcStrCompareIgnoringCaseTerminated(const GCLocale* loc, const uint8_t* a, const uint8_t* b, uint32_t* status) {
  const GCObj* cp = loc->codepage;
  const uint8_t* const main = gcCpMain(cp);
  const uint8_t* const upper = main + GC_CPM_UPPER;
  const bool single = gcStrSingle(loc);
  const bool utf8 = !single && cp->id == GC_CP_ID_UTF8 && main == gcObjSection(cp);
  int result = 0;
  const ptrdiff_t at = single ? headSingle(upper, a, b, &result)
                       : utf8 ? headUtf8(upper, a, b, &result)
                              : headLead(main + GC_CPM_LEADLEN, upper, a, b, &result);
  const size_t i = at < 0 ? 0 : size_t(at);
  const size_t la = i + std::strlen(reinterpret_cast<const char*>(a + i));
  const size_t lb = i + std::strlen(reinterpret_cast<const char*>(b + i));
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  const int32_t len1 = int32_t(la), len2 = int32_t(lb);
  if (at >= 0) return result != 0 ? result : len1 - len2;
  if (len1 == 0 || len2 == 0) return len1 - len2;
  return gcStrCompareIgnoringCase(loc, a, len1, b, len2);
}
