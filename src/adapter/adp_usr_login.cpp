// Server logins and database users: existence tests, creation and removal,
// the tablespaces of a new Oracle login, passwords and the cached
// administrator login. While a statement carries a password, the SQL log
// and the server log show it as "****".
#include <cstring>
#include <string>

#include "adapter/adp_cfg.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_sess.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_usr.h"
#include "adapter/adp_usr_int.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"

namespace {

// Size in bytes of each tablespace buffer; it is also handed to adp_usr_get_tablespaces as the
// limit for the fetched names.
constexpr long kSpaceSize = 129;
constexpr const char kSpaceSource[] = "sa";  // new Oracle logins take this user's tablespaces
// Used as a pair with kTempSpace when the source user's tablespaces cannot be read.
constexpr const char kDefaultSpace[] = "users";
constexpr const char kTempSpace[] = "temp";
constexpr const char kHidden[] = "****";

bool mssql() { return adp_db_is_db_mssql() != 0; }

long push(long code) {
  long rc = cmn_alrt_push(nullptr, nullptr, code, 0);
  return rc != 0 ? rc : code;
}

// A refused login statement: the server's alerts give way to 0x60002E.
long login_failed() {
  // The clear must come before the push, or it would remove the new alert as well.
  cmn_alrt_clear(nullptr);
  return push(ADP_LOGIN_FAIL);
}

// While alive, the password's literal shows as "****" in the logs.
class hidden_password {
 public:
  // The literal must be exactly the text that appears in the statement, quotes included, for the
  // logs to find and replace it.
  hidden_password(const std::string& literal, const std::string& shown) {
    adp_sql_log_hide(literal.c_str(), shown.c_str());
  }
  // Runs on every way out of the scope, including early error returns. Copying is deleted because
  // a copy's destructor would lift the hiding a second time.
  ~hidden_password() { adp_sql_log_unhide(); }
  hidden_password(const hidden_password&) = delete;
  hidden_password& operator=(const hidden_password&) = delete;
};


// A password as the SQL Server literal the statement writes (%Q), for the
// guard that hides it.
std::string password_literal(const char* password) {
  // Built with the same %Q as the statements, so that any quoting the format adds to the password
  // is part of the hidden text too. Null is treated as an empty password, as the callers do.
  std::string literal;
  if (adp_sqlf(&literal, "%Q", password != nullptr ? password : "") != 0) literal.clear();
  return literal;
}

// What the log shows in place of a password literal.
std::string hidden_literal() { return password_literal(kHidden); }

// While alive, the password's literal shows as "'****'" in the logs.
struct mssql_password {
  explicit mssql_password(const char* password)
      : hide(password_literal(password), hidden_literal()) {}
  hidden_password hide;
};

// Returns a string of its own, so the result does not depend on how long the configuration's value
// lives.
std::string connected_login(KAdpConnId* con) {
  return static_cast<const char*>(con->GetConfig().GetPropertyStr(adp_cfg::kLogin));
}

long oracle_login_tablespaces(KAdpConnId* con, const char* login) {
  char space[kSpaceSize] = "";
  char temp[kSpaceSize] = "";
  // A failed query, a missing row and an empty name are handled alike, and both names are replaced
  // together. If the default space is "data" and the temporary one is empty, the login gets
  // "users" and "temp", not a mix.
  if (adp_usr_get_tablespaces(con, kSpaceSource, space, temp, kSpaceSize) != 0 || space[0] == '\0' ||
      temp[0] == '\0') {
    // The failed lookup is not an error of the login, so its alerts must not stay behind.
    cmn_alrt_clear(nullptr);
    std::strcpy(space, kDefaultSpace);
    std::strcpy(temp, kTempSpace);
  }
  if (long st = adp_usr_check_name(space)) return st;
  if (long st = adp_usr_check_name(temp)) return st;
  return adp_sqlf_parse_ddl_now(con, "alter user %I default tablespace %I       temporary tablespace %I", login,
                                space, temp);
}

// Serves both creation and password change: Oracle's GRANT CONNECT with IDENTIFIED BY makes a user
// that does not exist and sets the password of one that does. The password must not be null; both
// callers turn null into "".
long oracle_password(KAdpConnId* con, const char* login, const char* password) {
  // The password is a quoted name: it may hold anything but its quote.
  if (std::strchr(password, '"') != nullptr) return push(ADP_LOGIN_FAIL);
  hidden_password hide(std::string("\"") + password + "\"", std::string("\"") + kHidden + "\"");
  // The password goes through %s because the format itself writes the surrounding quotes. That is
  // why a password containing a double quote is refused above: it would end the quoted name early.
  return adp_sqlf_parse_ddl_now(con, "grant connect to %I identified by \"%s\"", login, password);
}

// Changes the current database of the session for later statements as well, so the caller has to
// switch back.
long mssql_use(KAdpConnId* con, const char* database) { return adp_sqlf_exec_query(con, "use %I", database); }

}  // namespace

