// String comparison by value and without regard to case, in single-byte,
// double-byte and special-mapping locales.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gc_read_way.h"
#include "gc_testsort.h"
#include "mbtext/gc_map.h"
#include "mbtext/gc_str.h"

namespace {

constexpr const char* kLatin = "English_UnitedStates.Latin1@Binary";
constexpr const char* kDouble = "English_UnitedStates.DoubleByte@Binary";
constexpr const char* kGerman = "German_Germany.Latin1@Binary";

struct CmpCase {
  const char* name;
  const char* locale;
  std::string a;
  int32_t la;
  std::string b;
  int32_t lb;
  uint32_t flags;
  int expect;   // the sign, or the exact value when exact is set
  bool exact;
  uint32_t status;
};

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// One row of the table, each way round where it succeeds.
void checkCase(gctest::SortLib& lib, const CmpCase& c) {
  GCLocale* loc = lib.get(c.locale);
  loc->status = 99;
  int r = GCStrcmp(loc, c.a.data(), c.la, c.b.data(), c.lb, c.flags);
  if (c.exact)
    EXPECT_EQ(r, c.expect) << c.name;
  else
    EXPECT_EQ(sign(r), c.expect) << c.name;
  EXPECT_EQ(GCGetError(loc), c.status) << c.name;
  if (c.status == 0) {
    int back = GCStrcmp(loc, c.b.data(), c.lb, c.a.data(), c.la, c.flags);
    EXPECT_EQ(sign(back), -sign(r)) << c.name;
  }
}

// Each row both ways the comparisons read texts.
TEST(GcStrCmp, Table) {
  gctest::SortLib lib;
  const CmpCase cases[] = {
      {"by value less", kLatin, "abc", -1, "abd", -1, 0, -1, false, 0},
      {"by value greater", kLatin, "b", -1, "a", -1, 0, 1, false, 0},
      {"prefix: length difference", kLatin, "ab", -1, "abc", -1, 0, -1, true, 0},
      {"empty first", kLatin, "", -1, "abc", -1, 0, -3, true, 0},
      {"empty second, ignoring case", kLatin, "ab", -1, "", 0, 0x80000040, 2, true, 0},
      {"explicit lengths", kLatin, "abcX", 3, "abcY", 3, 0, 0, true, 0},
      {"embedded NUL", kLatin, std::string("a\0b", 3), 3, std::string("a\0c", 3), 3, 0, -1, false, 0},
      {"case matters by value", kLatin, "abc", -1, "ABC", -1, 0, 1, false, 0},
      {"ignoring case", kLatin, "abc", -1, "ABC", -1, 0x80002040, 0, true, 0},
      {"ignoring case, extended bit only", kLatin, "abc", -1, "ABC", -1, 0x80000000, 0, true, 0},
      {"ignoring case, Latin-1 pair", kLatin, "\xE4x", -1, "\xC4X", -1, 0x80000040, 0, true, 0},
      {"ignoring case, difference", kLatin, "abc", -1, "ABD", -1, 0x80000040, -1, false, 0},
      {"bad flags", kLatin, "a", -1, "b", -1, 0x10, 0, true, GC_E_ARG},
      {"bad flags 8", kLatin, "a", -1, "b", -1, 0x8, 0, true, GC_E_ARG},
      // Double-byte: whole characters only.
      {"single against double byte", kDouble, "a", -1, "\x82\x81", -1, 0x80002040, -1, true, 0},
      {"double against single byte", kDouble, "\x82\x81", -1, "z", -1, 0x80002040, 1, true, 0},
      {"double-byte case", kDouble, "\x82\x81" "a", -1, "\x82\x60" "A", -1, 0x80002040, 0, true, 0},
      {"double-byte by value", kDouble, "\x82\x81", -1, "\x82\x60", -1, 0, 1, false, 0},
      {"cut character ignored", kDouble, "a\x82\x81", 2, "a", 1, 0, 0, true, 0},
      {"cut character ignored, ignoring case", kDouble, "A\x82\x81", 2, "a", -1, 0x80002040, 0, true, 0},
      {"lengths in characters", kDouble, "\x82\x81\x82\x81Q", 2, "\x82\x60\x82\x60R", 2, 0x80006040, 0, true, 0},
      {"lengths in characters, by value", kDouble, "\x82\x81" "ab", 2, "\x82\x81" "ac", 2, 0x4000, 0, true, 0},
      // The language's special upper-case mappings: sharp s is SS.
      {"special mapping", kGerman, "stra\xDF" "e", -1, "STRASSE", -1, 0x80000040, 0, true, 0},
      {"special mapping off", kGerman, "stra\xDF" "e", -1, "STRASSE", -1, 0x80002040, 1, false, 0},
      {"special mapping, longer", kGerman, "\xDF", -1, "S", -1, 0x80000040, 1, true, 0},
      {"no special mapping in English", kLatin, "stra\xDF" "e", -1, "STRASSE", -1, 0x80000040, 1, false, 0},
  };
  for (const bool exact : {false, true}) {
    const gctest::ReadWay way(exact);
    SCOPED_TRACE(exact ? "the exact way" : "the fast way");
    for (const CmpCase& c : cases) checkCase(lib, c);
  }
}

// Out of memory for the mapped copies never makes different texts equal.
TEST(GcStrCmp, NoMemoryComparesByValue) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get(kGerman);
  ASSERT_EQ(GCStrcmp(loc, "stra\xDF" "e", -1, "STRASSE", -1, 0x80000040), 0);
  for (int pass : {0, 1}) { // the first or the second buffer fails
    gctest::gcTestPassAllocs = pass;
    gctest::gcTestFailAllocs = 1;
    loc->status = 0;
    EXPECT_GT(GCStrcmp(loc, "stra\xDF" "e", -1, "STRASSE", -1, 0x80000040), 0) << pass;
    EXPECT_EQ(GCGetError(loc), GC_E_NOMEM) << pass;
    gctest::gcTestPassAllocs = 0;
    gctest::gcTestFailAllocs = 0;
  }
  // Equal texts stay equal by value.
  gctest::gcTestFailAllocs = 1;
  loc->status = 0;
  EXPECT_EQ(GCStrcmp(loc, "Abc", -1, "Abc", -1, 0x80000040), 0);
  EXPECT_EQ(GCGetError(loc), GC_E_NOMEM);
  gctest::gcTestFailAllocs = 0;
  // Memory is needed only with special mappings.
  GCLocale* en = lib.get(kLatin);
  gctest::gcTestFailAllocs = 1;
  EXPECT_EQ(GCStrcmp(en, "Abc", -1, "aBC", -1, 0x80000040), 0);
  EXPECT_EQ(GCGetError(en), 0u);
  gctest::gcTestFailAllocs = 0;
}

