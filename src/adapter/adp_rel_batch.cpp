// The relation write batch of a save: superseded relation changes dropped,
// the queues ordered, foreign-key relates folded into the rows' own writes
// (and several relates of one row combined into one update), and the whole
// written in sub-batches of at most "MAX_PER_BATCH" statements, all in one
// transaction.
#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <strings.h>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_main.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_trn.h"
#include "core/loc/loc_st.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "schema/typ_rel.h"
#include "store/dbs_db.h"
#include "store/dbs_fld.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kTypeMask = 0x1FFFF;
constexpr long kOidField = TYP_GENERIC | 3;
constexpr long kNoFocusType = -1;

template <class T>
T* ith(utl_ty_col* col, long i) {
  void* slot = nullptr;
  if (col == nullptr || utl_col_ith(col, i, &slot) != 0 || slot == nullptr) return nullptr;
  return *static_cast<T**>(slot);
}

long count_of(utl_ty_col* col) {
  long n = 0;
  if (col != nullptr) utl_col_num(col, &n);
  return n;
}

bool same_object(const obj_id& a, const obj_id& b) {
  return (a.type & kTypeMask) == (b.type & kTypeMask) && a.num == b.num && a.sub == b.sub;
}

bool is_link(const adp_rel_batch_item* r) { return adp_rel_kind(r->rel) == ADP_REL_MTM; }

long foreign_type(const adp_rel_batch_item* r) { return r->rel->fschema != nullptr ? r->rel->fschema->type_id : 0; }

// The order of the relates folded into writes: by the write (its item's
// address), whatever their order within one.
bool by_write(const std::pair<const void*, const adp_rel_batch_item*>& a,
              const std::pair<const void*, const adp_rel_batch_item*>& b) {
  return std::less<const void*>()(a.first, b.first);
}

// What one run owns beyond the queues.
struct run_state {
  KAdpConnId* con = nullptr;
  bool oracle = false;
  std::vector<dbs_ty_lobj*> made;  // update objects of the combine step
  // The relates each object's write takes in, by the object's write, in
  // queue order within one (sorted, see list_folds).
  std::vector<std::pair<const void*, const adp_rel_batch_item*>> folds;
};

long finish(run_state& s, long status) {
  adp_rel_queues_free();
  for (dbs_ty_lobj* o : s.made) dbs_obj_free_local("adp_rel_do_batch", o);
  s.made.clear();
  return status;
}

void log(KAdpConnId* con, const char* text) { adp_sql_print_out(con, text); }

// A row as the batch names it (its id's type, number and sub-number), with
// what it is taken for: a schema type, or a foreign-key column's spec.
struct row_key {
  long schema_type;
  long type;
  long num;
  long sub;
};

row_key row_of(long schema_type, const obj_id& id) { return {schema_type, id.type & kTypeMask, id.num, id.sub}; }

bool row_before(const row_key& a, const row_key& b) {
  if (a.schema_type != b.schema_type) return a.schema_type < b.schema_type;
  if (a.type != b.type) return a.type < b.type;
  if (a.num != b.num) return a.num < b.num;
  return a.sub < b.sub;
}

// Rows with what stands for them, in one table sorted by row (the order
// within a row kept): a batch of many rows sorts one table rather than
// making a node of a hash table and a list for each row.
template <class T>
using by_row = std::vector<std::pair<row_key, T>>;

template <class T>
void sort_rows(by_row<T>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return row_before(a.first, b.first); });
}

template <class T>
auto rows_of(by_row<T>& rows, const row_key& key) {
  return std::equal_range(rows.begin(), rows.end(), std::pair<row_key, T>{key, T{}},
                          [](const auto& a, const auto& b) { return row_before(a.first, b.first); });
}

// The last change of one foreign-key column of one row wins: a change with
// a later one of the same column (relation side) and row is dropped, found
// among the changes sorted by column and row, then logged in queue order.
void drop_duplicates(KAdpConnId* con) {
  utl_ty_col* rels = adp_rel_queue();
  const long n = count_of(rels);
  by_row<long> changes;  // (column's spec, row) and the change's place
  changes.reserve(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    adp_rel_batch_item* a = ith<adp_rel_batch_item>(rels, i);
    a->active = 1;
    changes.emplace_back(row_of(a->rel->fspec, a->foreign), i);
  }
  sort_rows(changes);
  std::vector<char> superseded(static_cast<size_t>(n), 0);
  for (size_t k = 0; k + 1 < changes.size(); ++k) {
    if (row_before(changes[k].first, changes[k + 1].first)) continue;  // the row's last change
    superseded[changes[k].second] = !is_link(ith<adp_rel_batch_item>(rels, changes[k].second));
  }
  for (long i = 0; i < n; ++i) {
    if (!superseded[i]) continue;
    adp_rel_batch_item* a = ith<adp_rel_batch_item>(rels, i);
    char line[256];
    std::snprintf(line, sizeof line, " NOT doing DUPL %s rel_id=%ld, pk=%ld, fk=%ld", a->relate ? "RELATE" : "UNRELATE",
                  a->rel_id, a->primary.num, a->foreign.num);
    log(con, line);
    a->active = 0;
  }
}

