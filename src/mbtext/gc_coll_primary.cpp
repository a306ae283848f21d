// Collation decided by primary weights alone, the first try of GCStrcoll:
// the bytes both texts share at their start are passed over in one go
// when every character among them is simple (read on its own, its primary
// weights simply appended), since they give both texts the same weights.
#include <algorithm>
#include <cstring>

#include "mbtext/gc_coll_int.h"
#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_cp_utf8_int.h"
#include "mbtext/gc_len_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_mem_be_int.h"
#include "mbtext/gc_sort.h"
#include "mbtext/gc_types_int.h"

namespace {

// The first run of bytes measured and compared at once, and the most a run
// grows to.
constexpr size_t kFirstRun = 256;
constexpr size_t kLongestRun = size_t(1) << 16;

// The bytes at which two texts start the same: up to the first difference,
// the end of a counted text (ea, eb; null: NUL-terminated) or the NUL of a
// terminated one. The bytes go in runs whose ends are known before they are
// read (a terminated text's run measured with strnlen), so that no byte
// past a NUL is read; eight bytes a step within a run.
size_t commonPrefix(const uint8_t* a, const uint8_t* ea, const uint8_t* b, const uint8_t* eb) {
  size_t limit = SIZE_MAX;
  if (ea) limit = size_t(ea - a);
  if (eb && size_t(eb - b) < limit) limit = size_t(eb - b);
  size_t i = 0;
  for (size_t run = kFirstRun;; run = std::min(2 * run, kLongestRun)) {
    const size_t most = std::min(run, limit - i);
    size_t n = most;
    if (!ea) n = strnlen(reinterpret_cast<const char*>(a + i), n);
    if (!eb) n = strnlen(reinterpret_cast<const char*>(b + i), n);
    const size_t end = i + n;
    for (uint64_t x, y; i + 8 <= end; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) break;
    }
    while (i < end && a[i] == b[i]) ++i;
    // A difference, a counted text's end or a terminated one's NUL.
    if (i < end || n < run) return i;
  }
}

// One text read for its primary weights: through the sort's own table for
// U+0000-U+00FF, through the sort's records beyond.
struct PrimaryStream {
  const GCLocale* loc;
  const uint8_t* p;
  const uint8_t* start;
  const uint8_t* end;    // null: up to the NUL
  const uint8_t* toUcs2; // a single-byte page's UCS-2 table (null: read by gcCollChar)
  bool utf8;             // a UTF-8 page (read here)
  const GCSortBytes* bytes;
  uint16_t pending = 0;  // second primary weight of an expansion
  const uint8_t* last;   // where the last element read began

  bool atEnd() const { return end ? p >= end : *p == 0; }

  // The next character's UCS-2 value and length; 0 at the end of the text.
  int readChar(GCUChar* c) {
    if (atEnd()) return 0;
    if (toUcs2) {
      *c = gc_be16(toUcs2 + 2 * *p);
      return 1;
    }
    if (utf8 && *p < 0x80) {
      *c = *p;
      return 1;
    }
    // Up to four bytes, none past the end or the NUL.
    int32_t avail = end ? int32_t(end - p < 4 ? end - p : 4) : int32_t(strnlen(reinterpret_cast<const char*>(p), 4));
    if (utf8) {
      // As gcCollChar reads it: U+FFFD for a character beyond U+FFFF.
      uint32_t v = 0;
      const int n = gcUtf8Decode(p, avail, &v);
      *c = v <= 0xFFFF ? GCUChar(v) : GC_UCS2_INVALID;
      return n;
    }
    int n = 0;
    *c = gcCollChar(loc, p, avail, &n);
    return n;
  }

  // The weights of c (beyond U+00FF: from the sort's records, taken to
  // start a combination).
  GCSortBytes::Entry entryOf(GCUChar c) const {
    if (c < 256) return bytes->entry[c];
    GCSortBytes::Entry e;
    GCSortElem w1, w2;
    uint8_t order = 0;
    e.result = int8_t(gcSortWeights(loc->sort, c, &w1, &w2, &order));
    e.order = order;
    e.combines = 1;
    e.e1 = {w1.primary, w1.special, w1.secondary, w1.tertiary};
    e.e2 = {w2.primary, w2.special, w2.secondary, w2.tertiary};
    const bool primaries = e.result >= 1 && (w1.primary != 0 || (e.result == 2 && w2.primary != 0));
    e.simple = bytes->combinations <= 0 && (!primaries || (order & GC_ORDER_PRIMARY) != 0);
    return e;
  }

  // Passes over the whole characters before until while each is simple;
  // false at one that is not (p left there).
  bool skipSimple(const uint8_t* until) {
    if (toUcs2) {
      for (; p < until; ++p) {
        const GCUChar c = gc_be16(toUcs2 + 2 * *p);
        if (c >= 256 ? !entryOf(c).simple : !bytes->entry[c].simple) return false;
      }
      return true;
    }
    while (p < until) {
      // A UTF-8 character's reading may look at up to four bytes (to find
      // it cut or invalid): only where all of them are shared is it read
      // the same in both texts.
      if (utf8 && *p >= 0x80 && until - p < 4) return true;
      GCUChar c = 0;
      const int n = readChar(&c);
      if (n == 0 || p + n > until) return n != 0; // a cut character, or one the texts do not share whole
      if (c >= 256 ? !entryOf(c).simple : !bytes->entry[c].simple) return false;
      p += n;
    }
    return true;
  }

