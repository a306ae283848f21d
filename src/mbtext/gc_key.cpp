// Sort keys and the transformation of text for bytewise comparison.
#include "mbtext/gc_key.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "mbtext/gc_coll.h"
#include "mbtext/gc_coll_int.h"
#include "mbtext/gc_cp.h"
#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_cp_utf8_int.h"
#include "mbtext/gc_item.h"
#include "mbtext/gc_key_int.h"
#include "mbtext/gc_len_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_map.h"
#include "mbtext/gc_mem_be_int.h"
#include "mbtext/gc_sort_int.h"
#include "mbtext/gc_str_int.h"
#include "mbtext/gc_types_int.h"

namespace {

// UCS-2 of the n-byte character at p in upper case.
GCUChar upperChar(const GCLocale* loc, const uint8_t* p, int n) {
  const GCObj* cp = loc->codepage;
  uint8_t buf[8] = {};
  if (n == 1) {
    buf[0] = gcCpUpperByte(cp, p[0]);
  } else {
    char src[8] = {};
    std::memcpy(src, p, size_t(n));
    int m = GCCpMbCaseConv(cp, src, reinterpret_cast<char*>(buf), GC_C_LOWER);
    if (m < 1) std::memcpy(buf, p, size_t(n));
    else n = m;
  }
  int len;
  GCUChar u = gcCollChar(loc, buf, n, &len);
  return len > 0 ? u : GC_UCS2_INVALID;
}

// UCS-2 of the n-byte character at p in its half-width form, when the code
// page has one.
GCUChar halfChar(const GCLocale* loc, const uint8_t* p, int n) {
  const GCObj* cp = loc->codepage;
  char src[8] = {};
  std::memcpy(src, p, size_t(n));
  GCPacked half = GCCpFullToHalfW(cp, GCMbToW(cp, src));
  if (half != 0) {
    char buf[8] = {};
    int m = GCWToMb(buf, half);
    int len;
    GCUChar u = gcCollChar(loc, reinterpret_cast<uint8_t*>(buf), m, &len);
    if (len == m && m > 0) return u;
  }
  int len;
  return gcCollChar(loc, p, n, &len);
}

// The text as UCS-2 under flags into out (room for two units a source
// byte); the number of units.
uint32_t toUcs2(const GCLocale* loc, const uint8_t* s, int32_t len, uint32_t flags, GCUChar* out) {
  const bool single = (loc->flags & GC_LF_SINGLEBYTE) != 0;
  const bool special = flags == GC_COLL_ICASE && gcStrHasSpecialUpper(loc);
  uint32_t units = 0;
  if (single && flags == 0) {
    // A single-byte page: its own UCS-2 table, byte by byte.
    const uint8_t* table = gcCpMain(loc->codepage) + GC_CPM_TOUCS2;
    for (int32_t at = 0; at < len; ++at) out[units++] = gc_be16(table + 2 * s[at]);
    return units;
  }
  if (flags == 0 && gcCpIsUtf8(loc->codepage)) {
    // UTF-8 read here as gcCollChar reads it: ASCII as it is, U+FFFD for
    // an invalid byte or a character beyond U+FFFF, a cut one ends the text.
    for (int32_t at = 0; at < len;) {
      if (s[at] < 0x80) {
        out[units++] = s[at++];
        continue;
      }
      uint32_t v = 0;
      const int n = gcUtf8Decode(s + at, len - at, &v);
      if (n < 1) break;
      out[units++] = v <= 0xFFFF ? GCUChar(v) : GC_UCS2_INVALID;
      at += n;
    }
    return units;
  }
  int32_t at = 0;
  while (at < len) {
    int n;
    GCUChar c = gcCollChar(loc, s + at, len - at, &n);
    if (n < 1) break; // a cut character ends the text
    if (flags == GC_COLL_ICASE) {
      if (special) {
        GCUChar o1 = 0, o2 = 0;
        int m = GCLangGetSpecial(loc->language, c, 0, &o1, &o2, GC_SPECIAL_UPPER);
        int used = n;
        if (m == 0 && at + n < len) {
          int n2;
          GCUChar c2 = gcCollChar(loc, s + at + n, len - at - n, &n2);
          if (n2 > 0) {
            m = GCLangGetSpecial(loc->language, c, c2, &o1, &o2, GC_SPECIAL_UPPER);
            used = n + n2;
          }
        }
        if (m > 0) {
          out[units++] = o1;
          if (m == 2) out[units++] = o2;
          at += used;
          continue;
        }
      }
      out[units++] = upperChar(loc, s + at, n);
    } else if (flags == GC_COLL_IWIDTH && !single) {
      out[units++] = halfChar(loc, s + at, n);
    } else {
      out[units++] = c;
    }
    at += n;
  }
  return units;
}

// The UCS-2 form of a text under flags: in the caller's room when it holds
// two units a source byte and one more, else in an allocated buffer.
class Ucs2Form {
 public:
  Ucs2Form(GCUChar* room, uint64_t roomUnits) : room_(room), roomUnits_(roomUnits) {}
  Ucs2Form(const Ucs2Form&) = delete;
  Ucs2Form& operator=(const Ucs2Form&) = delete;
  ~Ucs2Form() {
    if (units_ != room_) gcFree(units_);
  }

