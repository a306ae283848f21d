// The adapter's SQL formatter on both dialects: literals with their quotes
// doubled (national on a Unicode SQL Server database), names checked and
// quoted as the dialect quotes them, numbers, and the refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstring>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_usr_int.h"
#include "adapter/dialects/adp_dbop_name.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"

namespace {

class AdpSqlf : public adp_test {};

TEST_F(AdpSqlf, ConversionsOnBothDialects) {
  const struct {
    const char* driver;
    long flags;
    const char* format;
    const char* text;
    const char* expected;  // null: refused
    long code;
  } rows[] = {
      {"oracle", 0, "where a = %Q", "x' OR '1'='1", "where a = 'x'' OR ''1''=''1'", 0},
      {"oledb", 0, "where a = %Q", "'; drop table t; --", "where a = '''; drop table t; --'", 0},
      {"oledb", 0, "where a = %Q", nullptr, "where a = ''", 0},
      {"oledb", ADP_HEAD_UNICODE, "where a = %N", "it's", "where a = N'it''s'", 0},
      {"oledb", 0, "where a = %N", "it's", "where a = 'it''s'", 0},
      {"oracle", ADP_HEAD_UNICODE, "where a = %N", "it's", "where a = 'it''s'", 0},
      {"oracle", 0, "like '%q%%'", "a'b", "like 'a''b%'", 0},
      {"oledb", 0, "use %I", "crm", "use crm", 0},
      {"oledb", 0, "use %I", "master..syslogins", "use master..syslogins", 0},
      {"oledb", 0, "use %I", "my db", "use [my db]", 0},
      {"oracle", 0, "drop user %I", "my-user", "drop user \"my-user\"", 0},
      {"oledb", 0, "use %I", "crm; drop database crm --", nullptr, ADP_NO_SUCH_DB},
      {"oledb", 0, "use %I", "crm]", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "drop user %I", "a\"b", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "drop user %I", "a'b", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "drop user %I", "a\nb", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "drop user %I", "", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "drop user %I", nullptr, nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "a %s b", "plain", "a plain b", 0},
      {"oracle", 0, "a %d b", "text for a number", nullptr, ADP_QRY_REFUSED},
      {"oracle", 0, "a %x b", "x", nullptr, ADP_QRY_REFUSED},
      {"oracle", 0, "a %Q %Q", "one", nullptr, ADP_QRY_REFUSED},
      {"oracle", 0, "100%% %Q", "x", "100% 'x'", 0},
      // A name inside a longer one must be plain: quoting it there would
      // quote only a part.
      {"oracle", 0, "table_%P", "case", "table_case", 0},
      {"oledb", 0, "%P_2", "site", "site_2", 0},
      {"oledb", 0, "%P_2", "my site", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "v_%P", "x\"y", nullptr, ADP_NO_SUCH_DB},
      {"oracle", 0, "v_%P", "", nullptr, ADP_NO_SUCH_DB},
      // A literal the text already is: written as it stands, else refused.
      {"oledb", 0, "as %L", "'none'", "as 'none'", 0},
      {"oledb", 0, "as %L", "'it''s'", "as 'it''s'", 0},
      {"oledb", 0, "as %L", "N'x'", "as N'x'", 0},
      {"oledb", 0, "as %L", "-12.5", "as -12.5", 0},
      {"oledb", 0, "as %L", "NULL", "as NULL", 0},
      {"oledb", 0, "as %L", " 0 ", "as  0 ", 0},
      {"oledb", 0, "as %L", "'a' + 'b'", nullptr, ADP_QRY_REFUSED},
      {"oledb", 0, "as %L", "'x'' drop table t --", nullptr, ADP_QRY_REFUSED},
      {"oledb", 0, "as %L", "0; drop default default1", nullptr, ADP_QRY_REFUSED},
      {"oledb", 0, "as %L", "getdate()", nullptr, ADP_QRY_REFUSED},
      {"oledb", 0, "as %L", "'it's'", nullptr, ADP_QRY_REFUSED},
      {"oledb", 0, "as %L", "", nullptr, ADP_QRY_REFUSED},
      {"oledb", 0, "as %L", nullptr, nullptr, ADP_QRY_REFUSED},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.driver) + " " + r.format + " " + (r.text != nullptr ? r.text : "(null)"));
    ASSERT_NE(connect(r.driver), nullptr);
    adp_db_set_flags(r.flags);
    cmn_alrt_clear(nullptr);
    std::string out = "kept";
    const long st = adp_sqlf(&out, r.format, r.text);
    if (r.expected == nullptr) {
      EXPECT_EQ(st, r.code);
      EXPECT_EQ(core_top_alert_code(), r.code);
      EXPECT_EQ(out, "kept");
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(out, r.expected);
    }
  }
  cmn_alrt_clear(nullptr);
}