// Ignoring case in a single-byte page, where the bytes' upper cases are
// compared four a step: texts of every length up to past several steps that
// differ in case throughout, with one difference at every position (or
// none, or a prefix), against comparing the upper-cased copies.
TEST(GcStrCmp, IgnoringCaseAtEveryPositionAsTheUpperCasedTexts) {
  gctest::SortLib lib;
  GCLocale* loc = lib.get(kLatin);
  std::mt19937 rng(5606);
  const std::string letters = "abcdeXYZ09 \xE4\xC4\xF6\xD6\xE9\xC9\xFF";
  auto upper = [loc](const std::string& t) {
    std::string u(t.size() + 8, '\0');
    const int32_t n = GCMapString(loc, u.data(), int32_t(u.size()), t.data(), int32_t(t.size()), GC_MAP_UPPER_SIMPLE);
    u.resize(size_t(n < 0 ? 0 : n));
    return u;
  };
  auto reference = [&](const std::string& a, const std::string& b) {
    const std::string ua = upper(a), ub = upper(b);
    for (size_t i = 0; i < ua.size() && i < ub.size(); ++i)
      if (ua[i] != ub[i]) return int(static_cast<unsigned char>(ua[i])) - int(static_cast<unsigned char>(ub[i]));
    return int(a.size()) - int(b.size());
  };
  for (size_t n = 0; n <= 40; ++n) {
    std::string a;
    for (size_t i = 0; i < n; ++i) a += letters[rng() % letters.size()];
    std::string b = a;
    for (char& c : b)
      if (rng() % 2) c = char(c ^ 0x20 * ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')));
    std::vector<std::pair<std::string, std::string>> pairs = {{a, b}, {a, b + "q"}, {a + "Q", b}};
    for (size_t at = 0; at < n; ++at) {
      std::string other = b;
      other[at] = other[at] == 'Z' ? 'a' : 'Z';
      pairs.emplace_back(a, other);
    }
    for (const auto& [x, y] : pairs)
      for (uint32_t flags : {0x80000040u, 0x80002040u}) {
        ASSERT_EQ(GCStrcmp(loc, x.c_str(), -1, y.c_str(), -1, flags), reference(x, y)) << '"' << x << "\" \"" << y << '"';
        ASSERT_EQ(GCStrcmp(loc, y.c_str(), int32_t(y.size()), x.c_str(), int32_t(x.size()), flags), reference(y, x))
            << '"' << y << "\" \"" << x << '"';
      }
  }
}

} // namespace
