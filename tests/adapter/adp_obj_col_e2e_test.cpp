// The column-wise read as a multi-object read on the run's MariaDB server:
// the objects found join the caller's list as one collection, handed out by
// the read buffer; numbers without a row give no object. The single-object
// reads of a multi-object read, one collection each, and the column-wise
// read into the caller's objects in chunks of the dialect's IN-list size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_pass.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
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

TEST_F(AdpObjColE2e, EachSingleReadJoinsTheListAsACollectionOfItsOwn) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  ASSERT_TRUE(db_.run("insert into table_ticket(objid, title) values(601, 't601');\n"
                      "insert into table_ticket(objid, title) values(603, 't603');"));
  cmn_alrt_clear(nullptr);
  // The missing row is no failure: its alert is taken back and its
  // collection is empty.
  for (long n : {601L, 602L, 603L}) ASSERT_EQ(adp_obj_get_sql_batch(cid, list_, kTicket, n, 0), 0) << n;
  EXPECT_EQ(core_num_alerts(), 0) << core_alert_texts_joined("; ");
  ASSERT_EQ(elements(list_).size(), 3u);
  const struct {
    size_t count;
    const char* last_title;
  } handed[] = {{1, "t601"}, {1, "t601"}, {2, "t603"}};
  adp_ty_obj_buf buffer{list_, 0};
  for (const auto& h : handed) {
    ASSERT_EQ(adp_obj_get_from_buf(&buffer, kTicket, nullptr, out_), 0);
    std::vector<void*> got = elements(out_);
    ASSERT_EQ(got.size(), h.count);
    EXPECT_EQ(title_of(got.back()), h.last_title);
    EXPECT_EQ(static_cast<dbs_ty_lobj*>(got.back())->flags & DBS_OBJ_PERM, DBS_OBJ_PERM);
  }
  EXPECT_EQ(adp_obj_get_from_buf(&buffer, kTicket, nullptr, out_), ADP_OBJ_BUF_END);
  // The buffer freed the collections it handed out.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(utl_col_pop(list_), 0);
  // A type the dictionary does not know adds nothing.
  EXPECT_NE(adp_obj_get_sql_batch(cid, list_, 999, 601, 0), 0);
  EXPECT_TRUE(elements(list_).empty());
}

TEST_F(AdpObjColE2e, ColumnWiseReadFillsTheCallersObjectsChunkByChunk) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  // 105 numbers, two statements of the IN-list size (100) and 5; 750 has
  // no row, so the first chunk fills 99 objects and the 100th stays empty.
  std::string rows = "insert into table_ticket(objid, title) values";
  std::vector<long> numbers;
  for (long n = 701; n <= 805; ++n) {
    numbers.push_back(n);
    if (n == 750) continue;
    rows += (n == 701 ? "(" : ", (") + std::to_string(n) + ", 't" + std::to_string(n) + "')";
  }
  ASSERT_TRUE(db_.run(rows + ";"));
  ask(numbers);
  for (size_t i = 0; i < numbers.size(); ++i) {
    dbs_ty_lobj* o = nullptr;
    ASSERT_EQ(dbs_obj_make(nullptr, kTicket, &o), 0);
    ASSERT_EQ(utl_col_push(out_, &o, nullptr), 0);
  }
  ASSERT_EQ(adp_obj_get_col(cid, kTicket, ids_, static_cast<long>(numbers.size()), 0, out_, kBareNumbers), 0);
  std::vector<void*> got = elements(out_);
  ASSERT_EQ(got.size(), numbers.size());
  std::vector<std::string> first, second;
  for (size_t i = 0; i < 99; ++i) first.push_back(title_of(got[i]));
  for (size_t i = 100; i < got.size(); ++i) second.push_back(title_of(got[i]));
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(first.front(), "t701");
  EXPECT_EQ(first.back(), "t800");
  EXPECT_EQ(std::count(first.begin(), first.end(), "t750"), 0);
  EXPECT_EQ(title_of(got[99]), "");
  EXPECT_EQ(second, (std::vector<std::string>{"t801", "t802", "t803", "t804", "t805"}));
}

}  // namespace
