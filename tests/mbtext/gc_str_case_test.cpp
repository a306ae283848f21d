// Comparison without regard to case in multibyte pages (UTF-8 and a
// double-byte page, whose trail bytes may be letters that differ only in
// case) and in single-byte pages: the first bytes compared one by one,
// blocks that agree up to the case of ASCII letters passed over.
// Texts of every length up to past several words, with letters in either
// case, one character changed at every position (to one of another length,
// a cut or invalid UTF-8 sequence), placed at unaligned addresses, counted
// and terminated, against the comparison written out character by
// character: lead-byte lengths, the page's upper-case table for one byte,
// the multibyte case mapping for more. Short texts are also decided from
// their first blocks (both builds); longer ones in one pass. Texts are
// also placed to end at the last byte before a page that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gc_guard_pages.h"
#include "gc_read_way.h"
#include "gc_testloc.h"
#include "gc_testsort.h"
#include "mbtext/gc_coll.h"
#include "mbtext/gc_cp.h"
#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_item.h"
#include "mbtext/gc_locobj.h"
#include "mbtext/gc_str.h"
#include "mbtext/gc_str_case_scan_int.h"
#include "mbtext/gc_str_int.h"

namespace {

constexpr uint32_t kCase = 0x80000040u;

// The comparison character by character over the shorter length.
int written(const GCLocale* loc, const std::string& sa, const std::string& sb) {
  const auto* a = reinterpret_cast<const uint8_t*>(sa.c_str());
  const auto* b = reinterpret_cast<const uint8_t*>(sb.c_str());
  const int32_t la = int32_t(sa.size()), lb = int32_t(sb.size()), m = la < lb ? la : lb;
  for (int32_t at = 0; at < m;) {
    const int na = gcStrLeadLen(loc, a + at), nb = gcStrLeadLen(loc, b + at);
    if (na != nb) return na - nb;
    if (m - at < na) break;
    uint8_t ua[4] = {}, ub[4] = {};
    if (na == 1) {
      ua[0] = gcCpUpperByte(loc->codepage, a[at]);
      ub[0] = gcCpUpperByte(loc->codepage, b[at]);
    } else {
      char ca[8] = {}, cb[8] = {};
      std::memcpy(ca, a + at, size_t(na));
      std::memcpy(cb, b + at, size_t(na));
      GCCpMbCaseConv(loc->codepage, ca, reinterpret_cast<char*>(ua), GC_C_LOWER);
      GCCpMbCaseConv(loc->codepage, cb, reinterpret_cast<char*>(ub), GC_C_LOWER);
    }
    for (int i = 0; i < 4; ++i)
      if (ua[i] != ub[i]) return int(ua[i]) - int(ub[i]);
    at += na;
  }
  return la - lb;
}

struct Family {
  const char* locale;
  std::vector<std::string> chars;
};

std::string flipCase(std::string s, std::mt19937& rng) {
  // Only one-byte characters are flipped (a trail byte may look like a letter).
  for (size_t i = 0; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) {
      ++i; // the double-byte page's trail byte (UTF-8 letters here are never flipped either)
    } else if (((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z')) && rng() % 2) {
      s[i] = char(s[i] ^ 0x20);
    }
  return s;
}

// The scans' ways past blocks and page ends are those of the fast way, which
// reads the texts where they are (the exact way runs the same scans on
// copies: gc_str_reads_test.cpp).
class GcStrCase : public gctest::FastReadsTest {};

TEST_F(GcStrCase, MultibyteAndLongTextsAsWrittenOutCharacterByCharacter) {
  gctest::SortLib lib;
  const Family families[] = {
      {"English_UnitedStates.UTF-8@Binary",
       {"a", "b", "q", "X", "Z", " ", "0", "\xC3\xA4", "\xC3\x84", "\xE4\xB8\x80", "\xEF\xBD\x81", "\xEF\xBC\xA1",
        "\xE4\xB8", "\xB8", "\xF0\x9F\x98\x80"}},
      {"English_UnitedStates.DoubleByte@Binary", {"a", "b", "q", "X", " ", "0", "\x82\x60", "\x82\x81", "\x81\x40", "\x82\x4F", "\x82\x6F", "\x82\x41",
        "\x82\x61"}},
      {"English_UnitedStates.Latin1@Binary", {"a", "b", "q", "X", " ", "0", "\xE4", "\xC4", "\xE9", "\xFF"}},
  };
  std::mt19937 rng(7102);
  alignas(64) static char buf[2][1024];
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  size_t decidedByHead = 0; // the heads' own results checked, not only their way out
  for (const Family& f : families) {
    GCLocale* loc = lib.get(f.locale);
    ASSERT_NE(loc, nullptr) << f.locale;
    // Each of these pages cases its ASCII bytes as ASCII does (worked out
    // when the page is loaded); only the double-byte page has ASCII bytes
    // that may be trail bytes.
    const uint8_t facts = loc->codepage->flags & (GC_OBJ_ASCII_CASE | GC_OBJ_NO_ASCII_TRAIL);
    const bool trails = std::strstr(f.locale, "DoubleByte") != nullptr;
    ASSERT_EQ(facts, trails ? GC_OBJ_ASCII_CASE : GC_OBJ_ASCII_CASE | GC_OBJ_NO_ASCII_TRAIL) << f.locale;
    // Mostly one-byte letters, so that runs of ASCII come up.
    auto pick = [&] { return rng() % 3 ? std::string(1, "abcdefxyzABCXYZ "[rng() % 16]) : f.chars[rng() % f.chars.size()]; };
    for (size_t n : {0, 1, 2, 7, 8, 9, 15, 16, 17, 24, 33, 40, 64, 65, 100, 130, 200}) {
      std::vector<std::string> text;
      for (size_t i = 0; i < n; ++i) text.push_back(pick());
      auto join = [](const std::vector<std::string>& t) {
        std::string s;
        for (const std::string& c : t) s += c;
        return s;
      };
      const std::string a = join(text);
      std::vector<std::string> others = {a, flipCase(a, rng), flipCase(a, rng) + "q", a + "\xC3"};
      for (size_t at = 0; at < n; ++at) {
        std::vector<std::string> changed = text;
        changed[at] = pick();
        others.push_back(flipCase(join(changed), rng));
      }
      for (const std::string& b : others) {
        const size_t offA = rng() % 8, offB = rng() % 8;
        std::memcpy(buf[0] + offA, a.c_str(), a.size() + 1);
        std::memcpy(buf[1] + offB, b.c_str(), b.size() + 1);
        const char *pa = buf[0] + offA, *pb = buf[1] + offB;
        const std::string where = std::string(f.locale) + " [" + gctest::hexOf(a) + "] [" + gctest::hexOf(b) + "]";
#if defined(__x86_64__)
        // Both builds of the block scan find the same first byte that does
        // not agree (texts of a block or more).
        if (!gcStrSingle(loc) && gcStrCompare32Usable() && std::min(a.size(), b.size()) >= 32) {
          const bool utf8 = gcCpIsUtf8(loc->codepage);
          const GCCaseScan scan{reinterpret_cast<const uint8_t*>(pa), reinterpret_cast<const uint8_t*>(pb),
                                utf8 ? nullptr : gcCpMain(loc->codepage) + GC_CPM_LEADLEN};
          const int32_t m = int32_t(std::min(a.size(), b.size()));
          ASSERT_EQ(gcStrCaseAgree16(scan, 0, m), gcStrCaseAgree32(scan, 0, m)) << where;
        }
#endif
#if defined(__x86_64__)
        // The head of either build (pages whose ASCII bytes are never
        // trail bytes), where it decides, decides as written.
        for (auto head : {gcStrCaseHead16, gcStrCaseHead32}) {
          if (trails || (head == gcStrCaseHead32 && !gcStrCompare32Usable())) continue;
          const int r = head(reinterpret_cast<const uint8_t*>(pa), reinterpret_cast<const uint8_t*>(pb));
          if (r != kGCStrCaseUndecided) {
            ASSERT_EQ(r, written(loc, a, b)) << where;
            ++decidedByHead;
          }
        }
        // The whole comparison of either build (the head, the one pass
        // past it) gives the written-out result.
        for (auto whole : {gcStrCaseCompare16, gcStrCaseCompare32}) {
          if (whole == gcStrCaseCompare32 && !gcStrCompare32Usable()) continue;
          uint32_t status = 99;
          ASSERT_EQ(whole(loc, reinterpret_cast<const uint8_t*>(pa), reinterpret_cast<const uint8_t*>(pb),
                          trails ? loc->codepage : nullptr, &status),
                    written(loc, a, b))
              << where;
          ASSERT_EQ(status, 0u) << where;
        }
#endif
        {
          // Ending at the last readable byte, the other text within the
          // first page or (longer ones) running across a page's start:
          // neither the head nor the scan past it reads past a NUL's page.
          const char* ea = pages.atEnd(a);
          const char* eb = a.size() < 40 && b.size() < 40 ? pages.at(rng() % 64, b)
                                                          : pages.at(pages.page() - 1 - rng() % 100, b);
          ASSERT_EQ(GCStrcmp(loc, ea, -1, eb, -1, kCase), written(loc, a, b)) << where;
          ASSERT_EQ(GCStrcmp(loc, eb, -1, ea, -1, kCase), written(loc, b, a)) << where;
        }
        for (uint32_t flags : {kCase, kCase | 0x2000u}) {
          ASSERT_EQ(GCStrcmp(loc, pa, -1, pb, -1, flags), written(loc, a, b)) << where;
          ASSERT_EQ(GCStrcmp(loc, pb, -1, pa, -1, flags), written(loc, b, a)) << where;
          // Counted texts are cut back to whole characters first.
          const int32_t wa = gcStrWhole(loc, reinterpret_cast<const uint8_t*>(pa), int32_t(a.size()));
          const int32_t wb = gcStrWhole(loc, reinterpret_cast<const uint8_t*>(pb), int32_t(b.size()));
          ASSERT_EQ(GCStrcmp(loc, pa, int32_t(a.size()), pb, int32_t(b.size()), flags),
                    written(loc, a.substr(0, size_t(wa)), b.substr(0, size_t(wb))))
              << where;
          ASSERT_EQ(GCGetError(loc), 0u) << where;
        }
      }
    }
  }
#if defined(__x86_64__)
  EXPECT_GT(decidedByHead, 0u);
#endif
}

#if defined(__x86_64__)
// The page cp (lead bytes in one run, of two bytes or more) with its lead
// bytes given as two ranges, its first lead byte and the rest, as a page
// whose lead bytes form two runs has them.
GCObj inTwoRanges(const GCObj& cp) {
  GCObj split = cp;
  uint8_t first[16] = {}, rest[16] = {};
  bool seen = false;
  for (int c = 0x80; c < 0x100; ++c) {
    if ((cp.leadNibbles[c & 15] >> ((c >> 4) - 8) & 1) == 0) continue;
    uint8_t* nib = seen ? rest : first;
    nib[c & 15] = uint8_t(nib[c & 15] | 1u << ((c >> 4) - 8));
    seen = true;
  }
  int8_t one[4][32], other[4][32];
  EXPECT_TRUE(gcCpLeadRanges(first, one) && gcCpLeadRanges(rest, other));
  std::memcpy(split.leadRanges[0], one[0], 2 * 32);
  std::memcpy(split.leadRanges[2], other[0], 2 * 32);
  return split;
}

// Texts a and b, copies of sa and sb placed anywhere, compared each way
// round by both builds' whole comparison (the page's lead bytes found by
// its range, by two ranges as for a page whose lead bytes form two runs,
// and by its nibble table as for a page whose lead bytes form more) and by
// GCStrcmp: each gives the result written out character by character and
// reports success.
void expectEveryWay(GCLocale* loc, const char* a, const char* b, const std::string& sa, const std::string& sb,
                    const std::string& where) {
  const int want = written(loc, sa, sb), back = written(loc, sb, sa);
  const auto* ua = reinterpret_cast<const uint8_t*>(a);
  const auto* ub = reinterpret_cast<const uint8_t*>(b);
  GCObj byNibbles = *loc->codepage;
  byNibbles.leadRanged = false;
  const GCObj byTwo = inTwoRanges(*loc->codepage);
  for (bool wide : {false, true})
    for (const GCObj* cp : {const_cast<const GCObj*>(loc->codepage), &byTwo, const_cast<const GCObj*>(&byNibbles)}) {
      if (wide && !gcStrCompare32Usable()) continue;
      auto whole = wide ? gcStrCaseCompare32 : gcStrCaseCompare16;
      const std::string build = std::string(wide ? " (32" : " (16") +
                                (cp == &byNibbles ? ", nibbles)" : cp == &byTwo ? ", two ranges)" : ")");
      uint32_t status = 99;
      EXPECT_EQ(whole(loc, ua, ub, cp, &status), want) << where << build;
      EXPECT_EQ(status, 0u) << where << build;
      status = 99;
      EXPECT_EQ(whole(loc, ub, ua, cp, &status), back) << where << build;
      EXPECT_EQ(status, 0u) << where << build;
    }
  EXPECT_EQ(GCStrcmp(loc, a, -1, b, -1, kCase), want) << where;
  EXPECT_EQ(GCStrcmp(loc, b, -1, a, -1, kCase), back) << where;
  // GCStrcmp's case-blind entry of each build, the one not chosen too.
  for (bool wide : {false, true}) {
    if (wide && !gcStrCompare32Usable()) continue;
    auto entry = wide ? gcStrcase32 : gcStrcase16;
    const std::string build = wide ? " (entry 32)" : " (entry 16)";
    loc->status = 99;
    EXPECT_EQ(entry(loc, a, -1, b, -1, kCase), want) << where << build;
    EXPECT_EQ(loc->status, 0u) << where << build;
    EXPECT_EQ(entry(loc, b, -1, a, -1, kCase), back) << where << build;
  }
}

// The block scan of the double-byte page around the edges of its blocks
// and of its two-block steps: a letter that differs only in case right
// after a run of bytes above 0x7F, the run's last byte a lead byte (the
// letter its trail byte: a difference) or the end of a character (the
// letter a character of its own: the texts agree there). The run may
// start in the block before the letter's.
// The case-blind GCStrcmp and GCStrcoll of a double-byte page read their
// texts in blocks that may lie at any address: each pair at every offset
// within two blocks gives the same result (a build that loaded the blocks
// as aligned would fault at most of them).
TEST_F(GcStrCase, DoubleByteCaseBlindCallsTakeTextsAtAnyAddress) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte");
  ASSERT_NE(loc, nullptr);
  const std::string longer = "The Quick Brown Fox \x82\x60 Jumps Over The Lazy Dog, Twice Over Again";
  std::string longerUpper = longer;
  for (char& c : longerUpper)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  const struct {
    std::string a, b;
    int sign;
  } pairs[] = {
      {"abc", "ABC", 0},
      {"abc", "ABD", -1},
      {"abD", "ABc", 1},
      {longer, longerUpper, 0},
      {longer + "a", longerUpper + "B", -1},
      {longer, longerUpper.substr(0, 40), 1},
  };
  alignas(64) static char buf[2][256];
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& pair : pairs)
    for (size_t offA = 0; offA < 64; ++offA)
      for (size_t offB : {size_t(0), size_t(1), size_t(17), size_t(31), size_t(33)}) {
        std::memcpy(buf[0] + offA, pair.a.c_str(), pair.a.size() + 1);
        std::memcpy(buf[1] + offB, pair.b.c_str(), pair.b.size() + 1);
        const char *pa = buf[0] + offA, *pb = buf[1] + offB;
        SCOPED_TRACE(testing::Message() << "[" << pair.a << "] at " << offA << ", [" << pair.b << "] at " << offB);
        EXPECT_EQ(sign(GCStrcmp(loc, pa, -1, pb, -1, kCase)), pair.sign);
        EXPECT_EQ(sign(GCStrcmp(loc, pb, -1, pa, -1, kCase)), -pair.sign);
        EXPECT_EQ(sign(GCStrcoll(loc, pa, -1, pb, -1, GC_COLL_ICASE)), pair.sign);
      }
}

TEST_F(GcStrCase, DoubleByteLettersAfterHighBytesAtBlockEdges) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  const uint8_t* lead = gcCpMain(loc->codepage) + GC_CPM_LEADLEN;
  ASSERT_EQ(lead[0x82], 2);
  struct Run {
    const char* bytes;
    bool letterStarts; // the letter after the run starts a character
  };
  const Run runs[] = {
      {"\x82\x81", true},         {"\x82", false},     {"\x82\x82\x82", false},
      {"\x82\x81\x82\x81", true}, {"\x82\x60", true}, {"\x81\x40\x82", false},
  };
  alignas(64) static char buf[2][512];
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  for (const Run& run : runs) {
    const std::string r = run.bytes;
    for (size_t letterAt : {size_t(4), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32), size_t(33),
                            size_t(63), size_t(64), size_t(65), size_t(95), size_t(96), size_t(127), size_t(128)}) {
      if (letterAt < r.size()) continue;
      // Letters in both cases before the run, so that the blocks agree
      // only up to case.
      std::string a;
      for (size_t i = 0; a.size() < letterAt - r.size(); ++i) a += "abXy"[i % 4];
      a += r;
      std::string b = a;
      for (size_t i = 0; i + r.size() < letterAt; ++i)
        if (b[i] >= 'a' && b[i] <= 'z') b[i] = char(b[i] - 32);
      a += 'q';
      b += 'Q';
      a += std::string(200 - a.size(), 'z');
      b += std::string(200 - b.size(), 'Z');
      for (size_t off : {size_t(0), size_t(1), size_t(7)}) {
        std::memcpy(buf[0] + off, a.c_str(), a.size() + 1);
        std::memcpy(buf[1] + 3, b.c_str(), b.size() + 1);
        const auto* pa = reinterpret_cast<const uint8_t*>(buf[0] + off);
        const auto* pb = reinterpret_cast<const uint8_t*>(buf[1] + 3);
        const std::string where = gctest::hexOf(r) + " letter at " + std::to_string(letterAt);
        const GCCaseScan scan{pa, pb, lead};
        const int32_t m = int32_t(a.size());
        const int32_t agreed = gcStrCaseAgree16(scan, 0, m);
        if (run.letterStarts) {
          EXPECT_EQ(agreed, m) << where;
        } else {
          EXPECT_LE(agreed, int32_t(letterAt)) << where;
        }
        if (gcStrCompare32Usable()) {
          EXPECT_EQ(gcStrCaseAgree32(scan, 0, m), agreed) << where;
        }
        EXPECT_EQ(run.letterStarts, written(loc, a, b) == 0) << where;
        expectEveryWay(loc, buf[0] + off, buf[1] + 3, a, b, where);
      }
      // The letter of one text just before, at and after a page's start
      // (the pass over the texts goes from blocks to the block that ends
      // at the page's end and to single bytes there); the other text ends
      // at the last readable byte.
      for (size_t d : {size_t(0), size_t(1), size_t(2), size_t(5), size_t(33), size_t(70)}) {
        const char* ea = pages.atEnd(a);
        const char* eb = pages.at(pages.page() + d - letterAt - 1, b);
        const std::string where = gctest::hexOf(r) + " letter at " + std::to_string(letterAt) + " by the page " +
                                  std::to_string(d);
        expectEveryWay(loc, ea, eb, a, b, where);
      }
    }
  }
}

