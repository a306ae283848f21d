// The column-wise read as a multi-object read on the run's MariaDB server:
// the objects found join the caller's list as one collection, handed out by
// the read buffer; numbers without a row give no object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_ora_session.h"
#include "core/utl/utl_col.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kTicket = 40;
constexpr long kCreatedFlag = 2;
constexpr long kPtrType = 517;
constexpr long kLongType = 512;
constexpr long kBareNumbers = 1;

class AdpObjColE2e : public adp_ora_test {
 protected:
  void SetUp() override {
    adp_ora_test::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db_.load("crm_objects.sql"));
    ASSERT_EQ(utl_col_make("test", kPtrType, 4, 4, 0, 0, &list_), 0);
    ASSERT_EQ(utl_col_make("test", kPtrType, 4, 4, 0, 0, &out_), 0);
    ASSERT_EQ(utl_col_make("test", kLongType, 4, 4, 0, 0, &ids_), 0);
  }
  void TearDown() override {
    for (utl_ty_col* col : {list_, out_}) {
      if (col == nullptr) continue;
      for (void* p : elements(col)) {
        if (col == out_) dbs_obj_free_local("test", static_cast<dbs_ty_lobj*>(p));
        else free_collection(static_cast<utl_ty_col*>(p));
      }
      utl_col_free("test", col);
    }
    if (ids_ != nullptr) utl_col_free("test", ids_);
    adp_ora_test::TearDown();
  }
  static std::vector<void*> elements(utl_ty_col* col) {
    long n = 0;
    utl_col_num(col, &n);
    std::vector<void*> all;
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      EXPECT_EQ(utl_col_ith(col, i, &e), 0);
      all.push_back(*static_cast<void**>(e));
    }
    return all;
  }
  static void free_collection(utl_ty_col* col) {
    for (void* p : elements(col)) dbs_obj_free_local("test", static_cast<dbs_ty_lobj*>(p));
    utl_col_free("test", col);
  }
  void ask(const std::vector<long>& numbers) {
    for (long n : numbers) ASSERT_EQ(utl_col_push(ids_, &n, nullptr), 0);
  }
  static std::string title_of(void* o) {
    long v = 0, type = 0;
    EXPECT_EQ(dbs_fld_get_by_name(static_cast<dbs_ty_lobj*>(o), "title", &v, &type), 0);
    return v != 0 ? reinterpret_cast<const char*>(v) : "<null>";
  }

  utl_ty_col* list_ = nullptr;
  utl_ty_col* out_ = nullptr;
  utl_ty_col* ids_ = nullptr;
};

TEST_F(AdpObjColE2e, TheRowsFoundJoinTheListAsOneCollection) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  std::string rows;
  std::vector<std::string> expected;
  for (long n = 501; n <= 512; ++n) {
    if (n == 505 || n == 509) continue;
    rows += "insert into table_ticket(objid, title, count) values(" + std::to_string(n) + ", 't" +
            std::to_string(n) + "', " + std::to_string(n - 500) + ");\n";
    expected.push_back("t" + std::to_string(n));
  }
  ASSERT_TRUE(db_.run(rows));
  std::vector<long> numbers;
  for (long n = 501; n <= 512; ++n) numbers.push_back(n);
  ask(numbers);
  ASSERT_EQ(adp_obj_get_col_sql(cid, list_, kTicket, ids_, static_cast<long>(numbers.size()), 0, kBareNumbers), 0);
  ASSERT_EQ(elements(list_).size(), 1u);

  adp_ty_obj_buf buffer{list_, 0};
  ASSERT_EQ(adp_obj_get_from_buf(&buffer, kTicket, nullptr, out_), 0);
  // The handed-out collection is freed by the buffer; the list keeps no
  // element to free twice.
  ASSERT_EQ(utl_col_pop(list_), 0);
  std::vector<std::string> titles;
  for (void* o : elements(out_)) {
    titles.push_back(title_of(o));
    EXPECT_EQ(static_cast<dbs_ty_lobj*>(o)->flags & DBS_OBJ_PERM, DBS_OBJ_PERM);
  }
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(adp_obj_get_from_buf(&buffer, kTicket, nullptr, out_), ADP_OBJ_BUF_END);
}

TEST_F(AdpObjColE2e, AFailedReadAddsNothingToTheList) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  ask({1});
  EXPECT_NE(adp_obj_get_col_sql(cid, list_, 999, ids_, 1, 0, kBareNumbers), 0);
  EXPECT_TRUE(elements(list_).empty());
  // No number: an empty collection joins the list.
  ASSERT_EQ(adp_obj_get_col_sql(cid, list_, kTicket, ids_, 0, 0, kBareNumbers), 0);
  ASSERT_EQ(elements(list_).size(), 1u);
  EXPECT_TRUE(elements(static_cast<utl_ty_col*>(elements(list_)[0])).empty());
}

}  // namespace
