// Unique-key violations on the MariaDB server: a real duplicate insert ends
// as the store's not-unique alert naming the type and the key's columns, or,
// on a table of no object type, as the adapter's naming columns and index.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_model.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_sql.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/core_fixture.h"

namespace {

constexpr long kCase = 10;

class AdpUniqOra : public adp_ora_open_test {
 protected:
  void SetUp() override {
    adp_ora_open_test::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // setup would go on to use a database that may not be there.
    if (HasFatalFailure()) return;
    model_.add("case", kCase, {{516, 7}});
    ASSERT_NE(model_.finish(kCase), nullptr);
    // The unique index covers id_number and title but not objid, so a row collides only when it
    // repeats both 'C-1' and 'first'.
    ASSERT_TRUE(db_.run("create table table_case(objid number, id_number varchar2(32), title varchar2(80));\n"
                        "create unique index idx_case_id on table_case(id_number, title);\n"
                        "insert into table_case values(1, 'C-1', 'first');"));
  }
  std::string owner() const {
    std::string o = db_.name();
    // The messages built below carry the owner in upper case. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (char& c : o) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return o;
  }

  adp_model model_;
};

TEST_F(AdpUniqOra, DuplicateInsertNamesTypeAndColumns) {
  cmn_alrt_clear(nullptr);
  // objid 2 is new, so the collision comes from the index pair alone. The call returns the same
  // code that the top alert carries.
  EXPECT_EQ(adp_sql_exec_query(con_, "insert into table_case values(2, 'C-1', 'first')"), DBS_NOT_UNIQUE);
  ASSERT_EQ(core_top_alert_code(), DBS_NOT_UNIQUE);
  const std::string alert = core_top_alert_text();
  EXPECT_NE(alert.find("case"), std::string::npos) << alert;
  // The columns are joined by a colon in the order the index declares them.
  EXPECT_NE(alert.find("id_number:title"), std::string::npos) << alert;
  EXPECT_EQ(value("select count(*) from table_case"), "1");
  // The connection goes on working after the analysis.
  EXPECT_EQ(adp_sql_exec_query(con_, "insert into table_case values(2, 'C-2', 'second')"), 0);
  EXPECT_EQ(value("select count(*) from table_case"), "2");
}

TEST_F(AdpUniqOra, TheServersMessageAnalysed) {
  KAdpDbOperation* op = con_->GetDbOperation();
  // A hand-written message takes the place of a failed insert, so the reading of names and the
  // catalogue lookup are tested apart from the execution path. It is a std::string because the
  // call takes a writable char pointer.
  std::string message = "ORA-00001: unique constraint (" + owner() + ".IDX_CASE_ID) violated";
  long type_id = 0;
  char* columns = nullptr;
  char* index = nullptr;
  ASSERT_EQ(op->ObjNotUniqueByMsg(message.data(), &type_id, &columns, &index), 0);
  EXPECT_EQ(type_id, kCase);
  EXPECT_STREQ(columns, "id_number:title");
  // The message has the index in upper case; the result is in lower case.
  EXPECT_STREQ(index, "idx_case_id");
  // An index of another owner is not this one.
  message = "ORA-00001: unique constraint (NOBODY.IDX_CASE_ID) violated";
  EXPECT_EQ(op->ObjNotUniqueByMsg(message.data(), &type_id, &columns, &index), ADP_INDEX_NO_COLUMNS);
  // The variable still held kCase from the first call, so -1 shows that a failed lookup resets it.
  EXPECT_EQ(type_id, -1);
}

TEST_F(AdpUniqOra, DuplicateOnATableOfNoTypeNamesColumnsAndIndex) {
  cmn_alrt_clear(nullptr);
  // The returned status is the store's code as before, but with no object type to name, the alert
  // on top is the adapter's own.
  EXPECT_EQ(adp_sql_exec_query(con_, "insert into adp_tbl_oid values(10, 5)"), DBS_NOT_UNIQUE);
  ASSERT_EQ(core_top_alert_code(), ADP_NOT_UNIQUE);
  EXPECT_NE(core_top_alert_text().find("(type_id) of table IDX_ADP_TBL_OID"), std::string::npos)
      << core_top_alert_text();
}

TEST_F(AdpUniqOra, TheLastViolationIsKeptForTheStoresAlert) {
  std::string message = "ORA-00001: unique constraint (" + owner() + ".IDX_CASE_ID) violated";
  long type_id = 0;
  char* columns = nullptr;
  char* index = nullptr;
  // This call takes no connection and works on the current one. It also keeps the type and
  // columns, which adp_obj_not_unique_fields returns and adp_obj_alert2 turns into an alert.
  ASSERT_EQ(adp_obj_not_unique_by_msg(message.data(), &type_id, &columns, &index), 0);
  EXPECT_EQ(type_id, kCase);
  EXPECT_STREQ(columns, "id_number:title");
  long kept_type = 0;
  const char* kept_fields = nullptr;
  ASSERT_EQ(adp_obj_not_unique_fields(&kept_type, &kept_fields), 0);
  EXPECT_EQ(kept_type, kCase);
  EXPECT_STREQ(kept_fields, "id_number:title");
  // Clearing the alerts does not drop the kept violation, and it ensures that the alert found next
  // was raised by adp_obj_alert2.
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_obj_alert2(), 0);
  ASSERT_EQ(core_top_alert_code(), DBS_NOT_UNIQUE);
  const std::string alert = core_top_alert_text();
  EXPECT_NE(alert.find("case"), std::string::npos) << alert;
  EXPECT_NE(alert.find("id_number:title"), std::string::npos) << alert;
  // Without a current connection there is nothing to analyse.
  adp_db_clear_conn(con_);
  // Zero is neither kCase nor -1, so the check below proves the call wrote the value. The status
  // is still 0: having no connection does not count as an error.
  type_id = 0;
  ASSERT_EQ(adp_obj_not_unique_by_msg(message.data(), &type_id, &columns, &index), 0);
  EXPECT_EQ(type_id, -1);
  EXPECT_STREQ(columns, "");
  EXPECT_STREQ(index, "");
  adp_db_set_conn(con_);
}

}  // namespace