// Where a letter that differs between the texts follows a byte above 0x7F,
// the block scans count the run of lead bytes before it (a byte that is no
// lead byte ends a character): runs of either parity, of bytes with no
// character length (0x83) or ending on one, long enough to begin one or two
// blocks before the letter's, the letter at and around the edges of blocks
// and two-block steps, in texts that end within the first block, the head
// or past it, differing there in case only or in more. Each way (the
// whole comparison of both builds, GCStrcmp near a page that cannot be
// read) gives the result written out character by character.
TEST_F(GcStrCase, DoubleByteLetterAfterLeadRunsOfEitherParity) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  const uint8_t* lead = gcCpMain(loc->codepage) + GC_CPM_LEADLEN;
  ASSERT_EQ(lead[0x81], 2);
  ASSERT_EQ(lead[0x82], 2);
  ASSERT_EQ(lead[0x83], 0);
  std::vector<std::string> runs = {"\x82",         "\x82\x81",     "\x83",         "\x82\x83",
                                   "\x82\x82\x83", "\x81\x82\x81", "\x81\x40\x82", "\x83\x82"};
  for (size_t k : {15, 16, 31, 32, 33, 63, 64, 65, 70, 71})
    runs.push_back(std::string(k, '\x82'));
  alignas(64) static char buf[2][512];
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  size_t letterStarts = 0, letterTrails = 0;
  for (const std::string& r : runs) {
    for (size_t letterAt : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(8), size_t(15), size_t(16),
                            size_t(17), size_t(31), size_t(32), size_t(33), size_t(47), size_t(48), size_t(49),
                            size_t(63), size_t(64), size_t(65), size_t(95), size_t(96), size_t(97), size_t(128),
                            size_t(129)}) {
      if (letterAt < r.size()) continue;
      for (const char* letters : {"qQ", "qR"})
        for (size_t tail : {size_t(0), size_t(1), size_t(6), size_t(40), size_t(150)}) {
          std::string a;
          for (size_t i = 0; a.size() < letterAt - r.size(); ++i) a += "abXy"[i % 4];
          std::string b = a;
          for (char& c : b)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
          a += r + letters[0];
          b += r + letters[1];
          for (size_t i = 0; i < tail; ++i) {
            a += "zY"[i % 2];
            b += "Zy"[i % 2];
          }
          const int want = written(loc, a, b);
          if (letters[1] == 'Q') ++(want == 0 ? letterStarts : letterTrails);
          const std::string where = gctest::hexOf(a) + " / " + gctest::hexOf(b);
          for (size_t off : {size_t(0), size_t(1), size_t(7)}) {
            std::memcpy(buf[0] + off, a.c_str(), a.size() + 1);
            std::memcpy(buf[1] + 3, b.c_str(), b.size() + 1);
            expectEveryWay(loc, buf[0] + off, buf[1] + 3, a, b, where);
          }
          // At the last readable byte, the other text before or across a
          // page's start.
          const char* ea = pages.atEnd(a);
          for (size_t d : {size_t(0), size_t(2), size_t(33)}) {
            const char* eb = pages.at(pages.page() + d - std::min(b.size(), pages.page() / 2) - 1, b);
            expectEveryWay(loc, ea, eb, a, b, where + " by the page " + std::to_string(d));
          }
        }
    }
  }
  // Both outcomes came up: a letter differing in case only that starts a
  // character (the texts agree there) and one that is a trail byte.
  EXPECT_GT(letterStarts, 0u);
  EXPECT_GT(letterTrails, 0u);
}

