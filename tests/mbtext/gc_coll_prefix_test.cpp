// GCStrcoll passes over the bytes two texts share at their start: texts of
// every length with one character changed at every position (to one of
// another length, a combination's first or second character, an expansion,
// an invalid or cut UTF-8 sequence), placed at unaligned addresses, counted
// and terminated, compare as their sort keys do in every page family and
// under sorts with combinations and with primary weights not simply
// appended.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gc_testsort.h"
#include "mbtext/gc_coll.h"
#include "mbtext/gc_key.h"

namespace {

int sign(long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int keyCompare(GCLocale* loc, const std::string& a, const std::string& b) {
  std::string ka(16 * a.size() + 16, '\0'), kb(16 * b.size() + 16, '\0');
  const int32_t na = GCStrxfrm(loc, ka.data(), int32_t(ka.size()), a.data(), int32_t(a.size()), 0);
  const int32_t nb = GCStrxfrm(loc, kb.data(), int32_t(kb.size()), b.data(), int32_t(b.size()), 0);
  EXPECT_GE(na, 0);
  EXPECT_GE(nb, 0);
  return sign(ka.substr(0, size_t(na)).compare(kb.substr(0, size_t(nb))));
}

struct Family {
  const char* locale;
  std::vector<std::string> chars; // the characters texts are made of
};

// Both texts copied behind offsets of 1 and 7 bytes from a 64-byte boundary.
struct Unaligned {
  alignas(64) char buf[2][4096];
  const char* put(int which, const std::string& s, size_t off) {
    std::memcpy(buf[which] + off, s.c_str(), s.size() + 1);
    return buf[which] + off;
  }
};

TEST(GcCollPrefix, OneCharacterChangedAtEveryPositionComparesAsTheKeys) {
  gctest::SortLib lib;
  const std::vector<std::string> latin = {"a", "c", "h", "C", "H", " ", "-", "'", "\xDF", "\xE6", "\xE9", "\xB7", "z"};
  const std::vector<std::string> utf8 = {"a", "c", "h", "C", " ", "-", "\xC3\x9F", "\xC3\xA9", "\xC3\xA6",
                                         "\xE4\xB8\x80", "\xE4\xB8\x81", "\xE3\x80\x80", "\xEF\xBC\xA1", "\xE4\xB8",
                                         "\xE4", "\xB8", "\x80", "z"};
  const std::vector<std::string> dbcs = {"a", "c", "h", " ", "\x82\x60", "\x82\x81", "\x81\x40", "\x82\x4F", "z"};
  const Family families[] = {
      {"English_UnitedStates.Latin1@Default", latin}, {"English_UnitedStates.Latin1@Czech", latin},
      {"English_UnitedStates.Latin1@French", latin},  {"English_UnitedStates.Latin1@Reverse", latin},
      {"English_UnitedStates.UTF-8@Default", utf8},   {"English_UnitedStates.UTF-8@Czech", utf8},
      {"English_UnitedStates.DoubleByte@Default", dbcs},
  };
  std::mt19937 rng(7101);
  Unaligned place;
  for (const Family& f : families) {
    GCLocale* loc = lib.get(f.locale);
    ASSERT_NE(loc, nullptr) << f.locale;
    for (size_t n : {1, 2, 3, 5, 8, 9, 15, 16, 17, 31, 40, 70}) {
      std::vector<std::string> text;
      for (size_t i = 0; i < n; ++i) text.push_back(f.chars[rng() % f.chars.size()]);
      auto join = [](const std::vector<std::string>& t) {
        std::string s;
        for (const std::string& c : t) s += c;
        return s;
      };
      const std::string a = join(text);
      std::vector<std::string> others = {a, a + f.chars[rng() % f.chars.size()]};
      for (size_t at = 0; at < n; ++at) {
        std::vector<std::string> changed = text;
        changed[at] = f.chars[rng() % f.chars.size()];
        others.push_back(join(changed));
      }
      for (const std::string& b : others) {
        const int want = keyCompare(loc, a, b);
        const char* pa = place.put(0, a, 1);
        const char* pb = place.put(1, b, 7);
        ASSERT_EQ(sign(GCStrcoll(loc, pa, -1, pb, -1, 0)), want)
            << f.locale << " [" << gctest::hexOf(a) << "] [" << gctest::hexOf(b) << "]";
        ASSERT_EQ(sign(GCStrcoll(loc, pb, -1, pa, -1, 0)), -want) << f.locale << " [" << gctest::hexOf(a) << "]";
        ASSERT_EQ(sign(GCStrcoll(loc, pa, int32_t(a.size()), pb, int32_t(b.size()), 0)), want)
            << f.locale << " [" << gctest::hexOf(a) << "] [" << gctest::hexOf(b) << "]";
        ASSERT_EQ(sign(GCStrcoll(loc, pa, int32_t(a.size()), pb, -1, 0)), want) << f.locale;
      }
    }
  }
}

} // namespace
