// Comparison without regard to case of NUL-terminated texts in UTF-8 and
// single-byte pages, through each build's own entry: the first block, the
// second with the third's NULs, the last block of the head, the pass past
// it and texts near a page's end, against the general comparison on the
// same texts measured first. Also: a locale whose language is changed to
// one with special upper cases compares with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gc_guard_pages.h"
#include "gc_testsort.h"
#include "mbtext/gc_item.h"
#include "mbtext/gc_str.h"
#include "mbtext/gc_str_case_scan_int.h"
#include "mbtext/gc_str_int.h"

namespace {

constexpr uint32_t kCase = 0x80000040u;

// The general comparison of the whole texts.
int general(const GCLocale* loc, const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return int(a.size()) - int(b.size());
  return gcStrCompareIgnoringCase(loc, reinterpret_cast<const uint8_t*>(a.data()), int32_t(a.size()),
                                  reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
}

struct Page {
  const char* locale;
  const char* wide; // a character of more than one byte (or above 0x7F)
  const char* caseOf; // a letter above 0x7F and the same letter in the other case
  const char* otherCase;
};

// Texts of n bytes of letters in either case with a character above 0x7F
// every seventh place, the second text with its ASCII letters in the other
// case; then one change at `at`: another letter, a letter above 0x7F in
// the other case, the wide character beside the difference, or an end.
struct Variant {
  const char* name;
  int kind;
};

std::string build(const Page& p, size_t n) {
  std::string s;
  const std::string wide = p.wide;
  for (size_t i = 0; s.size() < n; ++i) {
    if (i % 7 == 3 && s.size() + wide.size() <= n) s += wide;
    else s += "aBcXyZq"[i % 7];
  }
  return s;
}

std::string flipAscii(std::string s) {
  for (char& c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = char(c ^ 0x20);
  return s;
}

// The byte at or after at that is an ASCII letter (n when none).
size_t letterFrom(const std::string& s, size_t at) {
  while (at < s.size() && !((s[at] >= 'a' && s[at] <= 'z') || (s[at] >= 'A' && s[at] <= 'Z'))) ++at;
  return at;
}

#if defined(__x86_64__)
using Entry = int (*)(GCLocale*, const char*, int32_t, const char*, int32_t, uint32_t);

TEST(GcStrCasePlain, EachBuildsEntryAsTheGeneralComparison) {
  gctest::SortLib lib;
  const Page pages[] = {
      {"English_UnitedStates.UTF-8@Binary", "\xE4\xB8\x80", "\xC3\xA4", "\xC3\x84"},
      {"English_UnitedStates.Latin1@Binary", "\xE9", "\xE4", "\xC4"},
  };
  std::vector<Entry> entries = {gcStrcase16};
  if (gcStrCompare32Usable()) entries.push_back(gcStrcase32);
  alignas(64) static char buf[2][512];
  gctest::GuardedPages guard;
  ASSERT_TRUE(guard.ok());
  for (const Page& p : pages) {
    GCLocale* loc = lib.get(p.locale);
    ASSERT_NE(loc, nullptr) << p.locale;
    ASSERT_NE(loc->flags & GC_LF_PLAIN_CASE, 0) << p.locale;
    for (size_t n : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 95, 96, 97, 128, 200}) {
      const std::string a = build(p, n);
      std::vector<std::string> others = {a, flipAscii(a), flipAscii(a) + "q", a + p.wide, flipAscii(a).substr(0, n / 2)};
      for (size_t at = 0; at < n; ++at) {
        const size_t l = letterFrom(a, at);
        if (l >= n) break;
        std::string b = flipAscii(a);
        b[l] = 'Q';                        // another letter
        others.push_back(b);
        others.push_back(b.substr(0, l));  // b ends there
        b = flipAscii(a);
        b.replace(l, 1, p.caseOf);         // a letter above 0x7F where a has an ASCII one
        others.push_back(b);
        std::string c = a;
        c.replace(l, 1, p.otherCase);      // the two letters above 0x7F in either case
        others.push_back(c);
        std::string d = flipAscii(a);
        d.insert(l, p.wide);               // the wide character beside the difference
        others.push_back(d);
      }
      for (const std::string& b : others) {
        const std::string where = std::string(p.locale) + " [" + gctest::hexOf(a) + "] [" + gctest::hexOf(b) + "]";
        const int want = general(loc, a, b), back = general(loc, b, a);
        for (size_t offA : {size_t(0), size_t(1), size_t(31)})
          for (size_t offB : {size_t(0), size_t(7)}) {
            std::memcpy(buf[0] + offA, a.c_str(), a.size() + 1);
            std::memcpy(buf[1] + offB, b.c_str(), b.size() + 1);
            for (Entry e : entries) {
              loc->status = 99;
              ASSERT_EQ(e(loc, buf[0] + offA, -1, buf[1] + offB, -1, kCase), want) << where;
              ASSERT_EQ(loc->status, 0u) << where;
              ASSERT_EQ(e(loc, buf[1] + offB, -1, buf[0] + offA, -1, kCase | 0x2000u), back) << where;
            }
          }
        // One text ending at the last readable byte, the other near a
        // page's end (on either side of where each block looked at in line
        // would run past it, in either build, and further on) or at its
        // start: the first blocks or the one pass.
        const char* ea = guard.atEnd(a);
        for (size_t from : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32), size_t(33),
                            size_t(40), size_t(47), size_t(48), size_t(49), size_t(63), size_t(64), size_t(65),
                            size_t(95), size_t(96), size_t(97), size_t(100), size_t(127), size_t(128), size_t(129),
                            guard.page()}) {
          const char* eb = guard.at(guard.page() - std::min(from, guard.page()), b);
          for (Entry e : entries) {
            ASSERT_EQ(e(loc, ea, -1, eb, -1, kCase), want) << where << " by the page " << from;
            ASSERT_EQ(e(loc, eb, -1, ea, -1, kCase), back) << where << " by the page " << from;
          }
        }
      }
    }
    // A missing text is an empty one; counted texts and other flags take
    // the general way.
    for (Entry e : entries) {
      EXPECT_EQ(e(loc, nullptr, -1, "ab", -1, kCase), -2);
      EXPECT_EQ(e(loc, "abc", -1, nullptr, -1, kCase), 3);
      EXPECT_EQ(e(loc, "abcX", 3, "ABCY", 3, kCase), 0);
      EXPECT_EQ(e(loc, "a", -1, "b", -1, 0x10u), 0);
      EXPECT_EQ(GCGetError(loc), GC_E_ARG);
    }
  }
}

