// Comparison by value of NUL-terminated texts in one pass: every length
// around the sixteen- and thirty-two-byte blocks and their four-block
// steps, both builds of the scan, texts that end at a page's last byte
// before a page that cannot be read, prefixes, and counted texts with NULs
// inside; in a locale, texts that end within their first sixteen bytes
// (decided from one block of each) around page starts and ends, all on the
// fast way; texts in heap blocks of their own size, of which the exact way
// reads no byte past the NUL.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gc_guard_pages.h"
#include "gc_read_way.h"
#include "gc_testsort.h"
#include "mbtext/gc_str.h"
#include "mbtext/gc_str_scan_int.h"
#include "mbtext/gc_types.h"

namespace {

using gctest::GuardedPages;

// Measures both texts, then compares: the result the one pass must give.
int reference(const char* a, const char* b) {
  const size_t la = std::strlen(a), lb = std::strlen(b);
  const size_t m = la < lb ? la : lb;
  if (la != 0 && lb != 0 && m > 0) {
    int r = std::memcmp(a, b, m);
    if (r != 0) return r < 0 ? -1 : 1;
  }
  return int(la) - int(lb);
}

// A build's comparison of the placed texts a and b, each way round,
// against measuring both first.
::testing::AssertionResult agreesBothWays(int (*compare)(const uint8_t*, const uint8_t*), const char* a,
                                          const char* b) {
  const auto* ua = reinterpret_cast<const uint8_t*>(a);
  const auto* ub = reinterpret_cast<const uint8_t*>(b);
  const int ab = compare(ua, ub), ba = compare(ub, ua);
  if (ab == reference(a, b) && ba == reference(b, a)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << ab << " and " << ba << ", measuring first gives "
                                       << reference(a, b) << " and " << reference(b, a);
}

std::string randomText(std::mt19937& rng, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(1 + rng() % 255);
  return s;
}

// The scan's ways past blocks and page ends are those of the fast way, which
// reads the texts where they are (gc_str_reads_test.cpp has both ways).
class StrcmpOnePass : public gctest::FastReadsTest {};

TEST_F(StrcmpOnePass, AgreesWithMeasuringFirstAroundBlocksAndPages) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  std::mt19937 rng(5600);
  for (int iter = 0; iter < 20000; ++iter) {
    const size_t common = rng() % 70;
    std::string a = randomText(rng, common), b = a;
    const int kind = int(rng() % 4);
    if (kind == 0) a += randomText(rng, rng() % 40);  // b is a prefix of a
    if (kind == 1) b += randomText(rng, rng() % 40);  // a is a prefix of b
    if (kind == 2) {                                   // they differ after the common part
      a += randomText(rng, 1 + rng() % 20);
      b += randomText(rng, 1 + rng() % 20);
    }
    // One text ends at the page's end, the other lies at a random offset.
    const bool aLast = rng() % 2 == 0;
    const char* pa = aLast ? pages.atEnd(a) : pages.at(rng() % 2048, a);
    const char* pb = aLast ? pages.at(rng() % 2048, b) : pages.atEnd(b);
    const int want = reference(pa, pb);
    ASSERT_EQ(GCStrcmp(nullptr, pa, -1, pb, -1, 0), want) << iter;
    ASSERT_EQ(GCStrcmp(nullptr, pb, -1, pa, -1, 0), reference(pb, pa)) << iter;
    // Counted texts of the same bytes agree.
    ASSERT_EQ(GCStrcmp(nullptr, pa, int32_t(std::strlen(pa)), pb, int32_t(std::strlen(pb)), 0), want) << iter;
  }
}

#if defined(__x86_64__)
// Each build of the scan on its own, with texts long enough for several
// steps and page crossings, at every alignment of either text.
void checkBuild(int (*compare)(const uint8_t*, const uint8_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  std::mt19937 rng(5601);
  for (int iter = 0; iter < 6000; ++iter) {
    const size_t common = rng() % 700;
    std::string a = randomText(rng, common), b = a;
    const int kind = int(rng() % 4);
    if (kind == 0) a += randomText(rng, rng() % 200);
    if (kind == 1) b += randomText(rng, rng() % 200);
    if (kind == 2) {
      a += randomText(rng, 1 + rng() % 20);
      b += randomText(rng, 1 + rng() % 20);
    }
    const bool aLast = rng() % 2 == 0;
    // Offsets across the whole first page, so texts also cross into the
    // second one.
    const char* pa = aLast ? pages.atEnd(a) : pages.at(rng() % 4096, a);
    const char* pb = aLast ? pages.at(rng() % 4096, b) : pages.atEnd(b);
    ASSERT_TRUE(agreesBothWays(compare, pa, pb)) << iter;
  }
}

// Short texts, decided from the first three blocks: every length up to
// past those blocks, equal texts, prefixes either way, a difference at
// every position and one in the middle of texts of different lengths, with one text where the three blocks do not fit in its
// page (the longer scan) or at a random place.
void checkShortTexts(int (*compare)(const uint8_t*, const uint8_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  std::mt19937 rng(5602);
  for (size_t n = 0; n <= 110; ++n) {
    const std::string base = randomText(rng, n);
    std::vector<std::pair<std::string, std::string>> pairs = {{base, base}, {base, base + "x"},
                                                               {base + randomText(rng, 40), base}};
    for (size_t at = 0; at < n; ++at) {
      std::string other = base;
      other[at] = char(other[at] == '\x01' ? '\xFF' : other[at] - 1);
      pairs.emplace_back(base, other);
      // The same difference with the other text running on past the head
      // (the head's bytes decide, the longer text is still measured).
      if (at == n / 2) pairs.emplace_back(base, other + randomText(rng, 100));
    }
    for (const auto& [a, b] : pairs) {
      const bool aLast = rng() % 2 == 0;
      const char* pa = aLast ? pages.atEnd(a) : pages.at(rng() % 3900, a);
      const char* pb = aLast ? pages.at(rng() % 3900, b) : pages.atEnd(b);
      ASSERT_TRUE(agreesBothWays(compare, pa, pb)) << n << " " << aLast;
      // Both away from the page's end: the short texts' path itself.
      const char* qa = pages.at(rng() % 1800, a);
      const char* qb = pages.at(2048 + rng() % 1900, b);
      ASSERT_TRUE(agreesBothWays(compare, qa, qb)) << n;
    }
  }
}

// Texts that differ or end within their first bytes, the rest of each
// measured from there: every length of the rest through the aligned blocks
// looked at before strlen takes over (128 bytes) and past them, each text
// starting at every place within a block and ending at the last readable
// byte of a page (so also exactly at a block's end), the other text in the
// first page.
void checkMeasuredRests(int (*compare)(const uint8_t*, const uint8_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  std::mt19937 rng(5604);
  for (size_t n = 1; n <= 170; ++n) {
    const std::string a = randomText(rng, n);
    std::string b = a.substr(0, 1 + rng() % 2);
    b.back() = char(b.back() == '\x01' ? '\x02' : b.back() - 1);
    b += randomText(rng, n - b.size() + rng() % 3);
    const std::pair<std::string, std::string> kinds[] = {{a, b}, {a, a.substr(0, 1)}, {a, a.substr(0, 2)}};
    for (const auto& [x, y] : kinds)
      for (size_t shift = 0; shift < 32; ++shift) {
        const char* px = shift % 2 ? pages.atEnd(x) : pages.at(4096 - 200 - shift - n % 64, x);
        const char* py = pages.at(1024 + shift, y);
        ASSERT_TRUE(agreesBothWays(compare, px, py)) << n << " " << shift;
      }
  }
}

// GCStrcmp's own entry of a build, which writes the status word on every
// way out: texts placed with their starts around the last offset in a page
// that still holds the whole head (each text alone, so that two offsets
// such as 0x8A0 and 0x7B0 take the short path), ending there or running on
// into the page that cannot be read, at lengths through the head and past
// it, equal, prefixes and with a difference at the last byte.
void checkPlacedHeads(int (*compareInto)(const uint8_t*, const uint8_t*, uint32_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  const size_t page = pages.page();
  std::mt19937 rng(5603);
  const size_t offsets[] = {0x7B0,     0x8A0,     page - 200, page - 97, page - 96, page - 95, page - 64,
                            page - 48, page - 47, page - 33,  page - 32, page - 31, page - 17, page - 16,
                            page - 15, page - 1};
  for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(31), size_t(47), size_t(63), size_t(64), size_t(94),
                   size_t(95), size_t(96), size_t(130)}) {
    const std::string base = randomText(rng, n);
    std::string last = base;
    if (n > 0) last.back() = char(last.back() == '\x01' ? '\x02' : last.back() - 1);
    const std::pair<std::string, std::string> kinds[] = {{base, base}, {base, base + "y"}, {base + "y", base},
                                                         {base, last}};
    for (const auto& [a, b] : kinds)
      for (size_t oa : offsets)
        for (size_t ob : offsets) {
          // a in the first page, b in the second (before the unreadable
          // one) where it fits there, else at the second page's end.
          if (oa + a.size() + 1 > page) continue;
          const char* pa = pages.at(oa, a);
          const char* pb = ob + b.size() + 1 <= page ? pages.at(page + ob, b) : pages.atEnd(b);
          for (int swap = 0; swap < 2; ++swap) {
            const char* x = swap ? pb : pa;
            const char* y = swap ? pa : pb;
            uint32_t status = 99;
            ASSERT_EQ(compareInto(reinterpret_cast<const uint8_t*>(x), reinterpret_cast<const uint8_t*>(y), &status),
                      reference(x, y))
                << n << " " << oa << " " << ob << " " << swap;
            ASSERT_EQ(status, GC_OK) << n << " " << oa << " " << ob;
          }
        }
  }
}

// The other texts of a pair for the text a: equal, a prefix of it, a text
// it is a prefix of, and texts that differ from it at the byte at and at
// a random byte.
std::vector<std::string> othersOf(const std::string& a, size_t at, std::mt19937& rng) {
  std::vector<std::string> others = {a, a + "y"};
  if (!a.empty()) others.push_back(a.substr(0, rng() % a.size()));
  for (size_t k : {at, a.empty() ? size_t(0) : rng() % a.size()}) {
    if (k >= a.size()) continue;
    std::string b = a;
    b[k] = char(b[k] == '\x01' ? '\xFF' : b[k] - 1);
    others.push_back(b);
  }
  return others;
}

// GCStrcmp's entry of a build with the text a at a given offset from the
// first page against each of its other texts, which lie in the second page
// at its start, in its middle, or ending at its last readable byte; a
// placed at kAtEnd ends at that byte instead, the others lying in the first
// page. Both orders, the status set every time.
constexpr size_t kAtEnd = ~size_t(0);

void checkAgainstOthers(int (*compareInto)(const uint8_t*, const uint8_t*, uint32_t*), GuardedPages& pages,
                        size_t offset, const std::string& a, size_t at, std::mt19937& rng) {
  const size_t page = pages.page();
  for (const std::string& b : othersOf(a, at, rng))
    for (int place = 0; place < 3; ++place) {
      // The second page holds a's end as well (its first 200 bytes).
      const size_t other = offset == kAtEnd ? 0 : page;
      const char* pb = place == 0   ? pages.at(other + 256, b)
                       : place == 1 ? pages.at(other + 1024 + rng() % 64, b)
                       : offset == kAtEnd ? pages.at(page - b.size() - 1, b)
                                          : pages.atEnd(b);
      const char* pa = offset == kAtEnd ? pages.atEnd(a) : pages.at(offset, a);
      for (int swap = 0; swap < 2; ++swap) {
        const char* x = swap ? pb : pa;
        const char* y = swap ? pa : pb;
        uint32_t status = 99;
        ASSERT_EQ(compareInto(reinterpret_cast<const uint8_t*>(x), reinterpret_cast<const uint8_t*>(y), &status),
                  reference(x, y))
            << offset << " " << a.size() << " " << b.size() << " " << place << " " << swap;
        ASSERT_EQ(status, GC_OK) << offset << " " << a.size();
      }
    }
}

// Texts whose first three blocks do not fit in the rest of their page:
// starting at every offset within a page's last 97 bytes, with the NUL
// just before the page's end, on its last byte, or in the next page just
// past its start, around its block bounds and past the first three blocks
// (the text goes on into that page); the same lengths starting at a page's
// very start, and every length through the three blocks ending at the last
// byte before the page that cannot be read. Each against texts equal to
// it, prefixes either way and differences just before the page's end and
// anywhere.
void checkTextsRunningOn(int (*compareInto)(const uint8_t*, const uint8_t*, uint32_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  const size_t page = pages.page();
  std::mt19937 rng(5605);
  const long nulPast[] = {-2, -1, 0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 96, 97, 130};
  for (size_t start = page - 97; start < page; ++start)
    for (long past : nulPast) {
      if (long(page) + past < long(start)) continue;
      const std::string a = randomText(rng, size_t(long(page) + past) - start);
      checkAgainstOthers(compareInto, pages, start, a, page - 1 - start, rng);
    }
  for (long past : nulPast) {
    if (past < 0) continue;
    checkAgainstOthers(compareInto, pages, 0, randomText(rng, size_t(past)), size_t(past) / 2, rng);
  }
  for (size_t n = 0; n <= 97; ++n) checkAgainstOthers(compareInto, pages, kAtEnd, randomText(rng, n), n / 2, rng);
}

// The scan past the first four blocks reads one text (a) in steps of four
// blocks aligned to its address and the other (b) wherever it lies, up to
// b's page's end before it takes the step across it. b starts d bytes
// before a page's end and runs on into the next page or ends before the
// page that cannot be read; a lies at offsets around a step's blocks. They
// are equal, differ at places around b's page end and a step's blocks, or
// one is a prefix of the other there. Both orders.
void checkStopsAroundPageEnds(int (*compareInto)(const uint8_t*, const uint8_t*, uint32_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  const size_t page = pages.page();
  std::mt19937 rng(5606);
  const size_t aOffsets[] = {256, 257, 271, 272, 287, 288, 289, 319, 320, 351, 352, 383};
  for (size_t d = 1; d <= 300; d += (d < 140 ? 1 : 7)) {
    const std::string base = randomText(rng, d + 70);
    const size_t oa = aOffsets[d % (sizeof aOffsets / sizeof aOffsets[0])];
    std::vector<std::pair<std::string, std::string>> pairs = {{base, base}};
    for (long at : {0L, long(d) - 65, long(d) - 33, long(d) - 32, long(d) - 17, long(d) - 2, long(d) - 1, long(d),
                    long(d) + 1, long(d) + 31, long(d) + 69}) {
      if (at < 0 || size_t(at) >= base.size()) continue;
      std::string other = base;
      other[size_t(at)] = char(other[size_t(at)] == '\x01' ? '\xFF' : other[size_t(at)] - 1);
      pairs.emplace_back(other, base);
      pairs.emplace_back(base.substr(0, size_t(at)), base);
      pairs.emplace_back(base, base.substr(0, size_t(at)));
    }
    for (const auto& [a, b] : pairs) {
      // b starts d bytes before a page's end: the end of the second page
      // (before the one that cannot be read) where b ends within it.
      const char* pb = pages.at((b.size() < d ? 2 * page : page) - d, b);
      const char* pa = pages.at(oa, a);
      for (int swap = 0; swap < 2; ++swap) {
        const char* x = swap ? pb : pa;
        const char* y = swap ? pa : pb;
        uint32_t status = 99;
        ASSERT_EQ(compareInto(reinterpret_cast<const uint8_t*>(x), reinterpret_cast<const uint8_t*>(y), &status),
                  reference(x, y))
            << d << " " << a.size() << " " << oa << " " << swap;
        ASSERT_EQ(status, GC_OK) << d;
      }
    }
  }
}

// The scan past the first four blocks takes b's page in whole steps of
// four blocks (`step` bytes in the build) from where a's steps are aligned,
// then the step from the next page's start. Here b's page ends exactly
// where one, two or three of those steps end (so the scan reaches the next
// page's first byte with no bytes left over), a at offsets around a step.
// The texts are equal, differ just before that page's start, at its first
// byte, further into its first step or past it, or one is a prefix of the
// other there; each text in each place.
void checkScanReachingAPageStart(int (*compareInto)(const uint8_t*, const uint8_t*, uint32_t*), size_t step) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  const size_t page = pages.page();
  std::mt19937 rng(5608);
  for (size_t oa : {size_t(256), size_t(257), size_t(256) + step / 2, size_t(256) + step - 1})
    for (size_t steps = 1; steps <= 3; ++steps) {
      // Where a's steps start, counted from a and b alike; b's page ends
      // `steps` steps on.
      const size_t aligned = step - oa % step;
      const size_t toPageEnd = aligned + steps * step;
      const std::string base = randomText(rng, toPageEnd + step + 40);
      std::vector<std::string> others = {base};
      for (size_t at : {toPageEnd - 1, toPageEnd, toPageEnd + 1, toPageEnd + step - 1, toPageEnd + step + 5}) {
        std::string other = base;
        other[at] = char(other[at] == '\x01' ? '\xFF' : other[at] - 1);
        others.push_back(other);
        others.push_back(base.substr(0, at));
      }
      for (const std::string& other : others)
        for (int swap = 0; swap < 2; ++swap) {
          const std::string& a = swap ? other : base;
          const std::string& b = swap ? base : other;
          const char* pa = pages.at(oa, a);
          const char* pb = pages.at(page - toPageEnd, b);
          uint32_t status = 99;
          ASSERT_EQ(compareInto(reinterpret_cast<const uint8_t*>(pa), reinterpret_cast<const uint8_t*>(pb), &status),
                    reference(pa, pb))
              << oa << " " << steps << " " << a.size() << " " << b.size() << " " << swap;
          ASSERT_EQ(status, GC_OK) << oa << " " << steps;
        }
    }
}

// A text against each of its prefixes, every length through the first
// four blocks and the steps after them (up to past two steps of the
// thirty-two-byte build), at two alignments of each.
void checkEveryPrefix(int (*compare)(const uint8_t*, const uint8_t*)) {
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  std::mt19937 rng(5607);
  const std::string whole = randomText(rng, 420);
  for (size_t n = 0; n <= whole.size(); ++n)
    for (size_t shift : {size_t(0), size_t(13)}) {
      const char* pa = pages.at(64 + shift, whole.substr(0, n));
      const char* pb = pages.at(1024 + 2 * shift, whole);
      ASSERT_TRUE(agreesBothWays(compare, pa, pb)) << n << " " << shift;
    }
}

TEST_F(StrcmpOnePass, SixteenByteBuildAgreesWithMeasuringFirst) {
  checkBuild(gcStrCompare16);
  checkShortTexts(gcStrCompare16);
  checkMeasuredRests(gcStrCompare16);
  checkPlacedHeads(gcStrCompareInto16);
  checkTextsRunningOn(gcStrCompareInto16);
  checkStopsAroundPageEnds(gcStrCompareInto16);
  checkScanReachingAPageStart(gcStrCompareInto16, 64);
  checkEveryPrefix(gcStrCompare16);
}

TEST_F(StrcmpOnePass, ThirtyTwoByteBuildAgreesWithMeasuringFirst) {
  if (!gcStrCompare32Usable()) GTEST_SKIP() << "this processor has no AVX2 and BMI1";
  checkBuild(gcStrCompare32);
  checkShortTexts(gcStrCompare32);
  checkMeasuredRests(gcStrCompare32);
  checkPlacedHeads(gcStrCompareInto32);
  checkTextsRunningOn(gcStrCompareInto32);
  checkStopsAroundPageEnds(gcStrCompareInto32);
  checkScanReachingAPageStart(gcStrCompareInto32, 128);
  checkEveryPrefix(gcStrCompare32);
}
#endif

// A text in a heap block of exactly its bytes and its NUL: a read of any
// byte past it is a read past the block, which AddressSanitizer (the test
// build) and valgrind report; the exact way reads none, whatever the
// lengths (around the runs it measures and compares by: 256 bytes, then
// 512 more) and wherever the texts part or one ends.
using gctest::ExactBlock;

TEST_F(StrcmpOnePass, ReadsNoBytePastEitherTextsNul) {
  const gctest::ReadWay exact(true);
  std::vector<int (*)(const uint8_t*, const uint8_t*)> builds = {gcStrCompareTerminated};
#if defined(__x86_64__)
  builds.push_back(gcStrCompare16);
  if (gcStrCompare32Usable()) builds.push_back(gcStrCompare32);
#endif
  std::mt19937 rng(1109);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (size_t n : {255, 256, 257, 767, 768, 769, 1800}) lengths.push_back(n);
  for (size_t n : lengths) {
    const std::string base = randomText(rng, n);
    std::vector<std::pair<std::string, std::string>> pairs = {{base, base}, {base, base + "x"}, {base, base + "yz"}};
    for (size_t at : {size_t(0), n / 2, n - 1, n - 2, size_t(255), size_t(256), size_t(768)}) {
      if (at >= n) continue;
      std::string other = base;
      other[at] = char(other[at] == '\xFF' ? '\x01' : other[at] + 1);
      pairs.emplace_back(base, other);
      pairs.emplace_back(base.substr(0, at + 1), other);
    }
    for (const auto& [a, b] : pairs) {
      const ExactBlock ea(a), eb(b);
      for (auto* build : builds) ASSERT_TRUE(agreesBothWays(build, ea.get(), eb.get())) << n;
    }
  }
}

// In a locale, texts short enough to end within their first block (sixteen
// or thirty-two bytes): every length up to past that block, equal, prefixes
// either way and a difference at every byte, each text at a page's start,
// just before the last offset whose block fits its page, at that offset,
// past it, or ending at the last byte before the page that cannot be read;
// the status is set every time, through GCStrcmp and each build's entry.
TEST_F(StrcmpOnePass, ShortTextsInALocaleAtPageStartsAndEnds) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.Latin1@Binary");
  ASSERT_NE(loc, nullptr);
  GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  const size_t page = pages.page();
  std::mt19937 rng(5604);
  // GCStrcmp, and each build's own entry that it chooses from.
  std::vector<int (*)(GCLocale*, const char*, int32_t, const char*, int32_t, uint32_t)> entries = {GCStrcmp};
#if defined(__x86_64__)
  entries.push_back(gcStrcmp16);
  if (gcStrCompare32Usable()) entries.push_back(gcStrcmp32);
#endif
  const size_t offsets[] = {0, 1, page - 33, page - 32, page - 31, page - 17, page - 16, page - 15, page - 2};
  for (size_t n = 0; n <= 34; ++n) {
    const std::string base = randomText(rng, n);
    std::vector<std::pair<std::string, std::string>> pairs = {{base, base}, {base, base + "x"}, {base + "yz", base}};
    for (size_t at = 0; at < n; ++at) {
      std::string other = base;
      other[at] = char(other[at] == '\x01' ? '\xFF' : other[at] - 1);
      pairs.emplace_back(base, other);
      // The same difference with the other text running on past the head
      // (the head's bytes decide, the longer text is still measured).
      if (at == n / 2) pairs.emplace_back(base, other + randomText(rng, 100));
    }
    for (const auto& [a, b] : pairs)
      for (size_t oa : offsets)
        for (size_t ob : offsets) {
          // a in the first page (where it fits), b in the second or at its
          // end, before the page that cannot be read.
          const char* pa = oa + a.size() + 1 <= page ? pages.at(oa, a) : pages.at(page / 2, a);
          const char* pb = ob + b.size() + 1 <= page ? pages.at(page + ob, b) : pages.atEnd(b);
          for (const auto& [x, y] : {std::pair(pa, pb), std::pair(pb, pa)})
            for (auto* entry : entries) {
              loc->status = 99;
              ASSERT_EQ(entry(loc, x, -1, y, -1, 0), reference(x, y)) << n << " " << oa << " " << ob;
              ASSERT_EQ(loc->status, GC_OK) << n << " " << oa << " " << ob;
            }
        }
  }
  // A missing text is an empty one.
  EXPECT_EQ(GCStrcmp(loc, nullptr, -1, "abc", -1, 0), -3);
  EXPECT_EQ(GCStrcmp(loc, "ab", -1, nullptr, -1, 0), 2);
  EXPECT_EQ(GCStrcmp(loc, nullptr, -1, nullptr, -1, 0), 0);
}

TEST_F(StrcmpOnePass, PrefixesEmptyTextsAndNulsInside) {
  struct Case {
    const char* a;
    int32_t la;
    const char* b;
    int32_t lb;
    int want;
  } cases[] = {
      {"abc", -1, "ab", -1, 1},           {"a", -1, "abc", -1, -2},
      {"", -1, "abc", -1, -3},            {"abc", -1, "", -1, 3},
      {"", -1, "", -1, 0},                {"same text", -1, "same text", -1, 0},
      {"ab\0x", 4, "ab\0y", 4, -1},       {"ab\0x", -1, "ab\0y", -1, 0},
      {"ab\0", 3, "ab", -1, 1},           {nullptr, -1, "a", -1, -1},
      {"\xFF", -1, "\x01", -1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GCStrcmp(nullptr, c.a, c.la, c.b, c.lb, 0), c.want) << c.a << " " << c.b;
}

}  // namespace
