// Formatting a va_list into a text of any length, a format the C library
// cannot write reported, and SQL text literals.
#include "core/utl/utl_fmt.h"

#include <gtest/gtest.h>

#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"

#include <clocale>
#include <cwchar>
#include <string>

namespace {

// What utl_fmt_vstring made of a format.
struct formatted {
  long status;
  std::string text;
};

// Formats twice from the same list: the helper must leave it to the caller.
// Each call starts on a stale text, which must never survive.
formatted twice(const char* format, ...) __attribute__((format(printf, 1, 2)));
formatted twice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatted first{-1, "stale"};
  formatted second{-1, "stale"};
  first.status = utl_fmt_vstring(&first.text, format, args);
  second.status = utl_fmt_vstring(&second.text, format, args);
  va_end(args);
  EXPECT_EQ(first.status, second.status) << "the caller's list was used up";
  EXPECT_EQ(first.text, second.text) << "the caller's list was used up";
  return first;
}

// utl_fmt_vwrite alone, as the class layers call it.
bool written(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool written(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = utl_fmt_vwrite(out, format, args);
  va_end(args);
  return ok;
}

TEST(UtlFmt, FormatsTextsOfAnyLength) {
  const std::string long_text(5000, 'x');
  const char* empty = "";  // an empty format, as one kept in a table may be
  struct {
    formatted got;
    std::string want;
  } cases[] = {
      {twice("%s=%ld", "count", 42L), "count=42"},
      {twice("%-6s|%5.2f|%c", "ab", 3.14159, 'z'), "ab    | 3.14|z"},
      {twice("[%s]", long_text.c_str()), "[" + long_text + "]"},
      // An empty text written is a text: no failure.
      {twice("%s", ""), ""},
      {twice("%s%s", "", ""), ""},
      {twice(empty, 0), ""},
      {twice("%s", "%"), "%"},
      {twice("100%%"), "100%"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.got.status, 0) << c.want;
    EXPECT_EQ(c.got.text, c.want);
  }
}

// A format the C library refuses (a wide character no locale has bytes for,
// an unfinished conversion) is a status and its alert naming the format,
// never an empty text taken for the text, nor the part before the fault;
// in the C locale and in a UTF-8 one alike.
TEST(UtlFmt, AFormatTheLibraryCannotWriteIsReported) {
  core_start_cmn();
  const wchar_t kLoneSurrogate[] = {0xD800, 0};
  const char* unfinished = "50%";  // held in a variable, as a format kept in a table is
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << "locale " << locale << " is not installed";
    struct {
      formatted got;
      const char* format;
    } cases[] = {
        {twice("%ls", kLoneSurrogate), "%ls"},
        {twice("name=%s, wide=%ls", "x", kLoneSurrogate), "name=%s, wide=%ls"},
        {twice("%lc", static_cast<wint_t>(0xD800)), "%lc"},
        {twice(unfinished, 1), "50%"},
    };
    for (auto& c : cases) {
      EXPECT_EQ(c.got.status, CMN_ALRT_UNEXPECTED) << locale << ": " << c.format;
      EXPECT_EQ(c.got.text, "") << locale << ": " << c.format;
    }
    std::string out = "stale";
    EXPECT_FALSE(written(&out, "x=%ls", kLoneSurrogate)) << locale;
    EXPECT_EQ(out, "") << locale;
    EXPECT_TRUE(written(&out, "%s", "")) << locale;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  cmn_alrt_clear(nullptr);
  formatted failed = twice("%ls", kLoneSurrogate);
  EXPECT_EQ(failed.status, CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(core_alert_texts(), std::vector<std::string>(2, "A text cannot be written with the format '%ls'."));
  cmn_alrt_clear(nullptr);
}

// The alert names what the caller was writing.
long statement(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
long statement(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const long st = utl_fmt_vstring(out, format, args, "statement");
  va_end(args);
  return st;
}

TEST(UtlFmt, TheAlertNamesWhatWasWritten) {
  core_start_cmn();
  cmn_alrt_clear(nullptr);
  const wchar_t kLoneSurrogate[] = {0xD800, 0};
  std::string out;
  EXPECT_EQ(statement(&out, "delete from t where c = '%ls'", kLoneSurrogate), CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(core_num_alerts(), 1);
  EXPECT_EQ(core_top_alert_code(), CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(core_top_alert_text(), "A statement cannot be written with the format 'delete from t where c = '%ls''.");
  cmn_alrt_clear(nullptr);
}

TEST(UtlFmt, SqlLiteralsDoubleEveryQuote) {
  const struct {
    const char* text;
    bool national;
    const char* want;
  } cases[] = {
      {"plain", false, "'plain'"},
      {"x' OR '1'='1", false, "'x'' OR ''1''=''1'"},
      {"'", false, "''''"},
      {"", false, "''"},
      {nullptr, false, "''"},
      {"Grüße '✓'", true, "N'Grüße ''✓'''"},
  };
  for (const auto& c : cases) {
    std::string out = "=";
    utl_fmt_sql_literal(out, c.text, c.national);
    EXPECT_EQ(out, std::string("=") + c.want) << (c.text ? c.text : "(null)");
  }
}

}  // namespace
