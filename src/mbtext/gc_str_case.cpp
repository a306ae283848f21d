// GCStrcmp without regard to case: upper-cased bytes through the code
// page's table, character by character in multibyte pages. Bytes both
// texts share are passed over first (the same characters have the same
// upper cases). In UTF-8 and in double-byte pages whose table upper-cases
// ASCII as ASCII does, blocks of both texts that agree up to the case of
// ASCII letters are passed over (gc_str_case_scan_int.h); elsewhere runs of
// ASCII in both texts are compared eight bytes a step.
#include <cstdint>
#include <cstring>

#include "mbtext/gc_cp.h"
#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_cp_utf8_int.h"
#include "mbtext/gc_str_case_scan_int.h"
#include "mbtext/gc_str_int.h"


namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;
// Texts shorter than this are compared byte by byte (the checks of the
// tables would cost more than they save).
constexpr int32_t kWordsFrom = 16;
// Texts shorter than this are not scanned in blocks (where the processor
// has them).
constexpr int32_t kBlocksFrom = 32;
#if defined(__x86_64__)
constexpr bool kBlockScan = true;
#else
constexpr bool kBlockScan = false;
#endif

// The first byte below m at which a and b differ (m when none does), eight
// bytes a step.
int32_t firstDifference(const uint8_t* a, const uint8_t* b, int32_t m) {
  int32_t i = 0;
  for (uint64_t x, y; i + 8 <= m; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + __builtin_ctzll(x ^ y) / 8;
  }
  while (i < m && a[i] == b[i]) ++i;
  return i;
}

// Eight ASCII bytes (all below 0x80) with a-z upper-cased.
inline uint64_t asciiUpper(uint64_t w) {
  const uint64_t fromA = w + kOnes * (0x80 - 'a');
  const uint64_t pastZ = w + kOnes * (0x80 - 'z' - 1);
  return w - (((fromA & ~pastZ) & kHigh) >> 2);
}