// Longer texts, past the bytes looked at in line and across page ends: the
// one pass compares bytes first and folds case once a pair of blocks
// differs in case only. Texts the same byte for byte up to k and then in
// the other case to the end, or then differing later on; texts that differ
// at k in a letter, by a wide character or by ending there; each placed
// so that its NUL is the last readable byte or across a page boundary at
// another offset than the other text, or at a page's start.
TEST(GcStrCasePlain, LongTextsInOnePassAsTheGeneralComparison) {
  gctest::SortLib lib;
  const Page pages[] = {
      {"English_UnitedStates.UTF-8@Binary", "\xE4\xB8\x80", "\xC3\xA4", "\xC3\x84"},
      {"English_UnitedStates.Latin1@Binary", "\xE9", "\xE4", "\xC4"},
  };
  std::vector<Entry> entries = {gcStrcase16};
  if (gcStrCompare32Usable()) entries.push_back(gcStrcase32);
  gctest::GuardedPages guardA, guardB;
  ASSERT_TRUE(guardA.ok() && guardB.ok());
  const size_t page = guardB.page();
  for (const Page& p : pages) {
    GCLocale* loc = lib.get(p.locale);
    ASSERT_NE(loc, nullptr) << p.locale;
    for (size_t n : {size_t(150), size_t(1000), size_t(5000)}) {
      const std::string a = build(p, n);
      std::vector<std::string> others = {a, flipAscii(a), a.substr(0, n - 1), a + "q"};
      for (size_t k : {size_t(15), size_t(16), size_t(47), size_t(48), size_t(79), size_t(80), size_t(81),
                       size_t(111), size_t(112), size_t(143), size_t(144), n - 40, n - 2}) {
        const size_t l = letterFrom(a, k);
        if (l >= n) continue;
        const std::string tail = a.substr(0, l) + flipAscii(a.substr(l));
        others.push_back(tail); // the same up to case
        const size_t later = letterFrom(a, l + 33);
        if (later < n) {
          std::string d = tail;
          d[later] = 'Q';
          others.push_back(d);  // then a difference after the folding began
        }
        std::string b = a;
        b[l] = b[l] == 'q' ? 'r' : 'q';
        others.push_back(b);    // a letter
        others.push_back(a.substr(0, l));
        b = a;
        b.insert(l, p.wide);
        others.push_back(b);    // a wide character
        b = a;
        b.replace(l, 1, p.caseOf);
        others.push_back(b);    // a letter above 0x7F
      }
      for (const std::string& b : others) {
        const std::string where = std::string(p.locale) + " n=" + std::to_string(n) + " [" + gctest::hexOf(b) + "]";
        const int want = general(loc, a, b), back = general(loc, b, a);
        const char* ea = guardA.atEnd(a);
        for (size_t off : {size_t(0), size_t(1), size_t(33), page - 7, page}) {
          if (off + b.size() + 1 > 2 * page) continue;
          const char* eb = guardB.at(off, b);
          for (Entry e : entries) {
            loc->status = 99;
            ASSERT_EQ(e(loc, ea, -1, eb, -1, kCase), want) << where << " at " << off;
            ASSERT_EQ(loc->status, 0u) << where;
            ASSERT_EQ(e(loc, eb, -1, ea, -1, kCase), back) << where << " at " << off;
          }
        }
      }
    }
  }
}

