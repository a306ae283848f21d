// Names that are not plain, on the run's MariaDB server through the
// Oracle-dialect service: a "#" in a name (a comment on MariaDB) never cuts
// a statement short, and a select list with a name that needs quotes reads
// its table.
#include <gtest/gtest.h>

#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "schema/typ_rec.h"

namespace {

// table_a holds three rows, "table_a#b" one: a statement on the second
// that MariaDB read up to the "#" would reach every row of the first.
constexpr const char kTwoTables[] =
    "create table table_a (objid number, title varchar2(20));\n"
    "insert into table_a values (1, 'one');\ninsert into table_a values (2, 'two');\n"
    "insert into table_a values (3, 'three');\n"
    "create table `table_a#b` (objid number, title varchar2(20));\n"
    "insert into `table_a#b` values (1, 'only');\n";

class AdpNamesOra : public adp_ora_test {
 protected:
  void SetUp() override {
    adp_ora_test::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db_.run(kTwoTables));
    con_ = session();
    ASSERT_NE(con_, nullptr);
    cmn_alrt_clear(nullptr);
  }
  std::string rows_of_a() { return value("select count(*) from table_a"); }
  std::string rows_of_ab() { return value("select count(*) from `table_a#b`"); }

  KAdpConnId* con_ = nullptr;
};

// %I quotes a name holding "#": the statement reaches the table named and
// no other.
TEST_F(AdpNamesOra, ANameWithAHashIsQuotedAndReachesItsOwnTable) {
  std::string text;
  ASSERT_EQ(adp_sqlf(&text, "delete from %I where objid <= 10", "table_a#b"), 0);
  EXPECT_EQ(text, "delete from \"table_a#b\" where objid <= 10");
  ASSERT_EQ(adp_sqlf_exec_query(con_, "delete from %I where objid <= 10", "table_a#b"), 0) << core_top_alert_text();
  EXPECT_EQ(rows_of_ab(), "0");
  EXPECT_EQ(rows_of_a(), "3");
  char found = 0;
  ASSERT_EQ(adp_sqlf_exec_and_fetch_now(con_, &found, "select title from %I where objid = -1", "table_a#b"), 0)
      << core_top_alert_text();
  EXPECT_EQ(found, 0);  // no row of table_a answers
}

// Where a name is written unquoted (inside a longer name, in the dialects'
// DDL and commands, logins) a name holding "#" is refused before anything
// runs.
TEST_F(AdpNamesOra, WhereANameStaysUnquotedAHashIsRefused) {
  std::string text = "kept";
  EXPECT_EQ(adp_sqlf(&text, "delete from table_%P where objid <= 10", "a#b"), ADP_NO_SUCH_DB);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(adp_sce_delete_lowend_rows(con_, "table_a#b", 100, nullptr, 0), ADP_NO_SUCH_DB);
  long kind = 0, size = -1;
  EXPECT_EQ(adp_sce_get_table_info(con_, "table_a#b", &kind, &size), ADP_NO_SUCH_DB);
  EXPECT_EQ(core_top_alert_code(), ADP_NO_SUCH_DB);
  EXPECT_EQ(rows_of_a(), "3");
  EXPECT_EQ(rows_of_ab(), "1");
  cmn_alrt_clear(nullptr);
}

// The select list of an object read with a field whose name needs quotes
// takes the formatter's way item by item: the statement runs on MariaDB
// and reads every column, the date through the dialect's TO_CHAR.
TEST_F(AdpNamesOra, ASelectListWithANameInQuotesReadsItsTable) {
  ASSERT_TRUE(db_.run("create table table_nick (objid number, \"nick name\" varchar2(20), opened date);\n"
                      "insert into table_nick values (7, 'Bo', TO_DATE('2024-05-06 07:08:09', "
                      "'YYYY-MM-DD HH24:MI:SS'));\n"
                      "create table table_seen (objid number, nick varchar2(20), opened varchar2(40));\n"));
  typ_sch_frec fields[3] = {};
  fields[0].name = const_cast<char*>("objid");
  fields[0].data_type = ADP_VT_LONG;
  fields[1].name = const_cast<char*>("nick name");
  fields[1].data_type = ADP_VT_STRING;
  fields[2].name = const_cast<char*>("opened");
  fields[2].data_type = ADP_VT_CLK;
  typ_sch_srec schema{};
  schema.nfields = 3;
  schema.fields = fields;
  KAdpSqlBatch batch(con_);
  adp_obj_select_list(&batch, &schema);
  ASSERT_EQ(batch.GetStatus(), 0) << core_top_alert_text();
  const std::string list = batch.GetCurrentStmt() != nullptr ? batch.GetCurrentStmt() : "";
  EXPECT_EQ(list.rfind("select  objid, \"nick name\", TO_CHAR(opened, '", 0), 0u) << list;
  ASSERT_EQ(adp_sqlf_exec_query(con_, "insert into table_seen %s from table_nick", list), 0) << core_top_alert_text();
  const testdb::rows seen = db_.query("select objid, nick, opened from table_seen");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0][0], "7");
  EXPECT_EQ(seen[0][1], "Bo");
  EXPECT_NE(seen[0][2].find("2024"), std::string::npos) << seen[0][2];
  EXPECT_NE(seen[0][2].find("07:08:09"), std::string::npos) << seen[0][2];
}

}  // namespace