// Every byte in a name, as %I's checks take it: refused (control bytes,
// DEL, quotes, brackets, the separator), plain (ASCII letters, digits, "_",
// "$", ".", and "#" on SQL Server only: it opens a comment on MariaDB, where
// the Oracle dialect runs) or quotable; names of 128 bytes and no more.
TEST_F(AdpSqlf, EachByteInANameAndTheLongestName) {
  for (const char* driver : {"oracle", "oledb"}) {
    SCOPED_TRACE(driver);
    ASSERT_NE(connect(driver), nullptr);
    const bool mssql = std::strcmp(driver, "oledb") == 0;
    for (int c = 1; c < 0x80; ++c) {
      SCOPED_TRACE(c);
      const bool refused = c < 0x20 || c == 0x7f || std::strchr("'\"[]`;", c) != nullptr;
      const bool plain = std::isalnum(c) != 0 || std::strchr("_$.", c) != nullptr || (mssql && c == '#');
      const std::string alone(1, static_cast<char>(c));
      for (const std::string& text : {alone, "a" + alone + "b"}) {
        EXPECT_EQ(adp_sqlf_is_name(text.c_str()), !refused);
        EXPECT_EQ(adp_sqlf_is_plain_name(text.c_str()), plain);
        EXPECT_EQ(adp_sqlf_is_plain_char(static_cast<char>(c)), plain);
      }
    }
    // A byte above 0x7F is never refused, and never plain whatever the
    // locale: such a name is quoted.
    EXPECT_TRUE(adp_sqlf_is_name("caf\xC3\xA9"));
    EXPECT_FALSE(adp_sqlf_is_plain_name("caf\xC3\xA9"));
    EXPECT_FALSE(adp_sqlf_is_plain_name("caf\xE9"));
    for (const std::string& text : {std::string(128, 'n'), std::string(127, 'n') + "-"}) {
      EXPECT_TRUE(adp_sqlf_is_name(text.c_str()));
      EXPECT_FALSE(adp_sqlf_is_name((text + "x").c_str()));
      EXPECT_FALSE(adp_sqlf_is_plain_name((text + "x").c_str()));
    }
    EXPECT_TRUE(adp_sqlf_is_plain_name(std::string(128, 'n').c_str()));
  }
  cmn_alrt_clear(nullptr);
}

// The checks of names written unquoted in DDL and commands take the same
// rule: the dialects' names (and, with path set, file paths), logins and
// roles (one name, never a qualified one); in a native locale too.
TEST_F(AdpSqlf, TheDialectAndUserChecksTakeThePlainNameRule) {
  const struct {
    const char* driver;
    const char* name;
    bool dialect;  // adp_dbop_check_name(name, false)
    bool path;     // adp_dbop_check_name(name, true)
    bool user;     // adp_usr_check_name
  } rows[] = {
      {"oracle", "table_case", true, true, true},
      {"oracle", "crm.table_case", true, true, false},
      {"oracle", "table_a#b", false, false, false},
      {"oledb", "table_a#b", true, true, true},
      {"oledb", "#temp", true, true, true},
      {"oracle", "/var/lib/crm-data:1", false, true, false},
      {"oledb", "C:\\data\\crm.mdf", false, true, false},
      {"oracle", "caf\xE9", false, false, false},
      {"oracle", "my name", false, false, false},
      {"oracle", "a;b", false, false, false},
      {"oracle", "a--b", false, true, false},
      {"oracle", "", false, false, false},
  };
  const char* const locales[] = {"C", "de_DE.ISO-8859-1"};
  for (const char* locale : locales) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(locale) + " " + r.driver + " " + r.name);
      ASSERT_NE(connect(r.driver), nullptr);
      EXPECT_EQ(adp_dbop_check_name(r.name, false) == 0, r.dialect);
      EXPECT_EQ(adp_dbop_check_name(r.name, true) == 0, r.path);
      EXPECT_EQ(adp_usr_check_name(r.name) == 0, r.user);
      cmn_alrt_clear(nullptr);
    }
    std::setlocale(LC_CTYPE, before.c_str());
  }
}