// True when the table upper-cases 0x00-0x7F as ASCII does.
bool asciiUpperTable(const uint8_t* upper) {
  static const auto ascii = [] {
    struct Table {
      uint8_t b[128];
    } t{};
    for (int c = 0; c < 128; ++c) t.b[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    return t;
  }();
  return std::memcmp(upper, ascii.b, 128) == 0;
}

// From at, the words both texts hold in ASCII with the same upper cases:
// the first byte of the first word that is not such a word.
inline int32_t asciiRun(const uint8_t* a, const uint8_t* b, int32_t at, int32_t m) {
  for (uint64_t x, y; at + 8 <= m; at += 8) {
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    if (((x | y) & kHigh) != 0 || asciiUpper(x) != asciiUpper(y)) break;
  }
  return at;
}

// gcStrLeadLen of a multibyte page, its tables looked up once: UTF-8
// characters by their bytes, other pages' by the lead byte.
struct LeadLen {
  bool utf8;
  const uint8_t* table; // the lead-byte lengths
  explicit LeadLen(const GCObj* cp) : utf8(gcCpIsUtf8(cp)), table(gcCpMain(cp) + GC_CPM_LEADLEN) {}
  int operator()(const uint8_t* p) const {
    if (utf8) {
      uint32_t v;
      return gcUtf8Decode(p, 4, &v);
    }
    const int n = table[*p];
    return n < 1 ? 1 : (n > 4 ? 4 : n);
  }
  // Every byte below 0x80 is a character of its own.
  bool asciiAlone() const {
    if (utf8) return true;
    uint64_t any = 0;
    for (int c = 0; c < 128; c += 8) {
      uint64_t w;
      std::memcpy(&w, table + c, 8);
      any |= w & ~kOnes;
    }
    return any == 0;
  }
};

inline bool continuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// Where a multibyte comparison can start: a character start of both texts
// before which both hold the same characters. In UTF-8 every byte that is
// no continuation byte starts a character, and a character read before it
// is read the same in both texts even where it is cut (its reading stops at
// that byte in both); other pages are walked by their lead bytes.
int32_t sharedCharacters(const LeadLen& lead, const uint8_t* a, const uint8_t* b, int32_t m) {
  const int32_t d = firstDifference(a, b, m);
  if (d == 0) return 0;
  if (lead.utf8) {
    int32_t at = d == m ? m - 1 : d;
    while (at > 0 && (continuation(a[at]) || continuation(b[at]))) --at;
    return at;
  }
  int32_t at = 0;
  for (int n; at < d && at + (n = lead(a + at)) <= d;) at += n;
  return at;
}

// Equal stretches eight bytes a step, then four bytes a step while their
// upper cases agree (texts that differ only in case differ at nearly every
// byte); the first byte whose upper case differs decides.
int singleByte(const uint8_t* upper, const uint8_t* a, int32_t len1, const uint8_t* b, int32_t len2) {
  const int32_t m = len1 < len2 ? len1 : len2;
  auto diff = [upper](const uint8_t* x, const uint8_t* y, size_t k) { return int(upper[x[k]]) - int(upper[y[k]]); };
  const uint8_t *x = a, *y = b;
  const int32_t skip = firstDifference(x, y, m);
  x += skip;
  y += skip;
  const uint8_t* const stop = a + m;
  for (; stop - x >= 4; x += 4, y += 4) {
    const int d0 = diff(x, y, 0), d1 = diff(x, y, 1), d2 = diff(x, y, 2), d3 = diff(x, y, 3);
    if ((d0 | d1 | d2 | d3) != 0) return d0 ? d0 : d1 ? d1 : d2 ? d2 : d3;
  }
  for (; x < stop; ++x, ++y) {
    const int d = diff(x, y, 0);
    if (d != 0) return d;
  }
  return len1 - len2;
}

// The character at (both texts the same before it, their characters whole)
// compared without regard to case; the bytes it spans in *step, or 0 when
// the lengths decide. Returns the difference, 0 while the texts agree.
inline int oneCharacter(const GCObj* cp, const LeadLen& lead, const uint8_t* upper, bool ascii, const uint8_t* a,
                        const uint8_t* b, int32_t at, int32_t m, int32_t* step) {
  *step = 1;
  if (ascii && (a[at] | b[at]) < 0x80) return int(upper[a[at]]) - int(upper[b[at]]); // two characters of one byte
  const int la = lead(a + at), lb = lead(b + at);
  if (la != lb) return la - lb;
  if (m - at < la) { // cannot happen for whole characters; decided by the lengths
    *step = 0;
    return 0;
  }
  *step = la;
  if (la == 1) return int(upper[a[at]]) - int(upper[b[at]]);
  if (std::memcmp(a + at, b + at, size_t(la)) == 0) return 0; // the same character, the same upper case
  uint8_t ua[4] = {0, 0, 0, 0}, ub[4] = {0, 0, 0, 0};
  char ca[8] = {}, cb[8] = {};
  std::memcpy(ca, a + at, size_t(la));
  std::memcpy(cb, b + at, size_t(la));
  GCCpMbCaseConv(cp, ca, reinterpret_cast<char*>(ua), GC_C_LOWER);
  GCCpMbCaseConv(cp, cb, reinterpret_cast<char*>(ub), GC_C_LOWER);
  for (int i = 0; i < 4; ++i)
    if (ua[i] != ub[i]) return int(ua[i]) - int(ub[i]);
  return 0;
}

// Where the block scan gives this page's results (gc_str_case_scan_int.h).
bool blocksUsable(const GCObj* cp, const LeadLen& lead, const uint8_t* upper) {
  if (!asciiUpperTable(upper)) return false;
  return lead.utf8 || (gcCpMaxLen(cp) <= 2 && lead.asciiAlone());
}

// A character start at or before p (at least from, a character start; the
// texts agree before p; m: the shorter length, no byte read at or past it).
int32_t startAtOrBefore(const GCCaseScan& s, int32_t from, int32_t p, int32_t m) {
  if (p >= m) return m;
  if (!s.lead) {
    while (p > from && (continuation(s.a[p]) || continuation(s.b[p]))) --p;
    return p;
  }
  int32_t at = p;
  while (at > from && s.a[at - 1] >= 0x80) --at;
  while (at < p) {
    const int n = s.lead[s.a[at]] < 1 ? 1 : s.lead[s.a[at]];
    if (at + n > p) break;
    at += n;
  }
  return at;
}

int multiByte(const GCObj* cp, const uint8_t* upper, const uint8_t* a, int32_t len1, const uint8_t* b,
              int32_t len2) {
  const int32_t m = len1 < len2 ? len1 : len2;
  const LeadLen lead(cp);
  if (kBlockScan && m >= kBlocksFrom && blocksUsable(cp, lead, upper)) {
    const GCCaseScan scan{a, b, lead.utf8 ? nullptr : lead.table};
    const bool ascii = true; // every byte below 0x80 is a character of its own
    // Blocks that agree are passed over; from a character start before the
    // first that does not, its characters are compared one by one.
    for (int32_t at = 0; at < m;) {
      const int32_t p = gcStrCaseAgree(scan, at, m);
      const int32_t until = p < m ? p + 1 : m;
      for (at = startAtOrBefore(scan, at, p, m); at < until;) {
        int32_t step;
        const int d = oneCharacter(cp, lead, upper, ascii, a, b, at, m, &step);
        if (d != 0) return d;
        if (step == 0) return len1 - len2;
        at += step;
      }
    }
    return len1 - len2;
  }
  const bool ascii = lead.asciiAlone();
  const bool words = ascii && m >= kWordsFrom && asciiUpperTable(upper);
  int32_t at = sharedCharacters(lead, a, b, m);
  for (int32_t retry = at; at < m;) {
    if (words && at >= retry && (a[at] | b[at]) < 0x80) {
      const int32_t next = asciiRun(a, b, at, m);
      if (next != at) {
        at = next;
        continue;
      }
      retry = at + 8;
    }
    int32_t step;
    const int d = oneCharacter(cp, lead, upper, ascii, a, b, at, m, &step);
    if (d != 0) return d;
    if (step == 0) break;
    at += step;
  }
  return len1 - len2;
}

} // namespace