// A relate of a row that the batch writes anyway goes into that write (the
// first write of the row in the object queue).
void absorb() {
  utl_ty_col* objs = adp_obj_queue();
  utl_ty_col* rels = adp_rel_queue();
  by_row<adp_rel_batch_item*> relates;
  for (long j = 0; j < count_of(rels); ++j) {
    adp_rel_batch_item* r = ith<adp_rel_batch_item>(rels, j);
    if (r->active && r->relate && !is_link(r)) relates.emplace_back(row_of(foreign_type(r), r->foreign), r);
  }
  sort_rows(relates);
  size_t left = relates.size();
  for (long i = 0; i < count_of(objs) && left > 0; ++i) {
    adp_obj_batch_item* o = ith<adp_obj_batch_item>(objs, i);
    if (o->del) continue;  // a deleted row takes no column
    auto [first, end] = rows_of(relates, row_of(o->type, o->id));
    for (auto it = first; it != end && it->second != nullptr; ++it) {  // null: taken by an earlier write
      it->second->absorbed_by = o;
      it->second->active = 0;
      it->second = nullptr;
      --left;
    }
  }
}

// Several foreign-key relates of one row become one update of the row (an
// unrelate keeps its own statement, which clears only its pair's link).
long combine(run_state& s, bool* any) {
  utl_ty_col* rels = adp_rel_queue();
  adp_rel_batch_item* prev = nullptr;
  for (long i = 0; i < count_of(rels); ++i) {
    adp_rel_batch_item* cur = ith<adp_rel_batch_item>(rels, i);
    const bool fits = prev != nullptr && cur->active && cur->relate && prev->relate && !is_link(cur) &&
                      !is_link(prev) && foreign_type(prev) == foreign_type(cur) &&
                      same_object(prev->foreign, cur->foreign);
    if (fits && prev->absorbed_by != nullptr) {
      cur->absorbed_by = prev->absorbed_by;
      cur->active = 0;
      *any = true;
    } else if (fits && !prev->active) {
      continue;
    } else if (fits) {
      dbs_ty_lobj* o = nullptr;
      if (long st = dbs_obj_make(nullptr, foreign_type(cur), &o)) return st;
      s.made.push_back(o);
      long number = cur->foreign.num;
      if (long st = dbs_fld_set_local(o, kOidField, &number, 1)) return st;
      void* item = nullptr;
      if (long st = adp_obj_append_to_batch(o, 0, 0, &item, 0)) return st;
      if (long st = adp_rel_commit_push(item, ADP_COMMIT_OBJ)) return st;
      prev->absorbed_by = cur->absorbed_by = item;
      prev->active = cur->active = 0;
      *any = true;
    }
    prev = cur;
  }
  return 0;
}

long per_batch(KAdpConnId* con) {
  long n = adp_rel_max_per_batch_value();
  if (n != -1) return n;
  char* text = nullptr;
  osl_sys_get_config_string("MAX_PER_BATCH", &text);
  n = text != nullptr ? loc_st_atol(text) : ADP_REL_DEFAULT_PER_BATCH;
  if (n < 1) n = ADP_REL_DEFAULT_PER_BATCH;
  adp_rel_set_max_per_batch(n);
  char line[96];
  std::snprintf(line, sizeof line, "MAX SQL STATEMENTS PER BATCH: %ld\n", n);
  log(con, line);
  return n;
}

