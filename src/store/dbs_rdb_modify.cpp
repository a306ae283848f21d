// Rebuilding a table: a new definition under a temporary name, the rows
// copied across (table to table, or through a dump file), then the old
// table replaced by the new one.
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_main.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_load.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_rec.h"
#include "store/dbs_rdb.h"
#include "store/dbs_rdb_int.h"
#include "store/dbs_rdb_run.h"

namespace {

// Works out where each column of the new table gets its value, then carries out the swap.
// build_lists derives the column plan from the model and the run's changes, definition supplies
// the CREATE TABLE text, and copy_rows hands the plan to the adapter. dbs_rdb_modify_table fixes
// the order: the old table is deleted only after the rows and the converted group keys are in the
// new one, so an earlier failure leaves it standing. The schema's flags are shared with the change
// calculation, which can force the dump file through them.
constexpr const char* kOwner = "dbs_rdb_modify_table";
constexpr unsigned long kSchForceDump = 0x8000;
constexpr long kOptVerbose = 0x400;

const char* safe(const char* s) { return s ? s : ""; }

// The copy lists: target column, its source (an old column or a value
// text) and whether the source is a value.
struct copy_lists {
  // The three vectors run in parallel: entry i of each describes the same column, so they must
  // grow and shrink together. is_value holds "1" or "0" as text because it travels to the adapter
  // as a text list like the other two.
  std::vector<std::string> targets, sources, is_value;
  bool has(const std::string& target) const {
    for (const auto& t : targets)
      if (t == target) return true;
    return false;
  }
  void remove(const std::string& target) {
    for (size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] != target) continue;
      targets.erase(targets.begin() + static_cast<long>(i));
      sources.erase(sources.begin() + static_cast<long>(i));
      is_value.erase(is_value.begin() + static_cast<long>(i));
      // Stopping at the first match is enough, since add never lets a target in twice.
      return;
    }
  }
  void add(const std::string& target, const std::string& source, bool value) {
    // The first entry for a target wins, so a column planned from the model is not replaced when
    // build_lists later goes over the run's added columns.
    if (has(target)) return;
    targets.push_back(target);
    sources.push_back(source);
    is_value.push_back(value ? "1" : "0");
  }
};

// The column's fate in this run: left out (added without a value), given
// a value, or copied from its old name.
void column(copy_lists& lists, const std::vector<dbs_ty_tbl_change*>& run, const char* name) {
  std::string source = safe(name);
  for (const dbs_ty_tbl_change* c : run) {
    if ((c->op == DBS_RDB_ADD_COLUMN || c->op == DBS_RDB_ADD_COLUMN2) && std::strcmp(safe(c->name), source.c_str()) == 0) {
      // An added column without a default gets no entry at all, as the old table has nothing to
      // copy for it.
      if (c->default_text) lists.add(source, c->default_text, true);
      return;
    }
    // With a rename from a to b in the run, the model's column b gets the source a, and the list
    // says: fill b from a.
    if ((c->op == DBS_RDB_RENAME_COLUMN || c->op == DBS_RDB_MODIFY_COLUMN) && c->second_name &&
        std::strcmp(c->second_name, name) == 0)
      source = safe(c->name);
  }
  lists.add(name, source, false);
}

long to_col(const std::vector<std::string>& texts, utl_ty_col** out) {
  if (long st = utl_col_make(kOwner, 516, 8, 8, 0, 0, out)) return st;
  // If a push fails, the partly filled list stays in *out for copy_rows to free.
  for (const auto& t : texts)
    if (long st = utl_col_push(*out, t.c_str(), nullptr)) return st;
  return 0;
}

bool link_table(const char* table) {
  // The prefix is skipped first, so "dbo.mtm12" and "mtm12" both count as link tables.
  if (std::strncmp(table, "dbo.", 4) == 0) table += 4;
  return std::strncmp(table, "mtm", 3) == 0;
}

typ_sch_rrec* run_relation(const std::vector<dbs_ty_tbl_change*>& run) {
  for (const dbs_ty_tbl_change* c : run)
    if (c->operand && c->op != DBS_RDB_TYPE_FLAGS) return reinterpret_cast<typ_sch_rrec*>(c->operand);
  return nullptr;
}

