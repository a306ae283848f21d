// The values a schema change writes, by exact text through the scripted
// service on both dialects: new columns' defaults (a literal as it stands,
// a date through TO_DATE on Oracle, the store's empty large object) and the
// items of a table copy (names and constants); a default or an item that
// is SQL of its own is refused and nothing of its statement is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sce_fixture.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_acc.h"
#include "schema/typ_rec.h"
#include "store/dbs_rdb.h"

namespace {

using namespace adp_sce_fixture;

constexpr const char kInjected[] = "0, title = (select max(login_name) from table_user)";

class AdpSceValues : public adp_sce_test, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    adp_sce_test::SetUp();
    open(GetParam());
  }
  bool oracle() const { return std::string(GetParam()) == "oracle"; }
};

// Each default of a new column: its update as sent (one per dialect), or
// refused after the column itself was added.
TEST_P(AdpSceValues, NewColumnsDefaultsAreLiteralsOrRefused) {
  const struct {
    const char* column;
    long db_type;
    const char* def;
    const char* ora;    // the update on Oracle; null: refused
    const char* mssql;  // the same on SQL Server
  } rows[] = {
      {"extra", kDbInt, "0", "update table_case set\n extra = 0\n", "update table_case set\n extra = 0\n"},
      {"extra", kDbInt, "-12.5", "update table_case set\n extra = -12.5\n", "update table_case set\n extra = -12.5\n"},
      {"extra", kDbInt, "NULL", "update table_case set\n extra = NULL\n", "update table_case set\n extra = NULL\n"},
      {"extra", kDbInt, kInjected, nullptr, nullptr},
      {"extra", kDbInt, "1; delete from table_case", nullptr, nullptr},
      {"extra", kDbInt, "1 # rest", nullptr, nullptr},
      {"status", kDbText, "'it''s'", "update table_case set\n status = 'it''s'\n",
       "update table_case set\n status = 'it''s'\n"},
      {"status", kDbText, "'x' || (select max(login_name) from table_user)", nullptr, nullptr},
      {"status", kDbText, "EMPTY_CLOB()", "update table_case set\n status = EMPTY_CLOB()\n",
       "update table_case set\n status = EMPTY_CLOB()\n"},
      {"status", kDbText, "EMPTY_CLOB(), title = 'x'", nullptr, nullptr},
      {"due", kDbDate, "'12/31/2026 23:59:59'",
       "update table_case set\n due = TO_DATE('12/31/2026 23:59:59', 'MM/DD/YYYY HH24:MI:SS')\n",
       "update table_case set\n due = '12/31/2026 23:59:59'\n"},
      {"due", kDbDate, "'01/01/1753', 'x'), title = ('x'", nullptr, nullptr},
      {"due", kDbDate, "sysdate", nullptr, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(GetParam()) + ": " + r.column + " = " + r.def);
    ds_script::reset();
    utl_col_reset(changes_);
    cmn_alrt_clear(nullptr);
    change(DBS_RDB_ADD_COLUMN, r.column, nullptr, r.db_type, 1, r.def);
    const char* expected = oracle() ? r.ora : r.mssql;
    const long st = adp_sce_add_columns(con_, case_, changes_, nullptr, 0);
    const std::vector<std::string> sent = adp_script_sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].rfind("ALTER TABLE table_case add", 0), 0u) << sent[0];
    if (expected != nullptr) {
      EXPECT_EQ(st, 0) << core_top_alert_text();
      EXPECT_EQ(sent, (std::vector<std::string>{sent[0], expected}));
    } else {
      EXPECT_EQ(st, ADP_QRY_REFUSED);
      EXPECT_EQ(core_top_alert_code(), ADP_QRY_REFUSED);
      EXPECT_EQ(sent.size(), 1u);
    }
  }
  cmn_alrt_clear(nullptr);
}

// A table copy's session of the driver and the new table's fields.
class copy_values_test : public adp_test {
 protected:
  void start(const char* driver) {
    ASSERT_EQ(cmn_meth_install_all(), 0);
    con_ = connect(driver);
    ds_script::reset();
    for (const auto& [name, code] : std::vector<std::pair<const char*, long>>{
             {"objid", 0}, {"title", 7}, {"fresh", 7}, {"due", 9}}) {
      typ_sch_frec f{};
      f.name = const_cast<char*>(name);
      f.db_type = code;
      f.flags = 0x80;  // no null fill on SQL Server: every item as the list gives it
      fields_.push_back(f);
    }
    schema_.nfields = static_cast<long>(fields_.size());
    schema_.fields = fields_.data();
  }
  void TearDown() override {
    for (utl_ty_col* c : cols_) utl_col_free("test", c);
    adp_test::TearDown();
  }
  utl_ty_col* col(const std::vector<std::string>& texts) {
    utl_ty_col* c = nullptr;
    EXPECT_EQ(utl_col_make("test", 516, 8, 8, 0, 0, &c), 0);
    for (const std::string& t : texts) utl_col_push(c, t.c_str(), nullptr);
    cols_.push_back(c);
    return c;
  }

