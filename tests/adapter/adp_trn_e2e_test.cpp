// Application transactions after failures, on the run's MariaDB server: a
// writer that fails half-way ends its own transaction level, so the next
// write of the same process is committed and a fresh connection sees it.
#include <gtest/gtest.h>
#include <mysql.h>

#include <functional>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_trn.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "store/dbs_fld.h"
#include "store/dbs_ids.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kTicket = 40;
constexpr long kCreatedFlag = 2;
constexpr long kStampOption = 32;

class AdpTrnE2e : public adp_ora_objects_test {
 protected:
  dbs_ty_lobj* ticket(KAdpConnId* cid, const char* title, obj_id* id) {
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_make(nullptr, kTicket, &o), 0);
    if (o == nullptr) return nullptr;
    objects_.push_back(o);
    EXPECT_EQ(dbs_fld_set_by_name(o, "title", &title), 0);
    long count = 1;
    EXPECT_EQ(dbs_fld_set_by_name(o, "count", &count), 0);
    EXPECT_EQ(dbs_obj_create(cid, o, id), 0) << core_alert_texts_joined();
    return o;
  }
  dbs_ty_lobj* stored(KAdpConnId* cid, obj_id* id) {
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_get(cid, id, 0, &o), 0);
    if (o != nullptr) objects_.push_back(o);
    return o;
  }
  // One cell read on a connection of its own, opened for the read.
  std::string fresh(const std::string& sql) {
    testdb::connection c = db_.connect();
    if (c == nullptr || mysql_query(c.get(), sql.c_str()) != 0) return "<failed>";
    MYSQL_RES* res = mysql_store_result(c.get());
    if (res == nullptr) return "<failed>";
    MYSQL_ROW row = mysql_fetch_row(res);
    std::string out = row == nullptr ? "" : (row[0] == nullptr ? "<null>" : row[0]);
    mysql_free_result(res);
    return out;
  }
  static long level() {
    long n = -1;
    adp_trn_appl_level(&n);
    return n;
  }

};

// Each write fails after its first statement ran. Before, the level stayed
// at 1 with the server's transaction open: the next write's begin and
// commit went 1 -> 2 -> 1, reported success and committed nothing.
TEST_F(AdpTrnE2e, AWriteThatFailsHalfWayLeavesNoTransactionOpen) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  struct failing_write {
    const char* what;
    std::function<long(obj_id&)> run;
    const char* victim_count;  // the failed write's row as a fresh connection sees it
  };
  const failing_write writes[] = {
      {"stamp-checked update of a changed row",
       [&](obj_id& id) {
         dbs_ty_lobj* o = stored(cid, &id);
         if (o == nullptr) return -1L;
         EXPECT_TRUE(db_.run("update table_ticket set mod_stamp = '2001-01-01 00:00:00' where objid = " +
                             std::to_string(id.num) + ";"));
         long count = 5;
         EXPECT_EQ(dbs_fld_set_by_name(o, "count", &count), 0);
         return adp_obj_put_commit(cid, o, kStampOption);
       },
       "1"},
      {"delete whose references cannot be cleared",
       [&](obj_id& id) {
         EXPECT_TRUE(db_.run("drop table table_note;"));
         return adp_obj_delete(cid, &id, 1);
       },
       "1"},
  };
  int round = 0;
  for (const failing_write& w : writes) {
    SCOPED_TRACE(w.what);
    obj_id victim{}, other{};
    const std::string r = std::to_string(++round);
    ASSERT_NE(ticket(cid, ("victim " + r).c_str(), &victim), nullptr);
    ASSERT_NE(ticket(cid, ("other " + r).c_str(), &other), nullptr);
    ASSERT_EQ(level(), 0);
    cmn_alrt_clear(nullptr);
    EXPECT_NE(w.run(victim), 0);
    EXPECT_EQ(level(), 0);
    // The next write of the process commits.
    dbs_ty_lobj* o = stored(cid, &other);
    ASSERT_NE(o, nullptr);
    long count = 42;
    ASSERT_EQ(dbs_fld_set_by_name(o, "count", &count), 0);
    cmn_alrt_clear(nullptr);
    ASSERT_EQ(dbs_obj_put_options(cid, o, 0), 0) << core_alert_texts_joined();
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(fresh("select count from table_ticket where objid = " + std::to_string(other.num)), "42");
    EXPECT_EQ(fresh("select count from table_ticket where objid = " + std::to_string(victim.num)), w.victim_count);
  }
}

// A failure inside an enclosing unit of work hands the level back to it:
// the enclosing work decides, and its rollback leaves nothing.
TEST_F(AdpTrnE2e, AnInnerFailureHandsTheLevelBack) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  obj_id a{}, b{};
  ASSERT_NE(ticket(cid, "first", &a), nullptr);
  ASSERT_NE(ticket(cid, "second", &b), nullptr);
  ASSERT_EQ(adp_trn_begin(cid), 0);
  dbs_ty_lobj* o = stored(cid, &a);
  ASSERT_NE(o, nullptr);
  long count = 7;
  ASSERT_EQ(dbs_fld_set_by_name(o, "count", &count), 0);
  ASSERT_EQ(adp_obj_put(cid, o), 0);
  EXPECT_EQ(level(), 1);
  ASSERT_TRUE(db_.run("drop table table_note;"));
  EXPECT_NE(adp_obj_delete(cid, &b, 1), 0);
  EXPECT_EQ(level(), 1);
  ASSERT_EQ(adp_trn_rollback(cid), 0);
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(fresh("select count from table_ticket where objid = " + std::to_string(a.num)), "1");
  EXPECT_EQ(fresh("select count(*) from table_ticket where objid = " + std::to_string(b.num)), "1");
  cmn_alrt_clear(nullptr);
}

}  // namespace
