// Records of 2^31 - 1 rows and no columns, as a tiny image can declare them:
// copied and appended without walking the rows.
#include <gtest/gtest.h>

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
// Far more than one step takes, far less than a walk over every row.
constexpr auto kQuick = std::chrono::seconds(2);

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
  const auto start = std::chrono::steady_clock::now();
  copy.FromUtlRecord(&src, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kQuick);
  EXPECT_EQ(copy.GetRows(), kManyRows);
  EXPECT_EQ(copy.GetColumns(), 0);
  EXPECT_EQ(src.GetRows(), kManyRows);
}

TEST_F(RecRows, AppendingManyRowsWithoutColumnsIsQuickAndAddsNoCells) {
  load();
  KUtlRecord target;
  target.RemoveAll("t", "LId");
  target.SetLongVal(0, 0, 5);
  const auto start = std::chrono::steady_clock::now();
  target.Append(src);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kQuick);
  EXPECT_EQ(target.GetRows(), 1);
  EXPECT_EQ(target.GetLongVal(0, 0), 5);
}

}  // namespace
