// What the application-services suites share: the client's own libraries
// linked with the real adapter (not the double), logged in through the
// client interface on the host suites' CRM database (one per test file),
// with the services below the client interface called directly and their
// work checked with plain SQL.
#pragma once

#include <string>
#include <vector>

#include "client/host/host_session.h"

class KAdpConnId;
struct dbs_ty_lobj;
struct utl_ty_col;

namespace svc {

class Services : public host::Session {
 protected:
  // Runs before_login() in the database, then logs in.
  void SetUp() override;
  // Statements (script_pieces form) each test of the fixture starts from;
  // they run before the login, so the header and the schema are read after.
  virtual std::string before_login() { return ""; }

  // Runs a script in the file's database; a failure fails the test.
  static void exec(const std::string& script);
  // Logs out, runs the script and logs in again.
  void relogin(const std::string& script);
  // The connection of the session's application services.
  static KAdpConnId* con();
  // The code of the top alert (0 when none); the stack is left as it is.
  static long top_code();
  // The longs of a collection of longs, and the id numbers of a collection
  // of objects, as the rows of sql() read them ("1;3;").
  static std::string longs_of(utl_ty_col* col);
  // The same in ascending order (for queries whose order is not asked).
  static std::string sorted_longs_of(utl_ty_col* col);
  static std::string numbers_of(utl_ty_col* col);
  static long number_of(dbs_ty_lobj* o);
  static std::string text_field(dbs_ty_lobj* o, long field);
  static long long_field(dbs_ty_lobj* o, long field);
  // New collections of longs and of objects (freed by the fixture, the
  // objects with them).
  utl_ty_col* new_longs();
  utl_ty_col* new_objects();
  // An object the fixture frees after the test; forget() hands it back.
  dbs_ty_lobj* keep(dbs_ty_lobj* o);
  void forget(dbs_ty_lobj* o);

  void TearDown() override;

 private:
  std::vector<utl_ty_col*> longs_;
  std::vector<utl_ty_col*> objects_;
  std::vector<dbs_ty_lobj*> kept_;
};

}  // namespace svc
