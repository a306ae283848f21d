// User groups and their grants: does a group exist (the three groups'
// answers cached for the process), making the groups with their
// privileges, the grant of one table to each existing group, and the grant
// of a view to everyone.
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/adp_usr.h"
#include "adapter/adp_usr_int.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "schema/typ_rec.h"

namespace {

constexpr long kReporter = 2;
// Indexed by group number, so the order must stay user, administrator, reporter, in step with the
// dialect's GetUsrGroup.
constexpr const char* kPrivileges[ADP_USR_GROUPS] = {"SELECT, UPDATE, INSERT, DELETE", "ALL", "SELECT"};

struct group_cache {
  bool read = false;
  char exists[ADP_USR_GROUPS] = {};
};
// One cache serves the whole process and is not keyed by connection: the answers read through the
// first connection also serve later ones until they are forgotten.
group_cache g_groups;


// A connection without batch 0 has nothing to reset and counts as success.
long reset_batch(KAdpConnId* con) {
  KAdpSqlBatch* b = con->GetSqlBatch(0);
  return b != nullptr ? b->Reset() : 0;
}

// Tables, then views, of the connected schema.
long objects_to_grant(KAdpConnId* con, std::vector<std::string>* names) {
  const bool mssql = adp_db_is_db_mssql() != 0;
  if (long st = adp_sql_texts(con,
                              mssql ? "select name from sysobjects where (type = 'U') and uid <> 3"
                                    : "select table_name from user_tables",
                              names)) {
    return st;
  }
  return adp_sql_texts(con,
                       mssql ? "select name from sysobjects where (type = 'V') and uid <> 3"
                             : "select view_name from user_views",
                       names);
}

}  // namespace

bool adp_usr_managed(KAdpConnId* con) {
  return con->GetConfig().GetPropertyBool(adp_cfg::kManagesUsers) != 0;
}

long adp_usr_check_name(const char* name) {
  // A login, role, tablespace or database here is one name, never a
  // qualified one: a plain name without ".".
  if (adp_sqlf_is_plain_name(name) && std::strchr(name, '.') == nullptr) return 0;
  // Returns a nonzero code whatever the push returns, so callers can rely on it to stop before the
  // name reaches a statement. A null name is reported as "".
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_NO_SUCH_DB, 1, name != nullptr ? name : "");
  return rc != 0 ? rc : ADP_NO_SUCH_DB;
}

const char* adp_usr_privilege(long group) {
  return group >= 0 && group < ADP_USR_GROUPS ? kPrivileges[group] : "";
}

long adp_usr_group_name_exist(KAdpConnId* con, const char* group, char* found) {
  *found = 1;
  if (!adp_usr_managed(con)) return 0;
  *found = 0;
  // In sysusers a group is a row whose uid equals its gid; adp_usr_dbuser_name_exist uses the
  // opposite test to find users. Oracle keeps unquoted role names in upper case, hence upper().
  const char* format = adp_db_is_db_mssql() ? "select name from sysusers where name = %Q and uid = gid"
                                            : "select role from dba_roles where role = upper(%Q)";
  return adp_sqlf_exec_and_fetch_now(con, found, format, group);
}

long adp_usr_group_exist(KAdpConnId* con, long group, char* found) {
  *found = 0;
  // The range test comes before the managed test, so a number outside 0 to 2 is reported as absent
  // even where groups are not managed.
  if (group < 0 || group >= ADP_USR_GROUPS) return 0;
  // This answer bypasses the cache, so it cannot be mistaken later for one read from the server.
  if (!adp_usr_managed(con)) {
    *found = 1;
    return 0;
  }
  if (!g_groups.read) {
    KAdpDbOperation* op = con->GetDbOperation();
    for (long g = 0; g < ADP_USR_GROUPS; ++g) {
      // The batch is reset before and after each lookup, to keep the lookup apart from the
      // statements that run before and after it.
      if (long st = reset_batch(con)) return st;
      if (long st = adp_usr_group_name_exist(con, op->GetUsrGroup(g), &g_groups.exists[g])) return st;
      if (long st = reset_batch(con)) return st;
    }
    // Set after all three lookups have succeeded. A failure midway leaves it false, and the next
    // call reads all three again.
    g_groups.read = true;
  }
  *found = g_groups.exists[group];
  return 0;
}

void adp_usr_group_exist_forget() { g_groups = group_cache{}; }