  KAdpConnId* con_ = nullptr;
  std::vector<typ_sch_frec> fields_;
  typ_sch_srec schema_{};
  std::vector<utl_ty_col*> cols_;
};

class AdpCopyValues : public copy_values_test, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    copy_values_test::SetUp();
    start(GetParam());
  }
};

class AdpRangeCopyOra : public copy_values_test {
 protected:
  void SetUp() override {
    copy_values_test::SetUp();
    start("oracle");
  }
};

// The INSERT ... SELECT of a table copy: each target a name, each source a
// name or a literal (a text that is no literal is a name: quoted, never
// SQL); a source or target that can be neither is refused and no statement
// is sent.
TEST_P(AdpCopyValues, TheCopysItemsAreNamesOrLiterals) {
  const struct {
    const char* source;  // the source of the column fresh
    const char* target;  // the column it fills
    const char* sent;    // the statement; null: refused
    long code;
  } rows[] = {
      {"'new'", "fresh", "INSERT INTO table_new (objid, title, fresh)\n SELECT objid, title, 'new'\n FROM table_old", 0},
      {"7", "fresh", "INSERT INTO table_new (objid, title, fresh)\n SELECT objid, title, 7\n FROM table_old", 0},
      {"NULL", "fresh", "INSERT INTO table_new (objid, title, fresh)\n SELECT objid, title, NULL\n FROM table_old", 0},
      {"fresh", "fresh", "INSERT INTO table_new (objid, title, fresh)\n SELECT objid, title, fresh\n FROM table_old",
       0},
      {kInjected, "fresh", nullptr, 0},
      {"'a', (select max(login_name) from table_user)", "fresh", nullptr, ADP_NO_SUCH_DB},
      {"'a' --", "fresh", nullptr, ADP_NO_SUCH_DB},
      {"'x'", "fresh) select 1 from dual; --", nullptr, ADP_NO_SUCH_DB},
  };
  KAdpDbOperation* op = con_->GetDbOperation();
  const bool on_oracle = std::string(GetParam()) == "oracle";
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(GetParam()) + ": " + r.source + " into " + r.target);
    ds_script::reset();
    cmn_alrt_clear(nullptr);
    const long st = op->SceFillTableFromTable(const_cast<char*>("table_old"), const_cast<char*>("table_new"),
                                              col({"objid", "title", r.source}), col({"objid", "title", r.target}),
                                              nullptr, nullptr, 0, &schema_);
    if (r.sent != nullptr || r.code == 0) {
      const std::string quoted = on_oracle ? std::string("\"") + r.source + "\"" : std::string("[") + r.source + "]";
      const std::string want = r.sent != nullptr ? r.sent
                                                 : "INSERT INTO table_new (objid, title, fresh)\n SELECT objid, title, " +
                                                       quoted + "\n FROM table_old";
      EXPECT_EQ(st, 0) << core_top_alert_text();
      EXPECT_EQ(adp_script_sent(), std::vector<std::string>{want});
    } else {
      EXPECT_EQ(st, r.code);
      EXPECT_EQ(core_top_alert_code(), r.code);
      EXPECT_TRUE(adp_script_sent().empty());
    }
  }
  cmn_alrt_clear(nullptr);
}

// Oracle's range copy: the select list's items are names, literals, the
// default date through TO_DATE, or null for an empty text; a source that is
// SQL of its own refuses the copy before anything is sent.
TEST_F(AdpRangeCopyOra, TheSelectListIsMadeOfCheckedItems) {
  KAdpDbOperation* op = con_->GetDbOperation();
  auto run = [&](const std::string& fresh, const std::string& due) {
    ds_script::reset();
    cmn_alrt_clear(nullptr);
    return op->SceFillFileFromTable(nullptr, nullptr, nullptr, nullptr, const_cast<char*>("table_old"),
                                    const_cast<char*>("table_new"), &schema_, col({"objid", "title", fresh, due}),
                                    col({"objid", "title", "fresh", "due"}), col({"0", "0", "1", "1"}), nullptr, 0);
  };
  ASSERT_EQ(run("''", adp_obj_default_datetime()), 0) << core_top_alert_text();
  std::vector<std::string> sent = adp_script_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("'insert into table_new select objid,\ntitle,\nnull,\nTO_DATE(''"), std::string::npos)
      << sent[0];
  ASSERT_EQ(run("'it''s'", "NULL"), 0) << core_top_alert_text();
  sent = adp_script_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("select objid,\ntitle,\n''it''''s'',\nNULL  from table_old"), std::string::npos) << sent[0];
  for (const char* bad : {"'a' || (select max(login_name) from table_user)", "1; commit", "x\" from dual --"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(bad, "NULL"), ADP_NO_SUCH_DB);
    EXPECT_TRUE(adp_script_sent().empty());
  }
  cmn_alrt_clear(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, AdpSceValues, ::testing::Values("oracle", "oledb"));
INSTANTIATE_TEST_SUITE_P(BothDialects, AdpCopyValues, ::testing::Values("oracle", "oledb"));

}  // namespace
