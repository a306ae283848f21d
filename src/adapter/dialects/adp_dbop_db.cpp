// Laying down and removing a CRM database in each dialect: the database
// (SQL Server), the repository tables with their indexes, grants (SQL
// Server) or public synonyms (Oracle), the header table with its first row
// and the comments table. Names that reach DDL unquoted are checked first.
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_usr.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_name.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "adapter/dialects/adp_dbop_repo.h"
#include "adapter/dialects/adp_dbop_stor.h"
#include "schema/typ_acc.h"

namespace {

namespace U = NAdpUnicodeSqlStmts;

// Closes the values list that the head text leaves open after the bound name: 0 goes to flags and
// 4 to site_num_bits.
constexpr const char kHeaderValuesTail[] = ", 0,4)";
// SQL Server refuses to drop a database that is in use, so DbDelete moves the connection here
// first.
constexpr const char kMaster[] = "master";

// SQL Server's repository texts by number.
enum mssql_text : long {
  // The numbers are handed to RepoText, counting up from 1 to kUpgradeOps at 16. A new entry in
  // the middle would shift all those after it onto other texts.
  kNameMap = 1, kSchInfo, kSchInfoIndex, kOid, kOidUnused, kOidIndex, kOidUnusedIndex, kRelInfo, kRelInfoIndex,
  kViewField, kViewJoin, kSchIndex, kHeader, kHeaderInsert, kComments, kUpgradeOps
};

// Runs the batch's text as DDL and resets it.
long run_ddl(KAdpSqlBatch* b) {
  // Looks at the batch's status before running, so an error recorded while the text was being
  // assembled stops the DDL.
  if (long st = b->GetStatus()) return st;
  if (long st = b->ExecDdl()) return st;
  // Empties the batch for the next statement; the helpers here share batch 1 and append to
  // whatever it holds.
  return b->Reset();
}

// The path for a single DDL statement: append to batch 1, then run and reset through run_ddl. The
// first failing step's status is returned.
long ddl(KAdpConnId* con, const char* text) {
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  if (long st = b->AppendSql(text)) return st;
  return run_ddl(b);
}

// Two statements run as one DDL batch.
long ddl_pair(KAdpConnId* con, const char* first, const char* second) {
  // Used for the two object-number tables, each sent together with its index; the end-of-statement
  // mark keeps the two texts apart.
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  if (long st = b->AppendSql(first)) return st;
  *b << KAdpSqlBatch::kEndStmt;
  if (long st = b->AppendSql(second)) return st;
  return run_ddl(b);
}

long grant(KAdpConnId* con, const char* table) {
  if (long st = adp_usr_table_grant(con, table, 0, 0)) return st;
  // The grant's own status comes first, then that of batch 1, so an error left in the batch is
  // reported here and not by the next statement.
  return con->GetSqlBatch(1)->GetStatus();
}

// Chooses between the national and the plain table texts on SQL Server; the Oracle methods do not
// ask for it.
bool unicode_option() {
  char on = 0;
  typ_sch_is_unicode_cmdline_flag(&on);
  return on != 0;
}

// The first header row: the database name bound, flags 0, site_num_bits 4.
long insert_header(KAdpConnId* con, const char* head, const char* name) {
  // Assembles one insert from three pieces: a head ending in an open values list, the name as a
  // bound parameter, and the closing tail. Binding means quotes in the name need no escaping, and
  // a null name is bound as an empty text.
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  if (long st = b->AppendSql(head)) return st;
  *b << KAdpBindParam(name != nullptr ? name : "");
  if (long st = b->AppendSql(kHeaderValuesTail)) return st;
  if (long st = b->GetStatus()) return st;
  if (long st = b->GetNextResult(nullptr)) return st;
  return b->Reset();
}

// --- Oracle texts ------------------------------------------------------------

constexpr const char kOraNameMap[] =
    "create table adp_tbl_name_map ( \ntype_id number not null, type_flags number not null, type_name "
    "varchar(128) not null, \ncomments varchar(255) null, obj_group varchar(255) null, sql CLOB default "
    "empty_clob())";
constexpr const char kOraOid[] = "create table adp_tbl_oid \n( type_id number not null, obj_num number not null )";
// Unique on type_id, so the table can hold one current object number for each type.
constexpr const char kOraOidIndex[] = "create unique index idx_adp_tbl_oid on adp_tbl_oid(type_id)";
constexpr const char kOraOidUnused[] =
    "create table adp_tbl_oid_unused \n( type_id number not null, min_obj number not null, num_obj number not "
    "null )";
// Unique on type and first number together, so one type can have several unused ranges as long as
// they start at different numbers.
constexpr const char kOraOidUnusedIndex[] = "create unique index idx_atou on adp_tbl_oid_unused(type_id,min_obj)";
constexpr const char kOraSchInfo[] =
    "create table adp_sch_info( type_id number not null, field_name varchar(64) not null, cmn_type number not "
    "null, \ndb_type number not null, array_size number not null, dec_p number not null, \ndec_s number not "
    "null, flags number not null, gen_field_id number not null, \nspec_field_id number not null, fld_default "
    "varchar(255) null, \ncomments varchar(255) null)";
// Not unique: it supports lookups by type and field id without enforcing that the pair occurs
// once.
constexpr const char kOraSchInfoIndex[] = "create index idx_adp_sch_info on adp_sch_info(type_id, spec_field_id)";
constexpr const char kOraRelInfo[] =
    "create table adp_sch_rel_info( \ntype_id number not null, rel_name varchar(64) not null, rel_type number "
    "not null, \ntarget_name varchar(64) not null, gen_rel_id number not null, spec_rel_id number not null, "
    "\ninv_rel_name varchar(64) not null, comments varchar(255) null, \nrel_flags number not null, rel_phy_name "
    "varchar(64) null, \nfocus_fldname varchar(64) null, exclusive_set varchar(64) null, flags number null)";
constexpr const char kOraRelInfoIndex[] =
    "create index idx_adp_sch_rel_info on adp_sch_rel_info(type_id , spec_rel_id)";
constexpr const char kOraViewField[] =
    "create table adp_view_field_info( \nview_type_id number not null, view_spec_field_id number not null, "
    "from_obj_type number not null, \nfrom_field_id number not null, alias varchar(64) null, \ncomments "
    "varchar(255) null, flags number not null)";
constexpr const char kOraViewJoin[] =
    "create table adp_view_join_info( \nview_type_id number not null, obj_type_id number not null, "
    "obj_spec_rel_id number not null, \npalias varchar(64) null, falias varchar(64) null, \ncomments "
    "varchar(255) null, flags number not null, join_flag number not null)";
constexpr const char kOraSchIndex[] =
    "create table adp_sch_index( \ntype_id number not null, index_name varchar(64) not null, flags number not "
    "null, \nfield_count number not null, field_names varchar(255) not null, \ncomments varchar(255) null)";
constexpr const char kOraUpgradeOps[] =
    "create table adp_upgrade_ops(objid number not null, \ndev number not null, version number not null, opcode "
    "number not null, object_name varchar(64) not null, \nfield_name varchar(64) null, details CLOB default "
    "empty_clob())";
// Only db_name is declared not null. The first insert fills three columns and leaves the dates,
// revisions and site ids null.
constexpr const char kOraHeader[] =
    "create table adp_db_header( \ndb_name varchar(128) not null, create_date date null, \nlast_full_backup date "
    "null, \nlast_incr_backup date null, \nup_since date null, last_modify date null, \nsite_id number null, "
    "site_id_offline number null, db_rev number null, \nschema_rev number null, cust_int_sch_rev number null, "
    "\ngmt_diff int null, cust_schema_rev varchar(64) null, \nflags number null, orbisan_schema_date date null, "
    "\ncust_schema_date date null, \nsite_num_bits number null)";
// Ends inside the open parenthesis on purpose: insert_header appends the bound name and the tail
// that closes it.
constexpr const char kOraHeaderInsert[] = "insert into adp_db_header(db_name, flags, site_num_bits) values(";
constexpr const char kOraComments[] = "create table adp_db_comments(seq_num int, time date, comments varchar(255))";

// One repository step of Oracle's DbCreate: a table (with its synonym) or
// an index.
struct ora_step {
  // Run as it stands through ddl, so it must be one complete statement.
  const char* text;
  const char* synonym_for;  // null: an index, no synonym
};
// The order is binding: each index comes after the table it is built on. The header and comments
// tables are not listed because DbCrHeader creates them.
constexpr ora_step kOraRepository[] = {
    {kOraNameMap, "adp_tbl_name_map"}, {kOraOid, "adp_tbl_oid"},
    {kOraOidIndex, nullptr},           {kOraOidUnused, "adp_tbl_oid_unused"},
    {kOraOidUnusedIndex, nullptr},     {kOraSchInfo, "adp_sch_info"},
    {kOraSchInfoIndex, nullptr},       {kOraRelInfo, "adp_sch_rel_info"},
    {kOraRelInfoIndex, nullptr},       {kOraViewField, "adp_view_field_info"},
    {kOraViewJoin, "adp_view_join_info"}, {kOraSchIndex, "adp_sch_index"},
    {kOraUpgradeOps, "adp_upgrade_ops"},
};

// The kinds of schema object Oracle's DbDelete clears, in order.
constexpr const char* kOraObjectKinds[] = {"TABLE", "VIEW", "PROCEDURE", "SEQUENCE", "SYNONYM"};
// Named apart from the list because synonyms take a different query and a different drop
// statement.
constexpr const char kOraSynonymKind[] = "SYNONYM";
// The doubled percent sign becomes a single one when adp_sqlf formats this text. Objects whose
// names begin with SM are left out and so survive DbDelete.
constexpr const char kOraObjectsOfKind[] =
    "select object_name from user_objects where object_type = %Q                    and object_name NOT LIKE "
    "'SM%%'";
// Only the public synonyms of the connected schema's own objects.
constexpr const char kOraSchemaSynonyms[] =
    "select synonym_name from all_synonyms where owner = 'PUBLIC' and table_owner = (select username from "
    "user_users) and synonym_name NOT LIKE 'SM%'";

// The synonym carries the table's own name, so other users can refer to the table without naming
// its schema.
long ora_synonym(KAdpConnId* con, const char* table) {
  std::string text;
  if (long st = adp_sqlf(&text, "create public synonym %I for %I", table, table)) return st;
  return ddl(con, text.c_str());
}

// The names the query gives, in order.
long ora_names(KAdpConnId* con, const char* query, std::vector<std::string>* names) {
  char* name = nullptr;
  // The finished query goes in as data for %s, so a percent sign such as the one in LIKE 'SM%' is
  // not read as a format.
  if (long st = adp_sqlf_parse_now(con, "%s", query)) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(&name, 0))) return st;
  char more = 0;
  long st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0) {
    // Copied into a string at once, since the bound pointer is used again for the next row.
    names->emplace_back(name != nullptr ? name : "");
    st = adp_sql_nextrow(con, nullptr, &more);
  }
  return st;
}