// Caller-prepared SQL text (a condition, a sort expression) is written only
// without a second statement or a comment outside its literals.
TEST_F(AdpSqlf, CallerSqlTextIsRefusedWithASeparatorOrAComment) {
  const struct {
    const char* text;
    bool safe;
  } rows[] = {
      {"title = 'a;b' and x > 1", true},
      {"title = 'a -- b # c /* d'", true},
      {"\"odd#name\" = 1", true},
      {"x = 1; drop table t", false},
      {"x = 1 -- rest", false},
      {"x = 1 /* rest */", false},
      {"x = 1 # rest", false},
      {"objid = -1 or title = 'x", false},
      {nullptr, false},
  };
  for (const auto& r : rows) EXPECT_EQ(adp_qry_sql_text_is_safe(r.text), r.safe) << (r.text ? r.text : "(null)");
}

// The thread's formatting buffer serves one text after another: a short
// text after a long one, a text after a refused one, hold nothing of them;
// a refused text leaves the caller's text alone.
TEST_F(AdpSqlf, TheFormattingBufferKeepsNothingFromTheTextBefore) {
  ASSERT_NE(connect("oracle"), nullptr);
  const char* text = nullptr;
  const std::string long_name(100, 'n');
  ASSERT_EQ(adp_sqlf_text(&text, "select %I from %I where a = %Q", long_name, "t", std::string(200, 'v')), 0);
  EXPECT_EQ(std::string(text), "select " + long_name + " from t where a = '" + std::string(200, 'v') + "'");
  ASSERT_EQ(adp_sqlf_text(&text, " %I", "b"), 0);
  EXPECT_STREQ(text, " b");
  const char* kept = text;
  EXPECT_EQ(adp_sqlf_text(&text, "select %s, %I", "long enough text before the refusal", "x'y"), ADP_NO_SUCH_DB);
  EXPECT_EQ(text, kept);
  ASSERT_EQ(adp_sqlf_text(&text, "%d", 7), 0);
  EXPECT_STREQ(text, "7");
  std::string out = "kept";
  EXPECT_EQ(adp_sqlf(&out, "select %s, %I", "long enough text before the refusal", "x'y"), ADP_NO_SUCH_DB);
  EXPECT_EQ(out, "kept");
  ASSERT_EQ(adp_sqlf(&out, "%Q", "z"), 0);
  EXPECT_EQ(out, "'z'");
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpSqlf, NumbersAndArgumentCounts) {
  ASSERT_NE(connect("oracle"), nullptr);
  std::string out;
  ASSERT_EQ(adp_sqlf(&out, "where type_id = %ld and n = %d and t = %Q", 40L, -3, "a"), 0);
  EXPECT_EQ(out, "where type_id = 40 and n = -3 and t = 'a'");
  ASSERT_EQ(adp_sqlf(&out, "checkpoint"), 0);
  EXPECT_EQ(out, "checkpoint");
  EXPECT_EQ(adp_sqlf(&out, "%d", 1, 2), ADP_QRY_REFUSED);
  EXPECT_EQ(adp_sqlf(&out, "%Q", 1L), ADP_QRY_REFUSED);
  EXPECT_EQ(adp_sqlf(&out, "%s", std::string()), 0);
  EXPECT_EQ(adp_sqlf(&out, "trailing %"), ADP_QRY_REFUSED);
  cmn_alrt_clear(nullptr);
}

