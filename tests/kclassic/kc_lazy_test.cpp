// The locale registry starts the multibyte library itself on first use.
// The first use of a process is what is tested, so the checks run in a fresh
// process: the death-test child re-runs this test alone, before any other
// test of the program has used a locale.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kclassic/kc_err.h"
#include "kclassic/kc_loc.h"
#include "kclassic/kc_mb.h"
#include "kclassic/kc_zstr.h"
#include "mbtext/gc_testloc.h"
#include "mbtext/gc_types_int.h"

using namespace KCLASSIC;

namespace {

void firstLocaleStartsTheLibrary() {
  ASSERT_FALSE(gcIsStarted());
  EXPECT_FALSE(KGetLocaleManager().IsInitialized());
  // A locale object made directly needs a started library.
  try {
    KUtlLocale direct("German");
    ADD_FAILURE() << "made without a started library";
  } catch (KErr* e) {
    EXPECT_EQ(e->GetErrorNum(), 0x8B000C9);
    EXPECT_STREQ(e->GetMethodName(), "KUtlLocale::CreateFromCRTLocale");
    EXPECT_STREQ(e->GetParam(0), "German");
    delete e;
  }
  gctest::DataDir dir;
  gctest::writeLocaleDir(dir);
  setenv("GC_LOCALEDIR", dir.path(), 1); // where GCInit looks without a path
  setenv("GC_LANG", "German_Germany.Latin1", 1);
  // The first text operation binds this thread to the system locale, which
  // is the user's locale read from the started library's data.
  KZString s;
  s.Format("%.1f", 2.5);
  EXPECT_STREQ(s, "2,5");
  EXPECT_TRUE(gcIsStarted());
  EXPECT_TRUE(KGetLocaleManager().IsInitialized());
  KZString dec;
  UtlGetSystemLocale()->GetSDecimal(dec);
  EXPECT_STREQ(dec, ",");
}

// The child's end: exit code 0 when every check held; the failed checks go
// to the error stream, which the parent shows.
[[noreturn]] void inFreshProcess(void (*checks)()) {
  checks();
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
  }
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

} // namespace

TEST(LocaleStart, FirstLocaleStartsTheLibraryFromItsDataDirectory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(inFreshProcess(firstLocaleStartsTheLibrary), ::testing::ExitedWithCode(0), "");
}
