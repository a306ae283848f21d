// Reads of single rows on the run's MariaDB server through the
// Oracle-dialect service: the foreign-key columns of a note (plain, and the
// id column of a pair only where its type column holds the wanted type),
// through the direct calls and the relation batch's, names that need quotes
// or hold a sub-query, the existence test, and
// a read with the stored-procedure switch on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_rel.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "core/osl/osl_sys_cfg.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kTicket = 40;
constexpr long kNote = 41;
constexpr long kCreatedFlag = 2;
constexpr long kUntouched = -7;

using fk_read = long (*)(KAdpConnId*, long, long, long, const char* const*, long*);
using fk_read_ex = long (*)(KAdpConnId*, long, long, long, const char* const*, const char* const*,
                            const char* const*, const long*, long*);

class AdpObjFkE2e : public adp_ora_objects_test {
 protected:
  void SetUp() override {
    adp_ora_objects_test::SetUp();
    if (HasFatalFailure()) return;
    cid_ = store_session(kCreatedFlag);
    ASSERT_NE(cid_, nullptr);
    // Note 7 points to ticket 3 by its key and to ticket 5 by the pair;
    // note 8 points nowhere.
    ASSERT_TRUE(db_.run("insert into table_note(objid, dev, text, note2ticket, owner_id, owner_type) "
                        "values(7, 1, 'seven', 3, 5, 40);\n"
                        "insert into table_note(objid, dev, text) values(8, 1, 'eight');\n"
                        "insert into table_ticket(objid, dev, title) values(3, 1, 'three');"));
  }

  KAdpConnId* cid_ = nullptr;
};

TEST_F(AdpObjFkE2e, ForeignKeyColumnsOfOneRow) {
  const char* columns[] = {"note2ticket", "owner_id", "owner_type"};
  const struct {
    long number;
    std::vector<long> values;
  } rows[] = {{7, {3, 5, kTicket}}, {8, {0, 0, 0}}, {99, {0, 0, 0}}};
  for (fk_read read : {&adp_obj_get_fk_cols, &adp_obj_get_fk_cols_batch}) {
    for (const auto& r : rows) {
      std::vector<long> values(3, kUntouched);
      ASSERT_EQ(read(cid_, kNote, r.number, 3, columns, values.data()), 0) << r.number;
      EXPECT_EQ(values, r.values) << r.number;
    }
    // No column: nothing is read or written.
    long value = kUntouched;
    EXPECT_EQ(read(cid_, kNote, 7, 0, columns, &value), 0);
    EXPECT_EQ(value, kUntouched);
  }
  // A column the table lacks fails with the server's error.
  const char* wrong[] = {"note2nothing"};
  long value = 0;
  cmn_alrt_clear(nullptr);
  EXPECT_NE(adp_obj_get_fk_cols(cid_, kNote, 7, 1, wrong, &value), 0);
  EXPECT_GT(core_num_alerts(), 0);
}

TEST_F(AdpObjFkE2e, APairGivesItsIdOnlyForTheWantedType) {
  const char* columns[] = {"note2ticket", "owner"};
  const char* type_columns[] = {nullptr, "owner_type"};
  const char* id_columns[] = {nullptr, "owner_id"};
  const struct {
    long number;
    long wanted;
    std::vector<long> values;
  } rows[] = {{7, kTicket, {3, 5}}, {7, kNote, {3, 0}}, {8, kTicket, {0, 0}}, {99, kTicket, {0, 0}}};
  for (fk_read_ex read : {&adp_obj_get_fk_cols_ex, &adp_obj_get_fk_cols_batch_ex}) {
    for (const auto& r : rows) {
      const long wanted[] = {0, r.wanted};
      std::vector<long> values(2, kUntouched);
      ASSERT_EQ(read(cid_, kNote, r.number, 2, columns, type_columns, id_columns, wanted, values.data()), 0)
          << r.number << "/" << r.wanted;
      EXPECT_EQ(values, r.values) << r.number << "/" << r.wanted;
    }
  }
}

// The names are the server's names: an alias that needs quotes reads its
// value, and a "column" that holds a sub-query is one unknown column, not a
// read of another table.
TEST_F(AdpObjFkE2e, ColumnNamesReachTheServerAsNames) {
  const char* columns[] = {"owner id"};
  const char* type_columns[] = {"owner_type"};
  const char* id_columns[] = {"owner_id"};
  const long wanted[] = {kTicket};
  long value = kUntouched;
  ASSERT_EQ(adp_obj_get_fk_cols_ex(cid_, kNote, 7, 1, columns, type_columns, id_columns, wanted, &value), 0);
  EXPECT_EQ(value, 5);
  const char* query[] = {"(select objid from table_ticket where objid = 3)"};
  for (fk_read read : {&adp_obj_get_fk_cols, &adp_obj_get_fk_cols_batch}) {
    value = kUntouched;
    cmn_alrt_clear(nullptr);
    EXPECT_NE(read(cid_, kNote, 8, 1, query, &value), 0);
    EXPECT_NE(value, 3);
    EXPECT_GT(core_num_alerts(), 0);
  }
}

TEST_F(AdpObjFkE2e, ExistenceOfARow) {
  const struct {
    long type;
    long number;
    char exists;
  } rows[] = {{kTicket, 3, 1}, {kTicket, 4, 0}, {kNote, 8, 1}, {kNote, 3, 0}};
  for (const auto& r : rows) {
    char found = 9;
    ASSERT_EQ(adp_obj_exist(cid_, r.type, r.number, 0, &found), 0) << r.type << "/" << r.number;
    EXPECT_EQ(found, r.exists) << r.type << "/" << r.number;
  }
  // A type the dictionary does not know is refused.
  char found = 9;
  EXPECT_NE(adp_obj_exist(cid_, 999, 3, 0, &found), 0);
}

// The switch names the dialect's procedure read; the row is read all the
// same, and a missing one is reported.
TEST_F(AdpObjFkE2e, AReadWithTheStoredProcedureSwitchOnReadsTheRow) {
  struct switch_off {
    ~switch_off() { osl_sys_set_config_string("oracle_stp_on", "FALSE", 0); }
  } off;
  ASSERT_EQ(osl_sys_set_config_string("oracle_stp_on", "TRUE", 0), 0);
  dbs_ty_lobj* found = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kTicket, &found), 0);
  keep(found);
  ASSERT_EQ(adp_obj_get(cid_, kTicket, 3, 0, found), 0);
  long title = 0, type = 0;
  ASSERT_EQ(dbs_fld_get_by_name(found, "title", &title, &type), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(title), "three");
  EXPECT_EQ(found->flags & DBS_OBJ_PERM, DBS_OBJ_PERM);
  dbs_ty_lobj* missing = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kTicket, &missing), 0);
  keep(missing);
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_obj_get(cid_, kTicket, 4, 0, missing), ADP_OBJ_NOT_FOUND);
  EXPECT_EQ(missing->flags & DBS_OBJ_PERM, 0);
}

}  // namespace