void build_lists(copy_lists& lists, const char* table, typ_sch_srec* s, const std::vector<dbs_ty_tbl_change*>& run) {
  if (link_table(table)) {
    // A link table's columns come from the relation alone, its pname and fname. If no record of
    // the run carries a relation, only the added columns below can enter the lists.
    if (const typ_sch_rrec* r = run_relation(run)) {
      column(lists, run, r->pname);
      column(lists, run, r->fname);
    }
  } else if (s) {
    for (long i = 0; i < s->nfields; ++i) column(lists, run, s->fields[i].name);
    for (long i = 0; i < s->nrels; ++i) {
      const typ_sch_rel_inst& e = s->rels[i];
      const typ_sch_rrec* r = e.rel;
      // Only instances on side 'f' bring columns into this table, and many-to-many relations bring
      // none. An exclusive relation brings two, any other one; a column shared by several
      // relations is listed once, because add ignores repeats.
      if (e.side != 'f' || !r || r->type == TYP_REL_MTM) continue;
      if (r->exclusive) {
        column(lists, run, r->phys_name);
        column(lists, run, r->focus_field);
      } else {
        column(lists, run, r->fname);
      }
    }
  }
  // Columns the run adds with a value and the model does not list.
  for (const dbs_ty_tbl_change* c : run)
    if ((c->op == DBS_RDB_ADD_COLUMN || c->op == DBS_RDB_ADD_COLUMN2) && c->default_text && c->name)
      lists.add(c->name, c->default_text, true);
}

// The definition of the new table under the temporary name.
long definition(KAdpConnId* con, const char* table, const char* temp, typ_sch_srec* s,
                const std::vector<dbs_ty_tbl_change*>& run, std::string* ddl) {
  if (link_table(table)) {
    const char* def = nullptr;
    if (long st = dbs_rdb::link_table_def(run_relation(run), 0, &def)) return st;
    std::string text = def;
    // Only the first occurrence is replaced, which in a CREATE TABLE text is the table's own name:
    // "mtm12" becomes "T_mtm12". Other tables need no such step, as the adapter is given the
    // temporary name directly.
    size_t at = text.find(table);
    if (at != std::string::npos) text.replace(at, std::strlen(table), temp);
    *ddl = text;
    return 0;
  }
  utl_ty_estr* def = nullptr;
  if (long st = adp_sch_table_def(con, s, temp, nullptr, DBS_RDB_WITH_RELATION_COLUMNS, &def)) return st;
  const char* text = nullptr;
  long length = 0;
  utl_estr_get_size(def, &text, &length);
  *ddl = safe(text);
  return utl_estr_free(kOwner, def);
}

// Why the rows go through a dump file (null: they do not).
bool through_dump(typ_sch_srec* s, long size, FILE* stream, long options) {
  const long server = adp_main_server_type();
  const bool say = (options & kOptVerbose) && stream;
  // This test and the next hold whatever the table's size. The server bit comes first and needs no
  // schema, which may be null here.
  if (server & 0x100) return true;
  if (s && (s->flags & kSchForceDump)) {
    if (say) std::fprintf(stream, "Dumping to file because FORCE is on for this type.\n");
    return true;
  }
  const long max = dbs_rdb::max_copy_size();
  // With a limit of 1000 bytes, a table of 1000 is still copied directly and one of 1001 goes
  // through the file. A limit of 0 switches the test off, and servers with bit 4 ignore it.
  if (!(server & 4) && max >= 1 && max < size) {
    if (say) std::fprintf(stream, "Dumping to file because table > %ld bytes (%ld bytes).\n", max, size);
    return true;
  }
  return false;
}

// The new relation of a record whose relation joins an exclusive group
// (the old one held a plain key column); null for any other record.
const typ_sch_rrec* joining_group(const dbs_ty_tbl_change* c) {
  if (c->op != DBS_RDB_EXCL_NEW) return nullptr;
  return reinterpret_cast<const typ_sch_rrec*>(c->operand2);
}

// A group's columns the old table does not have yet start empty: the
// conversion fills them from the old key column once the rows are in.
long leave_out_new_group_columns(KAdpConnId* con, const char* table, const std::vector<dbs_ty_tbl_change*>& run,
                                 copy_lists& lists) {
  for (const dbs_ty_tbl_change* c : run) {
    const typ_sch_rrec* r = joining_group(c);
    if (!r) continue;
    for (const char* column : {r->phys_name, r->focus_field}) {
      // Only columns that are in the plan are looked up. One the old table already has stays in
      // the plan and is copied like any other.
      if (!column || !lists.has(column)) continue;
      char exists = 0;
      if (long st = adp_sch_does_col_exist(con, table, column, &exists)) return st;
      if (!exists) lists.remove(column);
    }
  }
  return 0;
}

