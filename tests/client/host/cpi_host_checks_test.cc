// The client as a host drives it, on a CRM database of the test's own on
// the run's MariaDB server: a user's credentials tested the way the login
// makes it, and copies of stored objects that keep their values.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "client/host/host_session.h"
#include "testdb/testdb_database.h"

namespace {

using host::kDatabase;
using host::kLogin;
using host::kPassword;
// Flag for cpi_obj_copy: the copy keeps the field values but counts as unsaved, with id number 0.
constexpr long kCopyAsNew = 1;

// Logs in to a freshly filled database with a cache folder of its own, so tests can call the
// client directly and read the results back. SetUp fills the database, makes the folder and logs
// in, and TearDown logs out before removing the folder. The database is a member and outlives
// TearDown, so it is still there for the logout.
class ClientChecksOnMariaDb : public ::testing::Test {
 protected:
  void SetUp() override {
    host::fill_crm_database(db_);
    // A fatal failure inside the helper only leaves the helper, so SetUp has to stop itself.
    if (HasFatalFailure()) return;
    cache_ = host::make_cache_folder("cpi_checks");
    ASSERT_FALSE(cache_.empty());
    ASSERT_EQ(cpi_sess_login_with_options(db_.socket().c_str(), kDatabase, kLogin, kPassword, 0, &con_,
                                          cache_.c_str()),
              0)
        << alerts();
  }

  void TearDown() override {
    // TearDown also runs when SetUp failed, so con_ may still be 0 and the folder name empty.
    if (con_ != 0) {
      EXPECT_EQ(cpi_sess_logout(con_), 0) << alerts();
    }
    con_ = 0;
    if (!cache_.empty()) std::filesystem::remove_all(cache_);
  }

  static std::string alerts() { return host::alert_stack(); }

  std::string text_of(void* o, const char* field) {
    const char* text = nullptr;
    EXPECT_EQ(cpi_obj_get_field(o, field, 0, &text, nullptr), 0) << field << ": " << alerts();
    // A null text becomes a visible word, since a std::string cannot be built from a null pointer.
    return text != nullptr ? text : "<null>";
  }

  long number_of(void* o, const char* field) {
    long value = -1;
    EXPECT_EQ(cpi_obj_get_field(o, field, 0, &value, nullptr), 0) << field << ": " << alerts();
    return value;
  }

  testdb::database db_;
  std::string cache_;
  long con_ = 0;
};

TEST_F(ClientChecksOnMariaDb, AUsersCredentialsAreValidExactlyWhenTheyLogIn) {
  struct {
    const char* what;
    const char* login;
    const char* password;
    long valid;
  } cases[] = {
      {"the session's own login and password", kLogin, kPassword, 1},
      {"the session's own, given as empty texts", "", "", 1},
      {"a wrong password", kLogin, "not-the-password", 0},
      {"an unknown login", "nobody-here", kPassword, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long valid = -1;
    // The call returns 0 even for a wrong password: the verdict is in valid, and a rejected login
    // leaves no alert behind.
    EXPECT_EQ(cpi_sess_validate_user(c.login, c.password, 0, &valid), 0) << alerts();
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(alerts(), "  (0 entries):\n");
  }
}

TEST_F(ClientChecksOnMariaDb, ACopyOfAStoredTicketKeepsItsValues) {
  ASSERT_TRUE(db_.run("insert into table_ticket(objid, title, notes, count) values(88, 'Screen flicker', "
                      "'after update', 5);"));
  long state = 0;
  ASSERT_EQ(cpi_state_create(con_, 0, &state), 0) << alerts();
  // The value is passed as text although objid is a number. The map keeps a pointer to this
  // condition, so it must live through the traversal.
  cpi_ty_fcond by_id{CPI_OP_EQUAL, "objid", "88"};
  cpi_ty_trav_map map;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "ticket";
  map.cond_count = 1;
  map.conds = &by_id;
  cpi_ty_qry_result* result = nullptr;
  ASSERT_EQ(cpi_qry_traverse_map(con_, state, nullptr, 1, &map, 0, &result), 0) << alerts();
  long n = 0;
  void** objects = nullptr;
  ASSERT_EQ(cpi_qry_get_result(result, 0, 0, &n, &objects), 0) << alerts();
  ASSERT_EQ(n, 1);

  struct {
    const char* what;
    long flags;
    long saved;
  } cases[] = {{"a plain copy", 0, 1}, {"a copy as a new object", kCopyAsNew, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* copy = nullptr;
    ASSERT_EQ(cpi_obj_copy(objects[0], &copy, c.flags), 0) << alerts();
    EXPECT_EQ(text_of(copy, "title"), "Screen flicker");
    EXPECT_EQ(text_of(copy, "notes"), "after update");
    EXPECT_EQ(number_of(copy, "count"), 5);
    cpi_ty_objid id{};
    long saved = -1;
    EXPECT_EQ(cpi_obj_id(copy, &id, &saved, nullptr, nullptr), 0) << alerts();
    EXPECT_EQ(saved, c.saved);
    // The plain copy keeps id 88 and counts as saved; the copy made as new has 0.
    EXPECT_EQ(id.id_number, c.saved ? 88 : 0);
    // Each copy is freed on its own, apart from the query result that holds its source.
    EXPECT_EQ(cpi_obj_free(copy), 0);
  }
  EXPECT_EQ(cpi_qry_free_results(result), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0) << alerts();
}

}  // namespace
