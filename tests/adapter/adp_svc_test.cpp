// The connection on the scripted data service: loading and its failures,
// forwarding (arguments, the caller's records and results, refusal without
// a service), the exception boundary, release and reconnect, and the server
// time.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_sql_log.h"
#include "core/osl/osl_sys_cfg.h"
#include "platform/dataservice/ds_script.h"

namespace {

// Runs a connection object against the scripted data service. A test makes its connection through
// the fixture's connect, scripts results or failures in ds_script, calls a connection method and
// compares the returned code, the alerts and the service calls that were recorded. The recorded
// calls and the alert list outlive a single step, so a test that wants to see just its own calls
// resets the script after connecting, which itself records "Create" and "Connect sa secret", and
// clears the alerts right before the call it checks. With false as its second argument, connect
// leaves the connection without a service, which the load, refusal and login tests start from.
class AdpService : public adp_test {};

TEST_F(AdpService, LoadsTheServiceByItsTableName) {
  KAdpConnId* con = connect("oracle");
  EXPECT_NE(con->GetDataService(), nullptr);
  EXPECT_NE(con->GetLibraryHandle(), nullptr);
  EXPECT_TRUE(con->GetConfig().HasFactory());
  // The order is part of the check: the service must be created before the login can be handed to
  // it.
  EXPECT_EQ(ds_script::calls().at(0), "Create");
  EXPECT_EQ(ds_script::calls().at(1), "Connect sa secret");
  EXPECT_EQ(ds_script::live(), 1);
  EXPECT_TRUE(core_alert_codes().empty());
}

TEST_F(AdpService, LoadFailuresBecomeAlerts) {
  // Both libraries must leave the same state behind: no service, no factory and ADP_DB_ERROR as
  // the first alert, so a caller handles them alike.
  for (const std::string& dll : {adp_missing_dll(), adp_nofactory_dll()}) {
    SCOPED_TRACE(dll);
    cmn_alrt_clear(nullptr);
    KAdpConnId* con = connect("oracle", false);
    // The name is replaced before LoadDataService because the load takes the library from the
    // configuration; connect was told not to load, so the fixture's own library is not in use yet.
    con->GetConfig().SetPOrbDllName(4, dll.c_str());
    EXPECT_EQ(con->LoadDataService(), ADP_DB_ERROR);
    EXPECT_EQ(con->GetDataService(), nullptr);
    EXPECT_FALSE(con->GetConfig().HasFactory());
    ASSERT_FALSE(core_alert_codes().empty());
    EXPECT_EQ(core_alert_codes().front(), ADP_DB_ERROR);
    // Without a service the forwarders refuse.
    cmn_alrt_clear(nullptr);
    // The alerts of the failed load were cleared above, so the exact comparison shows that a
    // refused call adds one alert and no second one.
    EXPECT_EQ(con->BeginTransaction(), DBS_SERVER_CONNECTION_FAIL);
    EXPECT_EQ(core_alert_codes(), std::vector<long>{DBS_SERVER_CONNECTION_FAIL});
  }
}

TEST_F(AdpService, ReleaseAndReConnect) {
  KAdpConnId* con = connect("oracle");
  EXPECT_EQ(con->Release(), 0);
  EXPECT_EQ(con->GetDataService(), nullptr);
  EXPECT_EQ(ds_script::live(), 0);
  EXPECT_EQ(con->Release(), 0);  // nothing to release
  // Drops the calls recorded by connect, so the list below holds what ReConnect alone caused.
  ds_script::reset();
  // ReConnect takes no arguments, yet the service gets "sa secret" again: the connection keeps the
  // login of its first connect across Release.
  EXPECT_EQ(con->ReConnect(), 0);
  EXPECT_NE(con->GetDataService(), nullptr);
  EXPECT_EQ(ds_script::calls(), (std::vector<std::string>{"Create", "Connect sa secret"}));
  EXPECT_EQ(con->ReConnect(), 0);  // a service is there: nothing
  // Still the two calls of the first ReConnect, so the second one neither created a service nor
  // logged in again.
  EXPECT_EQ(ds_script::calls().size(), 2u);
}

TEST_F(AdpService, ForwardersPassTheirArguments) {
  KAdpConnId* con = connect("oledb");
  ds_script::reset();
  KAdpUtlRecord rec;
  KCLASSIC::tagPpmStats stats;
  long rows = -1;
  // The record of this call reads "MoveRowset 5 0": the 5 passed here is in it, the 7 is not.
  EXPECT_EQ(con->MoveRowset(rec, 5, 7), 0);
  EXPECT_EQ(con->BeginTransaction(), 0);
  // Two different argument pairs are sent; a forwarder that swapped them would record
  // "EndTransaction 1 0" for the second one.
  EXPECT_EQ(con->EndTransaction(1, 1), 0);
  EXPECT_EQ(con->EndTransaction(0, 1), 0);
  EXPECT_EQ(con->ExecDmlStmt(&stats, "delete from t", &rows), 0);
  EXPECT_EQ(con->ExecDmlStmt(&stats, "", &rows), 0);  // empty: runs as nothing
  EXPECT_EQ(con->EndBatch(), 0);
  EXPECT_EQ(con->ExecProc(rec, "csp_x", 3), 0);
  // Seven records stand for the eight calls above: the empty statement returned 0 without reaching
  // the service.
  EXPECT_EQ(ds_script::calls(),
            (std::vector<std::string>{"MoveRowset 5 0", "BeginTransaction", "EndTransaction 1 1",
                                      "EndTransaction 0 1", "ExecStatement delete from t", "EndBatch",
                                      "ExecProc csp_x 3"}));
}

// What the service does with a batch, ids and procedures is its own (the
// scripted service's suite); here the connection hands the caller's
// statements, bind values and records to the service and gives back what
// the service puts in them.
TEST_F(AdpService, ForwardersHandOverTheCallersObjectsAndResults) {
  KAdpConnId* con = connect("oracle");
  ds_script::reset();
  // Results are used up in the order they are pushed: the two-row set goes to FetchNextSet, the
  // one-row set to ExecSelectStmt further down. The batch's second statement is not fetched, so no
  // result is scripted for it.
  ds_script::push_result(ds_script::result{{"n"}, {{ds_script::cell::l(8)}, {ds_script::cell::l(9)}}, -1});
  ds_script::push_result(ds_script::result{{"m"}, {{ds_script::cell::t("row")}}, -1});
  ds_script::push_ids({301});
  ds_script::set_proc_outputs({{0, "out"}});
  KCLASSIC::KStringArray statements;
  statements.Add("select n from t");
  statements.Add("select n from u");
  KAdpUtlRecord binds;
  binds.SetColType(0, 0, "v", 0);
  binds.SetLong(0, 0, 42);
  KCLASSIC::tagPpmStats stats;
  EXPECT_EQ(con->StartBatch(&statements, &binds, &stats), 0);
  EXPECT_STREQ(con->GetLastSql(), "select n from u");  // the batch's last statement

  long rows = -1;
  // The set is read in a fixed order. FetchNextSet gives the row count, 2, then SetBindInfo and
  // MoveRowset take the same record, and after them the record holds both rows.
  EXPECT_EQ(con->FetchNextSet(0, rows), 0);
  EXPECT_EQ(rows, 2);
  KAdpUtlRecord result;
  EXPECT_EQ(con->SetBindInfo(result), 0);
  EXPECT_EQ(con->MoveRowset(result, 0, 0), 0);
  long n = 0;
  ASSERT_EQ(result.GetRows(), 2);
  // Row 1 is the second row, so the value is 9; a record filled with the first row alone would
  // fail here.
  EXPECT_EQ(result.GetDataValue(1, 0, n), 0);
  EXPECT_EQ(n, 9);

  KAdpUtlRecord query;
  EXPECT_EQ(con->ExecSelectStmt(&stats, "select m from v", query), 0);
  // The query has replaced the batch's last statement as the connection's last SQL.
  EXPECT_STREQ(con->GetLastSql(), "select m from v");
  const char* text = nullptr;
  ASSERT_EQ(query.GetRows(), 1);
  EXPECT_EQ(query.GetDataValue(0, 0, &text, nullptr), 0);
  EXPECT_STREQ(text, "row");

  KAdpUtlRecord ids;
  ids.SetColType(0, 0, "objid", 0);
  // The zero is a placeholder in the caller's record: GenerateObjidValues overwrites it with 301,
  // the id queued by push_ids.
  ids.SetLong(0, 0, 0);
  EXPECT_EQ(con->GenerateObjidValues(ids), 0);
  EXPECT_EQ(ids.GetDataValue(0, 0, n), 0);
  EXPECT_EQ(n, 301);
  KAdpUtlRecord params;
  params.SetColType(0, 0, "result", 7);
  // The empty string is overwritten by the procedure's scripted output for parameter 0, so "out"
  // below can come from nowhere but the service.
  params.SetString(0, 0, "");
  EXPECT_EQ(con->ExecProc(params, "csp_y", 1), 0);
  EXPECT_EQ(params.GetDataValue(0, 0, &text, nullptr), 0);
  EXPECT_STREQ(text, "out");
  EXPECT_EQ(ds_script::calls(),
            (std::vector<std::string>{"StartBatch 2", "Statement select n from t", "Statement select n from u",
                                      "Bind 0,0=42", "FetchNextSet select n from t", "SetBindInfo 0",
                                      "MoveRowset 0 0", "ExecQuery select m from v", "GenerateObjids 1",
                                      "ExecProc csp_y 1"}));
}

// Every forwarder refuses, with the connection alert, when no service is
// loaded, and leaves the caller's objects as they were.
TEST_F(AdpService, EveryForwarderRefusesWithoutAService) {
  // No service is loaded, so the calls below have nothing to forward to.
  KAdpConnId* con = connect("oracle", false);
  KAdpUtlRecord rec;
  KCLASSIC::KStringArray statements;
  statements.Add("select 1");
  KCLASSIC::tagPpmStats stats;
  long rows = 5;
  // The lambdas capture by reference, so the calls share one rec and one rows, and the checks
  // after the loop cover what the whole series did to them. A new forwarder is covered by adding a
  // line here.
  const std::vector<std::pair<const char*, std::function<long()>>> calls = {
      {"Connect", [&] { return con->Connect("sa", "secret", nullptr); }},
      {"StartBatch", [&] { return con->StartBatch(&statements, nullptr, &stats); }},
      {"EndBatch", [&] { return con->EndBatch(); }},
      {"BeginTransaction", [&] { return con->BeginTransaction(); }},
      {"EndTransaction", [&] { return con->EndTransaction(1, 0); }},
      {"SetBindInfo", [&] { return con->SetBindInfo(rec); }},
      {"FetchNextSet", [&] { return con->FetchNextSet(0, rows); }},
      {"MoveRowset", [&] { return con->MoveRowset(rec, 0, 0); }},
      {"ExecSelectStmt", [&] { return con->ExecSelectStmt(&stats, "select 1", rec); }},
      {"ExecDmlStmt", [&] { return con->ExecDmlStmt(&stats, "delete from t", &rows); }},
      {"GenerateObjidValues", [&] { return con->GenerateObjidValues(rec); }},
      {"ExecProc", [&] { return con->ExecProc(rec, "csp_x", 0); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // Without this the list would grow from call to call and the comparison with a single alert
    // would fail at the second one.
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(call(), DBS_SERVER_CONNECTION_FAIL);
    EXPECT_EQ(core_alert_codes(), std::vector<long>{DBS_SERVER_CONNECTION_FAIL});
  }
  // rows began at 5 and not at 0, so a forwarder that reset the count before refusing would show.
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(rec.GetRows(), 0);
  // The refusal happens in the connection itself; the service saw none of the calls.
  EXPECT_TRUE(ds_script::calls().empty());
}

TEST_F(AdpService, FailureAtTheChosenCallBecomesItsCode) {
  struct row {
    const char* call;
    long number;
    long code;
    size_t alerts;  // "Database Error" first, then the mapped alert (none more on Oracle for 0x600036)
    long last;      // the last alert pushed
  } rows[] = {
      {"ExecStatement", 0x8B0014E, DBS_DEADLOCK, 2, DBS_DEADLOCK},
      {"FetchNextSet", 0x8B0013B, DBS_SERVER_CONNECTION_FAIL, 2, DBS_SERVER_CONNECTION_FAIL},
      {"ExecQuery", 0x8B00134, ADP_SQL_NEXTROW_FAIL, 2, ADP_SQL_NEXTROW_FAIL},
      {"BeginTransaction", 0x8B00140, ADP_DB_ERROR, 1, ADP_DB_ERROR},
      {"ExecStatement", 0x8B0014F, DBS_NOT_UNIQUE, 2, ADP_NOT_UNIQUE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.call);
    KAdpConnId* con = connect("oracle");
    ds_script::reset();
    // The 2 lets the first call pass and makes the second fail. The same constraint text goes with
    // every row, so the number decides: the two ExecStatement rows differ in nothing else, and
    // 0x8B0014E becomes DBS_DEADLOCK while 0x8B0014F becomes DBS_NOT_UNIQUE.
    ds_script::fail({r.call, 2, r.number, "ORA-00001: unique constraint (SA.CONTACT_OBJINDEX) violated",
                     "description", false});
    KCLASSIC::tagPpmStats stats;
    KAdpUtlRecord rec;
    KCLASSIC::KStringArray statements;
    statements.Add("select 1");
    statements.Add("select 2");
    long rows_out = 0;
    // Maps the service's call name to the connection method that leads to it, as the two differ:
    // ExecStatement is reached through ExecDmlStmt, ExecQuery through ExecSelectStmt. A name
    // without a branch ends in BeginTransaction, so a new row with another call needs its own line
    // here.
    auto run = [&]() -> long {
      std::string call = r.call;
      if (call == "ExecStatement") return con->ExecDmlStmt(&stats, "insert", &rows_out);
      if (call == "FetchNextSet") return con->FetchNextSet(0, rows_out);
      if (call == "ExecQuery") return con->ExecSelectStmt(&stats, "select", rec);
      return con->BeginTransaction();
    };
    // The fetching row alone starts a batch, and does so before the alerts are cleared, so nothing
    // from StartBatch is counted below.
    if (std::string(r.call) == "FetchNextSet") con->StartBatch(&statements, nullptr, &stats);
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(run(), 0);  // the first call passes
    EXPECT_EQ(run(), r.code);
    // The passing first call adds nothing, so the count belongs to the failure. With one alert, as
    // for BeginTransaction, front and back are the same ADP_DB_ERROR.
    ASSERT_EQ(core_alert_codes().size(), r.alerts);
    EXPECT_EQ(core_alert_codes().front(), ADP_DB_ERROR);
    EXPECT_EQ(core_alert_codes().back(), r.last);
    EXPECT_EQ(run(), 0);  // only the chosen call fails
  }
}

TEST_F(AdpService, AnExceptionThatIsNoKErr) {
  KAdpConnId* con = connect("oracle");
  // The true at the end makes the service fail with an exception other than KErr. No service
  // number can be mapped then, so the result is the general ADP_DB_ERROR with a single alert.
  ds_script::fail({"ExecStatement", 1, 0, "bad alloc", "", true});
  KCLASSIC::tagPpmStats stats;
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(con->ExecDmlStmt(&stats, "insert", nullptr), ADP_DB_ERROR);
  ASSERT_EQ(core_alert_codes(), std::vector<long>{ADP_DB_ERROR});
  // The alert and the log word the failure differently: "Memory Exception" is what the alert says,
  // "Memory CException : " is what goes to server.log.
  EXPECT_NE(core_alert_texts()[0].find("Memory Exception"), std::string::npos);
  EXPECT_NE(file_text("server.log").find("Memory CException : "), std::string::npos);
}

TEST_F(AdpService, ServerTimeThroughThePhraseAndTheDialect) {
  for (const char* driver : {"oracle", "oledb"}) {
    SCOPED_TRACE(driver);
    KAdpConnId* con = connect(driver);
    // 5 March 2004 14:07:09 as an OLE date.
    ds_script::set_server_time(38051.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0);
    clktime t{};
    EXPECT_EQ(con->GetDbSvrTime(&t), 0);
    clk_ty_cmp cmp{};
    ASSERT_EQ(clk_time_to_cmp_adj(0, &t, &cmp), 0);
    EXPECT_EQ(cmp.year, 2004);
    // Months count from 0 and days from 1, so 5 March reads as month 2, day 5.
    EXPECT_EQ(cmp.month, 2);
    EXPECT_EQ(cmp.day, 5);
    EXPECT_EQ(cmp.hour, 14);
    EXPECT_EQ(cmp.minute, 7);
    // The time is 50829 seconds into the day (14 * 3600 + 7 * 60 + 9) and travels as a
    // floating-point fraction of a day, so a second lost in the conversion would show here as 8.
    EXPECT_EQ(cmp.second, 9);
  }
}

TEST_F(AdpService, DestroyingClearsOnlyItsOwnCurrentness) {
  KAdpConnId* a = connect("oracle");
  KAdpConnId* b = connect("oracle");
  // The connection made last is the current one.
  EXPECT_EQ(adp_db_get_conn(), b);
  // Taken off the fixture's list before the delete, so the list keeps no pointer to a connection
  // that is gone.
  conns_.erase(conns_.begin());
  delete a;
  // The deleted connection was not the current one, so b stays current; it is also the whole list
  // now, with no successor.
  EXPECT_EQ(adp_db_get_conn(), b);
  EXPECT_EQ(adp_db_list_head(), b);
  EXPECT_EQ(b->GetNext(), nullptr);
  conns_.clear();
  delete b;
  // Deleting the current connection leaves none current, rather than a pointer to the deleted
  // object.
  EXPECT_EQ(adp_db_get_conn(), nullptr);
  EXPECT_EQ(adp_db_list_head(), nullptr);
  EXPECT_EQ(ds_script::live(), 0);
}

TEST_F(AdpService, LoadingAndRoundTripsAreTraced) {
  FILE* log = std::fopen("sql.log", "w");
  ASSERT_NE(log, nullptr);
  // The log is set before connect because loading the library is traced too and has to be the
  // first entry.
  adp_sql_log_sql(log);
  KAdpConnId* con = connect("oracle");
  ds_script::push_result(ds_script::result{{"n"}, {{ds_script::cell::l(1)}}, -1});
  KCLASSIC::KStringArray statements;
  statements.Add("select n from t where x = :B1");
  KAdpUtlRecord binds;
  binds.SetColType(0, 0, "x", 7);
  binds.SetString(0, 0, "abc");
  KCLASSIC::tagPpmStats stats;
  long rows = 0;
  con->StartBatch(&statements, &binds, &stats);
  con->FetchNextSet(0, rows);
  con->BeginTransaction();
  // The log is taken away from the adapter before the stream is closed, so nothing later can write
  // to a closed file. The close also flushes the text that is read back below.
  adp_sql_log_sql(nullptr);
  std::fclose(log);
  // The whole text is compared, so the order of the calls above fixes the order of the entries:
  // the loaded library, the batch's statement with its bind value, and the transaction at the end.
  EXPECT_EQ(file_text("sql.log"), "--POrb Subsystem\n" + adp_script_dll() +
                                      "\n"
                                      "----------BEGIN ROUND TRIP----------\nselect n from t where x = :B1\n\n"
                                      "----Bind Variables: 0,0=abc\n"
                                      "----select n from t where x = :B1\n----------END ROUND TRIP----------\n\n"
                                      "--*** Begin Transaction ***\n");
}

TEST_F(AdpService, WindowsAuthenticationOnSqlServerOnly) {
  osl_sys_set_config_string("win_authentication", "true", 0);
  KAdpConnId* ms = connect("oledb");
  KAdpConnId* ora = connect("oracle");
  // The setting is emptied before the checks. The 1 below therefore comes from what the connection
  // took over when it was made, and later tests do not inherit the setting.
  osl_sys_set_config_string("win_authentication", "", 0);
  EXPECT_EQ(ms->GetConfig().GetWinAuthentication(), 1);
  EXPECT_EQ(ora->GetConfig().GetWinAuthentication(), 0);
}

TEST_F(AdpService, LoginFailuresOfTheService) {
  const struct {
    const char* driver;
    long number;
    long alert;
    const char* text;
  } rows[] = {
      {"oledb", 0x8B0017E, ADP_NO_SUCH_SERVER, "Can not login to the database server, SQL Server 'crmsrv'\n"},
      {"oracle", 0x8B00181, ADP_NO_SUCH_SERVER, "Can not login to the Oracle Server, 'crmsrv'\n"},
      {"oracle", 0x8B0017D, ADP_PASSWD_FAIL, "password"},
      {"oracle", 0x8B00183, ADP_SEQUENCE, "sequence"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.number);
    KAdpConnId* con = connect(r.driver, false);
    // Loading and login are separate steps here, so that the failure can be scripted between them;
    // the load itself has to succeed.
    ASSERT_EQ(con->LoadDataService(), 0);
    ds_script::reset();
    ds_script::fail({"Connect", 1, r.number, "login refused", "login refused", false});
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(con->Connect("sa", "bad", nullptr), ADP_DB_ERROR);
    // An unreachable server: the server's reason under the login's failure,
    // which names the server whole.
    const bool reason = r.alert == ADP_NO_SUCH_SERVER;
    // Connect returns ADP_DB_ERROR in all four rows, so the alerts alone tell the causes apart:
    // two for an unreachable server (0x8B0017E on SQL Server, 0x8B00181 on Oracle), one for the
    // password and the sequence rows.
    const std::vector<long> codes = reason ? std::vector<long>{ADP_DB_ERROR, r.alert} : std::vector<long>{r.alert};
    ASSERT_EQ(core_alert_codes(), codes);
    EXPECT_NE(core_alert_texts().back().find(r.text), std::string::npos) << core_alert_texts().back();
    if (reason) {
      EXPECT_NE(core_alert_texts()[0].find("login refused"), std::string::npos) << core_alert_texts()[0];
    }
  }
}

TEST_F(AdpService, WithoutADialectTheServerTimeIsRefused) {
  // This driver name has no dialect, so GetDbOperation gives null and there is no phrase to ask
  // the server time with.
  KAdpConnId* con = connect("quill");
  EXPECT_EQ(con->GetDbOperation(), nullptr);
  // A start value other than zero shows below that the refused call left the caller's time alone.
  clktime t{5, 5};
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(con->GetDbSvrTime(&t), ADP_DB_ERROR);
  EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_DB_ERROR});
  EXPECT_EQ(t.day, 5);
  KAdpConnId bare;  // base configuration, no dialect, no service
  EXPECT_EQ(bare.GetDbOperation(), nullptr);
  EXPECT_EQ(bare.GetDataService(), nullptr);
  EXPECT_STREQ(bare.GetConfig().GetPropertyStr(adp_cfg::kLibraryName), "");
}

TEST_F(AdpService, ProcessErrorGivesTheNumber) {
  KAdpConnId* con = connect("oracle", false);
  KCLASSIC::KErr err(0x8B0012D, "x");
  err.m_strText2 = "KAdpSqlBatch::Exec";
  // ProcessError hands back the error's own number; the mapping to adapter codes, such as
  // 0x8B0014E to DBS_DEADLOCK, is not seen in its result.
  EXPECT_EQ(con->ProcessError(&err), 0x8B0012D);
}

}  // namespace