long adp_usr_table_grant(KAdpConnId* con, const char* table, long option, long flag) {
  KAdpDbOperation* op = con->GetDbOperation();
  // Goes in as plain text through %s, while the group name goes through %I. Managed, the user
  // group's statement ends "to" and the name; unmanaged, it ends "to group" and the name.
  // Unmanaged, adp_usr_group_exist reports all three groups as present, so each gets its grant.
  const char* keyword = adp_usr_managed(con) ? "" : "group";
  for (long g = 0; g < ADP_USR_GROUPS; ++g) {
    char exists = 0;
    if (long st = adp_usr_group_exist(con, g, &exists)) return st;
    if (exists == 0) continue;
    if (long st = adp_sqlf_parse_ddl_opt_now(con, option, flag, "grant %s on %I to %s %I", kPrivileges[g], table,
                                             keyword, op->GetUsrGroup(g))) {
      return st;
    }
  }
  return 0;
}

long adp_usr_groups_create(KAdpConnId* con, long /*x*/) {
  if (!adp_usr_managed(con)) return 0;
  KAdpDbOperation* op = con->GetDbOperation();
  for (long g = 0; g < ADP_USR_GROUPS; ++g) {
    const char* name = op->GetUsrGroup(g);
    if (long st = adp_usr_check_name(name)) return st;
    char exists = 0;
    // Asks the server by name and not through the cache, whose answer could date from before a
    // group was made or dropped.
    if (long st = adp_usr_group_name_exist(con, name, &exists)) return st;
    if (exists == 0) {
      long st = adp_db_is_db_mssql() ? adp_sqlf_exec_query(con, "sp_addgroup %I", name)
                                     : adp_sqlf_parse_ddl_now(con, "create role %I", name);
      if (st != 0) return st;
      // The cache may hold "absent" for the group just made; without this, adp_usr_table_grant
      // would go on skipping it.
      adp_usr_group_exist_forget();
    }
    // Runs for groups that already existed too, so a repeated call also covers tables and views
    // added since the last one.
    if (long st = adp_usr_permission_grant(con, name, g)) return st;
  }
  return 0;
}

long adp_usr_permission_grant(KAdpConnId* con, const char* grantee, long group) {
  if (!adp_usr_managed(con)) return 0;
  if (long st = adp_usr_check_name(grantee)) return st;
  // The group must be 0 to 2, since other numbers give an empty privilege text.
  const char* privilege = adp_usr_privilege(group);
  std::vector<std::string> names;
  if (long st = objects_to_grant(con, &names)) return st;
  for (const std::string& n : names) {
    // Names read from the catalog are checked like those passed in. One that is not plain ends the
    // call with an error, and the grants already made are not taken back here.
    if (long st = adp_usr_check_name(n.c_str())) return st;
    if (long st = adp_sqlf_parse_ddl_now(con, "grant %s on %I to %I", privilege, n, grantee)) return st;
  }
  if (adp_db_is_db_mssql()) {
    if (long st = adp_sqlf_parse_ddl_now(con, "grant %s to %I", "CREATE PROC", grantee)) return st;
  } else {
    // Oracle sequences are not in the table and view lists. Each gets SELECT, which is what
    // drawing numbers from a sequence needs, whatever the group's own privilege.
    std::vector<std::string> sequences;
    if (long st = adp_sql_texts(con, "select sequence_name from user_sequences", &sequences)) return st;
    for (const std::string& s : sequences) {
      if (long st = adp_usr_check_name(s.c_str())) return st;
      if (long st = adp_sqlf_parse_ddl_now(con, "GRANT SELECT ON %I TO %I", s, grantee)) return st;
    }
  }
  // The reporter's table privilege is just SELECT, so it needs UPDATE on this one table
  // separately. The user and administrator lists already include it.
  if (group != kReporter) return 0;
  return adp_sqlf_parse_ddl_now(con, "GRANT %s ON adp_db_header TO %I", "UPDATE", grantee);
}

long adp_usr_view_grant(KAdpConnId* con, typ_sch_srec* view) {
  if (!adp_usr_managed(con)) return 0;
  // Held in a local so that the character pointer passed to the formatter stays valid during the
  // call. view and view->info must not be null.
  KCLASSIC::KZString name = con->GetPhys(view->info->name, adp_name::kTable, 0, view);
  return adp_sqlf_parse_ddl_now(con, "grant select on %I to PUBLIC", static_cast<const char*>(name));
}
