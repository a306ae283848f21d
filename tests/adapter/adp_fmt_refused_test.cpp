// A statement, query text or log line the C library cannot write (here a
// wide character no locale has bytes for) is refused with its alert naming
// the format: no empty or half-built text goes on, nothing is run, and the
// caller sees the failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_ora_session.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_sce.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "store/dbs_sql.h"

namespace {

const wchar_t kLoneSurrogate[] = {0xD800, 0};

// On the run's MariaDB server: the statement that cannot be written is not
// run, and the ones around it are.
class AdpFmtRefused : public adp_ora_open_test {};

TEST_F(AdpFmtRefused, AStatementThatCannotBeWrittenIsNotRun) {
  ASSERT_NE(con_, nullptr);
  ASSERT_EQ(dbs_sql_exec_command(con_, "create table fmt_probe (a varchar(20))"), 0);
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(dbs_sql_exec_command(con_, "insert into fmt_probe values ('%s%ls')", "half", kLoneSurrogate),
            CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(core_top_alert_text(), "A statement cannot be written with the format 'insert into fmt_probe values ('%s%ls')'.");
  cmn_alrt_clear(nullptr);
  ASSERT_EQ(dbs_sql_exec_command(con_, "insert into fmt_probe values ('%s')", "kept"), 0);
  EXPECT_EQ(value("select group_concat(a) from fmt_probe"), "kept");
}

// The power-query text: a piece that cannot be written leaves the text as
// it was (not cut after a half-written piece) and fails the build; the
// pieces around it are appended as before.
TEST(AdpFmtRefusedText, APowerQueryPieceThatCannotBeWrittenLeavesTheTextAsItWas) {
  core_start_cmn();
  const std::string head = "select objid from table_case where ";
  struct {
    const char* what;
    long (*append)(char** end);
    long status;
    std::string text;  // the whole text after the append
  } cases[] = {
      {"a number", [](char** end) { return adp_pwr_sprintf_append(end, "objid > %ld", 7L); }, 0,
       head + "objid > 7"},
      {"a wide text", [](char** end) { return adp_pwr_sprintf_append(end, "title = '%ls'", kLoneSurrogate); },
       CMN_ALRT_UNEXPECTED, head},
      {"a number, then a wide text",
       [](char** end) { return adp_pwr_sprintf_append(end, "objid > %ld and title = '%ls'", 7L, kLoneSurrogate); },
       CMN_ALRT_UNEXPECTED, head},
  };
  for (const auto& c : cases) {
    cmn_alrt_clear(nullptr);
    std::vector<char> buffer(256, '\0');
    char* end = buffer.data();
    ASSERT_EQ(adp_pwr_string_append(&end, head.c_str()), 0);
    EXPECT_EQ(c.append(&end), c.status) << c.what;
    EXPECT_EQ(std::string(buffer.data()), c.text) << c.what;
    EXPECT_EQ(end, buffer.data() + c.text.size()) << c.what;
    EXPECT_EQ(core_top_alert_code(), c.status != 0 ? CMN_ALRT_UNEXPECTED : 0) << c.what;
  }
  cmn_alrt_clear(nullptr);
}

// A log line that cannot be written is a status, not an empty line logged
// as success.
TEST(AdpFmtRefusedText, ALogLineThatCannotBeWrittenIsAStatus) {
  core_start_cmn();
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_db_log_msg("index %ls not rebuilt\n", kLoneSurrogate), CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(core_top_alert_text(), "A log line cannot be written with the format 'index %ls not rebuilt\n'.");
  cmn_alrt_clear(nullptr);
}

}  // namespace