  // Reads len bytes of s; false when memory runs out.
  bool read(const GCLocale* loc, const char* s, int32_t len, uint32_t flags) {
    const uint64_t need = 2 * uint64_t(len) + 2;
    if (need <= roomUnits_) {
      units_ = room_;
    } else {
      if (need * sizeof(GCUChar) > 0xFFFFFFFFu) return false;
      units_ = static_cast<GCUChar*>(gcAlloc(uint32_t(need * sizeof(GCUChar))));
      if (!units_) return false;
    }
    count_ = toUcs2(loc, reinterpret_cast<const uint8_t*>(s), len, flags, units_);
    return true;
  }
  const GCUChar* units() const { return units_; }
  uint32_t count() const { return count_; }

 private:
  GCUChar* room_;
  uint64_t roomUnits_;
  GCUChar* units_ = nullptr;
  uint32_t count_ = 0;
};

// Texts up to this many bytes are read into UCS-2 on the stack, so that
// their keys need no allocation when the destination holds the work area.
constexpr int32_t kShortText = 128;

// Entries written since a level's insertion point wait for reversal; with
// at most one on every level an appended weight simply goes at its level's
// end.
bool noPendingRun(const GCSortLevels& lv) {
  return lv.end1 - lv.ins1 <= 1 && lv.end2 - lv.ins2 <= 1 && lv.end3 - lv.ins3 <= 1 && lv.end4 - lv.ins4 <= 1;
}

constexpr uint8_t kAppendAll = GC_ORDER_PRIMARY | GC_ORDER_SECONDARY | GC_ORDER_TERTIARY | GC_ORDER_SPECIAL;

// Places the weights of the character s[*i], or of the combination it
// starts (*i then moves to its second character).
void placeChar(const GCObj* sort, const GCSortBytes* bytes, bool combos, const GCUChar* s, int32_t n, int32_t* i,
               GCSortLevels* lv) {
  GCSortElem e1, e2;
  uint8_t order = 0;
  int r = 0;
  uint16_t pos;
  const GCUChar c = s[*i];
  const bool mayCombine = combos && (!bytes || c >= 256 || bytes->entry[c].combines);
  if (mayCombine && *i < n - 1 && gcSortCombination(sort, c, s[*i + 1], &e1, &order)) {
    r = 1;
    pos = gcSortPosition(uint64_t(*i) + 2);
    ++*i;
  } else if (bytes && c < 256) {
    const GCSortBytes::Entry& m = bytes->entry[c];
    r = m.result;
    if (r >= 1) {
      e1 = GCSortElem{m.e1.primary, m.e1.secondary, m.e1.tertiary, m.e1.special};
      order = m.order;
    }
    if (r == 2) e2 = GCSortElem{m.e2.primary, m.e2.secondary, m.e2.tertiary, m.e2.special};
    pos = gcSortPosition(uint64_t(*i) + 1);
  } else {
    r = gcSortWeights(sort, c, &e1, &e2, &order);
    pos = gcSortPosition(uint64_t(*i) + 1);
  }
  if (r >= 1) GCStrInsertWeights(lv, e1.primary, e1.secondary, e1.tertiary, e1.special, pos, order);
  if (r == 2) GCStrInsertWeights(lv, e2.primary, e2.secondary, e2.tertiary, e2.special, pos, order);
}

// The four levels' lists and ends, kept in locals while a run of
// characters is appended (a byte written to a level may otherwise alias
// the counts of the GCSortLevels).
struct Appender {
  uint8_t *l1, *l2, *l3, *l4;
  uint32_t end1, end2, end3, end4;

  explicit Appender(const GCSortLevels& lv)
      : l1(lv.l1), l2(lv.l2), l3(lv.l3), l4(lv.l4), end1(lv.end1), end2(lv.end2), end3(lv.end3), end4(lv.end4) {}

  // GCStrInsertWeights for an element with every order bit set while no
  // level has a pending run: each non-zero weight goes at its level's end.
  void append(const GCSortBytes::Weights& w, uint16_t pos) {
    if (w.primary) gc_put16(l1 + 2 * size_t(end1++), w.primary);
    if (w.secondary) l2[end2++] = w.secondary;
    if (w.tertiary) l3[end3++] = w.tertiary;
    if (w.special) {
      uint8_t* e = l4 + 4 * size_t(end4++);
      gc_put16(e, pos);
      gc_put16(e + 2, w.special);
    }
  }

