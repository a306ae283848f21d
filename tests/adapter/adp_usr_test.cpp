// Logins, database users, groups, grants and passwords by exact text through
// the scripted service on both dialects: nothing runs unless the system
// manages database users, names that are not plain are refused before any
// statement, refused login statements report 0x60002E alone, and the logs
// show passwords as "****".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_err.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_script_answers.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_usr.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;
using texts = std::vector<std::string>;

// The code the scripted service gives for a refused statement. The tests expect ADP_LOGIN_FAIL in
// its place, or success when sa's tablespaces cannot be read, so this code must not reach the
// caller.
constexpr long kRefused = 0x8B0014F;

// One prepared answer per statement, in order: a row of the text, no row, or
// a statement's empty result.
using adp_script_answers::found;
using adp_script_answers::none;
// Holds the place of a statement that yields no rows when a later one needs an answer; without it
// the next answer would go to the wrong statement.
ds_script::result done() { return {}; }

// The forget call takes no connection, so what is known about groups is not tied to one. It is
// dropped both when a test opens a connection and when it ends, or answers from one test would
// change the statements another one sees.
class AdpUsr : public adp_test {
 protected:
  void TearDown() override {
    adp_usr_group_exist_forget();
    adp_test::TearDown();
  }
  KAdpConnId* open(const char* driver, bool managed = true) {
    adp_usr_group_exist_forget();
    KAdpConnId* con = connect(driver);
    con->GetConfig().SetPropertyBool(adp_cfg::kManagesUsers, managed ? 1 : 0);
    std::strcpy(con->GetHeader()->db_name, "crm");
    // Comes after connect so that statements sent while connecting do not show up in
    // adp_script_sent. Answers and failures therefore have to be set up after open, not before.
    ds_script::reset();
    return con;
  }
  static void answers(const std::vector<ds_script::result>& results) {
    for (const auto& r : results) ds_script::push_result(r);
  }
};