// The columns of the relates folded into one object's write (the run's
// relates by the object that absorbed them, in queue order).
adp_obj_batch_cols folded(const run_state& s, const adp_obj_batch_item* o) {
  adp_obj_batch_cols cols;
  const std::pair<const void*, const adp_rel_batch_item*> key{o, nullptr};
  const auto [first, end] = std::equal_range(s.folds.begin(), s.folds.end(), key, by_write);
  for (auto it = first; it != end; ++it) {
    const adp_rel_batch_item* r = it->second;
    const bool focus = adp_rel_has_focus(r->rel);
    const char* column = focus ? r->rel->phys_name : r->rel->fname;
    bool seen = false;
    for (const char* c : cols.id_cols) seen = seen || c == column;
    if (seen) continue;
    const bool clear = !r->relate && !is_link(r);
    cols.id_cols.push_back(column);
    cols.ids.push_back(clear ? obj_id{} : r->primary);
    if (focus) {
      cols.extra_cols.push_back(r->rel->focus_field);
      cols.extra_values.push_back(clear || r->rel->pschema == nullptr ? kNoFocusType : r->rel->pschema->type_id);
    }
  }
  return cols;
}

// Lists the relates each object's write absorbed, in queue order.
void list_folds(run_state& s) {
  utl_ty_col* rels = adp_rel_queue();
  s.folds.clear();
  for (long j = 0; j < count_of(rels); ++j) {
    const adp_rel_batch_item* r = ith<adp_rel_batch_item>(rels, j);
    if (r->absorbed_by != nullptr) s.folds.emplace_back(r->absorbed_by, r);
  }
  std::stable_sort(s.folds.begin(), s.folds.end(), by_write);
}

// One sub-batch being written: its statement, the objects whose long texts
// are written after it and the conditional updates it holds.
struct sub_batch {
  KAdpSqlBatch* b = nullptr;
  long statements = 0;
  std::vector<dbs_ty_lobj*> long_texts;
  std::vector<long> cond_stmts;           // SQL Server: their statement numbers
  std::vector<dbs_ty_lobj*> cond_objects;
  std::vector<dbs_ty_lobj*> updated;      // every object whose row it updates
  std::vector<dbs_ty_lobj*> written;      // every object whose row it creates or updates
};

long write_object(run_state& s, sub_batch& sb, adp_obj_batch_item* o) {
  const adp_obj_batch_cols cols = folded(s, o);
  auto* object = static_cast<dbs_ty_lobj*>(o->object);
  if (o->create == 1) {
    ++sb.statements;
    sb.written.push_back(object);
    return adp_obj_create_sql(s.con, sb.b, object, cols, &sb.long_texts);
  }
  if (o->del == 1) {
    ++sb.statements;
    return adp_obj_delete_sql(s.con, sb.b, &o->id, 1, o->delete_option);
  }
  char wrote = 0;
  char cond = 0;
  if (long st = adp_obj_put_sql(s.con, sb.b, object, cols, &sb.long_texts, &wrote, &cond)) return st;
  if (wrote) {
    ++sb.statements;
    sb.updated.push_back(object);
    sb.written.push_back(object);
  }
  // An update that meets no row fails the run: SQL Server by its row count,
  // Oracle by the error its block raises.
  if (cond || (wrote && !s.oracle)) {
    // The update is the last statement ended (an empty one follows it).
    long last = sb.b->GetStmtCount() - 1;
    while (last > 0 && (sb.b->GetStmt(last) == nullptr || *sb.b->GetStmt(last) == '\0')) --last;
    sb.cond_stmts.push_back(last);
    sb.cond_objects.push_back(object);
  }
  return 0;
}

long write_relation(run_state& s, sub_batch& sb, adp_rel_batch_item* r) {
  if (!r->active) return 0;
  ++sb.statements;
  if (!r->relate) return adp_rel_unrelate_pair_sql(s.con, sb.b, &r->primary, r->rel, &r->foreign);
  if (is_link(r)) return adp_rel_relate_mtm_sql(s.con, &r->primary, r->rel, &r->foreign, &r->link_row, sb.b);
  if (long st = adp_rel_relate_remote_id_sql(s.con, sb.b, r->rel, &r->primary, &r->foreign)) return st;
  if (!s.oracle) *sb.b << KAdpSqlBatch::kEndStmt;
  return sb.b->GetStatus();
}

long object_number(const dbs_ty_lobj* o) {
  long index = -1;
  if (typ_sch_gen_to_sp(o->schema, TYP_GENERIC | ADP_GEN_OBJID, &index) != 0 || index < 0) index = 0;
  return o->slots[index].l;
}

long stale_object(const dbs_ty_lobj* o) {
  return adp_obj_push(ADP_OBJ_NOT_FOUND, 2, o->schema->info->name, object_number(o));
}

