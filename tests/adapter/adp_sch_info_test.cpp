// The adapter's catalogue and account questions at its own interface: a
// table's index list through the connection's dialect (SQL Server's
// sp_helpindex on the scripted service, and a refused table name), and
// whether the system keeps the server's logins and users, by server and
// configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sce.h"
#include "core/cmn/cmn_meth.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;

// Name and columns of each index list, with its extension word (1 UNIQUE).
std::vector<std::pair<std::vector<std::string>, long>> lists_of(void* indexes) {
  std::vector<std::pair<std::vector<std::string>, long>> out;
  auto* list = static_cast<utl_ty_col*>(indexes);
  long n = 0;
  utl_col_num(list, &n);
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(list, i, &slot);
    auto* inner = *static_cast<utl_ty_col**>(slot);
    std::vector<std::string> names;
    long m = 0;
    utl_col_num(inner, &m);
    for (long j = 0; j < m; ++j) {
      void* e = nullptr;
      utl_col_ith(inner, j, &e);
      names.emplace_back(static_cast<const char*>(e));
    }
    out.emplace_back(names, inner->ext);
    utl_col_free("test", inner);
  }
  utl_col_free("test", list);
  return out;
}

class AdpSchInfo : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
  }
};

TEST_F(AdpSchInfo, IndexInfoListsEachIndexWithItsColumnsThroughTheDialect) {
  KAdpConnId* con = connect("oledb");
  ds_script::reset();
  ds_script::push_result({{"index_name", "index_description", "index_keys"},
                          {{cell::t("objindex"), cell::t("clustered, unique located on PRIMARY"), cell::t("objid")},
                           {cell::t("case_title"), cell::t("nonclustered located on PRIMARY"),
                            cell::t("title, due")}}});
  char flag = 7;
  void* indexes = nullptr;
  ASSERT_EQ(adp_sch_get_index_info(con, "table_case", &flag, &indexes), 0);
  EXPECT_EQ(adp_script_sent(), std::vector<std::string>{"sp_helpindex table_case\n"});
  EXPECT_EQ(flag, 1);
  const std::vector<std::pair<std::vector<std::string>, long>> want{{{"objindex", "objid"}, 1},
                                                                    {{"case_title", "title", "due"}, 0}};
  EXPECT_EQ(lists_of(indexes), want);
}

TEST_F(AdpSchInfo, IndexInfoRefusesATableNameThatCouldCarrySql) {
  KAdpConnId* con = connect("oledb");
  ds_script::reset();
  char flag = 0;
  void* indexes = nullptr;
  EXPECT_EQ(adp_sch_get_index_info(con, "table_x; drop table adp_db_header", &flag, &indexes), ADP_NO_SUCH_DB);
  EXPECT_EQ(indexes, nullptr);
  EXPECT_TRUE(adp_script_sent().empty());
}

TEST_F(AdpSchInfo, MaintainsUsersFollowsTheServerAndTheConfiguration) {
  const struct {
    const char* driver;
    int property;  // -1: the driver's default
    long want;
  } cases[] = {
      {"oracle", 0, 1},   // always on Oracle, whatever the configuration says
      {"oracle", -1, 1},
      {"oledb", -1, 1},   // SQL Server's default keeps them
      {"oledb", 0, 0},
      {"oledb", 1, 1},
      {"quill", 1, 0},    // neither server
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + std::to_string(c.property));
    KAdpConnId* con = connect(c.driver, false);
    if (c.property >= 0)
      con->GetConfig().SetPropertyBool(adp_cfg::kManagesUsers, static_cast<char>(c.property));
    EXPECT_EQ(adp_db_maintains_users(), c.want);
  }
}

TEST_F(AdpSchInfo, MaintainsUsersWithoutAConnectionAsksABareConfiguration) {
  KAdpConnId* con = connect("oledb", false);
  con->GetConfig().SetPropertyBool(adp_cfg::kManagesUsers, 1);
  adp_db_clear_conn(con);
  ASSERT_EQ(adp_db_get_conn(), nullptr);
  // A configuration made without a driver does not keep users.
  EXPECT_EQ(adp_db_maintains_users(), 0);
  adp_db_set_db_driver("oracle");
  EXPECT_EQ(adp_db_maintains_users(), 1);
}

}  // namespace
