// Change calculation: turns the difference records of a schema upgrade into
// the sorted list of table changes, with the upgrade journal.
#include <cstring>
#include <string>

#include "adapter/adp_main.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sql.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_file.h"
#include "core/osl/osl_sys.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_acc.h"
#include "schema/typ_diff.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"
#include "store/dbs_rdb_calc.h"
#include "store/dbs_rdb_int.h"
#include "store/dbs_upg.h"

namespace dbs_rdb {

// Copies a text into the change list's pool, so a record's text stays valid after its source
// buffer is freed. A null source gives a null copy and success, which lets callers pass optional
// names without a test.
long calc::text(const char* source, char** copy) {
  *copy = nullptr;
  return source ? utl_col_alloc_string(list, source, copy) : 0;
}

// Files a change under the name its table will have after the upgrade. The entries of old_names
// and new_names at the same index form a pair, and the first pair whose old name matches wins.
// With the pair "dbo.table_A" and "dbo.table_B", a column change made for "dbo.table_A" is stored
// under "dbo.table_B", so it lands beside the table's other changes when fold sorts the list.
long calc::add_table(dbs_ty_tbl_change& change, const char* table) {
  const char* name = table ? table : "";
  long n = 0;
  if (long st = utl_col_num(old_names, &n)) return st;
  for (long i = 0; i < n; ++i) {
    void* o = nullptr;
    void* r = nullptr;
    utl_col_ith(old_names, i, &o);
    utl_col_ith(new_names, i, &r);
    if (o && r && std::strcmp(static_cast<const char*>(o), name) == 0) {
      name = static_cast<const char*>(r);
      break;
    }
  }
  std::snprintf(change.table_name, sizeof change.table_name, "%s", name);
  return utl_col_push(list, &change, nullptr);
}

// Builds the table name from the type name and goes through add_table, so renames are applied here
// too.
long calc::add(dbs_ty_tbl_change& change, const char* type_name) {
  char table[DBS_RDB_TABLE_NAME_MAX + 1];
  dbs_rdb_make_table_name(type_name, table);
  return add_table(change, table);
}

// Returns success when the journal is off, so callers need no test of their own. The entry number
// is raised before use: the first row gets one more than the value start_journal read. Callers
// without details pass "''", an empty SQL literal, because the details go into the statement
// unquoted.
long calc::write_journal(long opcode, const char* type_name, const char* text1, const std::string& details) {
  if (!journal) return 0;
  // The adapter quotes the names itself; the details are a literal already.
  return adp_sce_insert_upgrade_ops(con, ++entry, sequence, opcode, type_name ? type_name : "", text1 ? text1 : "",
                                    details.c_str());
}

}  // namespace dbs_rdb