long copy_rows(KAdpConnId* con, const char* table, const char* temp, typ_sch_srec* s, const copy_lists& lists,
               FILE* stream, long options) {
  long kind = 0, size = 0;
  // The size is needed before the path can be chosen, so a failure here ends the copy before any
  // list is made.
  if (long st = adp_sce_get_table_info(con, table, &kind, &size)) return st;
  utl_ty_col *targets = nullptr, *sources = nullptr, *values = nullptr;
  long st = to_col(lists.targets, &targets);
  if (!st) st = to_col(lists.sources, &sources);
  if (!st) st = to_col(lists.is_value, &values);
  if (!st) {
    if (through_dump(s, size, stream, options)) {
      st = adp_sce_fill_file_from_table(con, table, temp, targets, sources, values, stream, options, s);
      // A failed dump also changes the model: bit 0x10 of its flags is cleared, and the caller's
      // cleanup does not set it again.
      if (st && s) s->flags &= ~static_cast<unsigned long>(0x10);
    } else {
      st = adp_sce_fill_table_from_table(con, table, temp, targets, sources, values, stream, options, s);
    }
  }
  // A list that was never made is still null, so this loop serves success and every point of
  // failure alike.
  for (utl_ty_col* c : {targets, sources, values})
    if (c) utl_col_free(kOwner, c);
  return st;
}

}  // namespace

long dbs_rdb_upgrade_exclusive_relations(KAdpConnId* con, typ_sch_srec* s, const char* table, const char* temp,
                                         utl_ty_col* changes, FILE* stream, long options) {
  for (const dbs_ty_tbl_change* c : dbs_rdb::changes(changes)) {
    const typ_sch_rrec* r = joining_group(c);
    // With a schema given, relations whose fschema is another type are left alone; with a null
    // schema, each joining relation in the list is converted.
    if (!r || (s && r->fschema != s)) continue;
    if (long st = adp_sce_upgrade_exclusive(con, c, table, temp, stream, options)) return st;
    dbs_rdb_check_for_dump(options);
  }
  return 0;
}

long dbs_rdb_modify_table(KAdpConnId* con, const char* table, typ_sch_srec* s, utl_ty_col* changes, FILE* stream,
                          long options) {
  const std::vector<dbs_ty_tbl_change*> run = dbs_rdb::changes(changes);
  bool dropped = false;
  // One deleted column anywhere in the run is enough to skip the searchable step at the end, so
  // the whole run is looked through.
  for (const dbs_ty_tbl_change* c : run) dropped = dropped || c->op == DBS_RDB_DELETE_COLUMN;
  copy_lists lists;
  build_lists(lists, table, s, run);
  if (long st = leave_out_new_group_columns(con, table, run, lists)) return st;
  const std::string temp = std::string("T_") + table;
  std::string ddl;
  if (long st = definition(con, table, temp.c_str(), s, run, &ddl)) return st;
  char exists = 0;
  if (long st = adp_sch_does_tbl_exist(con, temp.c_str(), &exists)) return st;
  // A table of the temporary name can be left from an earlier attempt. It must go, or the create
  // below would meet an existing table.
  if (exists)
    if (long st = adp_sce_delete_table(con, temp.c_str(), stream, options)) return st;
  if (long st = adp_sce_create_table(con, temp.c_str(), ddl.c_str(), table, stream, options)) return st;
  dbs_rdb_check_for_dump(options);
  if (long st = copy_rows(con, table, temp.c_str(), s, lists, stream, options)) {
    // The old table stays; the half-filled copy goes.
    long code = 0;
    const char* text = nullptr;
    // The cleanup below can push alerts of its own. The top alert is copied to a string first,
    // then the stack is cleared and the alert pushed again, so the caller sees why the copy failed
    // and not how the cleanup went.
    std::string kept = cmn_alrt_top(nullptr, &code, &text) == 0 && text ? text : "";
    adp_sce_delete_table(con, temp.c_str(), stream, options);
    cmn_alrt_clear(nullptr);
    if (code) cmn_alrt_push_msg(nullptr, code, kept.c_str());
    return st;
  }
  dbs_rdb_check_for_dump(options);
  // This needs the copied rows in the new table and the old table still in place, so it stands
  // between the copy and the delete.
  if (long st = dbs_rdb_upgrade_exclusive_relations(con, s, table, temp.c_str(), changes, stream, options))
    return st;
  // The delete has to come before the rename, which needs the table's name to be free.
  if (long st = adp_sce_delete_table(con, table, stream, options)) return st;
  dbs_rdb_check_for_dump(options);
  if (long st = adp_sce_rename_table(con, temp.c_str(), table, stream, options)) return st;
  dbs_rdb_check_for_dump(options);
  if (!dropped)
    if (long st = adp_sce_make_table_searchable(con, s, table, stream, options)) return st;
  return 0;
}
