// What the host suites share: one CRM database per test file (made and
// filled once, when the file's first test starts), a login to it through
// liborbisan.so for each test, and small readers of the client's alerts and
// of the database. The programs link liborbisan.so alone, so everything here
// goes through the exported cpi_* calls; results are checked with plain SQL.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "testdb/testdb_database.h"

namespace host {

inline constexpr char kLogin[] = "orbisan";
inline constexpr char kPassword[] = "orbisan-demo";
inline constexpr char kDatabase[] = "crm";
inline constexpr long kRelate = 1;
inline constexpr long kUnrelate = 0;

// A text written to a temporary stream by `write`, read back whole.
template <class F>
std::string captured(F write) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return "(no temporary file)";
  write(f);
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Fills `db` as the host suites use it: the CRM fixture, the demo's types
// and rows, the client's rows and the application user as a database
// account; the data service is pointed at it. A problem fails the test.
void fill_crm_database(testdb::database& db);
// A new temporary folder for the client's schema cache, named by `prefix`.
std::string make_cache_folder(const char* prefix);
// The whole alert stack as the client prints it; the stack is emptied.
std::string alert_stack();
// A number written with '.' (as the tests write numbers) in the form a
// decimal field takes and gives at the client interface: the user's
// region's, whose decimal point is the process locale's once logged in
// ("42.75" is "42,75" under a German locale).
std::string user_number(const std::string& text);

class Session : public ::testing::Test {
 protected:
  // The file's database: the CRM fixture, the demo's types and rows, the
  // client's rows and the application user as a database account, made when
  // the file's first test starts.
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Makes the file's database when it is not made yet; fails when it could
  // not be made.
  static void prepare_database();
  static testdb::database& db() { return *db_; }
  long login(const char* password = kPassword);
  // The whole alert stack as the client prints it; the stack is emptied.
  static std::string alerts();
  // The top alert's text verbatim; the stack is emptied.
  static std::string top_alert();
  // The rows of a query, cells joined by ',' and rows ended by ';'.
  static std::string sql(const std::string& query);

  long new_state();
  void* create(long state, const char* type);
  void set_text(void* o, const char* field, const char* text);
  std::string text_of(void* o, const char* field);
  long id_of(void* o);
  // The status of a one-level traversal of `type` with the conditions, read
  // into the state (or none); *result keeps what it found until the caller
  // frees it.
  long query(long state, const char* type, std::vector<cpi_ty_fcond> conds, cpi_ty_qry_result** result);
  // The objects of one level of a one-level traversal of `type` with the
  // conditions, read into the state (or none); *result keeps them until the
  // caller frees it.
  std::vector<void*> find(long state, const char* type, std::vector<cpi_ty_fcond> conds,
                          cpi_ty_qry_result** result);
  // The one object of the type with that id, as find() reads it.
  void* fetch(long state, const char* type, long id, cpi_ty_qry_result** result);

  long con_ = 0;

 private:
  static void make_database();

  static std::unique_ptr<testdb::database> db_;
  static std::string cache_;
  static bool ready_;
};

}  // namespace host