// The first database alert whose text holds mark: where mark stands in it
// (its whole text in *text), or null.
const char* database_alert_with(const char* mark, const char** text) {
  long n = 0;
  cmn_alrt_num(nullptr, &n);
  for (long i = 0; i < n; ++i) {
    long code = 0;
    const char* t = nullptr;
    cmn_alrt_ith(nullptr, i, &code, &t);
    const char* at = code == ADP_DB_ERROR && t != nullptr ? std::strstr(t, mark) : nullptr;
    if (at == nullptr) continue;
    *text = t;
    return at;
  }
  return nullptr;
}

// Oracle's refusal of an update that met no row: the object among the
// sub-batch's updates that its error names (the database alerts are
// popped), or null.
const dbs_ty_lobj* gone_row(const sub_batch& sb) {
  const std::string mark = "ORA-" + std::to_string(-ADP_GONE_ROW_ERROR) + ": ";
  const char* text = nullptr;
  const char* at = database_alert_with(mark.c_str(), &text);
  if (at == nullptr) return nullptr;
  // "<type id>/<id number>" after the mark.
  const char* end = at + std::strlen(at);
  long type = 0, number = 0;
  const auto [slash, type_ok] = std::from_chars(at + mark.size(), end, type);
  if (type_ok != std::errc() || slash == end || *slash != '/') return nullptr;
  if (std::from_chars(slash + 1, end, number).ec != std::errc()) return nullptr;
  for (const dbs_ty_lobj* o : sb.updated)
    if (o->schema->type_id == type && object_number(o) == number) {
      adp_obj_pop_db_errors();
      return o;
    }
  return nullptr;
}

// Oracle's refusal of a conditional update (phrase 36's error): the
// database alerts are popped.
bool refused_by_condition() {
  const char* text = nullptr;
  if (database_alert_with("20899", &text) == nullptr) return false;
  adp_obj_pop_db_errors();
  return true;
}

// A database refusal that names a column ("... for column 'code' ..."):
// the refusal's text and the column, or false.
bool refused_column(std::string* text, std::string* column) {
  static const char kMark[] = "for column '";
  const char* whole = nullptr;
  const char* at = database_alert_with(kMark, &whole);
  const char* end = at != nullptr ? std::strchr(at + sizeof kMark - 1, '\'') : nullptr;
  if (end == nullptr) return false;
  *text = whole;
  while (!text->empty() && text->back() == '\n') text->pop_back();
  column->assign(at + sizeof kMark - 1, end);
  return true;
}

// A write the database refused for one column (a value only the database
// finds it cannot hold): the object of the sub-batch that writes that field
// is named with the field, above the database's own alert.
void name_refused_field(const sub_batch& sb) {
  std::string text, column;
  if (!refused_column(&text, &column)) return;
  for (const dbs_ty_lobj* o : sb.written)
    for (long i = 0; i < o->schema->nfields; ++i) {
      const char* name = o->schema->fields[i].name;
      if ((o->dirty[i] & 1) == 0 || name == nullptr || strcasecmp(name, column.c_str()) != 0) continue;
      const long number = object_number(o);
      const std::string which = number != 0 ? "id " + std::to_string(number)
                                            : "handle " + std::to_string(reinterpret_cast<long>(o));
      adp_obj_push(DBS_FIELD_NOT_WRITTEN, 4, name, o->schema->info->name, which.c_str(), text.c_str());
      return;
    }
}

// Runs the statements in one step of the transaction; a conditional update
// that changed no row fails the run.
long run(run_state& s, sub_batch& sb) {
  if (long st = adp_sql_parse(s.con, sb.b)) return st;
  if (long st = adp_trn_begin(s.con)) return st;
  const long n = sb.b->GetStmtCount();
  for (long i = 0; i < n; ++i) {
    const char* text = sb.b->GetStmt(i);
    if (text == nullptr || *text == '\0') continue;
    long rows = 0;
    long st = sb.b->GetNextResult(&rows);
    if (st != 0 && s.oracle)
      if (const dbs_ty_lobj* gone = gone_row(sb)) st = stale_object(gone);
    if (st != 0 && s.oracle && !sb.cond_objects.empty() && refused_by_condition()) st = stale_object(sb.cond_objects[0]);
    for (size_t k = 0; st == 0 && k < sb.cond_stmts.size(); ++k) {
      if (sb.cond_stmts[k] == i && rows == 0) st = stale_object(sb.cond_objects[k]);
    }
    if (st != 0) {
      if (st != ADP_OBJ_NOT_FOUND) name_refused_field(sb);
      adp_trn_rollback(s.con);
      return st;
    }
  }
  return adp_trn_commit(s.con);
}

