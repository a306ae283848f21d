/*
 * Gives each test a logged-in client session on a database that the tests of one suite share. The
 * first SetUp builds the database and the cache folder into static members, later ones find them
 * there, and TearDownTestSuite removes both. The connection belongs to a single test: login()
 * fills con_, new_state() and query() work on it, and TearDown logs it out. Client errors collect
 * on an alert stack, which the helpers print into the failure message and empty in the same step.
 */
#include "client/host/host_session.h"

#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "client/user_number.h"

namespace host {

std::unique_ptr<testdb::database> Session::db_;
std::string Session::cache_;
bool Session::ready_ = false;

void fill_crm_database(testdb::database& db) {
  // The service by its path, so that the adapter's load by the plain library
  // name finds it loaded; it takes the class library from the client's
  // exports.
  static void* service = dlopen(ORB_DATASVC_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  // A fatal assertion returns from this function alone, so a caller must ask HasFatalFailure()
  // before it goes on.
  ASSERT_NE(service, nullptr) << dlerror();
  ASSERT_FALSE(db.socket().empty()) << db.problem();
  ASSERT_TRUE(db.create());
  ASSERT_TRUE(db.load("crm_fixture.sql"));
  ASSERT_TRUE(db.load(std::string(ORBISAN_SOURCE_DIR) + "/tools/demo/demo_crm.sql"));
  ASSERT_TRUE(db.load("crm_objects.sql"));
  ASSERT_TRUE(db.load("crm_client.sql"));
  // The application user is also a database account, with the clear
  // password, as the CRM has it.
  ASSERT_TRUE(db.run(std::string("create user if not exists '") + kLogin + "'@'localhost' identified by '" +
                     kPassword + "'\n/\ngrant all on `" + db.name() + "`.* to '" + kLogin + "'@'localhost'"));
  // The environment is process-wide and must be set before the first login; the overwrite flag
  // lets a later suite's database name replace an earlier one.
  setenv("db_driver", "oracle", 1);
  setenv("ORB_MARIADB_DATABASE", db.name().c_str(), 1);
}

std::string make_cache_folder(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
  // mkdtemp writes the final name over the six X's, so it needs a writable, null-terminated copy
  // of the template.
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    // A non-fatal failure; the empty name is what keeps ready_ false in make_database().
    ADD_FAILURE() << "no temporary folder " << templ;
    return "";
  }
  return name.data();
}

std::string alert_stack() {
  std::string text = captured([](std::FILE* f) { cpi_alert_print(f, 0); });
  cpi_alert_clear();
  return text;
}

// The database is made by the file's first test (in its SetUp): a failure
// made here, in the suite's set-up, would only mark the tests skipped.
std::string user_number(const std::string& text) { return client_form::user_number(text); }

void Session::SetUpTestSuite() {
  ready_ = false;
  db_.reset();
}

void Session::make_database() {
  // db_ is set before the filling, so after a failed attempt later tests do not build again but
  // stop at the ready_ check.
  db_ = std::make_unique<testdb::database>();
  fill_crm_database(*db_);
  if (::testing::Test::HasFatalFailure()) return;
  cache_ = make_cache_folder("cpi_host");
  ready_ = !cache_.empty();
}

void Session::TearDownTestSuite() {
  if (!cache_.empty()) std::filesystem::remove_all(cache_);
  cache_.clear();
  db_.reset();
}

void Session::prepare_database() {
  if (db_ == nullptr) make_database();
  ASSERT_TRUE(ready_) << "the file's database was not made";
}

void Session::SetUp() {
  prepare_database();
  // The assertion in prepare_database() ends only that function; without this check login() would
  // run against a database that was not made.
  if (HasFatalFailure()) return;
  ASSERT_EQ(login(), 0) << alerts();
  cpi_alert_clear();
}

void Session::TearDown() {
  if (con_ != 0) {
    // EXPECT rather than ASSERT, so that a failed logout still resets con_ and empties the alerts.
    EXPECT_EQ(cpi_sess_logout(con_), 0) << alerts();
  }
  con_ = 0;
  cpi_alert_clear();
}

long Session::login(const char* password) {
  return cpi_sess_login_with_options(db_->socket().c_str(), kDatabase, kLogin, password, 0, &con_, cache_.c_str());
}

std::string Session::alerts() { return alert_stack(); }

std::string Session::top_alert() {
  std::string text = captured([](std::FILE* f) { cpi_alert_print(f, 1); });
  cpi_alert_clear();
  return text;
}

std::string Session::sql(const std::string& query) {
  testdb::rows r = db_->query(query);
  std::string all;
  for (const auto& row : r) {
    // Rows (1,2) and (3,4) give "1,2;3,4;"; no rows give an empty string.
    for (size_t i = 0; i < row.size(); ++i) all += (i > 0 ? "," : "") + row[i];
    all += ";";
  }
  return all;
}

long Session::new_state() {
  long state = 0;
  EXPECT_EQ(cpi_state_create(con_, 0, &state), 0) << alerts();
  return state;
}

void* Session::create(long state, const char* type) {
  void* o = nullptr;
  EXPECT_EQ(cpi_obj_create(state, type, 0, &o), 0) << type << ": " << alerts();
  return o;
}

void Session::set_text(void* o, const char* field, const char* text) {
  EXPECT_EQ(cpi_obj_set_field(o, field, text, 0), 0) << field << ": " << alerts();
}

std::string Session::text_of(void* o, const char* field) {
  const char* text = nullptr;
  EXPECT_EQ(cpi_obj_get_field(o, field, 0, &text, nullptr), 0) << field << ": " << alerts();
  // The marker keeps a null field apart from an empty text.
  return text != nullptr ? text : "<null>";
}

long Session::id_of(void* o) {
  cpi_ty_objid id{};
  long saved = 0;
  EXPECT_EQ(cpi_obj_id(o, &id, &saved, nullptr, nullptr), 0) << alerts();
  return id.id_number;
}

long Session::query(long state, const char* type, std::vector<cpi_ty_fcond> conds, cpi_ty_qry_result** result) {
  cpi_ty_trav_map map;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = type;
  map.cond_count = static_cast<int32_t>(conds.size());
  // The map only points into conds, which lives until this call returns.
  map.conds = conds.data();
  *result = nullptr;
  return cpi_qry_traverse_map(con_, state, nullptr, 1, &map, 0, result);
}

std::vector<void*> Session::find(long state, const char* type, std::vector<cpi_ty_fcond> conds,
                                 cpi_ty_qry_result** result) {
  EXPECT_EQ(query(state, type, std::move(conds), result), 0) << alerts();
  long n = 0;
  void** objects = nullptr;
  if (*result == nullptr || cpi_qry_get_result(*result, 0, 0, &n, &objects) != 0) return {};
  // Copies the pointers, not the objects: they must not be used once *result is freed.
  return std::vector<void*>(objects, objects + n);
}

void* Session::fetch(long state, const char* type, long id, cpi_ty_qry_result** result) {
  // The condition holds a bare pointer to this text, so it needs a name that outlives the find()
  // call.
  const std::string number = std::to_string(id);
  std::vector<void*> found = find(state, type, {{CPI_OP_EQUAL, "objid", number.c_str()}}, result);
  // Null for no match and for several.
  return found.size() == 1 ? found[0] : nullptr;
}

}  // namespace host
