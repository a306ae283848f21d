// Sessions and the database header on SQL Server, through the scripted
// service: the exact texts of the session set-up, "use", the database
// options and the header read and write, and the current connection after
// failures. A connection of the "oledb" driver is allocated and pointed at
// the scripted service, then connected.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_sys_cfg.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;

// Drives the session and header functions against a scripted data service and compares the
// recorded call texts with what SQL Server should have been sent. A test logs in through login(),
// which allocates a connection, points it at the scripted library and only then connects. Answers
// are queued with push_result before the call that consumes them, and sent() is read afterwards.
// The driver name, the connection list, the current connection and the script's call record are
// shared by the whole process, so set-up and tear-down put the driver and connections back around
// each test.
class AdpSess : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    adp_db_set_db_driver("oledb");
  }
  void TearDown() override {
    adp_db_term();
    adp_test::TearDown();
  }
  // What the server was sent: the texts of statements and queries.
  static std::vector<std::string> sent() {
    std::vector<std::string> out;
    // Only a match at position 0 counts, so "Statement " does not also pick up an "ExecStatement "
    // call, and one call adds at most one text. The order of the calls is kept, which lets tests
    // compare the last few entries.
    for (const std::string& c : ds_script::calls()) {
      for (const char* p : {"Statement ", "ExecStatement ", "ExecQuery "})
        if (c.rfind(p, 0) == 0) out.push_back(c.substr(std::string(p).size()));
    }
    return out;
  }
  static bool sent_has(const std::string& text) {
    for (const std::string& s : sent())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // A listed connection of the driver on the scripted service (not current).
  static KAdpConnId* allocate() {
    KAdpConnId* cid = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer. Callers therefore check for null themselves.
    EXPECT_EQ(adp_db_alloc_conn("crmsrv", "sa", "crmapp", &cid, 0), 0);
    if (cid == nullptr) return nullptr;
    KAdpConfig& cfg = cid->GetConfig();
    // This has to happen between allocation and connect. A plain adp_db_login leaves no room for
    // it, which is why the tests below that call it directly end in ADP_LOAD_FAIL.
    cfg.SetPOrbDllName(cfg.GetPropertyLong(adp_cfg::kLibraryId), adp_script_dll().c_str());
    return cid;
  }
  static KAdpConnId* login(const char* password = "pw") {
    KAdpConnId* cid = allocate();
    EXPECT_EQ(adp_db_connect("crmsrv", "sa", password, "crmapp", 0, &cid, 0), 0);
    return cid;
  }
  // One header row: name, dates as SQL Server text, numbers.
  static ds_script::result header_row(long flags) {
    // Sixteen columns, each date being the same 19-character text. The value lengths matter to
    // HeaderReadAndWrite, which finds them again in the change row.
    ds_script::result r;
    r.columns = {"db_name", "create_date", "last_full_backup", "last_incr_backup", "up_since", "last_modify",
                 "site_id", "db_rev", "schema_rev", "gmt_diff", "cust_schema_rev", "flags", "orbisan_schema_date",
                 "cust_schema_date", "site_id_offline", "cust_int_sch_rev"};
    const cell d = cell::t("2004-03-05 14:07:09");
    r.rows = {{cell::t("crm"), d, d, d, d, d, cell::l(3), cell::l(15), cell::l(61), cell::l(-3600), cell::t("c1"),
               cell::l(flags), d, d, cell::l(0), cell::l(4)}};
    return r;
  }
};

