// Texts longer than the signed 32-bit lengths of the interfaces: they are
// refused with status 2 wherever their length is needed, never measured
// into a wrapped or capped length. A comparison that reads a text only as
// far as its result needs (as strcmp does) gives the sign of a difference
// before the shorter text ends, whatever the lengths; where one text is a
// prefix of the other the lengths decide, and a long text is refused there.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "gc_testloc.h"
#include "mbtext/gc_coll.h"
#include "mbtext/gc_conv.h"
#include "mbtext/gc_cp.h"
#include "mbtext/gc_fmt.h"
#include "mbtext/gc_item.h"
#include "mbtext/gc_key.h"
#include "mbtext/gc_locale.h"
#include "mbtext/gc_map.h"
#include "mbtext/gc_nav.h"
#include "mbtext/gc_str.h"
#include "mbtext/gc_str_scan_int.h"
#include "mbtext/gc_strto.h"
#include "mbtext/gc_time.h"

namespace {

// A read-only text of more than 2 GiB of 'a' and its NUL, made of one
// 64 MiB block mapped again and again, so that it takes 64 MiB of memory.
class HugeText {
 public:
  static constexpr size_t kBlock = size_t(64) << 20;
  static constexpr size_t kBlocks = 33; // 2.06 GiB

  HugeText() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    total_ = kBlock * kBlocks + page;
    fd_ = memfd_create("huge-text", 0);
    if (fd_ < 0 || ftruncate(fd_, off_t(kBlock)) != 0) return;
    void* w = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (w == MAP_FAILED) return;
    std::memset(w, 'a', kBlock);
    munmap(w, kBlock);
    void* base = mmap(nullptr, total_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<char*>(base);
    for (size_t i = 0; i < kBlocks; ++i)
      if (mmap(base_ + i * kBlock, kBlock, PROT_READ, MAP_SHARED | MAP_FIXED, fd_, 0) == MAP_FAILED) {
        munmap(base_, total_);
        base_ = nullptr;
        return;
      }
    // The last page stays anonymous zeros: the terminator.
  }
  ~HugeText() {
    if (base_) munmap(base_, total_);
    if (fd_ >= 0) close(fd_);
  }
  const char* get() const { return base_; }

