// Writing one type into the dictionary: its adp_tbl_name_map row replaced,
// then by kind the table, object-id index, field and relation rows of an
// object or subobject type, or the rows and the view of a view; renaming a
// type; and the helpers every dictionary writer shares.
#include <cstdio>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_loc.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sch_write_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_usr.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_db.h"
#include "store/dbs_ids.h"
#include "store/dbs_main.h"
#include "store/dbs_oid.h"

namespace {

// adp_sch_row_ids uses this type twice: to request the numbers and to build the obj_id that each
// number is combined into, so both must stay the same value.
constexpr long kRowIdType = 100000001;       // pseudo type of the dictionary rows' ids
// insert_name_map masks schema->flags with this before binding type_flags; a bit outside the mask
// never reaches the dictionary. Of the low byte 0xff, for example, only 0x6e is kept.
constexpr unsigned long kStoredFlags = 0x78026e;  // the type flags the dictionary keeps
constexpr long kObjidGenId = 0x1000003;

// The unique index on the object id of a new object or subobject type; a
// name that is none forms no text.
long objid_index_text(KAdpConnId* con, typ_sch_srec* schema, const std::string& table, const char* objid,
                      std::string* out) {
  // Both statements below take the dialect's own clustering word, so the text differs by server
  // while the key columns do not.
  const char* cluster = con->GetDbOperation()->GetDbSpecificStr(adp_phrase::kCluster);
  // An object type is unique on its single object id column. A type without this flag takes the
  // second form, unique on the parent's id, the parent's type and the sequence number together.
  if ((schema->flags & TYP_SCH_OBJECT) != 0) {
    const std::string index = adp_sch_phys(con, objid, adp_name::kIndex, schema->type_id, schema);
    return adp_sqlf(out, "create unique %s index %I on %I (%I)", cluster, index, table, objid);
  }
  // The search-index name is tried first; when the mapper returns an empty name for it, the
  // ordinary index name is used instead.
  std::string index = adp_sch_phys(con, objid, adp_name::kSearchIndex, schema->type_id, schema);
  if (index.empty()) index = adp_sch_phys(con, objid, adp_name::kIndex, schema->type_id, schema);
  return adp_sqlf(out, "create unique %s index %I on %I (subobj_to_obj, parent_type, seq_num)\n", cluster, index,
                  table);
}

// Creates the table and its unique index for a type that is new to the dictionary. The index text
// is formed before the table is created, so a missing object id field or an unusable index name
// returns an error while no table exists yet.
long create_object_table(KAdpConnId* con, typ_sch_srec* schema) {
  const std::string table = adp_sch_phys(con, schema->info->name, adp_name::kTable);
  long objid = -1;
  // Turns the generic object id into a position in schema->fields, which is then used directly as
  // an array index. A nonzero status returns before objid, still -1 at the start, can be used.
  if (long st = typ_sch_gen_to_sp(schema, kObjidGenId, &objid)) return st;
  std::string index;
  if (long st = objid_index_text(con, schema, table, schema->fields[objid].name, &index)) return st;
  if (long st = adp_sch_create_table(con, schema, table.c_str())) return st;
  if (adp_db_is_db_mssql()) {
    if (long st = adp_usr_table_grant(con, table.c_str(), 0, 0)) return st;
  }
  return adp_sch_run_ddl(con, index, true);
}

// Clears what adp_sch_write is about to insert again. Relation rows are not deleted here, because
// adp_sch_write_rels removes them itself before inserting; the two view tables are touched only
// for a type with the view flag.
long delete_rows(KAdpConnId* con, typ_sch_srec* schema) {
  const long id = schema->type_id;
  if (long st = adp_sql_exec_query(con, "DELETE FROM adp_sch_info where type_id = %ld", id)) return st;
  if ((schema->flags & TYP_SCH_VIEW) != 0) {
    if (long st = adp_sql_exec_query(con, "DELETE FROM adp_view_field_info where view_type_id = %ld", id)) return st;
    if (long st = adp_sql_exec_query(con, "DELETE FROM adp_view_join_info where view_type_id = %ld", id)) return st;
  }
  return adp_sql_exec_query(con, "DELETE FROM adp_tbl_name_map where type_id = %ld", id);
}

// Inserts the one adp_tbl_name_map row of the type. The converted strings are locals of this
// function, not of the lambda, so the pointers bound from them stay valid until adp_sch_run has
// executed the statement.
long insert_name_map(KAdpConnId* con, typ_sch_srec* schema) {
  const std::string name = adp_sch_server_text(con, schema->info->name);
  const std::string comments = adp_sch_server_text(con, schema->description);
  const std::string group = adp_sch_server_text(con, schema->info->subject);
  std::string sql = "NULL";
  // Only a type with the SQL view flag supplies its own statement here, with null turned into
  // empty text; other types bind the word NULL set above. Oracle is the one server for which the
  // statement goes through code page conversion.
  if ((schema->flags & TYP_SCH_SQL_VIEW) != 0) {
    const char* text = schema->info->sql != nullptr ? schema->info->sql : "";
    sql = adp_db_is_db_oracle() ? adp_sch_server_text(con, text) : text;
  }
  std::vector<long> ids;
  if (long st = adp_sch_row_ids(con, 1, &ids)) return st;
  const long flags = static_cast<long>(schema->flags & kStoredFlags);
  return adp_sch_run(con, [&](KAdpSqlBatch& b) {
    b << "INSERT INTO adp_tbl_name_map (type_id, type_flags, type_name, "
      << "comments, obj_group, sql";
    // The objid and dev columns are named here exactly when the later test adds their values. Both
    // tests look at ids.empty(), and changing one alone would leave the column and value lists
    // with different lengths.
    b << (ids.empty() ? ")VALUES (" : ", objid, dev) VALUES (");
    b << KAdpBindParam(schema->type_id) << "," << KAdpBindParam(flags) << "," << KAdpBindParam(name.c_str()) << ","
      << KAdpBindParam(comments.c_str()) << "," << KAdpBindParam(group.c_str()) << "," << KAdpBindParam(sql.c_str());
    if (!ids.empty()) b << "," << KAdpBindParam(ids[0]) << ",1";
    b << ")";
  });
}

// Writes the name map row, then dispatches on the type flags, testing object and subobject before
// view. The object branch commits here when adp_sch_write began the transaction; the view branch
// leaves that to adp_sch_write_view, which has to commit before it builds the view.
long write_by_kind(KAdpConnId* con, typ_sch_srec* schema, char create, char existed, bool began) {
  if (long st = insert_name_map(con, schema)) return st;
  if ((schema->flags & (TYP_SCH_OBJECT | TYP_SCH_SUBOBJ)) != 0) {
    if (long st = adp_sch_write_object(con, schema, create, existed)) return st;
    return began ? adp_trn_commit(con) : 0;
  }
  if ((schema->flags & TYP_SCH_VIEW) != 0) return adp_sch_write_view(con, schema, create);
  // A type of neither kind is an error. If pushing the alert returns zero, ADP_BAD_SCHEMA is
  // returned in its place, so the caller still sees a failure and rolls back a transaction it
  // began.
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_BAD_SCHEMA, 1, reinterpret_cast<unsigned long>(schema));
  return rc != 0 ? rc : ADP_BAD_SCHEMA;
}