// Follows one connection through login, open, close, reconnect and logout, checking after each
// stage both the texts sent and which connection is current and listed.
TEST_F(AdpSess, LoginSetsUpTheSessionAndOpenRunsUse) {
  KAdpConnId* cid = login();
  ASSERT_NE(cid, nullptr);
  EXPECT_EQ(adp_db_get_conn(), cid);
  EXPECT_EQ(adp_db_list_head(), cid);
  EXPECT_STREQ(cid->GetAppName(), "crmapp");
  EXPECT_EQ(ds_script::count("Connect sa pw"), 1);
  EXPECT_EQ(sent(), (std::vector<std::string>{" set dateformat mdy"}));
  ASSERT_EQ(adp_db_open(cid, "crm"), 0);
  ASSERT_EQ(adp_db_open(cid, "crm"), 0);  // already open: nothing sent
  EXPECT_EQ(sent(), (std::vector<std::string>{" set dateformat mdy", "use crm"}));
  EXPECT_STREQ(static_cast<const char*>(cid->GetConfig().GetPropertyStr(adp_cfg::kDatabase)),
               "crm");
  // Closing first is what makes the next open send something, since opening a database that is
  // already open sends nothing.
  ASSERT_EQ(adp_db_close(cid), 0);
  ASSERT_EQ(adp_db_open(cid, ""), 0);  // an empty name still runs "use"
  EXPECT_EQ(sent().back(), "use ");
  // Fast reconnect reuses the connection: a new session opens the database.
  ds_script::reset();
  // Answers are handed out in the order they are queued, so these three must follow the order of
  // the statements the reconnect sends.
  ds_script::push_result({});  // the set-up
  ds_script::push_result({});  // "use"
  ds_script::push_result({{"site_id"}, {{cell::l(0)}}});  // the connection check
  ASSERT_EQ(adp_db_fast_reconnect(cid, "pw", 0, 0), 0);
  EXPECT_EQ(adp_db_get_conn(), cid);
  EXPECT_EQ(adp_db_list_head(), cid);
  // The reset above emptied the call record, so this one Connect belongs to the reconnect and not
  // to the first login.
  EXPECT_EQ(ds_script::count("Connect sa pw"), 1);
  const std::vector<std::string> again = sent();
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[0], " set dateformat mdy");
  EXPECT_EQ(again[1], "use ");
  ASSERT_EQ(adp_db_logout(cid), 0);
  EXPECT_EQ(adp_db_list_head(), nullptr);
  EXPECT_EQ(adp_db_get_conn(), nullptr);
  EXPECT_GE(ds_script::count("Release"), 1);
}

// The process's first login starts the server log afresh; a later login
// (after a lost connection) adds to it, so that what the lost session wrote
// stays, until the log's state is reset.
TEST_F(AdpSess, ALaterLoginAddsToTheServerLog) {
  {
    std::ofstream earlier("server.log");
    earlier << "an earlier run\n";
  }
  for (const char* entry : {"lost\n", "again\n"}) {
    KAdpConnId* cid = login();
    ASSERT_NE(cid, nullptr);
    KAdpProcessError::AddToServerLog(nullptr, "%s", entry);
    ASSERT_EQ(adp_db_logout(cid), 0);
  }
  // The line of the earlier run is gone because the first login emptied the file, while "lost"
  // survives the second login.
  EXPECT_EQ(file_text("server.log"), "lost\nagain\n");
  // After the reset the next login counts as the first again and empties the file, so neither
  // entry is left.
  KAdpProcessError::Reset();
  KAdpConnId* cid = login();
  ASSERT_NE(cid, nullptr);
  ASSERT_EQ(adp_db_logout(cid), 0);
  EXPECT_EQ(file_text("server.log"), "");
}

TEST_F(AdpSess, DriversThatCannotLogIn) {
  const struct {
    const char* driver;
    long status;
  } rows[] = {{"quill", -1}, {"sybase", -1}, {"", -1}};
  for (const auto& r : rows) {
    adp_db_set_db_driver(r.driver);
    // With the configured value empty, the alert can only show the name set on the line before,
    // for example 'quill'.
    osl_sys_set_config_string("db_driver", "", 0);
    // A non-null start value shows that the failed login itself sets the pointer to null.
    KAdpConnId* cid = reinterpret_cast<KAdpConnId*>(1);
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(adp_db_login("s", "u", "p", "a", 0, &cid, 0), r.status) << r.driver;
    EXPECT_EQ(cid, nullptr) << r.driver;
    EXPECT_EQ(adp_db_list_head(), nullptr) << r.driver;
    // The alert names the setting and its value.
    EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_DB_ERROR}) << r.driver;
    EXPECT_EQ(core_top_alert_text(), std::string("No data service to load: the setting db_driver is '") + r.driver +
                                         "' (it names the data service: 'oracle' or 'oledb').\n");
  }
}

// Separates two failures: a refused connect leaves its connection listed but not current, while a
// library that fails to load takes its connection off the list.
TEST_F(AdpSess, FailedConnectLeavesThePreviousConnectionCurrent) {
  KAdpConnId* first = login();
  ASSERT_EQ(adp_db_get_conn(), first);
  KAdpConnId* second = allocate();
  ds_script::reset();
  // The fault is set for the first Connect after the reset, which is the one made for the second
  // connection.
  ds_script::fail({"Connect", 1, 0x8B0017D, "login refused", "bad password"});
  EXPECT_NE(adp_db_connect("crmsrv", "sa", "wrong", "crmapp", 0, &second, 0), 0);
  EXPECT_EQ(adp_db_get_conn(), first);
  // A library that cannot be loaded: the new connection is gone again.
  KAdpConnId* third = nullptr;
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_db_login("crmsrv", "sa", "pw", "crmapp", 0, &third, 0), ADP_LOAD_FAIL);
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_DB_ERROR, ADP_LOAD_FAIL}));
  EXPECT_EQ(adp_db_get_conn(), first);
  // New connections go to the head of the list, so the order is second, then first. The third has
  // left no trace.
  EXPECT_EQ(adp_db_list_head(), second);
  EXPECT_EQ(second->GetNext(), first);
  EXPECT_EQ(first->GetNext(), nullptr);
}