  // The new ends into lv; a level that got a weight has its insertion
  // point at its end.
  void store(GCSortLevels* lv) const {
    if (end1 != lv->end1) lv->ins1 = lv->end1 = end1;
    if (end2 != lv->end2) lv->ins2 = lv->end2 = end2;
    if (end3 != lv->end3) lv->ins3 = lv->end3 = end3;
    if (end4 != lv->end4) lv->ins4 = lv->end4 = end4;
  }
};

// Appends the weights of the characters from s[*i] on while each is in
// the byte table, starts no combination and appends on every level; *i
// moves to the first other character. No level may have a pending run.
void appendRun(const GCSortBytes& bytes, const GCUChar* s, int32_t n, int32_t* i, GCSortLevels* lv) {
  Appender a(*lv);
  int32_t at = *i;
  for (; at < n; ++at) {
    const GCUChar c = s[at];
    if (c >= 256) break;
    const GCSortBytes::Entry& m = bytes.entry[c];
    if (m.combines || (m.order & kAppendAll) != kAppendAll) break;
    const uint16_t pos = gcSortPosition(uint64_t(at) + 1);
    if (m.result >= 1) a.append(m.e1, pos);
    if (m.result == 2) a.append(m.e2, pos);
  }
  a.store(lv);
  *i = at;
}

// Places the weights of n UCS-2 characters. Runs of characters of the
// sort's byte table that start no combination and append on every level go
// straight to the levels' ends while no level has a pending run.
void placeText(const GCObj* sort, const GCSortBytes* bytes, const GCUChar* s, int32_t n, GCSortLevels* lv) {
  const bool combos = (bytes ? bytes->combinations : gcSortCombinationCount(sort)) > 0;
  int32_t i = 0;
  while (i < n) {
    if (bytes && noPendingRun(*lv)) {
      appendRun(*bytes, s, n, &i, lv);
      if (i == n) break;
    }
    placeChar(sort, bytes, combos, s, n, &i, lv);
    ++i;
  }
}

// The count of entries of a one-byte level left once its trailing entries
// equal to d are dropped.
uint32_t withoutTrailing(const uint8_t* level, uint32_t end, uint8_t d) {
  const uint64_t eight = 0x0101010101010101u * d;
  uint64_t block;
  while (end >= 8 && (std::memcpy(&block, level + end - 8, 8), block == eight)) end -= 8;
  while (end > 0 && level[end - 1] == d) --end;
  return end;
}

// Moves n bytes from `from` down to `to` (to <= from; the ranges may overlap).
inline void moveDown(uint8_t* to, const uint8_t* from, size_t n) {
  if (n > 16) {
    std::memmove(to, from, n);
    return;
  }
  for (size_t j = 0; j < n; ++j) to[j] = from[j];
}

// Writes the key of the finished levels at the start of their work area;
// the key's length.
uint64_t writeKey(const GCObj* sort, const GCSortBytes* bytes, const GCSortLevels& lv, uint8_t* work) {
  // Trailing default weights carry no information.
  const uint32_t end2 = withoutTrailing(lv.l2, lv.end2, bytes ? bytes->defaultSecondary : gcSortDefaultSecondary(sort));
  const uint32_t end3 = withoutTrailing(lv.l3, lv.end3, bytes ? bytes->defaultTertiary : gcSortDefaultTertiary(sort));
  const bool bare = lv.end1 == 0 && end2 == 0 && end3 == 0;
  const uint64_t len4 = uint64_t(lv.end4) * (bare ? 2 : 4);

  // Every level moves towards the start of the work area, so moving them
  // in order never overwrites bytes still to be moved.
  uint8_t* k = work + 2 * size_t(lv.end1);
  *k++ = 0;
  moveDown(k, lv.l2, end2);
  k += end2;
  *k++ = 0;
  moveDown(k, lv.l3, end3);
  k += end3;
  *k++ = 0;
  if (bare) {
    for (uint32_t i = 0; i < lv.end4; ++i) {
      k[0] = lv.l4[4 * size_t(i) + 2];
      k[1] = lv.l4[4 * size_t(i) + 3];
      k += 2;
    }
  } else {
    moveDown(k, lv.l4, size_t(len4));
  }
  return 2 * uint64_t(lv.end1) + end2 + end3 + len4 + 3;
}

} // namespace