long ora_drop_kind(KAdpConnId* con, const char* kind) {
  const bool synonyms = std::string(kind) == kOraSynonymKind;
  // The synonym query is the starting value and needs no formatting; for the other kinds it is
  // replaced by the object query for that kind.
  std::string query = kOraSchemaSynonyms;
  if (!synonyms) {
    if (long st = adp_sqlf(&query, kOraObjectsOfKind, kind)) return st;
  }
  std::vector<std::string> names;
  // The names are all collected before the first drop, so no DDL runs while the catalogue query is
  // still being fetched.
  if (long st = ora_names(con, query.c_str(), &names)) return st;
  for (const std::string& n : names) {
    // Checked although it comes from the catalogue. A refused name or a failed drop ends the work
    // and leaves the remaining objects in place.
    if (long st = adp_dbop_check_name(n.c_str(), false)) return st;
    if (synonyms) {
      if (long st = adp_sqlf_exec_query(con, "DROP PUBLIC SYNONYM %I", n)) return st;
      continue;
    }
    std::string drop;
    // The kind can go in with a plain %s because it comes from the fixed list above; the name goes
    // in as an identifier.
    if (long st = adp_sqlf(&drop, "DROP %s %I", kind, n)) return st;
    if (long st = ddl(con, drop.c_str())) return st;
  }
  return 0;
}

}  // namespace