uint8_t gcCpCaseFacts(const GCObj* cp) {
  if (!asciiUpperTable(gcCpMain(cp) + GC_CPM_UPPER)) return 0;
  const LeadLen lead(cp);
  const uint8_t maxLen = gcCpMaxLen(cp);
  if (!lead.utf8 && (maxLen > 2 || !lead.asciiAlone())) return 0;
  if (!lead.utf8 && maxLen == 2)
    for (int c = 0x80; c < 0x100; ++c)
      if (lead.table[c] > 2) return 0; // walked by lengths no block scan takes
  return uint8_t(GC_OBJ_ASCII_CASE | (lead.utf8 || maxLen == 1 ? GC_OBJ_NO_ASCII_TRAIL : 0));
}

void gcCpLeadNibbles(const GCObj* cp, uint8_t out[16]) {
  const uint8_t* lead = gcCpMain(cp) + GC_CPM_LEADLEN;
  for (int l = 0; l < 16; ++l) {
    out[l] = 0;
    for (int h = 8; h < 16; ++h)
      if (lead[h << 4 | l] == 2) out[l] = uint8_t(out[l] | 1u << (h - 8));
  }
}

bool gcCpLeadRanges(const uint8_t nib[16], int8_t out[4][32]) {
  const auto lead = [nib](int c) { return c >= 0x80 && c < 0x100 && (nib[c & 15] >> ((c >> 4) - 8) & 1) != 0; };
  int first[2] = {0, 0}, count[2] = {0, 0}, ranges = 0;
  for (int c = 0x80; c < 0x100; ++c) {
    if (!lead(c)) continue;
    if (!lead(c - 1)) {
      if (ranges == 2) return false; // more than two: the nibble table alone
      first[ranges++] = c;
    }
    ++count[ranges - 1];
  }
  if (ranges == 0) return false;
  if (ranges == 1) {
    first[1] = first[0];
    count[1] = count[0];
  }
  for (int r = 0; r < 2; ++r) {
    std::memset(out[2 * r], uint8_t(0x80 - first[r]), 32);
    std::memset(out[2 * r + 1], uint8_t(-129 + count[r]), 32);
  }
  return true;
}

int gcStrCompareIgnoringCase(const GCLocale* loc, const uint8_t* a, int32_t len1, const uint8_t* b, int32_t len2) {
  const GCObj* cp = loc->codepage;
  const uint8_t* const upper = gcCpMain(cp) + GC_CPM_UPPER; // gcCpUpperByte's table, looked up once
  return gcStrSingle(loc) ? singleByte(upper, a, len1, b, len2) : multiByte(cp, upper, a, len1, b, len2);
}