int32_t GCStrGenSortKey(GCLocale* locale, uint8_t* dst, int32_t size, const GCUChar* s, int32_t n) {
  GCLocale* loc = gcLocaleOrDefault(locale);
  if (!dst) size = 0;
  if (!s) n = 0;
  if (n < 0) {
    n = 0;
    while (n < INT32_MAX && s[n] != 0) ++n;
  }
  if (n == 0) {
    if (size >= 3) std::memset(dst, 0, 3);
    return 3;
  }
  const uint64_t need = gcSortLevelsSize(uint64_t(n));
  uint8_t* work;
  const bool inDst = size >= 0 && uint64_t(size) >= need;
  if (inDst) {
    work = dst;
  } else {
    if (need > 0xFFFFFFFFu) return -1;
    work = static_cast<uint8_t*>(gcAlloc(uint32_t(need)));
    if (!work) return -1;
  }
  const GCObj* sort = loc->sort;
  const GCSortBytes* bytes = gcSortBytes(sort);  // the weights of U+0000-U+00FF, when kept
  GCSortLevels lv;
  gcSortLevelsInit(&lv, work, uint32_t(n));
  placeText(sort, bytes, s, n, &lv);
  if (!noPendingRun(lv)) gcSortLevelsFinish(&lv);  // a run of one entry is in order already
  const uint64_t keyLen = writeKey(sort, bytes, lv, work);
  if (inDst) {
    std::memset(dst + keyLen, 0, size_t(uint64_t(size) - keyLen));
  } else {
    if (size >= 0 && keyLen <= uint64_t(size)) std::memcpy(dst, work, size_t(keyLen));
    gcFree(work);
  }
  return int32_t(keyLen);
}

uint8_t* gcKeyOf(GCLocale* loc, const char* src, int32_t len, uint32_t flags, int32_t* keyLen) {
  Ucs2Form u(nullptr, 0);  // no room of its own: the UCS-2 form is allocated, as the key is
  if (!u.read(loc, src, len, flags)) return nullptr;
  const uint64_t need = gcSortLevelsSize(u.count());
  uint8_t* key = need <= 0x7FFFFFFF ? static_cast<uint8_t*>(gcAlloc(uint32_t(need))) : nullptr;
  if (key) *keyLen = GCStrGenSortKey(loc, key, int32_t(need), u.units(), int32_t(u.count()));
  return key;
}

namespace {

// The characters of u mapped back into the locale's code page, written
// into dst as far as they fit; their whole length.
int32_t writeMapped(const GCLocale* loc, char* dst, int32_t size, const Ucs2Form& u) {
  int64_t result = 0;
  bool writing = true;
  for (uint32_t i = 0; i < u.count(); ++i) {
    char buf[8];
    int m = GCCpUnicodeToChar(loc->codepage, u.units()[i], buf);
    if (writing && result + m <= size)
      std::memcpy(dst + result, buf, size_t(m));
    else
      writing = false;
    result += m;
  }
  return result > INT32_MAX ? INT32_MAX : int32_t(result);
}

} // namespace

int32_t GCStrxfrm(GCLocale* locale, char* dst, int32_t size, const char* src, int32_t srcLen,
                  uint32_t flags) {
  GCLocale* loc = gcLocaleOrDefault(locale);
  if (!dst || size < 0) size = 0;
  if (!src) srcLen = 0;
  if (flags & GC_FL_CHARS) {
    if (srcLen > 0) srcLen = gcStrCharsToBytes(loc, src, srcLen);
    flags &= ~GC_FL_CHARS;
  }
  if (flags != 0 && flags != GC_COLL_ICASE && flags != GC_COLL_IWIDTH) {
    loc->status = GC_E_ARG;
    return -1;
  }
  if (srcLen < 0 && (srcLen = gcTextLen(src)) < 0) {
    loc->status = GC_E_ARG;
    return -1;
  }
  if (srcLen == 0) {
    // The key of an empty text: its three level separators. A size query
    // (size 0) gets the whole length as well.
    if (size > 0) std::memset(dst, 0, size_t(std::min(3, size)));
    return 3;
  }
  const bool sorted = loc->sort && !(loc->flags & GC_LF_NOSORT);
  if (!sorted && flags == 0) {
    if (srcLen <= size) std::memcpy(dst, src, size_t(srcLen));
    return srcLen;
  }
  GCUChar room[2 * kShortText + 2];
  Ucs2Form u(room, std::size(room));
  if (!u.read(loc, src, srcLen, flags)) {
    loc->status = GC_E_NOMEM;
    return -1;
  }
  if (!sorted) return writeMapped(loc, dst, size, u);
  const int32_t result = GCStrGenSortKey(loc, reinterpret_cast<uint8_t*>(dst), size, u.units(), int32_t(u.count()));
  if (result < 0) loc->status = GC_E_NOMEM;
  return result;
}