  // The next non-zero primary weight, 0 at the end of the text, -1 where
  // this reading cannot tell (a character that may start a combination or
  // is cut, a primary weight not simply appended).
  int32_t next() {
    if (pending) {
      const uint16_t w = pending;
      pending = 0;
      return w;
    }
    for (;;) {
      GCUChar c = 0;
      const int n = readChar(&c);
      if (n == 0) return atEnd() ? 0 : -1;
      const GCSortBytes::Entry e = entryOf(c);
      if (e.combines && bytes->combinations > 0) return -1;
      last = p;
      p += n;
      if (e.result == 0) continue;
      const bool appended = (e.order & GC_ORDER_PRIMARY) != 0;
      const uint16_t p1 = e.e1.primary, p2 = e.result == 2 ? e.e2.primary : 0;
      if ((p1 || p2) && !appended) return -1;
      if (p1) {
        pending = p2;
        return p1;
      }
      if (p2) return p2;
    }
  }
};

// The primary weight of the first character of a text where that alone is
// what the streams below would read first: a character of one byte (any
// byte of a single-byte page, an ASCII byte in UTF-8) other than the NUL,
// whose own non-zero primary weight is simply appended and which starts no
// combination; 0 where it is not such a character.
inline uint16_t firstPrimary(const GCSortBytes* bytes, const uint8_t* toUcs2, bool utf8, const uint8_t* p) {
  if (*p == 0) return 0;
  GCUChar c = *p;
  if (toUcs2) c = gc_be16(toUcs2 + 2 * *p);
  else if (!utf8 || c >= 0x80) return 0;
  if (c >= 256) return 0;
  const GCSortBytes::Entry& e = bytes->entry[c];
  if ((e.combines && bytes->combinations > 0) || e.result == 0 || !(e.order & GC_ORDER_PRIMARY)) return 0;
  return e.e1.primary;
}

// The whole reading below, kept out of line so that texts whose first
// characters decide need no frame for it.
__attribute__((noinline)) int primariesDecide(GCLocale* loc, const GCSortBytes* bytes, const uint8_t* toUcs2,
                                              bool utf8, const char* s1, int32_t len1, const char* s2, int32_t len2,
                                              int32_t view);

} // namespace

// While every element read is simply appended at level 1 the primary
// weights read are final, so the first that differ decide (the weights of
// U+0000-U+00FF from the sort's table); texts of the same bytes are equal.
// Undecided when the weights run out equal on different bytes or this
// reading cannot tell. Texts whose first bytes differ are most often told
// apart by those first characters' primary weights alone.
int gcCollPrimariesDecide(GCLocale* loc, const GCSortBytes* bytes, const char* s1, int32_t len1, const char* s2,
                          int32_t len2, int32_t view) {
  const bool single = (loc->flags & GC_LF_SINGLEBYTE) != 0;
  const uint8_t* toUcs2 = single ? gcCpMain(loc->codepage) + GC_CPM_TOUCS2 : nullptr;
  const bool utf8 = !single && gcCpIsUtf8(loc->codepage);
  const auto* a = reinterpret_cast<const uint8_t*>(s1);
  const auto* b = reinterpret_cast<const uint8_t*>(s2);
  if (len1 != 0 && len2 != 0 && *a != *b) {
    const uint16_t pa = firstPrimary(bytes, toUcs2, utf8, a), pb = firstPrimary(bytes, toUcs2, utf8, b);
    if ((pa != 0) & (pb != 0) & (pa != pb)) return pa < pb ? -1 : 1;
  }
  return primariesDecide(loc, bytes, toUcs2, utf8, s1, len1, s2, len2, view);
}

namespace {

int primariesDecide(GCLocale* loc, const GCSortBytes* bytes, const uint8_t* toUcs2, bool utf8, const char* s1,
                    int32_t len1, const char* s2, int32_t len2, int32_t view) {
  auto stream = [&](const char* s, int32_t len) {
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    return PrimaryStream{loc, p, p, len >= 0 ? p + len : nullptr, toUcs2, utf8, bytes, 0, p};
  };
  PrimaryStream a = stream(s1, len1), b = stream(s2, len2);
  // The shared start: both texts give it the same weights.
  const size_t same = commonPrefix(a.p, a.end, b.p, b.end);
  if (!a.skipSimple(a.p + same)) return kGCCollUndecided;
  b.p += a.p - a.start;
  a.last = a.p - (a.p > a.start); // within the last character passed over
  b.last = b.p - (b.p > b.start);
  int r = 0;
  for (;;) {
    const int32_t x = a.next(), y = b.next();
    if (x < 0 || y < 0) return kGCCollUndecided;
    if (x != y) {
      r = x < y ? -1 : 1;
      break;
    }
    if (x == 0) {
      const size_t n = size_t(a.p - a.start);
      if (n != size_t(b.p - b.start) || std::memcmp(a.start, b.start, n) != 0) return kGCCollUndecided;
      break;  // the same bytes
    }
  }
  const bool far = a.last - a.start > view - 8 || b.last - b.start > view - 8;
  if (far && ((len1 < 0 && gcTextLen(s1) < 0) || (len2 < 0 && gcTextLen(s2) < 0))) {
    loc->status = GC_E_ARG;
    return 0;
  }
  return r;
}

} // namespace