// Texts that start at a page's very start (the byte before them not
// readable), one or both, against texts anywhere: short and long, a
// letter that differs in case as a trail byte or after a wide character.
TEST_F(GcStrCase, DoubleByteTextsAtAPagesStart) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"\x82" "a", "\x82" "A"}, {"\x82\x81" "a", "\x82\x81" "A"}, {"ab", "AB"}, {"ab", "AC"}, {"", "a"}};
  for (size_t n : {size_t(40), size_t(100), size_t(300)}) {
    std::string a(n, 'x'), b(n, 'X');
    a.replace(n - 5, 3, "\x82\x81" "q");
    b.replace(n - 5, 3, "\x82\x81" "Q");
    pairs.emplace_back(a, b);
    pairs.emplace_back(a + "\x82" "q", b + "\x82" "Q");
  }
  alignas(64) static char mid[2][512];
  for (const auto& [a, b] : pairs) {
    const std::string where = gctest::hexOf(a) + " / " + gctest::hexOf(b);
    std::memcpy(mid[1] + 5, b.c_str(), b.size() + 1);
    expectEveryWay(loc, pages.at(0, a), mid[1] + 5, a, b, where + " (a at a page's start)");
    expectEveryWay(loc, pages.at(0, a), pages.at(pages.page(), b), a, b, where + " (both)");
  }
}