// --- SQL Server --------------------------------------------------------------

long KAdpMssqlOperation::DbCreate(char* name, char* data_file, long data_size, char* log_file, long log_size) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    const bool uni = unicode_option();
    if (long st = adp_db_check_conn(con)) return st;
    // The three names are checked before the statement exists, so a refused one leaves the server
    // unchanged.
    if (long st = adp_dbop_check_name(name, false)) return st;
    if (long st = adp_dbop_check_name(data_file, true)) return st;
    if (long st = adp_dbop_check_name(log_file, true)) return st;
    void* stmt = nullptr;
    if (long st = adp_sql_create(con, &stmt)) return st;
    // The caller gives the file without its extension: a data_file of d1 and a size of 100 yield
    // filename = 'd1.mdf', size = 100. The logical name is the database name followed by _Data.
    if (long st = adp_sqlf_append(con, stmt, "create database %I on ( name = %I_Data, filename = '%q.mdf', size = %ld )",
                                  name, name, data_file, data_size)) {
      return st;
    }
    // Appended to the same statement, so data file and log file are created by one create
    // database.
    if (long st = adp_sqlf_append(con, stmt, " log on ( name = %I_Log, filename = '%q.ldf', size = %ld )", name,
                                  log_file, log_size)) {
      return st;
    }
    if (long st = adp_sql_execute(con, stmt)) return st;
    if (long st = con->GetSqlBatch(1)->GetStatus()) return st;
    // Must come after the create and before the first table; otherwise the repository would be
    // laid down in the database that was open before.
    if (long st = adp_db_open(con, name)) return st;
    // With the Unicode option on, the tables that have a national text use it. The indexes and the
    // two object-number tables take the numbered text in both cases.
    auto pick = [&](mssql_text n, const char* national) { return uni ? national : RepoText(n); };
    struct step {
      const char* text;
      const char* second;  // run in the same DDL batch
      const char* grant_on;
    };
    // Executed from top to bottom, which puts each index after its table. A null grant_on marks an
    // entry that creates only an index and needs no grant.
    const step steps[] = {
        {pick(kNameMap, U::strCreTblAdpTblNameMap1), nullptr, "adp_tbl_name_map"},
        {pick(kSchInfo, U::strCreTblAdpSchInfo1), nullptr, "adp_sch_info"},
        {RepoText(kSchInfoIndex), nullptr, nullptr},
        {RepoText(kOid), RepoText(kOidIndex), "adp_tbl_oid"},
        {RepoText(kOidUnused), RepoText(kOidUnusedIndex), "adp_tbl_oid_unused"},
        {pick(kRelInfo, U::strCreTblAdpSchRelInfo1), nullptr, "adp_sch_rel_info"},
        {RepoText(kRelInfoIndex), nullptr, nullptr},
        {pick(kViewField, U::strCreTblAdpViewFieldInfo1), nullptr, "adp_view_field_info"},
        {pick(kViewJoin, U::strCreTblAdpViewJoinInfo1), nullptr, "adp_view_join_info"},
        {pick(kSchIndex, U::strCreTblAdpSchIndex1), nullptr, "adp_sch_index"},
        {pick(kUpgradeOps, U::strCreTblUpgradeOps1), nullptr, "adp_upgrade_ops"},
    };
    for (const step& s : steps) {
      if (long st = s.second != nullptr ? ddl_pair(con, s.text, s.second) : ddl(con, s.text)) return st;
      if (s.grant_on != nullptr) {
        // Follows the table's creation directly, since a grant needs an existing table. The first
        // failure ends DbCreate and leaves the earlier tables standing.
        if (long st = grant(con, s.grant_on)) return st;
      }
    }
    return 0L;
  });
}