// Inserts the ordinary fields, then the special ones, into the same adp_sch_info table, and
// finally the relations. The field writer only inserts, so the type's old field rows must be gone
// before this is called.
long write_rows(KAdpConnId* con, typ_sch_srec* schema) {
  if (long st = adp_sch_write_fields(con, schema, schema->nfields, schema->fields)) return st;
  if (long st = adp_sch_write_fields(con, schema, schema->info->nspecial, schema->info->special)) return st;
  return adp_sch_write_rels(con, schema);
}

}  // namespace

std::string adp_sch_phys(KAdpConnId* con, const char* logical, KAdpNameMapper::convert_type convert, long number,
                         typ_sch_srec* type) {
  return static_cast<const char*>(con->GetPhys(logical != nullptr ? logical : "", convert, number, type));
}

// A failed conversion is not reported: the caller gets the text unconverted. The result is a copy,
// so it does not depend on how long the converter's buffer lives.
std::string adp_sch_server_text(KAdpConnId* con, const char* text) {
  if (text == nullptr) return "";
  const char* out = nullptr;
  if (adp_db_convert_str_to_server(con, text, &out) != 0 || out == nullptr) return text;
  return out;
}

// An empty ids with status 0 is a normal result, meaning that the rows carry no objid and dev;
// callers test ids.empty() to decide. Otherwise ids has exactly one entry per requested row, so
// for 3 rows the caller may index 0 to 2.
long adp_sch_row_ids(KAdpConnId* con, long rows, std::vector<long>* ids) {
  ids->clear();
  char roamer = 0;
  dbs_db_if_roamer_enabled(con, &roamer);
  if (roamer == 0 || rows <= 0) return 0;
  const std::vector<long> types(static_cast<size_t>(rows), kRowIdType);
  std::vector<long> numbers(static_cast<size_t>(rows), 0);
  if (long st = dbs_obj_ids_create(con, rows, types.data(), numbers.data())) return st;
  long site = 0;
  if (long st = dbs_db_get_site_id(con, &site)) return st;
  for (long n : numbers) {
    obj_id id{kRowIdType, 0, 0};
    dbs_main_id_site_set(&id, site);
    dbs_main_id_number_set(&id, n);
    ids->push_back(id.num);
  }
  return 0;
}

// A failed commit is rolled back just like a failed body, and the status returned is that of the
// step that failed, not of the rollback. If the transaction cannot be started, body is not run.
long adp_sch_in_transaction(KAdpConnId* con, const std::function<long()>& body) {
  if (long st = adp_trn_begin(con)) return st;
  long st = body();
  if (st == 0) st = adp_trn_commit(con);
  if (st != 0) adp_trn_rollback(con);
  return st;
}

