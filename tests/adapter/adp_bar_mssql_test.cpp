// SQL Server's binary-array tables and the grants of a new table, by exact
// text through the scripted service: every group when groups are not looked
// up, else only the groups the server has (read once); a failing index
// leaves the granted table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_fixture.h"
#include "adapter/adp_usr.h"
#include "adapter/dialects/adp_dbop.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;

// Compares the exact statements sent for a new array table and its grants, with a scripted data
// service in place of a server. Each test switches the group lookup on or off, runs the creation
// or the grant, and checks the recorded statements in order. Answers about groups outlive a
// connection's statements, so the fixture forgets them before and after each test.
constexpr const char kTable[] = "bar_case_3";
constexpr const char kCreate[] = "CREATE TABLE bar_case_3 (objid int, seq_num smallint, data varbinary(253) )";
constexpr const char kIndex[] = "CREATE UNIQUE INDEX ibar_case_3 ON bar_case_3 (objid, seq_num) ";

class AdpBarMssql : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    adp_usr_group_exist_forget();
    con_ = connect("oledb");
    // Cleared after connecting, so that the recorded list holds only the test's own statements.
    ds_script::reset();
  }
  void TearDown() override {
    adp_usr_group_exist_forget();
    adp_test::TearDown();
  }
  // The switch changes the grant text as well: off gives "to group orb_user", on gives the bare
  // name after two spaces.
  void look_groups_up(bool on) {
    con_->GetConfig().SetPropertyBool(adp_cfg::kManagesUsers, on ? 1 : 0);
  }
  long create() {
    // A local array gives the call a writable name, which the const kTable could not.
    char name[] = "bar_case_3";
    return con_->GetDbOperation()->BarCreateWithName(name, 3);
  }

  KAdpConnId* con_ = nullptr;
};

TEST_F(AdpBarMssql, TableGrantsToEveryGroupThenIndex) {
  look_groups_up(false);
  ASSERT_EQ(create(), 0);
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{
                                   kCreate,
                                   "grant SELECT, UPDATE, INSERT, DELETE on bar_case_3 to group orb_user",
                                   "grant ALL on bar_case_3 to group administrator",
                                   "grant SELECT on bar_case_3 to group reporter",
                                   kIndex,
                               }));
}

TEST_F(AdpBarMssql, GrantsGoOnlyToTheGroupsTheServerHasReadOnce) {
  look_groups_up(true);
  // The results answer the three lookups in the order they are sent. The empty second one means
  // that the server lacks administrator, so no grant names it.
  ds_script::push_result({{"name"}, {{cell::t("orb_user")}}});
  ds_script::push_result({{"name"}, {}});
  ds_script::push_result({{"name"}, {{cell::t("reporter")}}});
  ASSERT_EQ(adp_usr_table_grant(con_, kTable, 0, 0), 0);
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{
                                   "select name from sysusers where name = 'orb_user' and uid = gid",
                                   "select name from sysusers where name = 'administrator' and uid = gid",
                                   "select name from sysusers where name = 'reporter' and uid = gid",
                                   "grant SELECT, UPDATE, INSERT, DELETE on bar_case_3 to  orb_user",
                                   "grant SELECT on bar_case_3 to  reporter",
                               }));
  // The answers are kept: the next table asks nothing.
  ds_script::reset();
  // No results are scripted now, and a repeated lookup would show up as an extra select in the
  // list.
  ASSERT_EQ(create(), 0);
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{
                                   kCreate,
                                   "grant SELECT, UPDATE, INSERT, DELETE on bar_case_3 to  orb_user",
                                   "grant SELECT on bar_case_3 to  reporter",
                                   kIndex,
                               }));
}

TEST_F(AdpBarMssql, AFailureStopsTheLaterStatements) {
  look_groups_up(false);
  const struct {
    const char* what;
    long nth;  // the failing statement
    // The failing statement is recorded too, so the count equals its position: 1 is the table, 2
    // to 4 the grants, 5 the index.
    size_t sent;
  } rows[] = {{"table", 1, 1}, {"first grant", 2, 2}, {"index", 5, 5}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Without this the statements of the previous pass would be counted as well.
    ds_script::reset();
    ds_script::fail({"ExecStatement", r.nth, 0x8B0014F, "refused", r.what});
    EXPECT_NE(create(), 0);
    EXPECT_EQ(adp_script_sent().size(), r.sent);
  }
}

}  // namespace