// The flags start at 7 so that the test sees them written and not merely left alone. A login is
// reported as missing, while users and groups are reported as present.
TEST_F(AdpUsr, WithoutManagedUsersEveryCallSucceedsWithoutAStatement) {
  for (const char* driver : {"oledb", "oracle"}) {
    SCOPED_TRACE(driver);
    KAdpConnId* con = open(driver, false);
    char found = 7;
    EXPECT_EQ(adp_usr_login_exists(con, "bob", 0, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(adp_usr_dbuser_name_exist(con, "bob", &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(adp_usr_group_name_exist(con, "orb_user", &found), 0);
    EXPECT_EQ(found, 1);
    char failed = 7;
    EXPECT_EQ(adp_usr_create(con, "bob", "pw", 0, 1, &failed), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(adp_usr_login_create(con, "bob", "pw"), 0);
    EXPECT_EQ(adp_usr_login_delete(con, "bob", 0), 0);
    EXPECT_EQ(adp_usr_dbuser_create(con, "bob", "crm", 0), 0);
    EXPECT_EQ(adp_usr_groups_create(con, 0), 0);
    EXPECT_EQ(adp_usr_permission_grant(con, "orb_user", 0), 0);
    EXPECT_EQ(adp_usr_change_password(con, "bob", "old", "new"), 0);
    EXPECT_EQ(adp_script_sent(), texts{});
  }
}

TEST_F(AdpUsr, SqlServerLoginsAndUsers) {
  // Each row is one call on a new connection. In the last row done() answers sp_addlogin; left
  // out, the found row would go to that statement and the second login check would read none,
  // ending in ADP_NO_LOGIN. The privilege picks the group: 1 gives administrator and 2 reporter.
  const struct {
    const char* what;
    std::vector<ds_script::result> answers;
    long (*call)(KAdpConnId*);
    long result;
    texts sent;
  } rows[] = {
      {"new login, quotes doubled",
       {none()},
       [](KAdpConnId* c) { return adp_usr_login_create(c, "bob", "it's"); },
       0,
       {"select name from master..syslogins where name = 'bob'", "sp_addlogin 'bob', 'it''s'"}},
      {"login there already",
       {found("bob")},
       [](KAdpConnId* c) { return adp_usr_login_create(c, "bob", "pw"); },
       0,
       {"select name from master..syslogins where name = 'bob'"}},
      {"login removed",
       {found("bob")},
       [](KAdpConnId* c) { return adp_usr_login_delete(c, "bob", 9); },
       0,
       {"select name from master..syslogins where name = 'bob'", "sp_droplogin 'bob'"}},
      {"no login to remove",
       {none()},
       [](KAdpConnId* c) { return adp_usr_login_delete(c, "bob", 0); },
       0,
       {"select name from master..syslogins where name = 'bob'"}},
      {"database user in a group, then back to the own database",
       {found("bob"), none()},
       [](KAdpConnId* c) { return adp_usr_dbuser_create(c, "bob", "sales", 1); },
       0,
       {"select name from master..syslogins where name = 'bob'",
        "select name from sysusers where name = 'bob' and uid != gid", "use sales",
        "sp_adduser 'bob', 'bob', 'administrator'", "use crm"}},
      {"database user there already",
       {found("bob"), found("bob")},
       [](KAdpConnId* c) { return adp_usr_dbuser_create(c, "bob", "sales", 0); },
       0,
       {"select name from master..syslogins where name = 'bob'",
        "select name from sysusers where name = 'bob' and uid != gid"}},
      {"database user without a login",
       {none()},
       [](KAdpConnId* c) { return adp_usr_dbuser_create(c, "bob", "sales", 0); },
       ADP_NO_LOGIN,
       {"select name from master..syslogins where name = 'bob'"}},
      {"login and user in the header's database with the privilege's group",
       {none(), done(), found("bob"), none()},
       [](KAdpConnId* c) { return adp_usr_create(c, "bob", "pw", 0, 2, nullptr); },
       0,
       {"select name from master..syslogins where name = 'bob'", "sp_addlogin 'bob', 'pw'",
        "select name from master..syslogins where name = 'bob'",
        "select name from sysusers where name = 'bob' and uid != gid", "use crm",
        "sp_adduser 'bob', 'bob', 'reporter'", "use crm"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    KAdpConnId* con = open("oledb");
    answers(r.answers);
    EXPECT_EQ(r.call(con), r.result);
    // Compares the texts in order, so an extra or repeated check fails as well as a wrong one. The
    // login check comes before the user check, and a user found ends the call without a change of
    // database.
    EXPECT_EQ(adp_script_sent(), r.sent);
    // A missing login is answered, not pushed.
    EXPECT_TRUE(core_alert_codes().empty());
  }
}

TEST_F(AdpUsr, SqlServerRefusedLoginStatementsReportOneAlert) {
  // For sp_adduser the order is login check, user check, use sales, sp_adduser and use crm: the
  // fourth statement fails and the fifth still goes out, so five are expected. The other two rows
  // end at the refused statement.
  const struct {
    const char* what;
    long nth;  // the failing statement
    std::vector<ds_script::result> answers;
    long (*call)(KAdpConnId*);
    size_t sent;
  } rows[] = {
      {"sp_addlogin", 2, {none()}, [](KAdpConnId* c) { return adp_usr_login_create(c, "bob", "pw"); }, 2},
      {"sp_droplogin", 2, {found("bob")}, [](KAdpConnId* c) { return adp_usr_login_delete(c, "bob", 0); }, 2},
      // The own database is taken up again after the refusal.
      {"sp_adduser", 4, {found("bob"), none()},
       [](KAdpConnId* c) { return adp_usr_dbuser_create(c, "bob", "sales", 0); }, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    KAdpConnId* con = open("oledb");
    answers(r.answers);
    ds_script::fail({"FetchNextSet", r.nth, kRefused, "refused", r.what});
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(r.call(con), ADP_LOGIN_FAIL);
    EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_LOGIN_FAIL});
    EXPECT_EQ(adp_script_sent().size(), r.sent);
  }
}

// adp_usr_create makes the login and then the user. With sp_addlogin refused it stops there, so
// neither the second login check nor sp_adduser is sent, and failed goes from 0 to 1.
TEST_F(AdpUsr, AFailedLoginSetsTheFailedFlagAndMakesNoUser) {
  KAdpConnId* con = open("oledb");
  answers({none()});
  ds_script::fail({"FetchNextSet", 2, kRefused, "refused", "sp_addlogin"});
  char failed = 0;
  EXPECT_EQ(adp_usr_create(con, "bob", "pw", 0, 0, &failed), ADP_LOGIN_FAIL);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(adp_script_sent(),
            (texts{"select name from master..syslogins where name = 'bob'", "sp_addlogin 'bob', 'pw'"}));
}

TEST_F(AdpUsr, SqlServerPasswordForms) {
  // The account is left out of sp_password when it is null, empty or the connected login sa. An
  // old password that is null or empty becomes the bare word NULL. Quotes are doubled in both
  // passwords, so n'ew is sent as 'n''ew'.
  const struct {
    const char* account;
    const char* old_password;
    const char* sent;
  } rows[] = {
      {"bob", "o'ld", "sp_password 'o''ld', 'n''ew', 'bob'"},
      {"bob", "", "sp_password NULL, 'n''ew', 'bob'"},
      {"bob", nullptr, "sp_password NULL, 'n''ew', 'bob'"},
      {"sa", "o'ld", "sp_password 'o''ld', 'n''ew'"},  // the connected login
      {nullptr, "o'ld", "sp_password 'o''ld', 'n''ew'"},
      {nullptr, "", "sp_password NULL, 'n''ew'"},
      {"", "", "sp_password NULL, 'n''ew'"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sent);
    KAdpConnId* con = open("oledb");
    EXPECT_EQ(adp_usr_change_password(con, r.account, r.old_password, "n'ew"), 0);
    EXPECT_EQ(adp_script_sent(), texts{r.sent});
  }
}

// Oracle passwords stand between double quotes, so a single quote goes through undoubled, as in
// "p'w". Removing a login sends the revoke without a check first, unlike the SQL Server path. A
// user joins a group by being granted its role, here orbisan_reporter for 2.
TEST_F(AdpUsr, OracleLoginsUsersAndPasswords) {
  const struct {
    const char* what;
    std::vector<ds_script::result> answers;
    // Set when the read of sa's tablespaces is to fail. The new login then gets users and temp in
    // place of names read such as DATA1 and TMP1, and the call still returns 0 without an alert.
    bool tablespaces_fail;
    long (*call)(KAdpConnId*);
    texts sent;
  } rows[] = {
      {"new login with the tablespaces of sa",
       {none(), done(), {{"default_tablespace", "temporary_tablespace"}, {{cell::t("DATA1"), cell::t("TMP1")}}}},
       false,
       [](KAdpConnId* c) { return adp_usr_login_create(c, "bob", "p'w"); },
       {"select username from all_users where username = upper('bob')",
        "grant connect to bob identified by \"p'w\"",
        "select default_tablespace, temporary_tablespace from dba_users where username = upper('sa')",
        "alter user bob default tablespace DATA1       temporary tablespace TMP1"}},
      {"sa's tablespaces unreadable",
       {none(), done()},
       true,
       [](KAdpConnId* c) { return adp_usr_login_create(c, "bob", "pw"); },
       {"select username from all_users where username = upper('bob')",
        "grant connect to bob identified by \"pw\"",
        "select default_tablespace, temporary_tablespace from dba_users where username = upper('sa')",
        "alter user bob default tablespace users       temporary tablespace temp"}},
      {"login removed",
       {},
       false,
       [](KAdpConnId* c) { return adp_usr_login_delete(c, "bob", 0); },
       {"revoke connect from bob"}},
      {"user in a group",
       {found("BOB")},
       false,
       [](KAdpConnId* c) { return adp_usr_dbuser_create(c, "bob", "crm", 2); },
       {"select username from all_users where username = upper('bob')", "grant orbisan_reporter to bob"}},
      {"another login's password",
       {},
       false,
       [](KAdpConnId* c) { return adp_usr_change_password(c, "bob", "old", "n'ew"); },
       {"grant connect to bob identified by \"n'ew\""}},
      {"the connected login's password",
       {},
       false,
       [](KAdpConnId* c) { return adp_usr_change_password(c, nullptr, "", "new"); },
       {"grant connect to sa identified by \"new\""}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    KAdpConnId* con = open("oracle");
    answers(r.answers);
    if (r.tablespaces_fail) ds_script::fail({"FetchNextSet", 3, kRefused, "no dba_users", "select"});
    EXPECT_EQ(r.call(con), 0);
    EXPECT_EQ(adp_script_sent(), r.sent);
    EXPECT_TRUE(core_alert_codes().empty());
  }
}

// A double quote would end the quoted password early. Creating a login refuses it after the check
// for the name, changing a password before sending anything, so that check is the one statement
// seen from both calls.
TEST_F(AdpUsr, OracleRefusesAPasswordHoldingADoubleQuote) {
  KAdpConnId* con = open("oracle");
  answers({none()});
  EXPECT_EQ(adp_usr_login_create(con, "bob", "p\"w"), ADP_LOGIN_FAIL);
  EXPECT_EQ(adp_usr_change_password(con, "bob", "", "p\"w"), ADP_LOGIN_FAIL);
  EXPECT_EQ(adp_script_sent(), texts{"select username from all_users where username = upper('bob')"});
}

// The login check finds nobody, then the grant is refused. That ends the call, so the tablespaces
// are neither read nor set.
TEST_F(AdpUsr, OracleRefusedGrantReportsOneAlert) {
  KAdpConnId* con = open("oracle");
  answers({none()});
  ds_script::fail({"ExecStatement", 1, kRefused, "refused", "grant"});
  EXPECT_EQ(adp_usr_login_create(con, "bob", "pw"), ADP_LOGIN_FAIL);
  EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_LOGIN_FAIL});
  EXPECT_EQ(adp_script_sent().size(), 2u);  // no tablespace statements
}

// Names go into the statements as text, some without quotes around them, so these calls have to
// turn down quotes, spaces, dots, hyphens and the empty name before they send anything.
TEST_F(AdpUsr, NamesThatAreNotPlainAreRefusedBeforeAnyStatement) {
  for (const char* driver : {"oledb", "oracle"}) {
    for (const char* name : {"bo'b", "bob; drop table x", "", "a.b", "a-b"}) {
      SCOPED_TRACE(std::string(driver) + " [" + name + "]");
      KAdpConnId* con = open(driver);
      char found = 0;
      const long refused[] = {
          adp_usr_login_exists(con, name, 0, &found),
          adp_usr_dbuser_name_exist(con, name, &found),
          adp_usr_login_create(con, name, "pw"),
          adp_usr_login_delete(con, name, 0),
          adp_usr_permission_grant(con, name, 0),
          // No account names the connected login.
          *name != '\0' ? adp_usr_change_password(con, name, "", "pw") : ADP_NO_SUCH_DB,
      };
      for (long rc : refused) EXPECT_EQ(rc, ADP_NO_SUCH_DB);
      EXPECT_EQ(adp_script_sent(), texts{});
    }
  }
  // A name with "$" is plain; "#" is plain on SQL Server only (on MariaDB,
  // where the Oracle dialect runs, it opens a comment), so the Oracle
  // dialect refuses it here.
  KAdpConnId* con = open("oracle");
  EXPECT_EQ(adp_usr_login_delete(con, "ops$bob1", 0), 0);
  EXPECT_EQ(adp_script_sent(), texts{"revoke connect from ops$bob1"});
  // A new connection clears the sent list, which still holds the revoke from the call above.
  con = open("oracle");
  EXPECT_EQ(adp_usr_login_delete(con, "ops$bob#1", 0), ADP_NO_SUCH_DB);
  EXPECT_EQ(adp_script_sent(), texts{});
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpUsr, GroupsAreMadeWhereMissingAndGrantedTheirPrivileges) {
  KAdpConnId* con = open("oledb");
  auto tables = [] { return ds_script::result{{"name"}, {{cell::t("table_case")}, {cell::t("adp_db_header")}}}; };
  auto views = [] { return ds_script::result{{"name"}, {{cell::t("case_view")}}}; };
  answers({found("orb_user"), tables(), views(), done(), done(), done(), done(),  // user: there
           none(), done(), tables(), views(), done(), done(), done(), done(),  // administrator: made
           found("reporter"), tables(), views(), done(), done(), done(), done(), done()});
  ASSERT_EQ(adp_usr_groups_create(con, 0), 0);
  // Each group gets six statements: two reads, one grant per object found (two tables and a view)
  // and the right to create procedures. With three group checks, one sp_addgroup and reporter's
  // extra grant that makes 18 + 3 + 1 + 1 = 23, the number of answers queued above.
  auto grants = [](const std::string& privilege, const std::string& group) {
    return texts{"select name from sysobjects where (type = 'U') and uid <> 3",
                 "select name from sysobjects where (type = 'V') and uid <> 3",
                 "grant " + privilege + " on table_case to " + group,
                 "grant " + privilege + " on adp_db_header to " + group,
                 "grant " + privilege + " on case_view to " + group,
                 "grant CREATE PROC to " + group};
  };
  texts expected = {"select name from sysusers where name = 'orb_user' and uid = gid"};
  for (const auto& t : grants("SELECT, UPDATE, INSERT, DELETE", "orb_user")) expected.push_back(t);
  expected.push_back("select name from sysusers where name = 'administrator' and uid = gid");
  expected.push_back("sp_addgroup administrator");
  for (const auto& t : grants("ALL", "administrator")) expected.push_back(t);
  expected.push_back("select name from sysusers where name = 'reporter' and uid = gid");
  for (const auto& t : grants("SELECT", "reporter")) expected.push_back(t);
  // reporter has SELECT alone on the tables, so its UPDATE on adp_db_header comes as a separate
  // grant after the others.
  expected.push_back("GRANT UPDATE ON adp_db_header TO reporter");
  EXPECT_EQ(adp_script_sent(), expected);
}

TEST_F(AdpUsr, AGroupMadeIsSeenByTheNextTableGrant) {
  KAdpConnId* con = open("oracle");
  // The cache is read before: no group exists yet.
  answers({none(), none(), none()});
  char exists = 1;
  // Fills the cache while the groups are missing; were that kept, the table grant further down
  // would still take them as missing.
  ASSERT_EQ(adp_usr_group_exist(con, 0, &exists), 0);
  EXPECT_EQ(exists, 0);
  // Making the groups forgets the answers; the grant then reads them again.
  ds_script::reset();
  const ds_script::result no_objects = none();
  // The user group is missing and gets made; the other two are found. The no_objects answers leave
  // nothing to grant on, and the three answers at the end are for the group checks that
  // adp_usr_table_grant makes once the cache is empty.
  answers({none(), done(), no_objects, no_objects, no_objects,     // user
           found("ORBISAN_ADMINISTRATOR"), no_objects, no_objects, no_objects,
           found("ORBISAN_REPORTER"), no_objects, no_objects, no_objects, done(),
           found("ORBISAN_USER"), found("ORBISAN_ADMINISTRATOR"), found("ORBISAN_REPORTER")});
  ASSERT_EQ(adp_usr_groups_create(con, 0), 0);
  ASSERT_EQ(adp_usr_table_grant(con, "table_x", 0, 0), 0);
  const texts sent = adp_script_sent();
  ASSERT_GE(sent.size(), 3u);
  // The last three statements are the grants, one per group in the order user, administrator,
  // reporter. The two spaces before the group name are part of the exact text.
  EXPECT_EQ(texts(sent.end() - 3, sent.end()),
            (texts{"grant SELECT, UPDATE, INSERT, DELETE on table_x to  orbisan_user",
                   "grant ALL on table_x to  orbisan_administrator", "grant SELECT on table_x to  orbisan_reporter"}));
  EXPECT_EQ(sent[1], "create role orbisan_user");
  EXPECT_EQ(sent[2], "select table_name from user_tables");
  EXPECT_EQ(sent[4], "select sequence_name from user_sequences");
}

// The passwords hold a quote so that the doubled form in the statement, 'Sesame''42', has to be
// hidden too, not just the text passed in. One call fails and one succeeds, which takes both
// outcomes through the logs.
TEST_F(AdpUsr, PasswordsShowHiddenInTheSqlLogAndTheServerLog) {
  KAdpConnId* con = open("oledb");
  ASSERT_EQ(adp_sql_log_file("sql.log"), 0);
  KAdpProcessError::SetSqlHint(1);
  ASSERT_EQ(KAdpProcessError::OpenServerLogFile(), 0);
  answers({none()});
  // The server's message may quote the statement.
  ds_script::fail({"FetchNextSet", 2, kRefused, "refused", "near 'Sesame''42'"});
  EXPECT_EQ(adp_usr_login_create(con, "bob", "Sesame'42"), ADP_LOGIN_FAIL);
  EXPECT_EQ(adp_usr_change_password(con, "bob", "Old'77", "Sesame'42"), 0);
  FILE* log = nullptr;
  adp_sql_get_log(&log);
  // Both logs are closed before they are read, so that buffered text is written out. The reset
  // follows at once because the log's file pointer is no longer valid after fclose.
  std::fclose(log);
  adp_sql_log_reset();
  KAdpProcessError::CloseServerLogFile();
  for (const char* name : {"sql.log", "server.log"}) {
    SCOPED_TRACE(name);
    const std::string text = file_text(name);
    // Shows that the statements were logged at all; without it the two searches below would pass
    // on an empty file.
    EXPECT_NE(text.find("'****'"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sesame"), std::string::npos) << text;
    EXPECT_EQ(text.find("Old"), std::string::npos) << text;
  }
  EXPECT_NE(file_text("sql.log").find("sp_password '****', '****', 'bob'"), std::string::npos);
  // Once the statement is over, nothing is hidden any more.
  EXPECT_EQ(adp_sql_log_masked("'Sesame''42'"), "'Sesame''42'");
}

TEST_F(AdpUsr, TheAdministratorLoginIsReadOnceFromTheDriversConfiguration) {
  adp_db_set_db_driver("oracle");
  const char* first = nullptr;
  const char* second = nullptr;
  ASSERT_EQ(adp_usr_admin_login_get(&first), 0);
  ASSERT_EQ(adp_usr_admin_login_get(&second), 0);
  EXPECT_STREQ(first, "sa");
  // Compares the pointers, not the texts: the second call hands out the same stored string, so a
  // caller must not free it.
  EXPECT_EQ(first, second);
}

}  // namespace
