// The two ways GCStrcmp reads NUL-terminated texts, by value and without
// regard to case, in UTF-8, Latin-1 and a double-byte page: the fast way
// (whole blocks, each within one page) and the exact way (the texts' own
// bytes alone) give the results of the comparison of the measured texts on
// random pairs; the fast way reads nothing of the page after a text's last
// page; the way this process takes reads no byte past either text of any
// length up to past a thousand bytes, each in a heap block of exactly its
// size (run under valgrind by .ci/release on the optimised build, under
// AddressSanitizer here).
#include <gtest/gtest.h>
#include <valgrind/valgrind.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gc_guard_pages.h"
#include "gc_read_way.h"
#include "gc_testsort.h"
#include "mbtext/gc_str.h"
#include "mbtext/gc_str_case_scan_int.h"
#include "mbtext/gc_str_int.h"
#include "mbtext/gc_str_reads_int.h"
#include "mbtext/gc_str_scan_int.h"

namespace {

constexpr uint32_t kCase = GC_FL_EXTENDED | GC_FL_ICASE;
constexpr uint32_t kFlags[] = {0, kCase, kCase | GC_CMP_NOSPECIAL};

// A page and the characters its texts are made of: ASCII in both cases,
// letters above 0x7F in both cases, characters of several bytes (and, in
// UTF-8, bytes that start no character).
struct Page {
  const char* locale;
  std::vector<std::string> chars;
};

const std::vector<Page>& pages() {
  static const std::vector<Page> kPages = {
      {"English_UnitedStates.UTF-8@Binary",
       {"a", "b", "q", "X", "Z", "Q", " ", "0", "\xC3\xA4", "\xC3\x84", "\xE4\xB8\x80", "\xEF\xBD\x81", "\xEF\xBC\xA1",
        "\xB8", "\xF0\x9F\x98\x80"}},
      {"English_UnitedStates.Latin1@Binary", {"a", "b", "q", "X", "Z", "Q", " ", "0", "\xE4", "\xC4", "\xE9", "\xFF"}},
      {"English_UnitedStates.DoubleByte@Binary",
       {"a", "b", "q", "X", "Z", "Q", " ", "0", "\x82\x60", "\x82\x81", "\x81\x40", "\x82\x4F", "\x82\x61"}},
  };
  return kPages;
}

using gctest::ReadWay;

// The comparison of the measured texts: by value, the bytes up to the
// shorter one's end, then the lengths; without regard to case, the whole
// comparison of both texts (none of the scans).
int measured(GCLocale* loc, const char* a, const char* b, uint32_t flags) {
  const size_t la = std::strlen(a), lb = std::strlen(b);
  if (flags == 0) {
    const int r = std::memcmp(a, b, std::min(la, lb));
    return r != 0 ? (r < 0 ? -1 : 1) : int(la) - int(lb);
  }
  uint32_t status = GC_OK;
  return gcStrCompareIgnoringCaseTerminated(loc, reinterpret_cast<const uint8_t*>(a),
                                            reinterpret_cast<const uint8_t*>(b), &status);
}

// A text of exactly n bytes of the page's characters (an ASCII letter
// where the next one would not fit).
std::string textOf(const Page& p, std::mt19937& rng, size_t n) {
  std::string s;
  while (s.size() < n) {
    const std::string& c = p.chars[rng() % p.chars.size()];
    s += s.size() + c.size() <= n ? c : std::string(1, 'a' + char(rng() % 26));
  }
  return s;
}

std::string flipAscii(std::string s) {
  for (char& c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = char(c ^ 0x20);
  return s;
}

// A second text for a: the same, the same up to case, a prefix, longer,
// one character changed, or another text.
std::string partnerOf(const Page& p, std::mt19937& rng, const std::string& a, size_t most) {
  const size_t at = a.empty() ? 0 : rng() % a.size();
  switch (rng() % 6) {
  case 0: return a;
  case 1: return flipAscii(a);
  case 2: return a.substr(0, at);
  case 3: return flipAscii(a) + textOf(p, rng, 1 + rng() % 40);
  case 4: {
    std::string b = flipAscii(a);
    return b.replace(at, b.empty() ? 0 : 1, p.chars[rng() % p.chars.size()]);
  }
  default: return textOf(p, rng, rng() % most);
  }
}

// The pairs of the differential: GC_STR_READS_PAIRS of them (a million is
// a longer run by hand), else three thousand.
size_t pairCount() {
  size_t n = 3000;
  if (const char* e = std::getenv("GC_STR_READS_PAIRS")) {
    size_t v = 0;
    const auto [end, ec] = std::from_chars(e, e + std::strlen(e), v);
    if (ec == std::errc() && *end == '\0' && v > 0) n = v;
  }
  return n;
}

// GCStrcmp of both ways against the measured texts' comparison, on random
// pairs of every page at random places (within and across page ends), with
// every flag, through both builds of the fast way.
TEST(StrReadWays, BothWaysAsTheMeasuredTextsOnRandomPairs) {
  gctest::SortLib lib;
  std::mt19937 rng(11401);
  constexpr size_t kRoom = 3 * 4096;
  std::unique_ptr<char[]> room(new char[2 * kRoom]);
  std::vector<GCStrcmpEntry> fastBuilds = {gcStrcmp16};
  if (gcStrCompare32Usable()) fastBuilds.push_back(gcStrcmp32);
  const size_t count = pairCount();
  for (size_t k = 0; k < count; ++k) {
    const Page& p = pages()[k % pages().size()];
    GCLocale* loc = lib.get(p.locale);
    ASSERT_NE(loc, nullptr) << p.locale;
    const size_t most = rng() % 8 == 0 ? 1200 : 80;
    const std::string a = textOf(p, rng, rng() % most), b = partnerOf(p, rng, a, most);
    char* pa = room.get() + rng() % (kRoom - a.size() - 1);
    char* pb = room.get() + kRoom + rng() % (kRoom - b.size() - 1);
    std::memcpy(pa, a.c_str(), a.size() + 1);
    std::memcpy(pb, b.c_str(), b.size() + 1);
    const uint32_t flags = kFlags[rng() % 3];
    const int want = measured(loc, pa, pb, flags);
    const int back = measured(loc, pb, pa, flags);
    const std::string where = std::string(p.locale) + " " + std::to_string(flags) + " [" + gctest::hexOf(a) + "] [" +
                              gctest::hexOf(b) + "]";
    for (const bool exact : {false, true}) {
      const ReadWay way(exact);
      loc->status = 99;
      ASSERT_EQ(GCStrcmp(loc, pa, -1, pb, -1, flags), want) << where << " exact " << exact;
      ASSERT_EQ(GCGetError(loc), uint32_t(GC_OK)) << where << " exact " << exact;
      if (exact) continue;
      for (GCStrcmpEntry build : fastBuilds) ASSERT_EQ(build(loc, pb, -1, pa, -1, flags), back) << where;
    }
  }
}

// The longest text placed before an unreadable page: past four steps of
// the thirty-two-byte build, the exact way's copies on the stack and a few
// aligned runs of the scans; further in the optimised build, where the
// comparisons cost less.
constexpr size_t kPlacedLengths = kGcStrCheckedBuild ? 600 : 1100;

// The fast way on texts whose NUL is the last readable byte before a page
// that cannot be read: every length (every alignment of the text's start
// against its page), against the same text, the same up to case, a prefix,
// a longer text and the last character changed, the other text at its
// page's end too or within a block's width of a page's start. The
// fast way's reads past a NUL are out of AddressSanitizer's view (and the
// pages are no heap blocks): the unreadable page is the check.
TEST(StrReadWays, FastWayReadsNothingOfThePageAfterAText) {
  gctest::SortLib lib;
  gctest::GuardedPages guardA, guardB;
  ASSERT_TRUE(guardA.ok() && guardB.ok());
  const ReadWay way(false);
  std::mt19937 rng(11402);
  std::vector<GCStrcmpEntry> builds = {gcStrcmp16};
  if (gcStrCompare32Usable()) builds.push_back(gcStrcmp32);
  for (const Page& p : pages()) {
    GCLocale* loc = lib.get(p.locale);
    ASSERT_NE(loc, nullptr) << p.locale;
    for (size_t n = 0; n <= kPlacedLengths; ++n) {
      const std::string a = textOf(p, rng, n);
      std::string changed = flipAscii(a);
      if (n > 0) changed.back() = changed.back() == 'q' ? 'r' : 'q';
      const std::string others[] = {a, flipAscii(a), a.substr(0, n / 2), flipAscii(a) + "Q", changed};
      const char* ea = guardA.atEnd(a);
      for (const std::string& b : others) {
        const char* places[] = {guardB.atEnd(b), nullptr};
        for (int k = 0; k < 2; ++k) {
          const char* eb = places[k] ? places[k] : guardB.at(guardB.page() + rng() % 64, b);
          for (const uint32_t flags : kFlags) {
            const int want = measured(loc, ea, eb, flags), back = measured(loc, eb, ea, flags);
            for (GCStrcmpEntry build : builds) {
              ASSERT_EQ(build(loc, ea, -1, eb, -1, flags), want) << p.locale << " n=" << n << " " << flags;
              ASSERT_EQ(build(loc, eb, -1, ea, -1, flags), back) << p.locale << " n=" << n << " " << flags;
            }
          }
        }
      }
    }
  }
}

// Every length from 0 to 1,100 bytes of either text, each in a heap block
// of exactly its size, against texts of the same length (the same, the
// same up to case, the last byte changed), one byte longer, empty, half as
// long and past the exact way's copies on the stack (257 and 300 bytes):
// the way this process takes (the exact one under valgrind and in the
// sanitizer builds) reads no byte past either block, by value and without
// regard to case.
TEST(StrReadWays, EveryLengthInBlocksOfItsOwnSize) {
  if (RUNNING_ON_VALGRIND) {
    ASSERT_TRUE(gcStrExactReads) << "valgrind runs this process: the exact way is taken";
  }
  if (kGcStrCheckedBuild) {
    ASSERT_TRUE(gcStrExactReads) << "a sanitizer build takes the exact way";
  }
  gctest::SortLib lib;
  std::mt19937 rng(11403);
  for (const Page& p : pages()) {
    GCLocale* loc = lib.get(p.locale);
    ASSERT_NE(loc, nullptr) << p.locale;
    const std::string longest = textOf(p, rng, 1101);
    for (size_t n = 0; n <= 1100; ++n) {
      const std::string a = longest.substr(0, n);
      std::string changed = flipAscii(a);
      if (n > 0) changed.back() = changed.back() == 'q' ? 'r' : 'q';
      std::vector<std::string> others = {a, flipAscii(a), changed, longest.substr(0, n + 1)};
      for (size_t m : {size_t(0), size_t(257), size_t(300), n / 2})
        others.push_back(flipAscii(longest.substr(0, m)));
      const gctest::ExactBlock ea(a);
      for (const std::string& b : others) {
        const gctest::ExactBlock eb(b);
        for (const uint32_t flags : {uint32_t(0), kCase}) {
          const int want = measured(loc, ea.get(), eb.get(), flags), back = measured(loc, eb.get(), ea.get(), flags);
          ASSERT_EQ(GCStrcmp(loc, ea.get(), -1, eb.get(), -1, flags), want) << p.locale << " n=" << n << " " << b.size();
          ASSERT_EQ(GCStrcmp(loc, eb.get(), -1, ea.get(), -1, flags), back) << p.locale << " n=" << n << " " << b.size();
        }
      }
    }
  }
}

} // namespace