// Both texts ending at the last readable byte before a page that cannot be
// read, every length up to past the bytes looked at in line: nothing is
// read past that page's start, whichever way the comparison goes.
TEST(GcStrCasePlain, TextsEndingAtAnUnreadablePage) {
  gctest::SortLib lib;
  std::vector<Entry> entries = {gcStrcase16};
  if (gcStrCompare32Usable()) entries.push_back(gcStrcase32);
  gctest::GuardedPages guardA, guardB;
  ASSERT_TRUE(guardA.ok() && guardB.ok());
  const Page p = {"English_UnitedStates.UTF-8@Binary", "\xE4\xB8\x80", "\xC3\xA4", "\xC3\x84"};
  GCLocale* loc = lib.get(p.locale);
  ASSERT_NE(loc, nullptr);
  for (size_t n = 0; n <= 130; ++n) {
    const std::string a = build(p, n);
    std::vector<std::string> others = {a, flipAscii(a), a + "Q", a.substr(0, n / 2)};
    const size_t l = n == 0 ? 0 : letterFrom(a, n - 1);
    if (l < n) {
      std::string b = flipAscii(a);
      b[l] = 'Q';
      others.push_back(b);  // the last letter differs
    }
    for (const std::string& b : others) {
      const std::string where = "n=" + std::to_string(n) + " [" + gctest::hexOf(b) + "]";
      const int want = general(loc, a, b), back = general(loc, b, a);
      const char* ea = guardA.atEnd(a);
      const char* eb = guardB.atEnd(b);
      for (Entry e : entries) {
        ASSERT_EQ(e(loc, ea, -1, eb, -1, kCase), want) << where;
        ASSERT_EQ(e(loc, eb, -1, ea, -1, kCase), back) << where;
      }
    }
  }
}
#endif

// The special upper cases follow the locale's language when it is changed:
// German upper-cases sharp s to SS, English has no such mapping.
TEST(GcStrCasePlain, LanguageChangedToOneWithSpecialUpperCases) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.Latin1@Binary");
  ASSERT_NE(loc, nullptr);
  const char* sharp = "stra\xDF" "e";
  EXPECT_NE(GCStrcmp(loc, sharp, -1, "STRASSE", -1, kCase), 0);
  ASSERT_EQ(GCSetLocaleTextInfo(loc, GC_ITEM_LANGUAGE_OBJ, "German", -1, 0), 1);
  EXPECT_EQ(loc->flags & (GC_LF_PLAIN_UPPER | GC_LF_PLAIN_CASE), 0);
  EXPECT_EQ(GCStrcmp(loc, sharp, -1, "STRASSE", -1, kCase), 0);
  EXPECT_NE(GCStrcmp(loc, sharp, -1, "STRASSE", -1, kCase | 0x2000u), 0);
  ASSERT_EQ(GCSetLocaleTextInfo(loc, GC_ITEM_LANGUAGE_OBJ, "English", -1, 0), 1);
  EXPECT_NE(loc->flags & GC_LF_PLAIN_CASE, 0);
  EXPECT_NE(GCStrcmp(loc, sharp, -1, "STRASSE", -1, kCase), 0);
}

} // namespace