// Texts that lie right after bytes above 0x7F in memory (a lead byte, an
// odd run of them, a lead byte and the trail byte of its character), one
// or both: the texts' first byte starts a character whatever lies before
// it, so a first letter that differs in case agrees and a first letter
// that differs otherwise decides, and a text that opens with an odd run of
// lead bytes has the letter after it as its trail byte (a difference).
// Short texts, and texts that go on past the first block and the head.
TEST_F(GcStrCase, DoubleByteTextsRightAfterBytesAbove0x7F) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  const char* const befores[] = {"\x82", "\x82\x82\x82", "\x82\x81"};
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"a", "A"},
      {"ab", "AB"},
      {"aB", "Ac"},
      {"a", "B"},
      {"\x82" "a", "\x82" "A"},
      {"\x82\x82\x82" "a", "\x82\x82\x82" "A"},
      {"\x82\x81" "a", "\x82\x81" "A"},
      {"q\x82" "a", "Q\x82" "A"},
      {"q\x82\x81" "a", "Q\x82\x81" "A"}};
  for (size_t n : {size_t(20), size_t(40), size_t(70), size_t(150)}) {
    std::string a(n, 'x'), b(n, 'X');
    pairs.emplace_back(a, b);
    pairs.emplace_back(a + "\x82\x81" "q", b + "\x82\x81" "Q");
    pairs.emplace_back(a + "y", b + "Z");
  }
  alignas(64) static char buf[2][512];
  size_t equalUpToCase = 0;
  for (const char* before : befores)
    for (const auto& [a, b] : pairs) {
      const std::string pre = before;
      if (written(loc, a, b) == 0) ++equalUpToCase;
      for (size_t off : {size_t(0), size_t(13), size_t(31)}) {
        // Both texts after the bytes, or only a (b mid-buffer after a NUL).
        std::memcpy(buf[0] + off, (pre + a).c_str(), pre.size() + a.size() + 1);
        std::memcpy(buf[1] + off + 3, (pre + b).c_str(), pre.size() + b.size() + 1);
        const char* pa = buf[0] + off + pre.size();
        const char* pb = buf[1] + off + 3 + pre.size();
        const std::string where = gctest::hexOf(pre) + " then " + gctest::hexOf(a) + " / " + gctest::hexOf(b);
        expectEveryWay(loc, pa, pb, a, b, where + " (both)");
        std::memset(buf[1], 0, sizeof buf[1]);
        std::memcpy(buf[1] + 100, b.c_str(), b.size() + 1);
        expectEveryWay(loc, pa, buf[1] + 100, a, b, where + " (a)");
      }
    }
  EXPECT_GT(equalUpToCase, 0u);
}