// Printf texts of the dialects' phrases as formats: a "%s" inside a quoted
// literal takes its argument's quotes doubled, the rest stays as written.
TEST_F(AdpSqlf, PhrasesKeepTheirTextAndQuoteWhatTheirLiteralsHold) {
  const struct {
    const char* phrase;
    const char* format;
  } rows[] = {{"select id from sysobjects where name='%s'", "select id from sysobjects where name='%q'"},
              {"where i.id = object_id('table_%s') and i.indid = %ld", "where i.id = object_id('table_%q') and i.indid = %ld"},
              {"from %s_ind_columns where index_name = upper('%s_%s')",
               "from %s_ind_columns where index_name = upper('%q_%q')"},
              {"name not like 'S\\_%%' ESCAPE '\\' and t = '%s'", "name not like 'S\\_%%' ESCAPE '\\' and t = '%q'"},
              {"'it''s %s' %s", "'it''s %q' %s"}};
  for (const auto& r : rows) EXPECT_EQ(adp_sqlf_of_printf(r.phrase), r.format) << r.phrase;
  ASSERT_NE(connect("oledb"), nullptr);
  std::string out;
  ASSERT_EQ(adp_sqlf(&out, adp_sqlf_of_printf(rows[1].phrase).c_str(), "o'x", 3L), 0);
  EXPECT_EQ(out, "where i.id = object_id('table_o''x') and i.indid = 3");
}

// A phrase with a letter for each text outside its literals.
TEST_F(AdpSqlf, PhraseKindsNameEachConversion) {
  EXPECT_EQ(adp_sqlf_of_phrase("create %s %s index %s on table_%s (", "ssIP"),
            "create %s %s index %I on table_%P (");
  EXPECT_EQ(adp_sqlf_of_phrase("TABLESPACE %s on '%s' %s", "I"), "TABLESPACE %I on '%q' %s");
  ASSERT_NE(connect("oledb"), nullptr);
  const std::string format = adp_sqlf_of_phrase("create %s %s index %s on table_%s (", "ssIP");
  std::string out = "kept";
  ASSERT_EQ(adp_sqlf(&out, format.c_str(), "UNIQUE", "", "case_title", "case"), 0);
  EXPECT_EQ(out, "create UNIQUE  index case_title on table_case (");
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_sqlf(&out, format.c_str(), "", "", "x on t (a); drop table t --", "case"), ADP_NO_SUCH_DB);
  EXPECT_EQ(adp_sqlf(&out, format.c_str(), "", "", "i", "case (a); --"), ADP_NO_SUCH_DB);
  EXPECT_EQ(out, "create UNIQUE  index case_title on table_case (");
  cmn_alrt_clear(nullptr);
}

// A phrase whose texts outside its literals are names: those are checked.
TEST_F(AdpSqlf, NamePhrasesCheckTheirNames) {
  EXPECT_EQ(adp_sqlf_of_name_phrase("UPDATE %s SET dev = dev + %d, "), "UPDATE %I SET dev = dev + %d, ");
  EXPECT_EQ(adp_sqlf_of_name_phrase("select '%s' from %s where a like 'x%%'"),
            "select '%q' from %I where a like 'x%%'");
  ASSERT_NE(connect("oledb"), nullptr);
  const std::string format = adp_sqlf_of_name_phrase("UPDATE %s SET dev = dev + %d, ");
  std::string out = "kept";
  ASSERT_EQ(adp_sqlf(&out, format.c_str(), "table_case", 2), 0);
  EXPECT_EQ(out, "UPDATE table_case SET dev = dev + 2, ");
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_sqlf(&out, format.c_str(), "t; delete from x", 2), ADP_NO_SUCH_DB);
  EXPECT_EQ(out, "UPDATE table_case SET dev = dev + 2, ");
  cmn_alrt_clear(nullptr);
}

}  // namespace