// The credentials check makes a connection of its own. When its library cannot load, the caller
// gets null, and the list and the current connection are as before.
TEST_F(AdpSess, CredentialsCheckThatCannotLoadLeavesNothingListed) {
  KAdpConnId* first = login();
  KAdpConnId* check = reinterpret_cast<KAdpConnId*>(1);
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_db_bby_login("crmsrv", "other", "pw2", "app", 0, &check), ADP_LOAD_FAIL);
  EXPECT_EQ(check, nullptr);
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_DB_ERROR, ADP_LOAD_FAIL}));
  EXPECT_EQ(adp_db_get_conn(), first);
  EXPECT_EQ(adp_db_list_head(), first);
  EXPECT_EQ(first->GetNext(), nullptr);
}

TEST_F(AdpSess, DatabaseOptionsRunInMaster) {
  KAdpConnId* cid = login();
  ASSERT_EQ(adp_db_open(cid, "crm"), 0);
  ASSERT_EQ(adp_db_trunc_log(cid), 0);
  const std::vector<std::string> s = sent();
  // Guards the iterator arithmetic below, which steps back four entries from the end.
  ASSERT_GE(s.size(), 5u);
  // The option is set from master, then the session returns to crm before the checkpoint, because
  // a checkpoint acts on the database in use.
  EXPECT_EQ(std::vector<std::string>(s.end() - 4, s.end()),
            (std::vector<std::string>{"use master", "sp_dboption crm, 'trunc. log on chkpt.', true", "use crm",
                                      "checkpoint"}));
}

