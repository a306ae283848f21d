// The statement interface through the scripted service: formatting limits,
// escaping, preparing and executing, rows, selects into collections, the
// fault injection, printing and the connection check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sql_log.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "core/cmn/cmn_meth.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;

// Exercises the adp_sql functions on connections whose data service is scripted, so a test sees
// both the status returned and the text that was really run. The usual path is to queue an answer,
// build text in a batch, bind columns, execute and step through the rows. Functions called without
// a statement handle work on the connection's own batch 0, the others on one made by
// adp_sql_create. ran() lists executed texts only, which is how preparing is told apart from
// running. Fault injection and the debugger callback belong to the process and have to be undone
// after use.
class AdpSql : public adp_test {
 protected:
  void TearDown() override {
    // Fault injection is switched on without naming a connection, so a test that stops half-way
    // would otherwise hand it on to the next one.
    adp_db_disable_fail_mode();
    adp_db_test_fired();
    adp_test::TearDown();
  }
  static std::vector<std::string> ran() {
    std::vector<std::string> out;
    for (const std::string& c : ds_script::calls()) {
      // The numbers 13 and 14 are the lengths of the two prefixes, trailing space included. Calls
      // that only prepare a statement are not collected.
      if (c.rfind("FetchNextSet ", 0) == 0) out.push_back(c.substr(13));
      if (c.rfind("ExecStatement ", 0) == 0) out.push_back(c.substr(14));
    }
    return out;
  }
};

TEST_F(AdpSql, FormattedTextUpToTheBufferSize) {
  KAdpConnId* con = connect("oledb");
  // Text of exactly ADP_SQL_BUF_SIZE characters is accepted. The extra "b" further down makes it
  // one too long, which is reported by status alone, without an alert.
  std::string fits(ADP_SQL_BUF_SIZE, 'a');
  ASSERT_EQ(adp_sql_dbfcmd(con, "%s", fits.c_str()), 0);
  EXPECT_EQ(std::strlen(con->GetSqlBatch(0)->GetCurrentStmt()), static_cast<size_t>(ADP_SQL_BUF_SIZE));
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_sql_dbfcmd(con, "%sb", fits.c_str()), ADP_SQL_TOO_LONG);
  EXPECT_TRUE(core_alert_codes().empty());
  EXPECT_EQ(adp_sql_flsprintf(con, 0, "select %d", 7), 0);
  // The long text stored before is gone: this call starts the statement afresh and does not append
  // to it.
  EXPECT_STREQ(con->GetSqlBatch(0)->GetCurrentStmt(), "select 7");
  EXPECT_EQ(adp_sql_dbfcmd(nullptr, "x"), ADP_BAD_CONN);
}

TEST_F(AdpSql, EscapingAndSmallTextHelpers) {
  struct {
    const char* in;
    // Each single quote is doubled, so two become four. Null input yields an empty text and not a
    // null pointer.
    const char* out;
  } cases[] = {{"a'b'c", "a''b''c"}, {"", ""}, {nullptr, ""}, {"''", "''''"}, {"plain", "plain"}};
  for (const auto& c : cases) {
    char* out = nullptr;
    ASSERT_EQ(adp_sql_escape_str(c.in, &out), 0);
    EXPECT_STREQ(out, c.out);
  }
  KAdpConnId* con = connect("oledb");
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(con, &stmt), 0);
  ASSERT_EQ(adp_sql_get_sqlvar_batch(con, stmt, -5), 0);
  ASSERT_EQ(adp_sql_sprintf(con, stmt, "x%ldy", 3L), 0);
  // The id -5 has become the variable @v5 on a line of its own, and the formatted text was
  // appended after it.
  EXPECT_STREQ(static_cast<KAdpSqlBatch*>(stmt)->GetCurrentStmt(), "select @v5\nx3y");
  cmn_alrt_clear(nullptr);
  // A null handle is refused with an alert as well as a status.
  EXPECT_EQ(adp_sql_check(con, nullptr), ADP_SQL_NULL_POINTER);
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_SQL_NULL_POINTER}));
  EXPECT_EQ(adp_sql_check(con, stmt), 0);
  long sql_type = -1;
  // Types 516 and 766 both map to 6, so decimals travel as text. The select tests below read them
  // back that way. Type 609 has no mapping and is refused.
  for (auto [type, want] : std::vector<std::pair<long, long>>{{512, 0}, {514, 3}, {516, 6}, {766, 6}}) {
    EXPECT_EQ(adp_sql_define_type_mapping(type, &sql_type), 0);
    EXPECT_EQ(sql_type, want);
  }
  EXPECT_EQ(adp_sql_define_type_mapping(609, &sql_type), ADP_SQL_BAD_COL_TYPE);
}