// Two letters that differ only in case, each right after a run of lead
// bytes, in the same block or in different blocks of the head (its first
// block, the blocks after it, past its end in either build): the first
// letter starts a character (even run) or is a trail byte (odd run), and
// so is the second; the texts then end, go on equal up to case, or differ
// by a letter, or by bytes that are no letters in the case bit alone,
// before their ends. Each way (both builds' whole comparison, also with
// one text at a page's last readable byte and the other mid-page or across
// a page's start, and GCStrcmp there) gives the result written out
// character by character.
TEST_F(GcStrCase, DoubleByteDoubtsInOneBlockOrSeveral) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  struct Doubt {
    const char* run;
    bool starts; // the letter after the run starts a character
  };
  const Doubt doubts[] = {{"\x82\x81", true}, {"\x82", false}, {"\x81\x82\x82", false}, {"\x82\x82\x81\x82", true}};
  struct Place {
    size_t first, second; // where the letters are
  };
  // {3, 16}, {3, 32}, {20, 32}: the second letter opens the block after
  // the first letter's (in either build), its run ending in that block.
  const Place places[] = {{3, 9},   {3, 16},  {3, 20},  {3, 32},  {5, 33},  {14, 17}, {20, 32}, {20, 40},
                          {30, 47}, {31, 49}, {40, 64}, {12, 95}, {33, 96}, {50, 97}, {2, 100}, {70, 130}};
  struct Ending {
    const char* tailA;
    const char* tailB;
  };
  // "x[" / "X{" and "@" / "`": bytes that differ in the case bit alone
  // and are no letters.
  const Ending endings[] = {{"", ""},     {"zzYy", "ZZyY"},     {"abc", "abD"}, {"abc", "ab"},
                            {"x", "X\x82\x60"}, {"x[", "X{"}, {"@", "`"}};
  alignas(64) static char buf[2][512];
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  size_t equalUpToCase = 0, leftToTrails = 0;
  for (const Place& at : places)
    for (const Doubt& d1 : doubts)
      for (const Doubt& d2 : doubts) {
        const std::string r1 = d1.run, r2 = d2.run;
        if (at.first < r1.size() || at.second < at.first + 1 + r2.size()) continue;
        // Letters in both cases around the runs, so that every block
        // agrees only up to case.
        std::string a, b;
        auto fill = [&](size_t upTo) {
          for (size_t i = 0; a.size() < upTo; ++i) {
            a += "abXy"[i % 4];
            b += "ABxY"[i % 4];
          }
        };
        fill(at.first - r1.size());
        a += r1 + "q";
        b += r1 + "Q";
        fill(at.second - r2.size());
        a += r2 + "m";
        b += r2 + "M";
        for (const Ending& e : endings) {
          const std::string ea = a + e.tailA, eb = b + e.tailB;
          const int want = written(loc, ea, eb);
          if (std::string(e.tailA) == "zzYy") {
            // Equal up to case exactly where neither letter is a trail byte.
            EXPECT_EQ(want == 0, d1.starts && d2.starts) << gctest::hexOf(ea);
            ++(want == 0 ? equalUpToCase : leftToTrails);
          }
          const std::string where = gctest::hexOf(ea) + " / " + gctest::hexOf(eb);
          for (size_t off : {size_t(0), size_t(5)}) {
            std::memcpy(buf[0] + off, ea.c_str(), ea.size() + 1);
            std::memcpy(buf[1] + 1, eb.c_str(), eb.size() + 1);
            expectEveryWay(loc, buf[0] + off, buf[1] + 1, ea, eb, where);
          }
          // At the last readable byte (the head, or even the first block,
          // running past the page's end), the other text mid-page or
          // running across a page's start.
          const char* atEnd = pages.atEnd(ea);
          for (size_t otherAt : {pages.page() / 2, pages.page() - 20})
            expectEveryWay(loc, atEnd, pages.at(otherAt, eb), ea, eb,
                           where + " at a page's end, the other at " + std::to_string(otherAt));
          // A little more than either build's head before a page's end
          // (100 and 56 bytes), the other mid-page.
          for (size_t before : {size_t(100), size_t(56)}) {
            const char* near = pages.at(pages.page() - before, ea);
            expectEveryWay(loc, near, pages.at(pages.page() / 2, eb), ea, eb,
                           where + " " + std::to_string(before) + " bytes before a page's end");
          }
        }
      }
  EXPECT_GT(equalUpToCase, 0u);
  EXPECT_GT(leftToTrails, 0u);
}

