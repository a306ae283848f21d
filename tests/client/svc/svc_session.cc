/*
 * Prepares the database and the login for each test, and gives the tests helpers that turn
 * collections, objects and fields into plain texts and numbers. SetUp() runs the fixture's script
 * before the login, and relogin() repeats that order in the middle of a test. Collections and
 * objects handed out or kept are recorded in three lists, which TearDown() frees before the base
 * class ends the session.
 */
#include "client/svc/svc_session.h"

#include <algorithm>
#include <vector>

#include "client/oab/oab_db.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace svc {

void Services::SetUp() {
  prepare_database();
  // A fatal failure in a called function only returns from that function, so it has to be asked
  // for here.
  if (HasFatalFailure()) return;
  const std::string script = before_login();
  if (!script.empty()) {
    ASSERT_TRUE(db().run(script));
  }
  host::Session::SetUp();
}

void Services::TearDown() {
  // An object must not be both kept and in a collection of new_objects(), or it would be freed
  // twice; forget() takes it off this list.
  for (dbs_ty_lobj* o : kept_) dbs_obj_free_local("svc", o);
  for (utl_ty_col* c : objects_) dbs_obj_free_local_col(nullptr, c);
  for (utl_ty_col* c : longs_) utl_col_free("svc", c);
  kept_.clear();
  objects_.clear();
  longs_.clear();
  host::Session::TearDown();
}

void Services::exec(const std::string& script) { ASSERT_TRUE(db().run(script)); }

void Services::relogin(const std::string& script) {
  if (con_ != 0) {
    ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  }
  con_ = 0;
  if (!script.empty()) exec(script);
  ASSERT_EQ(login(), 0) << alerts();
  // Alerts left by the logout or login would otherwise be taken for those of the test's next call.
  cpi_alert_clear();
}

KAdpConnId* Services::con() { return oab_db_get_con_id(); }

long Services::top_code() {
  long code = 0;
  const char* text = nullptr;
  cmn_alrt_top(nullptr, &code, &text);
  return code;
}

std::string Services::longs_of(utl_ty_col* col) {
  std::string out;
  for (long i = 0; col != nullptr && i < col->count; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    out += std::to_string(*static_cast<long*>(e)) + ";";
  }
  return out;
}

std::string Services::sorted_longs_of(utl_ty_col* col) {
  std::vector<long> values;
  for (long i = 0; col != nullptr && i < col->count; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    values.push_back(*static_cast<long*>(e));
  }
  std::sort(values.begin(), values.end());
  std::string out;
  for (long v : values) out += std::to_string(v) + ";";
  return out;
}

long Services::number_of(dbs_ty_lobj* o) {
  obj_id id{};
  if (o == nullptr || dbs_obj_oid_get(o, &id) != 0) return -1;
  return id.num;
}

std::string Services::numbers_of(utl_ty_col* col) {
  std::string out;
  for (long i = 0; col != nullptr && i < col->count; ++i)
    out += std::to_string(number_of(reinterpret_cast<dbs_ty_lobj**>(col->array)[i])) + ";";
  return out;
}

std::string Services::text_field(dbs_ty_lobj* o, long field) {
  long v = 0;
  // A failed read and a null text give different marks, so a test can tell them apart.
  if (o == nullptr || dbs_fld_get(o, field, &v, nullptr) != 0) return "<unread>";
  return v != 0 ? reinterpret_cast<const char*>(v) : "<null>";
}

long Services::long_field(dbs_ty_lobj* o, long field) {
  long v = 0;
  if (o == nullptr || dbs_fld_get(o, field, &v, nullptr) != 0) return -999;
  return v;
}

utl_ty_col* Services::new_longs() {
  utl_ty_col* col = nullptr;
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(utl_col_make("svc", CMN_TYP_LONG, 1, 10, 0, 0, &col), 0);
  longs_.push_back(col);
  return col;
}

utl_ty_col* Services::new_objects() {
  utl_ty_col* col = nullptr;
  EXPECT_EQ(utl_col_make("svc", CMN_TYP_VOID_P, 1, 10, 0, 0, &col), 0);
  objects_.push_back(col);
  return col;
}

dbs_ty_lobj* Services::keep(dbs_ty_lobj* o) {
  if (o != nullptr) kept_.push_back(o);
  return o;
}

void Services::forget(dbs_ty_lobj* o) { std::erase(kept_, o); }

}  // namespace svc