// A text parsed on a created handle is only kept. It reaches the service once, on execute, even
// though it was parsed twice, the second time as DDL.
TEST_F(AdpSql, PreparedStatementsRunOnlyWhenExecuted) {
  KAdpConnId* con = connect("oracle");
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(con, &stmt), 0);
  ASSERT_EQ(adp_sql_append(con, stmt, "update t set a = 1"), 0);
  ASSERT_EQ(adp_sql_parse(con, stmt), 0);
  ASSERT_EQ(adp_sql_parse_ddl(con, stmt), 0);
  EXPECT_TRUE(ran().empty());
  ASSERT_EQ(adp_sql_execute(con, stmt), 0);
  EXPECT_EQ(ran(), (std::vector<std::string>{"update t set a = 1"}));
  // Without the prepared flag the DDL path runs it at once.
  ASSERT_EQ(adp_sql_parse_ddl_now(con, "drop table %s", "t"), 0);
  EXPECT_EQ(ran().back(), "drop table t");
  ASSERT_EQ(adp_sql_parse_now(con, "select %d", 1), 0);
  // The count stays at two, the update and the drop: parsing the select has run nothing.
  EXPECT_EQ(ran().size(), 2u);
}

TEST_F(AdpSql, BothTheOptionBitAndTheFlagSkipExecution) {
  KAdpConnId* con = connect("oracle");
  struct {
    long option, flag;
    bool runs;
  } cases[] = {{0, 0, true}, {1, 0, true}, {0, 1, true}, {1, 1, false}, {3, 1, false}};
  for (const auto& c : cases) {
    // Clearing the call record before each call makes the count stand for that call alone. A
    // skipped statement also returns 0, so the status cannot tell the two cases apart.
    ds_script::reset();
    ASSERT_EQ(adp_sql_exec_opt_now(con, c.option, c.flag, "delete from t where a = %ld", c.option), 0);
    EXPECT_EQ(ran().size(), c.runs ? 1u : 0u) << c.option << "," << c.flag;
    ds_script::reset();
    ASSERT_EQ(adp_sql_parse_ddl_opt_now(con, c.option, c.flag, "drop table t%ld", c.flag), 0);
    EXPECT_EQ(ran().size(), c.runs ? 1u : 0u) << c.option << "," << c.flag;
  }
}

// The two parts are joined without formatting, so percent signs in them survive. Treated as a
// format, "%s" and "%d" would ask for arguments that are not there.
TEST_F(AdpSql, JoinedTextRunsAsItStands) {
  KAdpConnId* con = connect("oracle");
  ASSERT_EQ(adp_sql_10exec_query(con, "select '100%s' from t ", "where a like '%d'"), 0);
  EXPECT_EQ(ran(), (std::vector<std::string>{"select '100%s' from t where a like '%d'"}));
}