// Works in the database that is open at the moment; the name is stored in the header row and does
// not select a database.
long KAdpMssqlOperation::DbCrHeader(char* name) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    const bool uni = unicode_option();
    if (long st = adp_db_check_conn(con)) return st;
    if (long st = ddl(con, uni ? U::strCreTblAdpDbHeader1 : RepoText(kHeader))) return st;
    if (long st = grant(con, "adp_db_header")) return st;
    // Needs the header table from the step above, and runs before the comments table is made.
    if (long st = insert_header(con, RepoText(kHeaderInsert), name)) return st;
    if (long st = ddl(con, uni ? U::strCreTblAdpDbComments1 : RepoText(kComments))) return st;
    return grant(con, "adp_db_comments");
  });
}

long KAdpMssqlOperation::DbDelete(char* name) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    if (long st = adp_db_check_conn(con)) return st;
    if (long st = adp_dbop_check_name(name, false)) return st;
    const char* current = adp_db_get_db_name();
    // Copied into a string because the opens below can change the current name behind the pointer.
    // Without a current database the name to be dropped is remembered, which later means no
    // reopening.
    const std::string remembered = current != nullptr && *current != '\0' ? current : name;
    // Opening the target first makes a name that cannot be opened fail here, before anything is
    // dropped.
    if (long st = adp_db_open(con, name)) return st;
    // Moves the connection off the target, which could not be dropped while this connection was
    // using it.
    if (long st = adp_db_open(con, kMaster)) return st;
    if (long st = adp_sqlf_exec_query(con, "drop database %I ", name)) return st;
    // With sales current and test dropped, the connection returns to sales. If test itself was
    // current there is nothing to return to and it stays in master.
    if (remembered != name) {
      if (long st = adp_db_open(con, remembered.c_str())) return st;
    }
    return 0L;
  });
}