namespace {

using dbs_rdb::calc;
using dbs_rdb::sql_literal;

constexpr const char* kOwner = "dbs_rdb_calc_changes";

// Turns null into "", since strcmp must not be given a null pointer.
const char* safe(const char* s) { return s ? s : ""; }
const char* name_of(const typ_sch_srec* s) { return s && s->info ? s->info->name : ""; }

bool mtm(const typ_sch_diff_rel_info& r) { return r.rel_type == TYP_REL_MTM; }

// The link table a relation difference ends with.
const char* new_link_table(const typ_sch_diff_rec& d) {
  // The new relation's own table name comes first, then the one in the relation record, then the
  // old name. With neither of the first two set, the result equals the old name and link_renamed
  // reports no rename.
  if (d.new_rel.mtm_table && *d.new_rel.mtm_table) return d.new_rel.mtm_table;
  if (d.rel_rec && d.rel_rec->mtm_table) return d.rel_rec->mtm_table;
  return safe(d.rel.mtm_table);
}

// Only the old relation is tested for being many-to-many, because a link table must exist already
// to be renamed.
bool link_renamed(const typ_sch_diff_rec& d) {
  return mtm(d.rel) && std::strcmp(safe(d.rel.mtm_table), new_link_table(d)) != 0;
}

// Step 2: the tables whose names change.
long rename_pairs(calc& c, long count, typ_sch_diff_rec* records) {
  // Only fills the two name lists and adds no change record. It has to finish before the first
  // add_table call, which looks names up in these lists; a change filed earlier would keep the old
  // table name.
  for (long i = 0; i < count; ++i) {
    const typ_sch_diff_rec& d = records[i];
    if (d.op == TYP_DIFF_MODIFY_TYPE && d.schema && d.old_schema &&
        std::strcmp(name_of(d.schema), name_of(d.old_schema)) != 0) {
      char from[DBS_RDB_TABLE_NAME_MAX + 1], to[DBS_RDB_TABLE_NAME_MAX + 1];
      dbs_rdb_make_table_name(name_of(d.old_schema), from);
      dbs_rdb_make_table_name(name_of(d.schema), to);
      if (long st = dbs_rdb_add_rename_tbl(from, to, c.old_names, c.new_names)) return st;
    } else if ((d.op == TYP_DIFF_RENAME_REL || d.op == TYP_DIFF_MODIFY_REL || d.op == TYP_DIFF_REL_KEPT) &&
               link_renamed(d)) {
      if (long st = dbs_rdb_add_rename_tbl(d.rel.mtm_table, new_link_table(d), c.old_names, c.new_names))
        return st;
    }
  }
  return 0;
}

// The record is filed under the table given, while name holds the old table name and second_name
// the new one. Callers in this file pass the new name as the table.
long rename_table(calc& c, const char* table, const char* from, const char* to, const typ_sch_srec* schema) {
  dbs_ty_tbl_change ch{};
  ch.op = DBS_RDB_RENAME_TABLE;
  ch.schema = const_cast<typ_sch_srec*>(schema);
  if (long st = c.text(from, &ch.name)) return st;
  if (long st = c.text(to, &ch.second_name)) return st;
  return c.add_table(ch, table);
}

// Tells whether such a change is already in the list. For a column rename dbs_rdb_find_change
// searches by the old column name, so that is passed in place of the table, and the table of the
// record found is compared afterwards.
bool listed(calc& c, const char* table, long op, const char* name = nullptr) {
  dbs_ty_tbl_change* found = nullptr;
  dbs_rdb_find_change(c.list, op == DBS_RDB_RENAME_COLUMN ? name : table, op, &found);
  return found && (op != DBS_RDB_RENAME_COLUMN || std::strcmp(found->table_name, table) == 0);
}

// The default is checked first, so a field whose default is refused leaves neither a record nor a
// journal row. column_default returns the SQL text for the record and fills a separate text for
// the journal.
long add_column(calc& c, const char* type_name, const typ_sch_frec& f, typ_sch_srec* schema) {
  if (long st = dbs_rdb::column_default_check(f)) return st;
  std::string journal;
  std::string def = dbs_rdb::column_default(f, &journal);
  dbs_ty_tbl_change ch{};
  ch.op = DBS_RDB_ADD_COLUMN;
  ch.schema = schema;
  // An added column has no earlier state, so its type and array size travel in the old_ fields,
  // and the new_ fields stay zero.
  ch.old_db_type = f.db_type;
  ch.old_length = f.array_size;
  if (long st = c.text(f.name, &ch.name)) return st;
  if (long st = c.text(def.c_str(), &ch.default_text)) return st;
  if (long st = c.add(ch, type_name)) return st;
  return c.write_journal(5, type_name, f.name, journal);
}

// A key column without default (relations, exclusive groups).
long add_key_column(calc& c, const char* type_name, const char* column, typ_sch_srec* schema) {
  dbs_ty_tbl_change ch{};
  ch.op = DBS_RDB_ADD_COLUMN;
  ch.schema = schema;
  // Key columns are recorded as type 0 with length 1, the same values rename_relation uses for
  // them.
  ch.old_db_type = 0;
  ch.old_length = 1;
  if (long st = c.text(column, &ch.name)) return st;
  return c.add(ch, type_name);
}

// Makes a record that needs no more than an operation and one text. What the text means depends on
// the operation: a column name, a table definition or the SQL of a view.
long simple(calc& c, long op, const char* type_name, typ_sch_srec* schema, const char* name = nullptr) {
  dbs_ty_tbl_change ch{};
  ch.op = op;
  ch.schema = schema;
  if (long st = c.text(name, &ch.name)) return st;
  return c.add(ch, type_name);
}

// A many-to-many relation gets a link table of its own, while other relations get one key column
// on the table of the foreign side.
long add_relation(calc& c, const typ_sch_diff_rec& d) {
  const char* type = name_of(d.schema);
  if (mtm(d.rel)) {
    const char* link = new_link_table(d);
    // Another difference may already have added this link table, and then no second record is
    // made.
    if (!listed(c, link, DBS_RDB_ADD_TABLE)) {
      dbs_ty_tbl_change ch{};
      ch.op = DBS_RDB_ADD_TABLE;
      ch.schema = d.schema;
      ch.operand = reinterpret_cast<unsigned long>(d.rel_rec);
      const char* def = nullptr;
      if (long st = dbs_rdb::link_table_def(d.rel_rec, c.journal ? 1 : 0, &def)) return st;
      if (long st = c.text(def, &ch.name)) return st;
      if (long st = c.add_table(ch, link)) return st;
    }
  } else {
    // The key column stands on the foreign side's table.
    const bool foreign = d.rel.side == 'f';
    // Seen from the foreign side, the column is the relation's name on this type. Seen from the
    // other side, it is the inverse name on the target type. A relation record that has a foreign
    // schema overrides both.
    typ_sch_srec* holder = foreign ? d.schema : d.rel.target;
    const char* column = foreign ? d.rel.name : d.rel.inv_name;
    if (d.rel_rec && d.rel_rec->fschema) {
      holder = d.rel_rec->fschema;
      column = d.rel_rec->fname;
    }
    if (long st = add_key_column(c, name_of(holder), column, holder)) return st;
  }
  // A difference seen from side 'p' writes no journal row.
  if (d.rel.side != 'p') return c.write_journal(9, type, d.rel.name, "''");
  return 0;
}

// A link table goes as a whole. Otherwise only side 'f' has a key column to delete, so the other
// side gives no change. If both ends of a many-to-many relation ask for the same deletion, the two
// records match in table, operation and name, and fold keeps one.
long delete_relation(calc& c, const typ_sch_diff_rec& d) {
  if (mtm(d.rel)) {
    dbs_ty_tbl_change ch{};
    ch.op = DBS_RDB_DELETE_TABLE;
    ch.schema = d.schema;
    return c.add_table(ch, d.rel.mtm_table);
  }
  if (d.rel.side == 'f') return simple(c, DBS_RDB_DELETE_COLUMN, name_of(d.schema), d.schema, d.rel.name);
  return 0;
}

// Without a link table this is a rename of the key column on side 'f'. With one, the table itself
// may be renamed, and so may each of its two columns, which carry the relation's name and its
// inverse name.
long rename_relation(calc& c, const typ_sch_diff_rec& d) {
  if (!mtm(d.rel)) {
    if (d.rel.side != 'f') return 0;
    dbs_ty_tbl_change ch{};
    ch.op = DBS_RDB_RENAME_COLUMN;
    ch.schema = d.schema;
    ch.old_db_type = ch.new_db_type = 0;
    ch.old_length = ch.new_length = 1;
    if (long st = c.text(d.rel.name, &ch.name)) return st;
    if (long st = c.text(d.new_rel.name, &ch.second_name)) return st;
    return c.add(ch, name_of(d.schema));
  }
  const char* link = new_link_table(d);
  if (link_renamed(d) && !listed(c, link, DBS_RDB_RENAME_TABLE))
    if (long st = rename_table(c, link, d.rel.mtm_table, link, d.schema)) return st;
  const char* olds[2] = {d.rel.name, d.rel.inv_name};
  const char* news[2] = {d.new_rel.name, d.new_rel.inv_name};
  for (int i = 0; i < 2; ++i) {
    // Unchanged names need no record, and a rename already listed for this link table is not added
    // again.
    if (std::strcmp(safe(olds[i]), safe(news[i])) == 0 || listed(c, link, DBS_RDB_RENAME_COLUMN, olds[i])) continue;
    dbs_ty_tbl_change ch{};
    ch.op = DBS_RDB_RENAME_COLUMN;
    ch.schema = d.schema;
    // fold may replace this column rename with a definition of the whole link table, and
    // table_definition then reads the relation record from this operand.
    ch.operand = reinterpret_cast<unsigned long>(d.new_rel_rec ? d.new_rel_rec : d.rel_rec);
    ch.old_length = ch.new_length = 1;
    if (long st = c.text(olds[i], &ch.name)) return st;
    if (long st = c.text(news[i], &ch.second_name)) return st;
    if (long st = c.add_table(ch, link)) return st;
  }
  return 0;
}

// Adds one record for the type's arrays and one for its table, with the full table definition as
// text. If an event list was given, the id of the new type is added to it.
long add_type(calc& c, const typ_sch_diff_rec& d) {
  const char* type = name_of(d.schema);
  if (long st = simple(c, DBS_RDB_ADD_ARRAYS, type, d.schema)) return st;
  utl_ty_estr* def = nullptr;
  if (long st = adp_sch_table_def(c.con, d.schema, nullptr, nullptr, DBS_RDB_WITH_RELATION_COLUMNS, &def)) return st;
  const char* text = nullptr;
  long length = 0;
  utl_estr_get_size(def, &text, &length);
  // The status is held back until the definition buffer is freed, so a failure does not leak it.
  // The record keeps its own copy of the text.
  long st = simple(c, DBS_RDB_ADD_TABLE, type, d.schema, text);
  utl_estr_free(kOwner, def);
  if (st) return st;
  if (c.events) {
    long id = d.schema ? d.schema->type_id : d.type_id;
    if (long s2 = utl_col_push(c.events, &id, nullptr)) return s2;
  }
  return c.write_journal(0, type, "", "''");
}

// Acts only on a change of the type's name; with equal names, or with either schema absent, it
// adds nothing.
long modify_type(calc& c, const typ_sch_diff_rec& d) {
  const char* from = name_of(d.old_schema);
  const char* to = name_of(d.schema);
  if (!d.schema || !d.old_schema || std::strcmp(from, to) == 0) return 0;
  char old_table[DBS_RDB_TABLE_NAME_MAX + 1], new_table[DBS_RDB_TABLE_NAME_MAX + 1];
  dbs_rdb_make_table_name(from, old_table);
  dbs_rdb_make_table_name(to, new_table);
  if (long st = rename_table(c, new_table, old_table, new_table, d.schema)) return st;
  utl_ty_pool* pool = nullptr;
  if (long st = utl_col_get_pool(c.list, &pool)) return st;
  // Binary-array table names are built from the type name, so each of these tables has to be
  // renamed along with the main table.
  for (long gen_id : dbs_rdb::array_gen_ids(d.schema)) {
    char* old_array = nullptr;
    char* new_array = nullptr;
    if (long st = adp_bar_table_name(from, pool, gen_id, &old_array)) return st;
    if (long st = adp_bar_table_name(to, pool, gen_id, &new_array)) return st;
    if (long st = rename_table(c, new_array, old_array, new_array, d.schema)) return st;
  }
  return 0;
}

// A deleted type's binary-array tables go with its table.
long delete_array_tables(calc& c, typ_sch_srec* s) {
  utl_ty_pool* pool = nullptr;
  if (long st = utl_col_get_pool(c.list, &pool)) return st;
  for (long gen_id : dbs_rdb::array_gen_ids(s)) {
    char* table = nullptr;
    if (long st = adp_bar_table_name(name_of(s), pool, gen_id, &table)) return st;
    dbs_ty_tbl_change ch{};
    ch.op = DBS_RDB_DELETE_TABLE;
    ch.schema = s;
    if (long st = c.add_table(ch, table)) return st;
  }
  return 0;
}

long recompile_view(calc& c, const typ_sch_diff_rec& d) {
  utl_ty_estr* sql = nullptr;
  if (long st = adp_sch_view_def(c.con, d.schema, &sql)) return st;
  const char* text = nullptr;
  long length = 0;
  utl_estr_get_size(sql, &text, &length);
  long st = simple(c, DBS_RDB_DEFINE_VIEW, name_of(d.schema), d.schema, text);
  utl_estr_free(kOwner, sql);
  if (st) return st;
  return c.write_journal(3, name_of(d.schema), "", "''");
}

// The change record is added in every case, but the index names are read only for the journal. It
// gets one row with opcode 13 for each index and then one with opcode 12 for the type.
long recompile_indexes(calc& c, const typ_sch_diff_rec& d) {
  const char* type = name_of(d.schema);
  if (long st = simple(c, DBS_RDB_RECOMPILE_INDEXES, type, d.schema)) return st;
  if (!c.journal) return 0;
  utl_ty_col* names = nullptr;
  if (long st = utl_col_make(kOwner, 516, 8, 8, 0, 0, &names)) return st;
  long st = adp_ind_list_index(c.con, d.type_id, names);
  long n = 0;
  if (!st) utl_col_num(names, &n);
  // An error stops the loop rather than returning at once, so that the name list is still freed
  // below.
  for (long i = 0; !st && i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(names, i, &e);
    st = c.write_journal(13, type, static_cast<const char*>(e), "''");
  }
  utl_col_free(kOwner, names);
  return st ? st : c.write_journal(12, type, "", "''");
}

bool has_field(const typ_sch_srec* s, const char* name) {
  if (!s || !name) return false;
  for (long i = 0; i < s->nfields; ++i)
    if (s->fields[i].name && std::strcmp(s->fields[i].name, name) == 0) return true;
  return false;
}

// Handles the three differences about exclusive relation groups. Cases that touch no column of
// this type return success without a record.
long exclusive_change(calc& c, const typ_sch_diff_rec& d) {
  const char* type = name_of(d.schema);
  switch (d.op) {
    case TYP_DIFF_EXCL_ADD: {
      const typ_sch_rrec* r = d.rel_rec;
      // Nothing is added without a relation record, or when the schema already has both of the
      // group's columns as fields.
      if (!r || (has_field(d.schema, r->phys_name) && has_field(d.schema, r->focus_field))) return 0;
      if (long st = add_key_column(c, type, r->phys_name, d.schema)) return st;
      return add_key_column(c, type, r->focus_field, d.schema);
    }
    case TYP_DIFF_EXCL_JOIN: {
      if (d.rel.side != 'f' || d.new_rel.side != 'f') return 0;
      const bool was = d.rel_rec && d.rel_rec->exclusive;
      const bool is = d.new_rel_rec && d.new_rel_rec->exclusive;
      if (!was && !is) return 0;
      dbs_ty_tbl_change ch{};
      // The operation tells which end of the change is exclusive. Both give 18, only the new
      // relation gives 20 and only the old one gives 19; when neither is, the code has already
      // returned.
      ch.op = was && is ? DBS_RDB_EXCL_BOTH : is ? DBS_RDB_EXCL_NEW : DBS_RDB_EXCL_OLD;
      ch.schema = d.schema;
      ch.operand = reinterpret_cast<unsigned long>(d.rel_rec);
      ch.operand2 = reinterpret_cast<unsigned long>(d.new_rel_rec);
      if (long st = c.text(d.rel.name, &ch.name)) return st;
      if (long st = c.text(d.new_rel.name, &ch.second_name)) return st;
      return c.add(ch, type);
    }
    case TYP_DIFF_EXCL_DROP: {
      if (d.rel.side != 'f' || !d.rel_rec) return 0;
      dbs_ty_tbl_change ch{};
      ch.op = DBS_RDB_RENAME_EXCL;
      ch.schema = d.schema;
      ch.operand = reinterpret_cast<unsigned long>(d.rel_rec);
      ch.old_length = d.rel.spec_id;  // the relation's position
      // This operation uses name and second_name for the group's two columns, not for an old and a
      // new name.
      if (long st = c.text(d.rel_rec->phys_name, &ch.name)) return st;
      if (long st = c.text(d.rel_rec->focus_field, &ch.second_name)) return st;
      return c.add(ch, type);
    }
    default:
      return 0;
  }
}

// Step 4: one difference.
long one_difference(calc& c, typ_sch_diff_rec& d) {
  // Sends one difference to its handler. A difference of an unlisted kind adds no change and is
  // not an error.
  const char* type = name_of(d.schema);
  switch (d.op) {
    case TYP_DIFF_ADD_FIELD:
      return add_column(c, type, d.old_field, d.schema);
    case TYP_DIFF_DELETE_FIELD:
      return simple(c, DBS_RDB_DELETE_COLUMN, type, d.schema, d.old_field.name);
    case TYP_DIFF_MODIFY_FIELD:
    case TYP_DIFF_RENAME_FIELD:
      return dbs_rdb::calc_modified_column(c, d);
    case TYP_DIFF_ADD_REL:
      return add_relation(c, d);
    case TYP_DIFF_DELETE_REL:
      return delete_relation(c, d);
    case TYP_DIFF_MODIFY_REL:
    case TYP_DIFF_REL_KEPT: {
      if (!link_renamed(d)) return 0;
      const char* link = new_link_table(d);
      // A kept relation adds the rename only if no other difference has done so, and it writes no
      // journal row. A modified relation does write one.
      if (d.op == TYP_DIFF_REL_KEPT && listed(c, link, DBS_RDB_RENAME_TABLE)) return 0;
      if (long st = rename_table(c, link, d.rel.mtm_table, link, d.schema)) return st;
      if (d.op != TYP_DIFF_MODIFY_REL) return 0;
      return c.write_journal(11, type, d.rel.mtm_table, sql_literal(link));
    }
    case TYP_DIFF_RENAME_REL:
      return rename_relation(c, d);
    case TYP_DIFF_ADD_TYPE:
      return add_type(c, d);
    case TYP_DIFF_DELETE_TYPE: {
      // The old schema is preferred for a deleted type, with the other as a fallback. A view is
      // dropped as a view and has no array tables to delete.
      typ_sch_srec* s = d.old_schema ? d.old_schema : d.schema;
      const bool view = s && (s->flags & TYP_SCH_VIEW);
      if (long st = simple(c, view ? DBS_RDB_DROP_VIEW : DBS_RDB_DELETE_TABLE, name_of(s), s)) return st;
      if (!view)
        if (long st = delete_array_tables(c, s)) return st;
      return c.write_journal(view ? 4 : 1, name_of(s), "", "''");
    }
    case TYP_DIFF_MODIFY_TYPE:
      return modify_type(c, d);
    case TYP_DIFF_RECOMPILE_VIEW:
      return recompile_view(c, d);
    case TYP_DIFF_INDEXES:
      return recompile_indexes(c, d);
    case TYP_DIFF_EXCL_ADD:
    case TYP_DIFF_EXCL_JOIN:
    case TYP_DIFF_EXCL_DROP:
      return exclusive_change(c, d);
    case TYP_DIFF_ATTRIBUTE: {
      dbs_ty_tbl_change ch{};
      ch.op = DBS_RDB_TYPE_FLAGS;
      ch.schema = d.schema;
      // Keeps bits 19 and 21 of the type flags and clears the rest.
      ch.operand = d.schema ? (d.schema->flags & 0x280000) : 0;
      return c.add(ch, type);
    }
    default:
      return 0;
  }
}

// Names the operations that fold may replace with an add of the whole table. The exclusive-group
// operations 17 to 20 are left out, so they stay as they are.
bool column_op(long op) {
  return (op >= DBS_RDB_ADD_COLUMN && op <= DBS_RDB_RENAME_COLUMN) || op == DBS_RDB_CASE_INSENSITIVE ||
         op == DBS_RDB_CASE_SENSITIVE;
}

// The table's definition text for an add or a re-add.
long table_definition(calc& c, dbs_ty_tbl_change& ch) {
  // The text of the record is replaced by the definition, so a former column name is lost. After
  // the optional owner prefix, a name starting with "mtm" marks a link table, whose definition
  // comes from the relation record in operand. Other tables are defined from the schema.
  const char* bare = ch.table_name;
  if (std::strncmp(bare, "dbo.", 4) == 0) bare += 4;
  if (std::strncmp(bare, "mtm", 3) == 0) {
    auto* rel = reinterpret_cast<typ_sch_rrec*>(ch.operand);
    const char* def = nullptr;
    if (long st = dbs_rdb::link_table_def(rel, c.journal ? 1 : 0, &def)) return st;
    return c.text(def, &ch.name);
  }
  utl_ty_estr* def = nullptr;
  if (long st = adp_sch_table_def(c.con, ch.schema, nullptr, nullptr, DBS_RDB_WITH_RELATION_COLUMNS, &def)) return st;
  const char* text = nullptr;
  long length = 0;
  utl_estr_get_size(def, &text, &length);
  long st = c.text(text, &ch.name);
  utl_estr_free(kOwner, def);
  return st;
}

// The name a table has in the database while the changes are worked out:
// a table this upgrade renames is still found under its old name.
const char* name_in_database(calc& c, const char* table) {
  long n = 0;
  utl_col_num(c.new_names, &n);
  for (long i = 0; i < n; ++i) {
    void* o = nullptr;
    void* r = nullptr;
    utl_col_ith(c.old_names, i, &o);
    utl_col_ith(c.new_names, i, &r);
    if (o && r && std::strcmp(static_cast<const char*>(r), table) == 0) return static_cast<const char*>(o);
  }
  return table;
}

// Step 7: duplicates become no-ops; a column change on a table that does
// not exist or holds no rows becomes an add or re-add of the whole table.
long fold(calc& c) {
  // The single pass below compares each record only with the one before and with the last table
  // seen, so the records of one table must stand together.
  if (long st = utl_col_sort(c.list, nullptr, nullptr)) return st;
  long n = 0;
  utl_col_num(c.list, &n);
  dbs_ty_tbl_change* prev = nullptr;
  std::string optimized;  // the table whose column changes are folded
  std::string checked;    // the last table looked up
  for (dbs_ty_tbl_change* ch : dbs_rdb::changes(c.list)) {
    const bool same_table_as_prev = prev && std::strcmp(prev->table_name, ch->table_name) == 0;
    // prev stays on the record that was kept, so three equal records in a row shrink to one. The
    // second name is not part of the comparison.
    if (prev && same_table_as_prev && prev->op == ch->op && std::strcmp(safe(prev->name), safe(ch->name)) == 0) {
      ch->op = DBS_RDB_NO_OP;
      continue;
    }
    prev = ch;
    if (!column_op(ch->op)) continue;
    // The definition made for this table comes from the new model and already covers its other
    // column changes.
    if (optimized == ch->table_name) {
      ch->op = DBS_RDB_NO_OP;
      continue;
    }
    // A table that gets here a second time was found to hold rows, so its column changes stay and
    // the database is not asked again.
    if (checked == ch->table_name) continue;
    checked = ch->table_name;
    char exists = 0, rows = 0;
    const char* current = name_in_database(c, ch->table_name);
    if (long st = adp_sch_does_tbl_exist(c.con, current, &exists)) return st;
    if (exists)
      if (long st = adp_sch_does_table_have_data(c.con, current, &rows)) return st;
    if (exists && rows) continue;
    // For example, three column changes on an existing empty table become one re-add: the first
    // record is rewritten here and the other two turn into no-ops.
    ch->op = exists ? DBS_RDB_READD_TABLE : DBS_RDB_ADD_TABLE;
    if (long st = table_definition(c, *ch)) return st;
    if (c.verbose())
      std::fprintf(c.out, "Table '%s' has no data or does not exist; optimizing modification\n", ch->table_name);
    optimized = ch->table_name;
    // The record now has another operation and text, so the next one must not be compared with it
    // as a duplicate.
    prev = nullptr;
  }
  // The removal runs from the end so that the positions still to be visited do not shift. The
  // count from the start still holds, because the pass above changes records only in place.
  for (long i = n - 1; i >= 0; --i) {
    void* e = nullptr;
    utl_col_ith(c.list, i, &e);
    if (static_cast<dbs_ty_tbl_change*>(e)->op == DBS_RDB_NO_OP)
      if (long st = utl_col_remove(c.list, nullptr, i)) return st;
  }
  return 0;
}

// Lists the operations that count as needing the rows copied to a rebuilt table. Adding a column
// is not among them.
bool needs_copy(long op) {
  return op == DBS_RDB_DELETE_COLUMN || op == DBS_RDB_MODIFY_COLUMN || op == DBS_RDB_RENAME_COLUMN ||
         op == DBS_RDB_CASE_INSENSITIVE || op == DBS_RDB_CASE_SENSITIVE ||
         (op >= DBS_RDB_RENAME_EXCL && op <= DBS_RDB_EXCL_NEW);
}

// Step 8: a table copy on a bulk-copy server needs the bulk-copy program.
long probe_bulk_copy(calc& c) {
  const long server = adp_main_server_type();
  // The probe runs only with bit 1 set and bit 4 clear: server type 1 or 3 goes on, type 5 returns
  // here.
  if (!(server & 1) || (server & 4)) return 0;
  bool copies = false;
  // fold has already run, so changes it turned into an add or re-add of an empty table no longer
  // call for a copy.
  for (const dbs_ty_tbl_change* ch : dbs_rdb::changes(c.list)) copies = copies || needs_copy(ch->op);
  if (!copies) return 0;
  if (dbs_rdb::read_max_copy_size() <= 0) return 0;
  // Asking bcp for its version shows whether it can be started at all. A failure ends the
  // calculation with status 1, before any change is carried out.
  long result = osl_sys_system("bcp -v");
  if (result != 0) {
    std::fprintf(c.out, "Error in invoking BCP: %ld\n", result);
    return 1;
  }
  return 0;
}

// The journal needs both the option and a database with roamer enabled; otherwise it stays off and
// the call still succeeds.
long start_journal(calc& c, long revision) {
  if (!(c.options & dbs_rdb::kOptJournal)) return 0;
  char roamer = 0;
  if (long st = dbs_db_if_roamer_enabled(c.con, &roamer)) return st;
  if (!roamer) return 0;
  // A revision of -1 asks for the one stored in the database.
  if (revision == -1)
    if (long st = dbs_db_get_schema_rev(c.con, &revision)) return st;
  long internal = 0;
  if (long st = dbs_db_get_cust_int_sch_rev(c.con, &internal)) return st;
  // Revision 57 with internal revision 3 gives 57000004. Revisions keep separate number ranges as
  // long as the internal part stays below a million.
  c.sequence = revision * 1000000L + internal + 1;
  if (long st = adp_sce_get_sequence(c.con, &c.entry)) return st;
  // Switched on last, so an error above leaves the journal off.
  c.journal = true;
  return 0;
}

// The order matters. The rename pairs must be complete before any change is filed, and the journal
// state must be settled before the differences are handled, since it also affects the link table
// definitions. fold needs the full list, and the probe needs the folded one.
long run(calc& c, long count, typ_sch_diff_rec* records, long revision) {
  if (long st = typ_sch_is_unicode_upgrade(&c.unicode)) return st;
  if (long st = typ_sch_is_lob_upgrade(&c.lob)) return st;
  if (long st = utl_col_make(kOwner, 516, 8, 8, 0, 0, &c.old_names)) return st;
  if (long st = utl_col_make(kOwner, 516, 8, 8, 0, 0, &c.new_names)) return st;
  if (long st = rename_pairs(c, count, records)) return st;
  if (long st = start_journal(c, revision)) return st;
  for (long i = 0; i < count; ++i)
    if (long st = one_difference(c, records[i])) return st;
  if (long st = fold(c)) return st;
  return probe_bulk_copy(c);
}

}  // namespace

// Sets up the state, runs the steps and frees the name lists on success and failure alike. The
// caller receives the change list before the steps run, so after an error it may hold a partly
// built list.
long dbs_rdb_calc_changes(KAdpConnId* con, long count, typ_sch_diff_rec* records, unsigned long options,
                          utl_ty_col** changes, long revision, utl_ty_col* events) {
  calc c;
  c.con = con;
  c.options = options;
  c.events = events;
  c.out = osl_file_stdout() ? osl_file_stdout() : stdout;
  if (c.verbose()) std::fprintf(c.out, "PROCESSING %ld schema differences\n", count);
  // The list is made with a pool because the texts of the records are allocated from it.
  if (long st = utl_col_make(kOwner, DBS_TY_TBL_CHANGE, 16, 16, 0, UTL_COL_OPT_POOL, &c.list)) return st;
  *changes = c.list;
  long st = run(c, count, records, revision);
  if (c.old_names) utl_col_free(kOwner, c.old_names);
  if (c.new_names) utl_col_free(kOwner, c.new_names);
  return st;
}