TEST_F(AdpSql, RowsThroughNextrowAndRowcount) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"objid"}, {{cell::l(4)}, {cell::l(6)}}});
  long id = 0;
  // The entry with type -1 ends the column list.
  const adp_sql_col_type cols[] = {{512, 0, &id}, {-1, 0, nullptr}};
  ASSERT_EQ(adp_sql_exec_bind(con, cols, "select objid from t where a = %d", 1), 0);
  std::vector<long> got;
  for (;;) {
    char found = 0;
    // The end of the rows is not an error: the status stays 0 and found becomes 0, so the loop has
    // to test found. Each fetch overwrites id, hence the copy into got.
    ASSERT_EQ(adp_sql_nextrow(con, nullptr, &found), 0);
    if (found == 0) break;
    got.push_back(id);
  }
  EXPECT_EQ(got, (std::vector<long>{4, 6}));
  long count = 0;
  ASSERT_EQ(adp_sql_rowcount(con, &count), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(AdpSql, ColumnsBoundByRecordTypeBeforeTheParse) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"objid", "ratio"}, {{cell::l(4), cell::t("0.5")}, {cell::l(6), cell::t("1.5")}}});
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(con, &stmt), 0);
  ASSERT_EQ(adp_sql_append(con, stmt, "select objid, ratio from t"), 0);
  long id = 0;
  float ratio = 0;
  long sql_long = -1, sql_float = -1;
  // Binding takes the mapped SQL type and not the record type, so 512 and 514 are translated
  // first.
  ASSERT_EQ(adp_sql_define_type_mapping(512, &sql_long), 0);
  ASSERT_EQ(adp_sql_define_type_mapping(514, &sql_float), 0);
  // A null handle binds nothing.
  ASSERT_EQ(adp_sql_bind(con, nullptr, 0, sql_long, 0, &id), 0);
  // Columns are taken in the order of the bind calls: the first gets objid, the second ratio. Had
  // the null handle above bound anything, the order would have shifted.
  ASSERT_EQ(adp_sql_bind(con, stmt, 0, sql_long, 0, &id), 0);
  ASSERT_EQ(adp_sql_bind(con, stmt, 0, sql_float, 0, &ratio), 0);
  ASSERT_EQ(adp_sql_parse_and_bind(con, stmt), 0);
  EXPECT_TRUE(ran().empty());
  ASSERT_EQ(adp_sql_execute(con, stmt), 0);
  std::vector<std::string> got;
  for (;;) {
    char found = 0;
    ASSERT_EQ(adp_sql_nextrow(con, stmt, &found), 0);
    if (found == 0) break;
    got.push_back(std::to_string(id) + "/" + std::to_string(ratio));
  }
  // 0.5 and 1.5 are exact in a float, so their printed forms can be compared as text.
  EXPECT_EQ(got, (std::vector<std::string>{"4/0.500000", "6/1.500000"}));
  adp_sql_free(con, stmt);
  // Without a listed connection nothing is bound.
  KAdpConnId* stray = reinterpret_cast<KAdpConnId*>(&id);
  EXPECT_EQ(adp_sql_bind(stray, stmt, 0, sql_long, 0, &id), ADP_BAD_CONN);
}

TEST_F(AdpSql, AFailedRowIsReportedByNextrow) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"name"}, {{cell::t("too long for four")}}});
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(con, &stmt), 0);
  // Four bytes cannot hold the queued text. Execution still succeeds, and the misfit shows only
  // when the row is fetched.
  char name[4] = "";
  ASSERT_EQ(adp_sql_append(con, stmt, "select name from t"), 0);
  ASSERT_EQ(adp_sql_define(con, KAdpBindCol(name, sizeof name)), 0);
  ASSERT_EQ(adp_sql_execute(con, stmt), 0);
  // Starting at 1 shows that a failed fetch sets found back to 0. The call after it returns 0 with
  // no row, so the error is reported once.
  char found = 1;
  EXPECT_EQ(adp_sql_nextrow(con, stmt, &found), ADP_REC_NO_FIT);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(adp_sql_nextrow(con, stmt, &found), 0);
  EXPECT_EQ(found, 0);
}

TEST_F(AdpSql, ExecAndFetchTellsWhetherARowCame) {
  KAdpConnId* con = connect("oledb");
  ds_script::push_result({{"x"}, {{cell::t("1")}}});
  char found = 0;
  ASSERT_EQ(adp_sql_exec_and_fetch_now(con, &found, "select 1 from t where a = %d", 2), 0);
  EXPECT_EQ(found, 1);
  // The same column with no rows: the call succeeds and only found tells the difference.
  ds_script::push_result({{"x"}, {}});
  ASSERT_EQ(adp_sql_exec_and_fetch_now(con, &found, "select 1 from t where a = %d", 3), 0);
  EXPECT_EQ(found, 0);
}