 private:
  int fd_ = -1;
  char* base_ = nullptr;
  size_t total_ = 0;
};

int vsprintfOf(GCLocale* loc, char* buf, int32_t len, const char* f, ...) {
  va_list ap;
  va_start(ap, f);
  const int r = GCVsprintf(loc, buf, len, f, -1, 0, ap);
  va_end(ap);
  return r;
}

struct Call {
  const char* name;
  std::function<bool(GCLocale*, const char*)> refused; // true when the call gave its failure result
};

// A comparison with the long text: ordered with the given sign and status
// 0, or (sign 0) refused with result 0 and status 2.
void expectOrderedOrRefused(GCLocale* loc, int r, int sign, const std::string& where) {
  if (sign == 0) {
    EXPECT_EQ(r, 0) << where;
    EXPECT_EQ(GCGetError(loc), GC_E_ARG) << where;
  } else {
    EXPECT_EQ((r > 0) - (r < 0), sign) << where << ": " << r;
    EXPECT_EQ(GCGetError(loc), GC_OK) << where;
  }
}

TEST(LongTexts, AreRefusedWithStatus2) {
  HugeText huge;
  ASSERT_NE(huge.get(), nullptr) << "could not map the long text";
  ASSERT_GT(std::strlen(huge.get()), size_t(INT32_MAX));
  gctest::LocaleLib lib;
  char buf[16];
  std::tm t{};
  const char* end = nullptr;
  const Call calls[] = {
      {"GCStrcpy", [&](GCLocale* l, const char* s) { return GCStrcpy(l, buf, 10, s, -1, 0) == -1; }},
      {"GCStrcat", [&](GCLocale* l, const char* s) {
         buf[0] = 0;
         return GCStrcat(l, buf, s, -1, 0) == -1 && buf[0] == 0;
       }},
      {"GCStrcmp", [&](GCLocale* l, const char* s) { return GCStrcmp(l, s, -1, "a", -1, 0) == 0; }},
      {"GCStrcoll", [&](GCLocale* l, const char* s) { return GCStrcoll(l, s, -1, "a", -1, 0) == 0; }},
      {"GCStrxfrm", [&](GCLocale* l, const char* s) { return GCStrxfrm(l, nullptr, 0, s, -1, 0) == -1; }},
      {"GCStrchr", [&](GCLocale* l, const char* s) { return GCStrchr(l, s, -1, "b", 0) == nullptr; }},
      {"GCStrstr", [&](GCLocale* l, const char* s) { return GCStrstr(l, s, -1, "b", -1, 0) == nullptr; }},
      {"GCStrspn", [&](GCLocale* l, const char* s) { return GCStrspn(l, s, -1, "a", -1, 0) == 0; }},
      {"GCNumChars", [&](GCLocale* l, const char* s) { return GCNumChars(l, s, -1, 0) == 0; }},
      {"GCStringToLong", [&](GCLocale* l, const char* s) { return GCStringToLong(l, s, -1, &end, 10, 0) == 0; }},
      {"GCStringToDouble", [&](GCLocale* l, const char* s) { return GCStringToDouble(l, s, -1, &end, 0) == 0; }},
      {"GCConvertString", [&](GCLocale* l, const char* s) { return GCConvertString(l, buf, 10, l, s, -1, 0) == -1; }},
      {"GCMapString", [&](GCLocale* l, const char* s) { return GCMapString(l, buf, 10, s, -1, GC_MAP_UPPER) == -1; }},
      {"GCVsprintf", [&](GCLocale* l, const char* s) { return vsprintfOf(l, buf, 10, s) == -1; }},
      {"GCTimeToString", [&](GCLocale* l, const char* s) { return GCTimeToString(l, &t, buf, 10, s, -1, 0) == -1; }},
      {"GCSetLocaleTextInfo", [&](GCLocale* l, const char* s) { return GCSetLocaleTextInfo(l, GC_ITEM_CURRENCY, s, -1, 0) == 0; }},
  };
  for (GCLocale* loc : {lib.get("English_UnitedStates.Latin1"), lib.get("English_UnitedStates.DoubleByte")}) {
    ASSERT_NE(loc, nullptr);
    for (const Call& c : calls) {
      loc->status = 99;
      EXPECT_TRUE(c.refused(loc, huge.get())) << c.name;
      EXPECT_EQ(GCGetError(loc), GC_E_ARG) << c.name;
    }
  }
}

// Without regard to case in the double-byte page (whose letters may be
// trail bytes, compared by its own way): the long text against one that
// differs at its first byte, past the first block within the first three
// or well past the first blocks (after bytes the same as its own or the
// same up to case), gives the comparison's sign with status 0, in both
// orders; against its own prefix (in either case) it is still refused.
TEST(LongTexts, DoubleByteCaseBlindComparisonReadsOnlyToTheDifference) {
  HugeText huge;
  ASSERT_NE(huge.get(), nullptr) << "could not map the long text";
  gctest::LocaleLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte");
  ASSERT_NE(loc, nullptr);
  // The locale takes the double-byte page's case-blind way.
  ASSERT_EQ(loc->flags & (GC_LF_PLAIN_CASE | GC_LF_PLAIN_UPPER | GC_LF_SINGLEBYTE), GC_LF_PLAIN_UPPER);
  ASSERT_EQ(loc->codepage->flags & (GC_OBJ_ASCII_CASE | GC_OBJ_NO_ASCII_TRAIL), GC_OBJ_ASCII_CASE);
  struct Case {
    std::string other;
    bool hugeFirst;
    int sign; // 0: refused
  };
  const Case cases[] = {{"b", true, -1},
                        {"b", false, 1},
                        {"B", true, -1},
                        {"\x82\x60", true, -1},
                        {std::string(40, 'A') + "b", true, -1},
                        {std::string(40, 'a') + "B", false, 1},
                        {std::string(70, 'A') + "\x82\x60", true, -1},
                        {std::string(300, 'a') + "b", true, -1},
                        {std::string(300, 'A') + "b", true, -1},
                        {std::string(300, 'A') + "b", false, 1},
                        {"A", true, 0},
                        {"a", false, 0},
                        {std::string(300, 'A'), true, 0}};
  for (uint32_t flags : {uint32_t(GC_FL_ICASE), uint32_t(GC_FL_EXTENDED | GC_FL_ICASE)})
    for (const Case& c : cases) {
      loc->status = 99;
      const char* other = c.other.c_str();
      const int r = c.hugeFirst ? GCStrcmp(loc, huge.get(), -1, other, -1, flags)
                                : GCStrcmp(loc, other, -1, huge.get(), -1, flags);
      expectOrderedOrRefused(loc, r, c.sign, c.other + (c.hugeFirst ? " second" : " first"));
    }
}

// Case-blind comparison in the pages whose ASCII letters case as ASCII does
// (Latin-1, UTF-8), with and without GC_FL_EXTENDED.
TEST(LongTexts, CaseBlindComparisonInPlainPagesGivesTheFirstDifference) {
  HugeText huge;
  ASSERT_NE(huge.get(), nullptr) << "could not map the long text";
  gctest::LocaleLib lib;
  struct Case {
    const char* other;
    int sign; // of GCStrcmp(huge, other); 0: refused
  };
  const Case cases[] = {
      {"b", -1},           // differs at the first byte
      {"B", -1},           // the same up to case
      {"aaaC", -1},        // differs further on
      {"AAA\x01", 1},      // a byte below every letter
      {"\xE4", -1},        // a byte above 0x7F: the whole comparison
      {"a\xC3\xA4", -1},   // the same after a byte that agrees
      {"a", 0},            // a prefix: the lengths decide, the long text refused
      {"", 0},             // the same with an empty text
  };
  for (const char* name : {"English_UnitedStates.Latin1", "English_UnitedStates.UTF-8"}) {
    GCLocale* loc = lib.get(name);
    ASSERT_NE(loc, nullptr) << name;
    for (uint32_t flags : {GC_FL_ICASE, GC_FL_EXTENDED | GC_FL_ICASE})
      for (const Case& c : cases) {
        const std::string where = std::string(name) + " against \"" + c.other + "\"";
        loc->status = 99;
        expectOrderedOrRefused(loc, GCStrcmp(loc, huge.get(), -1, c.other, -1, flags), c.sign, where);
        loc->status = 99;
        expectOrderedOrRefused(loc, GCStrcmp(loc, c.other, -1, huge.get(), -1, flags), -c.sign,
                               where + ", the other way round");
      }
  }
}

// GCStrcmp by value and each build's own entry (the way is the same in
// every code page): a difference before the shorter text ends decides
// whatever the longer one's length (status 0), the huge text starting at
// its page's start or just after it (the way for texts whose first blocks
// lie well within their pages); where the huge text is equal to the other
// or a prefix goes on into it, the lengths are needed and it is refused.
// The texts read through to their ends (the last two) only through GCStrcmp
// (the build this processor runs).
TEST(LongTexts, ComparedByValueUpToTheirFirstDifference) {
  HugeText huge;
  ASSERT_NE(huge.get(), nullptr) << "could not map the long text";
  gctest::LocaleLib lib;
  GCLocale* loc = lib.get("English_UnitedStates.DoubleByte");
  ASSERT_NE(loc, nullptr);
  using Entry = int (*)(GCLocale*, const char*, int32_t, const char*, int32_t, uint32_t);
  std::vector<Entry> builds;
#if defined(__x86_64__)
  builds.push_back(gcStrcmp16);
  if (gcStrCompare32Usable()) builds.push_back(gcStrcmp32);
#endif
  const char* h = huge.get();
  struct Case {
    const char* a;
    const char* b;
    int sign;  // 0: refused
  } const cases[] = {
      {h, "b", -1},    {"b", h, 1},         {h, "aab", -1}, {h, "aa\x01", 1}, {h + 1, "b", -1},
      {"aab", h + 1, 1}, {h + 1, "aa", 0},  {"", h, 0},     {h, h, 0},        {h, h + 1, 0},
  };
  const size_t kReadThrough = 8;
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    const Case& c = cases[k];
    std::vector<Entry> entries = {GCStrcmp};
    if (k < kReadThrough) entries.insert(entries.end(), builds.begin(), builds.end());
    for (Entry entry : entries) {
      loc->status = 99;
      expectOrderedOrRefused(loc, entry(loc, c.a, -1, c.b, -1, 0), c.sign, "case " + std::to_string(k));
    }
  }
}

}  // namespace
