// Date text parsing: the locale's date order, designators, two-digit years,
// full-width digits, ISO texts, refusals, and the thread locale restored.
#include <gtest/gtest.h>

#include <string>

#include "kc_testerr.h"
#include "kc_testloc.h"
#include "kclassic/kc_tconv.h"

using namespace KCLASSIC;

namespace {

// An expected error names the method that raised it, so these two names show whether a text was
// refused while being read in the locale's order or by the ISO step.
constexpr const char* kParsed = "KUtlTypeConvert::ProcessParsedDate";
constexpr const char* kIso = "KUtlTypeConvert::ProcessStringAsISO";

class TypeConvert : public ::testing::Test {
 protected:
  void SetUp() override { kctest::startLocales(); }

  // Converts text under the named locale; returns the canonical text.
  static std::string convert(const char* locale, const std::string& text, KOleDateTime* out = nullptr) {
    KUtlTypeConvert c;
    KZString in(text.c_str());
    KOleDateTime d;
    // ConvertDate fills d and leaves the canonical text in the converter, which is why GetText is
    // read from c and not from the date.
    c.ConvertDate(in, d, UtlGetLocale(locale));
    if (out) *out = d;
    return std::string(c.GetText());
  }

  // The error a text raises under the named locale.
  static void refused(const char* locale, const std::string& text, const char* method) {
    SCOPED_TRACE(text);
    KUtlTypeConvert c;
    KZString in(text.c_str());
    // The refusals go in through SetDate where convert() uses ConvertDate, so the tests exercise
    // both entry points.
    auto e = kctest::thrown([&] { c.SetDate(in, UtlGetLocale(locale)); });
    // The null insert makes expectErr require an error without parameters.
    kctest::expectErr(*e, KERR_DATE_FORMAT, method, nullptr);
  }

  static std::string thread_locale() {
    KZString name;
    UtlGetThreadLocale().GetCrtLocaleName(name);
    return std::string(name);
  }
};

struct Accepted {
  const char* locale;
  const char* text;
  const char* canonical;
};

} // namespace

TEST_F(TypeConvert, AcceptedTextsUnderEachOrder) {
  // Two-digit years turn at 30: 29 becomes 2029 and 30 becomes 1930. With a designator, 12 AM is
  // hour 0 and 12 PM stays 12, so 12:05 AM gives 00:05. The same instant written 31.12.2003 or
  // 2003/12/31 needs the German or Japanese order, while the full ISO text reads alike under all
  // three locales.
  const Accepted cases[] = {
      {kctest::kEnglish, "12/31/2003", "2003-12-31 00:00:00"},
      {kctest::kEnglish, "12/31/2003 ", "2003-12-31 00:00:00"},
      {kctest::kEnglish, "12/31/03 10:20 PM", "2003-12-31 22:20:00"},
      {kctest::kEnglish, "12/31/03 12:05 AM", "2003-12-31 00:05:00"},
      {kctest::kEnglish, "12/31/03 12:05 pm", "2003-12-31 12:05:00"},
      {kctest::kEnglish, "12/31/03 1:05:09am", "2003-12-31 01:05:09"},
      {kctest::kEnglish, "12/31/2003 10:20:30", "2003-12-31 10:20:30"},
      {kctest::kEnglish, "12/31/2003 23:59", "2003-12-31 23:59:00"},
      {kctest::kEnglish, "12/31/29", "2029-12-31 00:00:00"},
      {kctest::kEnglish, "12/31/30", "1930-12-31 00:00:00"},
      {kctest::kEnglish, "1/1/0", "2000-01-01 00:00:00"},
      // A year of three digits from 100 to 199 has 1900 added, as every
      // reader of the system widens it; leading zeros before a full year.
      {kctest::kEnglish, "1/1/150", "2050-01-01 00:00:00"},
      {kctest::kEnglish, "1/1/01753", "1753-01-01 00:00:00"},
      {kctest::kEnglish, "2/29/2000", "2000-02-29 00:00:00"},
      {kctest::kEnglish, "12.31.2003", "2003-12-31 00:00:00"},
      {kctest::kEnglish, "Date: 12/31/2003", "2003-12-31 00:00:00"},
      {kctest::kEnglish, "1/1/1753", "1753-01-01 00:00:00"},
      {kctest::kEnglish, "2003-12-31 10:20:30", "2003-12-31 10:20:30"},
      // Tokens after the seconds are ignored (a designator right after them
      // still counts).
      {kctest::kEnglish, "12/31/2003 10:20:30 xyz", "2003-12-31 10:20:30"},
      {kctest::kEnglish, "12/31/2003 10:20:30 PM 5", "2003-12-31 22:20:30"},
      {kctest::kEnglish, "2003-12-31 10:20:30x", "2003-12-31 10:20:30"},
      {kctest::kEnglish, "2003-12-31 10:20:30 and more", "2003-12-31 10:20:30"},
      {kctest::kGerman, "31.12.2003", "2003-12-31 00:00:00"},
      {kctest::kGerman, "31/12/2003 22:20", "2003-12-31 22:20:00"},
      {kctest::kGerman, "2003-12-31 10:20:30", "2003-12-31 10:20:30"},
      {kctest::kJapan, "2003/12/31", "2003-12-31 00:00:00"},
      {kctest::kJapan, "03/12/31 10:20 PM", "2003-12-31 22:20:00"},
      {kctest::kJapan, "2003-12-31 10:20:30", "2003-12-31 10:20:30"},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
    KOleDateTime d;
    EXPECT_EQ(convert(c.locale, c.text, &d), c.canonical);
    EXPECT_EQ(d.GetStatus(), KOleDateTime::valid);
    // Formatting the date again checks the value itself; the converter's text alone could be right
    // while d held something else.
    EXPECT_EQ(std::string(d.Format("%Y-%m-%d %H:%M:%S")), c.canonical);
  }
}