// Texts the same byte for byte (double-byte characters among ASCII
// words) up to a run of lead bytes, then a letter that differs only in
// case: the run may begin in a window passed over as the same in both
// texts and end in the next, or cross a block's or the head's edge, and is
// of either parity (the letter a trail byte, or a character of its own).
// The texts then end, go on equal up to case, differ by a letter, one
// ends (a prefix), or a letter meets a double-byte character.
TEST_F(GcStrCase, DoubleByteSameBlocksThenALetterAfterALeadRun) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  const std::vector<std::string> runs = {"\x82",          "\x82\x81",     "\x82\x82\x82", "\x81\x82\x81\x82",
                                         std::string(33, '\x82'), std::string(70, '\x81')};
  struct Ending {
    const char* tailA;
    const char* tailB;
  };
  const Ending endings[] = {{"", ""}, {"zzYy", "ZZyY"}, {"abc", "abD"}, {"abc", "ab"}, {"x", "\x82\x60"}};
  alignas(64) static char buf[2][1024];
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  size_t starts = 0, trails = 0;
  for (const std::string& r : runs)
    for (size_t letterAt : {size_t(16), size_t(31), size_t(32), size_t(33), size_t(47), size_t(48), size_t(49),
                            size_t(63), size_t(64), size_t(65), size_t(95), size_t(96), size_t(97), size_t(159),
                            size_t(160), size_t(161), size_t(224), size_t(225), size_t(300)}) {
      if (letterAt < r.size()) continue;
      std::string same;
      for (size_t i = 0; same.size() < letterAt - r.size(); ++i) same += i % 5 == 4 ? "\x82\x60" : "aB";
      same.resize(letterAt - r.size());
      if (!same.empty() && static_cast<unsigned char>(same.back()) == 0x82) same.back() = 'c';
      const std::string a0 = same + r + "q", b0 = same + r + "Q";
      ++(written(loc, a0, b0) == 0 ? starts : trails);
      for (const Ending& e : endings) {
        const std::string a = a0 + e.tailA, b = b0 + e.tailB;
        const std::string where = gctest::hexOf(a) + " / " + gctest::hexOf(b);
        for (size_t off : {size_t(0), size_t(1), size_t(7)}) {
          std::memcpy(buf[0] + off, a.c_str(), a.size() + 1);
          std::memcpy(buf[1] + 3, b.c_str(), b.size() + 1);
          expectEveryWay(loc, buf[0] + off, buf[1] + 3, a, b, where);
        }
        const char* atEnd = pages.atEnd(a);
        for (size_t otherAt : {pages.page() / 2, pages.page() - 40})
          expectEveryWay(loc, atEnd, pages.at(otherAt, b), a, b, where + " at a page's end");
      }
    }
  EXPECT_GT(starts, 0u);
  EXPECT_GT(trails, 0u);
}