TEST_F(AdpSql, SelectFillsOneCollectionPerColumn) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"n", "s", "d", "f"},
                          {{cell::l(1), cell::t("one"), cell::t("1.50"), cell::t("0.5")},
                           {cell::l(2), cell::t("two"), cell::t("2.25"), cell::t("1.25")}}});
  utl_ty_col* out = nullptr;
  // The outer collection holds pointers, one for each selected column, and adp_sql_select fills it
  // with the collections it makes.
  ASSERT_EQ(utl_col_make(nullptr, 517, 4, 4, 0, 0, &out), 0);
  const long types[] = {512, 516, 766, 514};
  const long sizes[] = {4, 16, 0, 4};
  ASSERT_EQ(adp_sql_select(con, "select n, s, d, f from t", 4, types, sizes, out), 0);
  long ncols = 0;
  utl_col_num(out, &ncols);
  ASSERT_EQ(ncols, 4);
  utl_ty_col* cols[4] = {};
  for (long i = 0; i < 4; ++i) {
    void* e = nullptr;
    ASSERT_EQ(utl_col_ith(out, i, &e), 0);
    // utl_col_ith gives the address of the slot, and the slot holds the pointer to the column's
    // collection, so one more step is needed.
    cols[i] = *static_cast<utl_ty_col**>(e);
    long n = 0;
    utl_col_num(cols[i], &n);
    EXPECT_EQ(n, 2) << i;
  }
  void* e = nullptr;
  utl_col_ith(cols[0], 1, &e);
  EXPECT_EQ(*static_cast<long*>(e), 2);
  utl_col_ith(cols[1], 0, &e);
  // For a text collection the element address is the text itself, with no further pointer to
  // follow.
  EXPECT_STREQ(static_cast<char*>(e), "one");
  utl_col_ith(cols[2], 1, &e);
  EXPECT_STREQ(static_cast<char*>(e), "2.25");
  utl_col_ith(cols[3], 1, &e);
  EXPECT_EQ(*static_cast<float*>(e), 1.25f);
  // The column collections are freed one by one before the outer one, through the pointers copied
  // out earlier.
  for (utl_ty_col* c : cols) utl_col_free(nullptr, c);
  utl_col_free(nullptr, out);
}

TEST_F(AdpSql, SelectKeepsWholeTextsOfEveryLength) {
  // Texts and decimals longer than a pointer come back whole, in a text
  // collection made with or without its own string pool. A text collection
  // copies its texts by the type's length procedure, which the session's
  // start installs (without it, type 516 is a bare pointer slot).
  ASSERT_EQ(cmn_meth_install_all(), 0);
  // Lengths 7, 8 and 9 lie around the size of an eight-byte pointer, and the last text, 203
  // characters, still fits the column size of 255 given below.
  const std::string texts[] = {"a", "seven77", "eight888", "nine99999", std::string(200, 'y') + "end"};
  std::vector<std::vector<cell>> rows;
  for (const auto& t : texts) rows.push_back({cell::t(t), cell::t("12345678.25")});
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"s", "d"}, rows});
  utl_ty_col* out = nullptr;
  ASSERT_EQ(utl_col_make(nullptr, 517, 2, 2, 0, 0, &out), 0);
  const long types[] = {516, 766};
  const long sizes[] = {255, 0};
  ASSERT_EQ(adp_sql_select(con, "select s, d from t", 2, types, sizes, out), 0);
  utl_ty_col* cols[2] = {};
  for (long i = 0; i < 2; ++i) {
    void* e = nullptr;
    ASSERT_EQ(utl_col_ith(out, i, &e), 0);
    cols[i] = *static_cast<utl_ty_col**>(e);
  }
  // The same texts are pushed directly into a pooled collection, so both ways of storing them are
  // compared row by row.
  utl_ty_col* pooled = nullptr;
  ASSERT_EQ(utl_col_make(nullptr, 516, 2, 2, 0, UTL_COL_OPT_POOL, &pooled), 0);
  for (const auto& t : texts) ASSERT_EQ(utl_col_push(pooled, t.c_str(), nullptr), 0);
  for (long r = 0; r < static_cast<long>(std::size(texts)); ++r) {
    void* e = nullptr;
    ASSERT_EQ(utl_col_ith(cols[0], r, &e), 0);
    EXPECT_STREQ(static_cast<char*>(e), texts[r].c_str());
    ASSERT_EQ(utl_col_ith(cols[1], r, &e), 0);
    EXPECT_STREQ(static_cast<char*>(e), "12345678.25");
    ASSERT_EQ(utl_col_ith(pooled, r, &e), 0);
    EXPECT_STREQ(static_cast<char*>(e), texts[r].c_str());
  }
  for (utl_ty_col* c : {cols[0], cols[1], pooled, out}) utl_col_free(nullptr, c);
}