TEST_F(TypeConvert, RefusedTexts) {
  // Each text breaks one rule of the locale's order: 1752 lies just below the first accepted year,
  // 1753; 1900 is no leap year; hours 13 and 0 do not go with a designator; an hour needs its
  // minutes. 1/1/029 is year 29 as written, unlike 12/31/29, which becomes 2029.
  const char* parsed[] = {"12/31/1752", "2/29/1900", "13/1/2003", "12/32/2003", "12/31/2003 10",
                          "12/31/2003 13:00 PM", "12/31/2003 0:30 AM", "12 / 31 / 2003", "12/31/2003 10:20:30 AM PM",
                          "12/31/2003 24:00", "12/31/2003 10:60", "12/31/2003 10:20:60", "12/31", "12/31/2003x",
                          // A year as its digits write it: the years 1, 99 and 29, before the calendar.
                          "1/1/0001", "12/31/0099", "1/1/029"};
  for (const char* t : parsed) refused(kctest::kEnglish, t, kParsed);
  // The ISO shape wins and needs all six fields; 30 December 1899 00:00 is
  // the value 0.0, which is refused.
  for (const char* t : {"2003-12-31", "2003-12-31 10:20", "12/30/1899", "2003-12-31T10:20:30"})
    refused(kctest::kEnglish, t, kIso);
  // Dashes lead to the ISO step even where the locale itself puts the year first; the same date
  // with slashes is accepted under this locale.
  refused(kctest::kJapan, "2003-12-31", kIso);
  // Empty text is refused earlier than the others, in the parse, before either reading of the
  // tokens.
  refused(kctest::kEnglish, "", "KUtlTypeConvert::ParseDateString");
}