// --- Oracle ------------------------------------------------------------------

long KAdpOraOperation::DbCreate(char*, char*, long, char*, long) {
  // All five arguments are ignored: the repository goes into the schema of the connected user, and
  // no database or file is created.
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    if (long st = adp_db_check_conn(con)) return st;
    for (const ora_step& s : kOraRepository) {
      if (long st = ddl(con, s.text)) return st;
      if (s.synonym_for != nullptr) {
        // Made right after its table, so each finished step leaves a table that can be reached by
        // its public name.
        if (long st = ora_synonym(con, s.synonym_for)) return st;
      }
    }
    return 0L;
  });
}

long KAdpOraOperation::DbCrHeader(char* name) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    if (long st = adp_db_check_conn(con)) return st;
    // Stops on an error left in batch 1 by earlier work before any DDL is added to it.
    if (long st = con->GetSqlBatch(1)->GetStatus()) return st;
    if (long st = ddl(con, kOraHeader)) return st;
    // Takes the place of SQL Server's grant step: the header table gets its synonym before the
    // first row goes in.
    if (long st = ora_synonym(con, "adp_db_header")) return st;
    if (long st = insert_header(con, kOraHeaderInsert, name)) return st;
    if (long st = ddl(con, kOraComments)) return st;
    return ora_synonym(con, "adp_db_comments");
  });
}

long KAdpOraOperation::DbDelete(char*) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    // Synonyms come last. Public ones outlast the tables they point to, so they can still be found
    // by table owner after the tables are gone.
    for (const char* kind : kOraObjectKinds) {
      if (long st = ora_drop_kind(con, kind)) return st;
    }
    return 0L;
  });
}

long KAdpOraOperation::CreateSynonym(char* table_name) {
  return adp_err_guard([&]() -> long {
    // The name is checked before it goes into the DDL text, where it stands both as the synonym
    // and as its target.
    if (long st = adp_dbop_check_name(table_name, false)) return st;
    return ora_synonym(GetConnection(), table_name);
  });
}

// The result is not returned through the second argument, which is ignored: the clause is appended
// to batch 0 for the statement being built there, and nothing is executed.
long KAdpOraOperation::LookUpPhysicalStorageParams(char* object_name, char**) {
  return adp_err_guard([&]() -> long {
    KAdpSqlBatch* b = GetConnection()->GetSqlBatch(0);
    std::string clause;
    if (long st = adp_dbop_storage_clause(object_name, &clause)) return st;
    // An object without a storage clause is a success and leaves both batch and log as they were.
    if (clause.empty()) return 0L;
    if (long st = b->AppendSql(clause.c_str())) return st;
    if (long st = b->GetStatus()) return st;
    // The clause is logged after the batch has accepted it, and only when a DDL log is open; the
    // blank line separates it from the next entry.
    if (adp_sch_ddl != nullptr) std::fprintf(adp_sch_ddl, "%s\n\n", clause.c_str());
    return 0L;
  });
}