long write_sub_batch(run_state& s, long first, long count, bool* ran) {
  log(s.con, "STARTING SINGLE SQL BATCH");
  sub_batch sb;
  void* stmt = nullptr;
  if (long st = adp_sql_create(s.con, &stmt)) return st;
  sb.b = static_cast<KAdpSqlBatch*>(stmt);
  if (s.oracle) *sb.b << "BEGIN\n";
  utl_ty_col* commits = adp_rel_commit_list();
  for (long k = 0; k < count; ++k) {
    adp_rel_commit_entry* e = ith<adp_rel_commit_entry>(commits, first + k);
    long st = e->kind == ADP_COMMIT_OBJ ? write_object(s, sb, static_cast<adp_obj_batch_item*>(e->item))
                                        : write_relation(s, sb, static_cast<adp_rel_batch_item*>(e->item));
    if (st != 0) return st;
  }
  if (sb.statements == 0) {
    log(s.con, "ALL SQL in this batch optimized away...\n");
    return 0;
  }
  if (s.oracle) *sb.b << "END;";
  if (long st = sb.b->GetStatus()) return st;
  if (long st = run(s, sb)) return st;
  *ran = true;
  adp_sql_free(s.con, stmt);
  for (dbs_ty_lobj* o : sb.long_texts) {
    if (long st = adp_obj_put_options(s.con, o, 0)) return st;
  }
  log(s.con, "SINGLE SQL BATCH DONE");
  return 0;
}

long sort(utl_ty_col* col, utl_ty_col_cmp cmp) { return col != nullptr ? utl_col_sort(col, cmp, nullptr) : 0; }

// Steps 3 to 8: duplicates, optional relations, orderings, absorption and
// the combine optimisation.
long prepare(run_state& s) {
  if (long st = adp_rel_commits_make()) return st;
  log(s.con, "START SQL BATCH...");
  drop_duplicates(s.con);
  if (long st = adp_rel_queue_make()) return st;
  if (adp_obj_queue() != nullptr) {
    if (long st = typ_sch_fix_optional_rels(adp_obj_queue(), adp_rel_queue())) return st;
  }
  if (long st = sort(adp_rel_queue(), adp_rel_compare_rels)) return st;
  for (long i = 0; i < count_of(adp_rel_queue()); ++i) {
    if (long st = adp_rel_commit_push(ith<void>(adp_rel_queue(), i), ADP_COMMIT_REL)) return st;
  }
  for (long i = 0; i < count_of(adp_obj_queue()); ++i) {
    if (long st = adp_rel_commit_push(ith<void>(adp_obj_queue(), i), ADP_COMMIT_OBJ)) return st;
  }
  if (long st = sort(adp_rel_commit_list(), adp_rel_compare_commits)) return st;
  absorb();
  bool combined = false;
  if (adp_rel_combine_optimize() == 1) {
    if (long st = combine(s, &combined)) return st;
  }
  list_folds(s);
  if (combined) return sort(adp_rel_commit_list(), adp_rel_compare_commits);
  return 0;
}

}  // namespace

long adp_rel_do_batch(KAdpConnId* con, char own_transaction, long) {
  run_state s;
  s.con = con;
  s.oracle = adp_db_is_db_oracle() != 0;
  char roamer = 0;
  if (long st = dbs_db_if_roamer_enabled(con, &roamer)) return finish(s, st);
  if (adp_obj_queue() == nullptr && count_of(adp_rel_queue()) == 0) return finish(s, 0);
  if (long st = sort(adp_obj_queue(), adp_rel_compare_objs)) return finish(s, st);
  if (count_of(adp_obj_queue()) == 0 && count_of(adp_rel_queue()) == 0) return finish(s, 0);
  adp_obj_kept_texts().clear();
  if (long st = prepare(s)) return finish(s, st);
  const long max = per_batch(con);
  const long n = count_of(adp_rel_commit_list());
  adp_trn_scope trn(con);
  if (own_transaction == 1) {
    if (long st = trn.begin()) return finish(s, st);
  }
  bool ran = false;
  long remaining = n;
  for (long r = 0; r <= n / max; ++r) {
    const long take = remaining < max ? remaining : max;
    if (long st = write_sub_batch(s, r * max, take, &ran)) return finish(s, st);
    remaining -= take;
  }
  // The own transaction is always ended, also when nothing was written.
  if (long st = trn.commit()) return finish(s, st);
  return finish(s, 0);
}