// The failures fall on runs 1, 3 and 6, so the gap grows by one each time. The flag read after
// each run agrees with that run's status.
TEST_F(AdpSql, FaultInjectionFailsEverLaterExecutions) {
  KAdpConnId* con = connect("oracle");
  ASSERT_EQ(adp_db_reset_fail_num(), 0);
  std::vector<long> results, fired;
  for (int i = 0; i < 7; ++i) {
    results.push_back(adp_sql_exec_query(con, "update t set a = %d", i));
    fired.push_back(adp_db_test_fired());
  }
  EXPECT_EQ(results, (std::vector<long>{1, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(fired, results);
  // The failure is reported in spite of the statement having reached the service, so a failed
  // status here does not mean that nothing was run.
  EXPECT_EQ(ran().size(), 7u);  // every statement ran
  ASSERT_EQ(adp_db_disable_fail_mode(), 0);
  EXPECT_EQ(adp_sql_exec_query(con, "update t set a = 9"), 0);
  EXPECT_EQ(adp_db_test_fired(), 0);
}

TEST_F(AdpSql, PingNeedsAHeaderRow) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"site_id"}, {}});
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_sql_ping(con, nullptr), ADP_SQL_NO_HEADER);
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_SQL_NO_HEADER}));
  ds_script::push_result({{"site_id"}, {{cell::l(1)}}});
  EXPECT_EQ(adp_sql_ping(con, nullptr), 0);
  EXPECT_EQ(ds_script::calls().back(), "ExecQuery select site_id from adp_db_header");
  // The number 3 picks the third ExecQuery. The two pings before used one each, so the fault meets
  // the next ping.
  ds_script::fail({"ExecQuery", 3, 0x8B0014F, "lost", "ping"});
  EXPECT_NE(adp_sql_ping(con, nullptr), 0);
}

// The callback captures nothing and reaches its list through this function. The list lives as long
// as the process, so the test clears it first.
std::vector<std::pair<std::string, long>>& debugger_lines() {
  static std::vector<std::pair<std::string, long>> lines;
  return lines;
}

TEST_F(AdpSql, PrintGoesToTheDebuggerAndTheStream) {
  debugger_lines().clear();
  adp_sql_install_debugger_log_cb([](const char* text, long flag) { debugger_lines().emplace_back(text, flag); });
  KAdpConnId* con = connect("oracle");
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(con, &stmt), 0);
  *static_cast<KAdpSqlBatch*>(stmt) << "select 1" << KAdpSqlBatch::kEndStmt << "select 2";
  FILE* f = std::tmpfile();
  ASSERT_EQ(adp_sql_print(con, stmt, f), 0);
  // C requires repositioning between writing to a stream and reading from it, and the read has to
  // start at the beginning.
  std::rewind(f);
  char buf[64] = "";
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "select 1\nselect 2\n");
  // The stream gets both statements, each with a line end, but the debugger gets only the current
  // one, "select 2".
  ASSERT_EQ(debugger_lines().size(), 1u);
  EXPECT_EQ(debugger_lines()[0], (std::pair<std::string, long>{"select 2", 0}));
  // The callback is installed for the process, so it is taken out again before other tests print.
  adp_sql_install_debugger_log_cb(nullptr);
}