long adp_usr_login_name_exist(KAdpConnId* con, const char* login, char* found) {
  *found = 0;
  // Unmanaged, a login counts as absent, whereas adp_usr_dbuser_name_exist reports a user as
  // present.
  if (!adp_usr_managed(con)) return 0;
  if (long st = adp_usr_check_name(login)) return st;
  return adp_sqlf_exec_and_fetch_now(con, found,
                                     mssql() ? "select name from master..syslogins where name = %Q"
                                             : "select username from all_users where username = upper(%Q)",
                                     login);
}

long adp_usr_login_exists(KAdpConnId* con, const char* login, long /*a*/, char* exists) {
  return adp_usr_login_name_exist(con, login, exists);
}

long adp_usr_dbuser_name_exist(KAdpConnId* con, const char* user, char* found) {
  *found = 1;
  if (!adp_usr_managed(con)) return 0;
  *found = 0;
  if (long st = adp_usr_check_name(user)) return st;
  // uid != gid leaves out the groups, which share sysusers with the users. In Oracle a login and a
  // user are the same thing, so the query equals the one for logins.
  return adp_sqlf_exec_and_fetch_now(con, found,
                                     mssql() ? "select name from sysusers where name = %Q and uid != gid"
                                             : "select username from all_users where username = upper(%Q)",
                                     user);
}

long adp_usr_get_tablespaces(KAdpConnId* con, const char* user, char* default_space, char* temp_space, long size) {
  if (long st = adp_usr_check_name(user)) return st;
  if (long st = adp_sqlf_parse_now(con,
                                   "select default_tablespace, temporary_tablespace from dba_users where username = "
                                   "upper(%Q)",
                                   user)) {
    return st;
  }
  // Emptied before the fetch, so a user without a row leaves two empty names and a return of 0.
  // Callers must test the texts, because the found flag is not passed on.
  default_space[0] = '\0';
  temp_space[0] = '\0';
  // The two defines follow the order of the select list: default tablespace first, then temporary.
  if (long st = adp_sql_define(con, KAdpBindCol(default_space, size))) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(temp_space, size))) return st;
  char found = 0;
  return adp_sql_exec_and_fetch(con, &found);
}

long adp_usr_login_create(KAdpConnId* con, const char* login, const char* password) {
  if (!adp_usr_managed(con)) return 0;
  char exists = 0;
  if (long st = adp_usr_login_name_exist(con, login, &exists)) return st;
  // An existing login is a success and keeps its password; the one passed in is not applied.
  if (exists != 0) return 0;
  if (password == nullptr) password = "";
  if (mssql()) {
    // The guard must exist before the statement runs and outlive it, so it is a named local and
    // not a temporary.
    mssql_password pw(password);
    if (adp_sqlf_exec_query(con, "sp_addlogin %Q, %Q", login, password) != 0) return login_failed();
    return 0;
  }
  // ADP_LOGIN_FAIL means oracle_password has already pushed that alert, so it is returned as it
  // is. Other codes come from the statement, and login_failed replaces their alerts.
  if (long st = oracle_password(con, login, password)) return st == ADP_LOGIN_FAIL ? st : login_failed();
  return oracle_login_tablespaces(con, login);
}

long adp_usr_login_delete(KAdpConnId* con, const char* login, long /*a*/) {
  if (!adp_usr_managed(con)) return 0;
  if (long st = adp_usr_check_name(login)) return st;
  // Oracle: this takes away the right to connect but does not drop the user or its objects. The
  // SQL Server branch below removes the login itself, and a login that is not there counts as
  // success.
  if (!mssql()) return adp_sqlf_parse_ddl_now(con, "revoke connect from %I", login);
  char exists = 0;
  if (long st = adp_usr_login_name_exist(con, login, &exists)) return st;
  if (exists == 0) return 0;
  if (adp_sqlf_exec_query(con, "sp_droplogin %Q", login) != 0) return login_failed();
  return 0;
}