// Long texts whose ASCII letters differ in case all the way, so that the
// pass past the head takes the exact step at every window: runs of lead
// bytes of even length each followed by a letter that differs in case (a
// character of its own), runs of odd length followed by a letter the same
// in both (their trail byte), and then, far into the texts at and around
// the edges of the windows of either build, one run of either parity
// followed by a letter that differs in case only: a trail byte after an
// odd run, where the texts differ. They then end, differ by a letter or
// one ends. Each text is placed mid-page or across a page's start before,
// at or after the letter, or far before it. Each way gives the result
// written out character by character.
TEST_F(GcStrCase, DoubleByteLongTextsThatDifferInCaseThroughout) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  struct Unit {
    const char* a;
    const char* b;
  };
  const Unit units[] = {{"ab", "AB"},
                        {"\x82\x81" "c", "\x82\x81" "C"},
                        {"Xy", "xY"},
                        {"\x82\x60", "\x82\x60"},
                        {"\x82" "s", "\x82" "s"},
                        {"\x81\x82\x81\x82" "d", "\x81\x82\x81\x82" "D"},
                        {"\x82\x82\x82" "t", "\x82\x82\x82" "t"},
                        {" e", " E"}};
  // Both texts up to n bytes (units, then letters).
  auto fill = [&units](std::string& a, std::string& b, size_t n) {
    for (size_t k = 0; a.size() + 5 <= n; ++k) {
      a += units[k % std::size(units)].a;
      b += units[k % std::size(units)].b;
    }
    while (a.size() < n) {
      a += 'z';
      b += 'Z';
    }
  };
  const std::vector<std::string> runs = {"\x82",         "\x82\x81",     "\x82\x82\x82",
                                         "\x81\x82\x81\x82", std::string(33, '\x82'), std::string(70, '\x81')};
  struct Ending {
    const char* tailA;
    const char* tailB;
  };
  const Ending endings[] = {{"", ""}, {"m", "N"}, {"mn", "M"}};
  alignas(64) static char buf[2][4096];
  gctest::GuardedPages pagesA, pagesB;
  ASSERT_TRUE(pagesA.ok() && pagesB.ok());
  const size_t page = pagesA.page();
  size_t agreeing = 0, trailsDiffer = 0;
  for (const std::string& r : runs)
    for (size_t letterAt : {size_t(607), size_t(608), size_t(609), size_t(1040), size_t(1055), size_t(1056),
                            size_t(1057), size_t(2047), size_t(2048), size_t(2080), size_t(2081)}) {
      std::string a0, b0;
      fill(a0, b0, letterAt - r.size());
      a0 += r + "q";
      b0 += r + "Q";
      fill(a0, b0, letterAt + 400);
      for (const Ending& e : endings) {
        const std::string a = a0 + e.tailA, b = b0 + e.tailB;
        const int want = written(loc, a, b);
        if (e.tailA[0] == 0) ++(want == 0 ? agreeing : trailsDiffer);
        const std::string where = gctest::hexOf(r) + " letter at " + std::to_string(letterAt) + " ending " +
                                  e.tailA + "/" + e.tailB;
        std::memcpy(buf[0] + 1, a.c_str(), a.size() + 1);
        std::memcpy(buf[1] + 7, b.c_str(), b.size() + 1);
        expectEveryWay(loc, buf[0] + 1, buf[1] + 7, a, b, where);
        // Each text's byte at `edge` the first of a page.
        for (const auto& [edgeA, edgeB] : {std::pair{letterAt - 40, letterAt + 33}, std::pair{letterAt, letterAt + 1},
                                           std::pair{letterAt + 1, letterAt - 1}, std::pair{size_t(200), letterAt}}) {
          expectEveryWay(loc, pagesA.at(page - edgeA, a), pagesB.at(page - edgeB, b), a, b,
                         where + " pages from " + std::to_string(edgeA) + "/" + std::to_string(edgeB));
        }
        expectEveryWay(loc, pagesA.atEnd(a), pagesB.at(page - letterAt, b), a, b, where + " at a page's end");
      }
    }
  // Both outcomes came up: the letter a character of its own (the texts
  // agree) and a trail byte.
  EXPECT_GT(agreeing, 0u);
  EXPECT_GT(trailsDiffer, 0u);
}

// One text a prefix of the other, or the texts differing first in a
// letter against a double-byte character, at and around the edges of the
// first block, the head and the two-block windows after it: the texts the
// same byte for byte before there, or only up to case. The lengths decide
// a prefix; a character of one byte against one of two, their lengths.
TEST_F(GcStrCase, DoubleBytePrefixesAndWideCharactersAroundBlockEdges) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  ASSERT_NE(loc, nullptr);
  struct Ending {
    const char* tailA;
    const char* tailB;
    int sign; // of a against b
  };
  const Ending endings[] = {{"", "x", -1},          {"", "\x82\x60", -1},   {"y", "\x82\x60", -1},
                            {"\x82\x81", "A", 1}, {"\x82\x81", "", 1},   {"\x82\x4F", "\x82\x60", -1},
                            {"\x82\x60", "\x82\x81", 0}, {"", "", 0}};
  alignas(64) static char buf[2][512];
  gctest::GuardedPages pages;
  ASSERT_TRUE(pages.ok());
  for (size_t at : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32), size_t(33),
                    size_t(47), size_t(48), size_t(63), size_t(64), size_t(65), size_t(95), size_t(96), size_t(97),
                    size_t(127), size_t(128), size_t(159), size_t(160), size_t(161), size_t(200)})
    for (bool caseOnly : {false, true}) {
      std::string a;
      for (size_t i = 0; a.size() < at; ++i) a += i % 4 == 3 ? "\x82\x60" : "xY";
      a.resize(at);
      if (!a.empty() && static_cast<unsigned char>(a.back()) == 0x82) a.back() = 'z';
      std::string b = a;
      if (caseOnly) {
        for (size_t i = 0; i < b.size(); ++i) {
          if (static_cast<unsigned char>(b[i]) >= 0x80) {
            ++i; // the trail byte stays
          } else if (std::isalpha(static_cast<unsigned char>(b[i]))) {
            b[i] = char(b[i] ^ 0x20);
          }
        }
      }
      for (const Ending& e : endings) {
        const std::string sa = a + e.tailA, sb = b + e.tailB;
        const int want = written(loc, sa, sb);
        const std::string where = gctest::hexOf(sa) + " / " + gctest::hexOf(sb);
        EXPECT_EQ(want < 0 ? -1 : want > 0, e.sign) << where;
        std::memcpy(buf[0] + 1, sa.c_str(), sa.size() + 1);
        std::memcpy(buf[1], sb.c_str(), sb.size() + 1);
        expectEveryWay(loc, buf[0] + 1, buf[1], sa, sb, where);
        expectEveryWay(loc, pages.atEnd(sa), pages.at(pages.page() - 70, sb), sa, sb, where + " at a page's end");
      }
    }
}

// The facts worked out when a code page is loaded: the double-byte test
// page's lead bytes are 0x81 and 0x82 alone, and a double-byte page with a
// lead-byte length above 2 is left to the general comparison.
TEST_F(GcStrCase, LeadNibblesAndCaseFactsOfDoubleBytePages) {
  auto probeOf = [](const gctest::Bytes& main) {
    GCObj cp{};
    cp.cls = GC_CLASS_CODEPAGE;
    cp.sect[0] = main.data();
    cp.sect_size[0] = uint32_t(main.size());
    return cp;
  };
  const gctest::Bytes main = gctest::doubleBytePage().sections()[0];
  const GCObj cp = probeOf(main);
  EXPECT_EQ(gcCpCaseFacts(&cp), GC_OBJ_ASCII_CASE);
  uint8_t nib[16];
  gcCpLeadNibbles(&cp, nib);
  for (int c = 0x80; c < 0x100; ++c)
    EXPECT_EQ((nib[c & 15] >> ((c >> 4) - 8)) & 1, c == 0x81 || c == 0x82 ? 1 : 0) << c;
  const gctest::Bytes three = gctest::doubleBytePage().leadLen(0xE0, 3).sections()[0];
  const GCObj cp3 = probeOf(three);
  EXPECT_EQ(gcCpCaseFacts(&cp3), 0);
}
#endif