// A database name is a name: "use" and the options never carry anything
// else. Before, each name below was sent as it stood.
TEST_F(AdpSess, DatabaseNamesAreNamesOnly) {
  const struct {
    const char* name;
    const char* sent;  // null: refused, nothing sent
  } rows[] = {{"crm; drop database crm --", nullptr},
              {"crm]; drop database crm --", nullptr},
              {"x'y", nullptr},
              {"a\nb", nullptr},
              {"sales_2004", "use sales_2004"},
              {"my db", "use [my db]"},
              {"crm-test", "use [crm-test]"}};
  KAdpConnId* cid = login();
  ASSERT_NE(cid, nullptr);
  for (const auto& r : rows) {
    cmn_alrt_clear(nullptr);
    // Without the close, an accepted name from the row before would still be open. The count taken
    // next then isolates what this one open sends.
    ASSERT_EQ(adp_db_close(cid), 0);
    const size_t before = sent().size();
    const long st = adp_db_open(cid, r.name);
    if (r.sent == nullptr) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB) << r.name;
      EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_NO_SUCH_DB}) << r.name;
      EXPECT_EQ(sent().size(), before) << r.name;
      // A refused name must not be left in the header as if that database were open.
      EXPECT_STREQ(cid->GetHeader()->db_name, "") << r.name;
    } else {
      EXPECT_EQ(st, 0) << r.name;
      // Plain identifiers go out bare, while a name with a space or a hyphen is put in brackets.
      // Either way exactly one statement is sent.
      ASSERT_EQ(sent().size(), before + 1) << r.name;
      EXPECT_EQ(sent().back(), r.sent);
    }
  }
  // The options: the name given when none is open, the option as a literal.
  cmn_alrt_clear(nullptr);
  ASSERT_EQ(adp_db_close(cid), 0);
  size_t before = sent().size();
  // No database is open here, so the name passed in is the one used, and it goes through the same
  // check as in open.
  EXPECT_EQ(adp_db_set_dboption(cid, "crm; shutdown --", "select into", 1), ADP_NO_SUCH_DB);
  EXPECT_EQ(sent().size(), before);
  ASSERT_EQ(adp_db_open(cid, "crm"), 0);
  ASSERT_EQ(adp_db_set_dboption(cid, nullptr, "x', true; drop database crm --", 1), 0);
  const std::vector<std::string> s = sent();
  ASSERT_GE(s.size(), 3u);
  // Third from the end, because "use crm" and "checkpoint" follow it. The quote after x is
  // doubled, so the rest of the text stays inside the literal.
  EXPECT_EQ(s[s.size() - 3], "sp_dboption crm, 'x'', true; drop database crm --', true");
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpSess, HeaderReadAndWrite) {
  KAdpConnId* cid = login();
  ASSERT_EQ(adp_db_open(cid, "crm"), 0);
  // Queued after the open, so that the header query takes this row and not the "use" statement.
  ds_script::push_result(header_row(0x20));
  adp_db_dhead* h = cid->GetHeader();
  ASSERT_EQ(adp_db_get_header(cid, h), 0);
  EXPECT_TRUE(sent_has("SELECT db_name, create_date, last_full_backup, \nlast_incr_backup, up_since, last_modify, "
                       "\nsite_id, db_rev, schema_rev, \ngmt_diff, cust_schema_rev, flags, \norbisan_schema_date, "
                       "cust_schema_date, site_id_offline, \ncust_int_sch_rev \nFROM adp_db_header"));
  EXPECT_STREQ(h->db_name, "crm");
  EXPECT_EQ(h->site_id, 3);
  EXPECT_EQ(h->db_rev, 15);
  EXPECT_EQ(h->gmt_diff, -3600);
  EXPECT_STREQ(h->cust_schema_rev, "c1");
  EXPECT_EQ(h->cust_int_sch_rev, 4);
  EXPECT_EQ(cid->GetHeaderRead(), 1);
  // Reading the header also copies its flags into the connection's configuration.
  EXPECT_EQ(cid->GetConfig().GetPropertyLong(adp_cfg::kHeaderFlags), 0x20);
  // Flag 0x20: the offline feature is on, so a change row comes first.
  cid->GetConfig().SetPropertyBool(adp_cfg::kBindParams, 0);
  h->schema_rev = 62;
  ASSERT_EQ(adp_db_put_header(cid, h), 0);
  const std::vector<std::string> s = sent();
  ASSERT_GE(s.size(), 2u);
  // The change row goes first because it selects dev+1 and dev from the header row. After the
  // update, which raises dev, both numbers would be one too high.
  const std::string change = s[s.size() - 2];
  const std::string update = s.back();
  // The detail text opens with the number of columns, 16, then gives each column's name and the
  // length of its value: 19 for a date, 3 for "crm".
  EXPECT_EQ(change.rfind("insert into de_updates(row_id, row_ver, prev_row_ver, table_name, tx_detail) select objid, "
                         "dev+1, dev, 'adp_db_header', '16 create_date 19 db_name 3 last_full_backup 19",
                         0),
            0u)
      << change;
  // Lengths again: "3" has 1 character, "15" and "62" have 2, "-3600" has 5, "c1" has 2, and flags
  // 0x20 is written as "32", so 2.
  EXPECT_NE(change.find(" site_id 1 db_rev 2 schema_rev 2 gmt_diff 5 cust_schema_rev 2 flags 2"), std::string::npos)
      << change;
  // The values follow the list run together without separators, so only the lengths tell where one
  // ends.
  EXPECT_NE(change.find(" 2004-03-05 14:07:09crm2004-03-05 14:07:09"), std::string::npos) << change;
  EXPECT_EQ(update.rfind("UPDATE adp_db_header SET create_date = ", 0), 0u) << update;
  EXPECT_NE(update.find(", db_name = 'crm', last_full_backup = "), std::string::npos) << update;
  EXPECT_NE(update.find(", schema_rev = 62, "), std::string::npos) << update;
  // The update leaves gmt_diff out, although the change row lists it.
  EXPECT_EQ(update.find("gmt_diff"), std::string::npos) << update;
  const std::string tail = ", cust_int_sch_rev = 4, dev = dev+1";
  ASSERT_GE(update.size(), tail.size());
  EXPECT_EQ(update.substr(update.size() - tail.size()), tail) << update;
}

TEST_F(AdpSess, EmptyHeaderTableIsRefusedAndTheRecordCleared) {
  KAdpConnId* cid = login();
  ds_script::push_result(ds_script::result{{"db_name"}, {}, -1});
  adp_db_dhead h{};
  // A value set beforehand shows that the record is cleared on failure and not merely left alone.
  h.site_id = 9;
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_db_get_header(cid, &h), ADP_NO_HEADER);
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_NO_HEADER}));
  EXPECT_EQ(h.site_id, 0);
  // A cleared date does not hold day zero but day -53690.
  EXPECT_EQ(h.create_date.day, -53690);
  EXPECT_EQ(h.cust_schema_date.day, -53690);
  EXPECT_EQ(cid->GetHeaderRead(), 0);
}

}  // namespace