TEST_F(TypeConvert, IsoShapeTextsAndTokens) {
  // One converter serves all the cases, so each parse has to replace the tokens and text left by
  // the one before; the count of 11 further down would be wrong if they piled up.
  KUtlTypeConvert c;
  kctest::ThreadLocale english(kctest::kEnglish);
  struct Case {
    const char* text;
    int iso;
    const char* result;
  };
  // A result of 1 means that the text starts in the ISO shape, not that the date is complete:
  // "2003-12-31 10:20" gives 1 here, yet SetDate refuses it. A time part that does not fit, such
  // as one after a T or with a single seconds digit, is dropped and the date part stays.
  const Case cases[] = {{"2003-12-31", 1, "2003-12-31"},
                        {"2003-12-31 10:20", 1, "2003-12-31 10:20"},
                        {"2003-12-31 10:20:", 1, "2003-12-31 10:20:"},
                        {"2003-12-31 10:20:30", 1, "2003-12-31 10:20:30"},
                        {"2003-12-31T10:20:30", 1, "2003-12-31"},
                        {"2003-12-31 10:20:3", 1, "2003-12-31"},
                        {"03-12-31 10:20:30", 0, ""},
                        {"2003/12/31", 0, ""}};
  for (const Case& k : cases) {
    KZString in(k.text);
    c.ParseDateString(in);
    EXPECT_EQ(c.ProcessParsedDateAsISO(), k.iso) << k.text;
    // The text is compared only for a matched shape; for the last two cases the result 0 is the
    // whole expectation.
    if (k.iso) {
      EXPECT_STREQ(c.GetText(), k.result);
    }
  }
  KZString in("Date: 12/31/03 10:20 PM");
  c.ParseDateString(in);
  // In this text a token ends where digits meet other characters, and blanks stay with their
  // neighbours: "Date: " and " PM" are one token each.
  const char* tokens[] = {"Date: ", "12", "/", "31", "/", "03", " ", "10", ":", "20", " PM"};
  // A wrong count ends the test here, before the loop indexes tokens that may not exist.
  ASSERT_EQ(c.GetTokens().GetSize(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(c.GetTokens()[i], tokens[i]);
}

TEST_F(TypeConvert, FullWidthDigitsReadAsDigits) {
  // The test UTF-8 page has the full-width digits EF BC 90 to EF BC 99.
  auto wide = [](const char* ascii) {
    std::string s;
    // The digit is added to the last byte, so '3' becomes EF BC 93; separators, letters and blanks
    // pass through unchanged.
    for (const char* p = ascii; *p; ++p)
      s += *p >= '0' && *p <= '9' ? kctest::bytes({0xEF, 0xBC, 0x90 + (*p - '0')}) : std::string(1, *p);
    return s;
  };
  EXPECT_EQ(convert(kctest::kUtf8, wide("12/31/03 10:20 PM")), "2003-12-31 22:20:00");
  EXPECT_EQ(convert(kctest::kUtf8, wide("2003-12-31 10:20:30")), "2003-12-31 10:20:30");
  // Both widths meet inside one number here: the month is an ASCII 1 and a wide 2, the day a wide
  // 3 and an ASCII 1, and each must still read as a single number, 12 and 31.
  EXPECT_EQ(convert(kctest::kUtf8, "1" + wide("2/3") + "1/2003"), "2003-12-31 00:00:00");
}

TEST_F(TypeConvert, ThreadLocaleRestored) {
  kctest::ThreadLocale english(kctest::kEnglish);
  std::string before = thread_locale();
  EXPECT_EQ(convert(kctest::kGerman, "31.12.2003"), "2003-12-31 00:00:00");
  EXPECT_EQ(thread_locale(), before);
  // A refusal leaves the conversion by an exception, so the restore must happen on that path too.
  // The year 1700 fails in the locale's order; the Japanese text below fails in the ISO step, a
  // second way out.
  refused(kctest::kGerman, "31.12.1700", kParsed);
  EXPECT_EQ(thread_locale(), before);
  refused(kctest::kJapan, "2003-12-31", kIso);
  EXPECT_EQ(thread_locale(), before);
}

TEST_F(TypeConvert, RangeHelpers) {
  KUtlTypeConvert c;
  struct Case {
    long month, day, year, completed, ok;
  };
  // The year is completed before the day is checked against the month: 0 becomes 2000, a leap
  // year, so 29 February passes, while 29 becomes 2029 and the same day is refused. 100 becomes
  // 2000 by adding 1900.
  const Case cases[] = {{2, 29, 0, 2000, 1},    {2, 29, 29, 2029, 0},  {12, 31, 30, 1930, 1}, {12, 31, 99, 1999, 1},
                        {2, 29, 1900, 1900, 0}, {2, 29, 2004, 2004, 1}, {4, 31, 2003, 2003, 0}, {1, 1, 100, 2000, 1},
                        {0, 1, 2003, 2003, 0},  {1, 0, 2003, 2003, 0},  {1, 1, -1, -1, 0}};
  for (const Case& k : cases) {
    // ValidateDateRanges writes the completed year back through its argument, so it gets a copy
    // and the message can still show the year given.
    long year = k.year;
    EXPECT_EQ(c.ValidateDateRanges(k.month, k.day, year), k.ok) << k.month << "/" << k.day << "/" << k.year;
    // The completed year is expected even from a refused date, as with day 0, but not when the
    // month is out of range or the year is negative.
    if (k.year >= 0 && k.month >= 1 && k.month <= 12) {
      EXPECT_EQ(year, k.completed);
    }
  }
  // 2000 divides by 400 and is a leap year; 1900 divides by 100 but not by 400 and is not.
  EXPECT_EQ(c.IsLeapYear(2000), 1);
  EXPECT_EQ(c.IsLeapYear(1900), 0);
  EXPECT_EQ(c.IsLeapYear(2004), 1);
  EXPECT_EQ(c.IsLeapYear(2003), 0);
  KZString s("abc");
  EXPECT_EQ(c.GetCharCount(s), 3);
}