// The lead bytes as ranges (GCObj::leadRanges) hold exactly the bytes of
// the nibble table where it has one or two runs of lead bytes, at either
// end of 0x80-0xFF too; a table with none or more than two is not given
// as ranges.
TEST_F(GcStrCase, LeadRangesHoldTheNibbleTablesLeadBytes) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> runs; // first and last lead byte
    bool ranged;
  };
  const Case cases[] = {
      {"none", {}, false},
      {"one", {{0x81, 0x82}}, true},
      {"one byte", {{0xA4, 0xA4}}, true},
      {"all", {{0x80, 0xFF}}, true},
      {"Shift-JIS", {{0x81, 0x9F}, {0xE0, 0xFC}}, true},
      {"both ends", {{0x80, 0x80}, {0xFF, 0xFF}}, true},
      {"three", {{0x81, 0x9F}, {0xA1, 0xA1}, {0xE0, 0xFC}}, false},
  };
  for (const Case& c : cases) {
    uint8_t nib[16] = {};
    auto isLead = [&c](int byte) {
      for (const auto& [first, last] : c.runs)
        if (byte >= first && byte <= last) return true;
      return false;
    };
    for (int byte = 0x80; byte < 0x100; ++byte)
      if (isLead(byte)) nib[byte & 15] = uint8_t(nib[byte & 15] | 1u << ((byte >> 4) - 8));
    int8_t ranges[4][32];
    std::memset(ranges, 0x55, sizeof ranges);
    ASSERT_EQ(gcCpLeadRanges(nib, ranges), c.ranged) << c.name;
    if (!c.ranged) continue;
    for (const auto& range : ranges)
      EXPECT_EQ(std::count(range, range + 32, range[0]), 32) << c.name;
    // Of each range: moved by its bias, not above its limit.
    auto in = [&ranges](int r, int byte) { return int8_t(uint8_t(byte + ranges[2 * r][0])) <= ranges[2 * r + 1][0]; };
    for (int byte = 0; byte < 0x100; ++byte)
      EXPECT_EQ(in(0, byte) || in(1, byte), isLead(byte)) << c.name << " " << byte;
  }
}

// The locale's flag for the double-byte pages' own way (GC_LF_TRAIL_CASE)
// follows its code page and language: set in the double-byte page, cleared
// in Latin-1 (where the plain way's flag is set) and for a language with
// special upper cases, set again when the page comes back. Each time a
// letter that differs in case right after a lead byte (its trail byte) or
// after a whole wide character compares as the page has it.
TEST_F(GcStrCase, TrailCaseFlagFollowsCodePageAndLanguage) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte@Binary");
  GCLocale* latin = lib.get("English_UnitedStates.Latin1@Binary");
  ASSERT_NE(loc, nullptr);
  ASSERT_NE(latin, nullptr);
  GCObj* dbcs = loc->codepage;
  const std::string trail = "x\x82" "a", trailUp = "x\x82" "A";
  const std::string wide = "x\x82\x81" "a", wideUp = "x\x82\x81" "A";
  auto expectPage = [&](bool trails, const char* step) {
    EXPECT_EQ((loc->flags & GC_LF_TRAIL_CASE) != 0, trails) << step;
    EXPECT_EQ(GCStrcmp(loc, wide.c_str(), -1, wideUp.c_str(), -1, kCase), 0) << step;
    const int r = GCStrcmp(loc, trail.c_str(), -1, trailUp.c_str(), -1, kCase);
    if (trails) {
      EXPECT_EQ(r, written(loc, trail, trailUp)) << step;
      EXPECT_NE(r, 0) << step;
    } else if (loc->codepage != dbcs) {
      EXPECT_EQ(r, 0) << step;
    }
  };
  EXPECT_EQ(loc->flags & (GC_LF_PLAIN_UPPER | GC_LF_PLAIN_CASE | GC_LF_TRAIL_CASE),
            GC_LF_PLAIN_UPPER | GC_LF_TRAIL_CASE);
  expectPage(true, "double-byte");
  ASSERT_EQ(GCLocaleChangeCodePage(loc, latin->codepage), 0u);
  EXPECT_NE(loc->flags & GC_LF_PLAIN_CASE, 0);
  expectPage(false, "Latin-1");
  ASSERT_EQ(GCLocaleChangeCodePage(loc, dbcs), 0u);
  expectPage(true, "double-byte again");
  ASSERT_EQ(GCSetLocaleTextInfo(loc, GC_ITEM_LANGUAGE_OBJ, "German", -1, 0), 1);
  EXPECT_EQ(loc->flags & (GC_LF_PLAIN_UPPER | GC_LF_TRAIL_CASE), 0);
  EXPECT_NE(GCStrcmp(loc, trail.c_str(), -1, trailUp.c_str(), -1, kCase), 0);
  ASSERT_EQ(GCSetLocaleTextInfo(loc, GC_ITEM_LANGUAGE_OBJ, "English", -1, 0), 1);
  expectPage(true, "English again");
  // A missing text, as the general way takes it.
  const char* const missing[][2] = {{nullptr, "a"}, {"a", nullptr}, {nullptr, nullptr}, {nullptr, ""}};
  for (const auto& m : missing)
    EXPECT_EQ(GCStrcmp(loc, m[0], -1, m[1], -1, kCase), gcStrcmpOther(loc, m[0], -1, m[1], -1, kCase))
        << (m[0] ? m[0] : "null") << " / " << (m[1] ? m[1] : "null");
}

} // namespace