TEST_F(AdpSql, QueuedStatementRecordAndTheSqlServerBatch) {
  KAdpConnId* con = connect("oledb");
  void* rec = nullptr;
  ASSERT_EQ(adp_sql_batch_create(con, &rec), 0);
  char more = 1;
  ASSERT_EQ(adp_sql_get_result(con, rec, &more), 0);
  // An empty collection in the record means no more results. The pointer inserted next only fills
  // a slot, which is enough to turn the answer to 1.
  EXPECT_EQ(more, 0);
  void* p = &more;
  utl_col_insert(static_cast<adp_ty_sql_id*>(rec)->col, &p, nullptr);
  ASSERT_EQ(adp_sql_get_result(con, rec, &more), 0);
  EXPECT_EQ(more, 1);
  ASSERT_EQ(adp_sql_batch_free(con, rec), 0);
  // Freeing releases the collection and sets the field to null, but the record itself can still be
  // read.
  EXPECT_EQ(static_cast<adp_ty_sql_id*>(rec)->col, nullptr);

  auto* ms = dynamic_cast<KAdpMssqlOperation*>(con->GetDbOperation());
  ASSERT_NE(ms, nullptr);
  // A leftover entry, put there to show that starting a batch empties the list. The null id column
  // added further down does the same for the end of the batch.
  ms->GetBatchTypes().Add(10);
  ASSERT_EQ(adp_sql_batch_start(con), 0);
  // The operation borrows the connection's batch 0 and has none of its own, so text added through
  // either one lands in the same place.
  EXPECT_EQ(ms->GetBatch(), con->GetSqlBatch(0));
  EXPECT_EQ(ms->GetBatchTypes().GetSize(), 0);
  *ms->GetBatch() << "select 1";
  ms->GetBatchIdCols().Add(nullptr);
  ASSERT_EQ(ms->BatchTerminate(), 0);
  EXPECT_EQ(ms->GetBatch(), nullptr);
  EXPECT_EQ(ms->GetBatchIdCols().GetSize(), 0);
  // Ending the batch also leaves no statements in the connection's batch, so the next user starts
  // with an empty one.
  EXPECT_EQ(con->GetSqlBatch(0)->GetStmtCount(), 0);
  // A failing open passes its status on.
  KAdpMssqlOperation loose(nullptr);
  EXPECT_EQ(loose.BatchInitialize(nullptr), ADP_BAD_CONN);
  EXPECT_EQ(loose.GetBatch(), nullptr);
}

TEST_F(AdpSql, StubsAndCounters) {
  KAdpConnId* con = connect("oracle");
  // These calls have nothing to do in this state, yet callers test their status, so each must
  // return 0. Freeing a null handle is among them.
  for (long st : {adp_sql_free(con, nullptr), adp_sql_cancel(con), adp_sql_cancel_all(con, 1), adp_sql_result(),
                  adp_sql_result_batch(con), adp_sql_set_client_charset(),
                  adp_sql_get_default_charset(con, nullptr), adp_sql_get_perf_flag(con), adp_sql_dbstrlen(con),
                  adp_sql_multi_select(con), adp_sql_dont_execute(con)}) {
    EXPECT_EQ(st, 0);
  }
  EXPECT_EQ(adp_sql_set_num_execs(12), 0);
  EXPECT_EQ(adp_sql_get_num_execs(), 12);
  adp_ty_sql_id id{};
  ASSERT_EQ(adp_sql_id_init(&id), 0);
  EXPECT_EQ(id.state, 2);
  ASSERT_EQ(utl_col_make(nullptr, 512, 2, 2, 0, 0, &id.col), 0);
  // Moved away from 2 so that the check below shows that cleaning restores the initial state as
  // well as freeing the collection.
  id.state = 0;
  ASSERT_EQ(adp_sql_id_clean(&id), 0);
  EXPECT_EQ(id.col, nullptr);
  EXPECT_EQ(id.state, 2);
  EXPECT_EQ(adp_sql_id_clean(nullptr), 0);
}

}  // namespace