// build only appends text and bind parameters to the batch; parsing, executing and freeing follow
// here in that order. Whatever build binds must therefore outlive this whole call, not just the
// callback.
long adp_sch_run(KAdpConnId* con, const std::function<void(KAdpSqlBatch&)>& build) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  build(*static_cast<KAdpSqlBatch*>(stmt));
  if (long st = adp_sql_parse(con, stmt)) return st;
  if (long st = adp_sql_execute(con, stmt)) return st;
  return adp_sql_free(con, stmt);
}

long adp_sch_run_ddl(KAdpConnId* con, const std::string& text, bool print) {
  // The text is printed before it runs, so a statement the server then refuses is in the file as
  // well. Passing it through %s keeps percent signs in the DDL from being read as formats.
  if (print && adp_sch_ddl != nullptr) std::fprintf(adp_sch_ddl, "%s", text.c_str());
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  *b << text.c_str();
  if (long st = b->GetStatus()) return st;
  // The status is saved before the batch is reset, so the caller gets the result of the DDL
  // itself.
  long st = b->ExecDdl();
  b->Reset();
  return st;
}

// A direct pointer wins over the index. An index outside the loaded relations gives null, which
// the relation writers report as an error and the view's join writer skips.
typ_sch_rrec* adp_sch_entry_rel(const typ_sch_rel_inst& entry) {
  if (entry.rel != nullptr) return entry.rel;
  return entry.rel_index >= 0 && entry.rel_index < typ_sch_num_rels ? &typ_sch_relations[entry.rel_index] : nullptr;
}

// Replaces the type's dictionary entry rather than updating it: look up the type id, delete the
// old rows if found, then insert everything through write_by_kind. With create zero it begins a
// transaction and rolls back on failure; with create nonzero it begins none itself. out receives
// whether the type existed, and only on success.
long adp_sch_write(KAdpConnId* con, typ_sch_srec* schema, char create, char* out) {
  if (long st = adp_db_check_conn(con)) return st;
  char existed = 0;
  if (long st = adp_sql_exec_and_fetch_now(con, &existed, "SELECT type_id FROM adp_tbl_name_map where type_id=%ld",
                                           schema->type_id)) {
    return st;
  }
  const bool began = create == 0;
  if (began) {
    if (long st = adp_trn_begin(con)) return st;
  }
  long st = existed != 0 ? delete_rows(con, schema) : 0;
  if (st == 0) st = write_by_kind(con, schema, create, existed, began);
  if (st != 0) {
    if (began) adp_trn_rollback(con);
    return st;
  }
  if (out != nullptr) *out = existed;
  return 0;
}

long adp_sch_write_object(KAdpConnId* con, typ_sch_srec* schema, char create, char existed) {
  // The table is created only if the caller asks for it and the type had no name map row.
  // Rewriting a known type leaves its table as it is, even with create set.
  if (existed == 0 && create != 0) {
    if (long st = create_object_table(con, schema)) return st;
  }
  return write_rows(con, schema);
}

// Stores a new name for a type found by its type_id. The name change and the deletion of the old
// field rows are committed together, then write_rows inserts the fields again and replaces the
// relations. schema->info->name must not be null, since it is copied into a string.
long adp_sch_update(KAdpConnId* con, typ_sch_srec* schema) {
  if (long st = adp_db_check_conn(con)) return st;
  if (long st = adp_trn_begin(con)) return st;
  const std::string name = schema->info->name;
  char roamer = 0;
  dbs_db_if_roamer_enabled(con, &roamer);
  long st = 0;
  if (roamer != 0) {
    // Logs the rename as a change of the name map row, with versions taken from its dev column:
    // dev 4 gives row_ver 5 and prev_row_ver 4. The detail holds the length before the name, so
    // abc is logged as "1 type_name 3 abc".
    st = adp_sqlf_exec_query(con,
                             "insert into de_updates \t       (row_id, row_ver, prev_row_ver, table_name, tx_detail) "
                             "\t       select objid, dev+1, dev, 'adp_tbl_name_map', \t       '1 type_name %ld %q' "
                             "from adp_tbl_name_map \t       where type_id = %ld",
                             static_cast<long>(name.size()), name, schema->type_id);
  }
  if (st == 0) {
    st = adp_sqlf_exec_query(con, "update adp_tbl_name_map set type_name=%Q where type_id=%ld", name,
                             schema->type_id);
  }
  if (st == 0) st = adp_sql_exec_query(con, "DELETE FROM adp_sch_info WHERE type_id=%ld", schema->type_id);
  if (st == 0) st = adp_trn_commit(con);
  if (st != 0) {
    adp_trn_rollback(con);
    return st;
  }
  return write_rows(con, schema);
}