long adp_usr_dbuser_create(KAdpConnId* con, const char* login, const char* database, long group) {
  if (!adp_usr_managed(con)) return 0;
  char exists = 0;
  if (long st = adp_usr_login_name_exist(con, login, &exists)) return st;
  if (exists == 0) return ADP_NO_LOGIN;
  // Checked before the number is handed to the dialect for the group's name.
  if (group < 0 || group >= ADP_USR_GROUPS) return push(ADP_LOGIN_FAIL);
  const char* group_name = con->GetDbOperation()->GetUsrGroup(group);
  // In Oracle the login is already a user, so granting the group's role is all that is needed and
  // the database argument is not used.
  if (!mssql()) return adp_sqlf_parse_ddl_now(con, "grant %s to %I", group_name, login);
  if (long st = adp_usr_dbuser_name_exist(con, login, &exists)) return st;
  if (exists != 0) return 0;
  if (long st = adp_usr_check_name(database)) return st;
  if (long st = mssql_use(con, database)) return st;
  // The login doubles as the user's name in the database; the third argument puts that user in the
  // group.
  long added = adp_sqlf_exec_query(con, "sp_adduser %Q, %Q, %Q", login, login, group_name);
  // The failure is kept in added and not returned at once, because the session still has to leave
  // the other database.
  if (added != 0) login_failed();
  // Back to the connection's own database.
  const char* own = con->GetHeader()->db_name;
  if (own[0] != '\0' && adp_usr_check_name(own) == 0) {
    // A failed switch back is reported only when the user was added. Otherwise the earlier failure
    // is the one returned.
    if (long st = mssql_use(con, own); st != 0 && added == 0) return st;
  }
  return added != 0 ? ADP_LOGIN_FAIL : 0;
}

long adp_usr_create(KAdpConnId* con, const char* login, const char* password, long /*a*/, long privilege,
                    char* out) {
  if (out != nullptr) *out = 0;
  if (!adp_usr_managed(con)) return 0;
  // *out becomes 1 for a failure of this step alone; if the login is made but the database user is
  // not, *out stays 0 and the code tells of the failure. An existing login passes through and just
  // gets its user.
  if (long st = adp_usr_login_create(con, login, password)) {
    if (out != nullptr) *out = 1;
    return st;
  }
  return adp_usr_dbuser_create(con, login, con->GetHeader()->db_name, privilege);
}

long adp_usr_change_password(KAdpConnId* con, const char* account, const char* old_password,
                             const char* new_password) {
  if (!adp_usr_managed(con)) return 0;
  if (new_password == nullptr) new_password = "";
  const std::string connected = connected_login(con);
  // A null or empty account, or one equal to the connected login, means the caller's own password.
  // The comparison is case-sensitive.
  const bool other = account != nullptr && *account != '\0' && connected != account;
  if (!mssql()) {
    const std::string login = other ? account : connected;
    if (long st = adp_usr_check_name(login.c_str())) return st;
    // The old password plays no part in the Oracle statement.
    return oracle_password(con, login.c_str(), new_password);
  }
  if (other) {
    if (long st = adp_usr_check_name(account)) return st;
  }
  // Without an old password the statements below write the keyword NULL in its place, not an empty
  // literal.
  const bool with_old = old_password != nullptr && *old_password != '\0';
  mssql_password pw(new_password);
  // A second guard, since the old password appears in the same statement. Both guards live until
  // the statement in the return has run.
  hidden_password hide_old(with_old ? password_literal(old_password) : std::string(), hidden_literal());
  if (other) {
    // sp_password takes old password, new password, login. The login is given just for another
    // account; without it the procedure acts on the connected one.
    return with_old ? adp_sqlf_exec_query(con, "sp_password %Q, %Q, %Q", old_password, new_password, account)
                    : adp_sqlf_exec_query(con, "sp_password NULL, %Q, %Q", new_password, account);
  }
  return with_old ? adp_sqlf_exec_query(con, "sp_password %Q, %Q", old_password, new_password)
                  : adp_sqlf_exec_query(con, "sp_password NULL, %Q", new_password);
}

long adp_usr_admin_login_get(const char** login) {
  static std::string cached;
  static bool read = false;
  // The configuration is read once, for the driver in use at the first call; a later change of
  // driver or property is not seen. As cached is not assigned again, the pointer handed out stays
  // valid for later use.
  if (!read) {
    const char* driver = adp_sess_driver();
    KAdpConfig config(driver != nullptr ? driver : "");
    cached = static_cast<const char*>(config.GetPropertyStr(adp_cfg::kAdminLogin));
    read = true;
  }
  if (login != nullptr) *login = cached.c_str();
  return 0;
}
