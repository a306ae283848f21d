// Records of 2^31 - 1 rows and no columns, as a tiny image can declare them:
// copied and appended without walking the rows.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "kc_testloc.h"
#include "kclassic/kc_bstr.h"
#include "kclassic/kc_rec.h"

using namespace KCLASSIC;

namespace {

constexpr uint32_t kImageMagic = 0x4F723419;
constexpr long kManyRows = 0x7FFFFFFF;  // the most an image can declare
// The processor time this thread spends on one copy or append, which a
// loaded machine does not lengthen as it does the wall clock. One step
// takes microseconds here; a walk over every row is 2^31 rounds of a loop
// with a call in this unoptimised build, at least ten cycles each: over
// 4 s at 5 GHz (30 s measured here for an append that walked them). The
// bound keeps four times under the fastest walk and some ten thousand
// times over the step.
constexpr auto kQuick = std::chrono::seconds(1);

// This thread's processor time so far.
std::chrono::nanoseconds thread_time() {
  timespec now{};
  EXPECT_EQ(::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now), 0);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string text(const char* s) { return std::string(s) + '\0'; }

// The image of a record of `rows` rows and no columns.
std::string noColumnImage(uint32_t rows) {
  return le32(kImageMagic) + text("BeginRecord") + le32(3) + le32(rows) + le32(0) + text("wide") + text("Record") +
         text("") + text("EndRecord");
}

class RecRows : public ::testing::Test {
 protected:
  void SetUp() override { kctest::startLocales(); }
  // src read from the image of kManyRows rows and no columns.
  void load() {
    const std::string bytes = noColumnImage(uint32_t(kManyRows));
    src.DeserializeAndFree(KBinSysAllocStringByteLen(bytes.data(), static_cast<unsigned>(bytes.size())));
    ASSERT_EQ(src.GetRows(), kManyRows);
    ASSERT_EQ(src.GetColumns(), 0);
  }
  KUtlRecord src;
};

TEST_F(RecRows, ManyRowsWithoutColumnsAreCopiedInOneStep) {
  load();
  KUtlRecord copy;
  const auto start = thread_time();
  copy.FromUtlRecord(&src, 0);
  EXPECT_LT(thread_time() - start, kQuick);
  EXPECT_EQ(copy.GetRows(), kManyRows);
  EXPECT_EQ(copy.GetColumns(), 0);
  EXPECT_EQ(src.GetRows(), kManyRows);
}

TEST_F(RecRows, AppendingManyRowsWithoutColumnsIsQuickAndAddsNoCells) {
  load();
  KUtlRecord target;
  target.RemoveAll("t", "LId");
  target.SetLongVal(0, 0, 5);
  const auto start = thread_time();
  target.Append(src);
  EXPECT_LT(thread_time() - start, kQuick);
  EXPECT_EQ(target.GetRows(), 1);
  EXPECT_EQ(target.GetLongVal(0, 0), 5);
}

}  // namespace
