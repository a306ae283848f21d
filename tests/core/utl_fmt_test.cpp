// Formatting a va_list into a text of any length.
#include "core/utl/utl_fmt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Formats twice from the same list: the helper must leave it to the caller.
std::string twice(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string twice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string first = utl_fmt_vstring(format, args);
  std::string second = utl_fmt_vstring(format, args);
  va_end(args);
  EXPECT_EQ(first, second) << "the caller's list was used up";
  return first;
}

TEST(UtlFmt, FormatsTextsOfAnyLength) {
  const std::string long_text(5000, 'x');
  struct {
    std::string got;
    std::string want;
  } cases[] = {
      {twice("%s=%ld", "count", 42L), "count=42"},
      {twice("%-6s|%5.2f|%c", "ab", 3.14159, 'z'), "ab    | 3.14|z"},
      {twice("[%s]", long_text.c_str()), "[" + long_text + "]"},
      {twice("%s", ""), ""},
      {twice("%s%s", "", ""), ""},
      {twice("100%%"), "100%"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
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
