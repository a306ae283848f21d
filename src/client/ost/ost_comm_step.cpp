// One community step: the work items of one depth read in one SQL batch
// (key mode) or in batches of
// "MAX_PER_READ_BATCH" statements (per-item mode), and the results taken
// from the batch's result sets.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_obj.h"
#include "client/ost/ost_comm_int.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_print.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_main.h"
#include "store/dbs_obj.h"
#include "store/dbs_sql.h"

namespace {

constexpr long k_oid_field = 0x1000003;
constexpr long k_op_equal = 4;
constexpr long k_ids_flag = 4;
constexpr long k_and = 1;
constexpr long k_small_batch = 100;
constexpr long k_large_batch = 900;

long g_batch_size = -1;

long batch_size() {
  if (g_batch_size > 0) return g_batch_size;
  char* text = nullptr;
  long n = 0;
  if (osl_sys_get_config_string("MAX_PER_READ_BATCH", &text) == 0 && text && *text) {
    char* end = nullptr;
    n = std::strtol(text, &end, 10);
    if (end == text) n = 0;
  }
  g_batch_size = n > 0 ? n : OST_COMM_DEFAULT_BATCH;
  return g_batch_size;
}

bool per_item_mode(long n) {
  const long t = dbs_main_server_type();
  if ((t & 4) && (t & 16) && n > k_small_batch) return true;
  if ((t & 4) && (t & 128) && n > k_large_batch) return true;
  return (t & 1) && n > k_large_batch;
}

// Each item of a relation takes its target type from the relation; its key
// stays 0, so that its statement reads the parent's key column together with
// the related rows (one statement, and a null or dangling key finds nothing,
// as a key read first would) instead of a key query of its own per parent.
long fill_targets(ost_comm_ctx& c) {
  for (ost_ty_work_item& w : c.work) {
    if (!w.active || !w.level || w.level->rel == -1 || (w.level->flags & OST_LVL_ONE_OBJECT)) continue;
    long target = -1;
    if (long st = typ_sch_get_rel_info(nullptr, w.parent.type & DBS_OID_TYPE_MASK, nullptr, w.level->rel, nullptr,
                                       &target, nullptr, nullptr, nullptr, nullptr))
      return st;
    w.target_type = target;
    w.key = 0;
    w.keys_fetched = 1;
  }
  return 0;
}

dbs_ty_qry_desc* keep_desc(ost_comm_ctx& c, long type, std::vector<dbs_ty_qry_cond> conds) {
  c.cond_store.push_back(std::move(conds));
  std::vector<dbs_ty_qry_cond>& kept = c.cond_store.back();
  c.desc_store.push_back({type, static_cast<long>(kept.size()), kept.data(), k_and});
  return &c.desc_store.back();
}

std::vector<dbs_ty_qry_cond> level_conds(const ost_ty_trav_level& l) {
  std::vector<dbs_ty_qry_cond> out;
  for (long i = 0; i < l.ncond; ++i) out.push_back({l.conds[i].field, l.conds[i].op, l.conds[i].value});
  return out;
}

// The storage position of a field of a type, or -1.
long position_of(long type, long field) {
  typ_sch_srec* s = nullptr;
  long index = -1;
  if (typ_sch_find_handle(type, nullptr, &s) || !s || typ_sch_map(s, field, &index)) return -1;
  return index;
}

// The object of the state that a level queried by object id names, when the
// fetch merges into the state: read again, it would come out as that same
// handle (merged at the end), so no query is needed.
dbs_ty_lobj* held_by_state(const ost_comm_ctx& c, long type, long number, char ids_only) {
  if (!c.state || ids_only || (c.options & OST_COMM_NO_MERGE)) return nullptr;
  const obj_id id{type, number, 0};
  dbs_ty_lobj* held = nullptr;
  if (ost_obj_find_byid(c.state, &id, 0, nullptr, &held) != 0) return nullptr;
  return held;
}

// Appends the item's statement; has_sql becomes true when one was appended.
long make_sql(ost_comm_ctx& c, ost_ty_work_item& w, utl_ty_col* list, bool* has_sql) {
  const long ids = w.ids_only ? k_ids_flag : 0;
  if (w.level_index == -1 || (w.level->flags & OST_LVL_ONE_OBJECT)) {
    *has_sql = true;
    return dbs_sql_obj_get_batch(c.con, list, w.target_type, w.key, ids);
  }
  const ost_ty_trav_level& l = *w.level;
  if (l.rel == -1) {
    w.target_type = l.type_id;
    if (l.ncond == 1 && l.conds[0].op == k_op_equal &&
        position_of(l.type_id, l.conds[0].field) == position_of(l.type_id, k_oid_field)) {
      w.key = l.conds[0].value;
      if (!w.key) {
        w.active = 0;
        return 0;
      }
      if ((w.held = held_by_state(c, l.type_id, w.key, w.ids_only)) != nullptr) return 0;
      *has_sql = true;
      return dbs_sql_obj_get_batch(c.con, list, l.type_id, w.key, ids);
    }
    *has_sql = true;
    return dbs_sql_qry_simple(c.con, list, keep_desc(c, l.type_id, level_conds(l)), l.norder,
                              const_cast<ost_ty_trav_order*>(l.orders), ids);
  }
  *has_sql = true;
  dbs_ty_qry_desc* from = keep_desc(c, w.parent.type & DBS_OID_TYPE_MASK, {{k_oid_field, k_op_equal, w.parent.num}});
  return dbs_sql_qry_related_objs(c.con, list, from, l.rel, keep_desc(c, w.target_type, level_conds(l)), l.norder,
                                  const_cast<ost_ty_trav_order*>(l.orders), 0, ids);
}

ost_comm_oid_key key_of(const obj_id& id) { return {id.type & DBS_OID_TYPE_MASK, id.num, id.sub}; }

// Brings the index of earlier objects up to the place `start`.
void index_earlier(ost_comm_dup_index& d, utl_ty_col* col, long start) {
  if (d.indexed > start) d.clear();
  for (long j = d.indexed; j < start; ++j) {
    auto* earlier = static_cast<dbs_ty_lobj*>(ost_ptr_ith(col, j));
    if (!earlier) continue;
    std::vector<dbs_ty_lobj*>& same = d.by_id[key_of(ost_oid_of(earlier))];
    if (std::find(same.begin(), same.end(), earlier) == same.end()) same.push_back(earlier);
  }
  d.indexed = start;
}

// Replaces each new object (from `start` on) that an earlier one of the
// collection already stands for by the earliest such object (the new local
// object is freed). The earlier objects are found by id in the context's
// index, kept from one call to the next.
long remove_duplicates(ost_comm_ctx& c, long start) {
  utl_ty_col* col = c.result;
  index_earlier(c.dups, col, start);
  const long n = ost_col_count(col);
  for (long i = start; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(col, i, &slot);
    auto** h = static_cast<dbs_ty_lobj**>(slot);
    auto found = c.dups.by_id.find(key_of(ost_oid_of(*h)));
    if (found == c.dups.by_id.end()) continue;
    for (dbs_ty_lobj* earlier : found->second) {
      if (earlier == *h) continue;
      dbs_obj_free_local("ost_rel_add_to_community", *h);
      *h = earlier;
      break;
    }
  }
  return 0;
}

long read_root(ost_comm_ctx& c, long start) {
  const long n = ost_col_count(c.result);
  if (n - start != 1) {
    for (long i = n - 1; i >= start; --i) {
      dbs_obj_free_local("ost_rel_community", static_cast<dbs_ty_lobj*>(ost_ptr_ith(c.result, i)));
      utl_col_remove(c.result, nullptr, i);
    }
    return 0;
  }
  auto* fetched = static_cast<dbs_ty_lobj*>(ost_ptr_ith(c.result, start));
  utl_col_remove(c.result, nullptr, start);
  long key = -1;
  if (long st = ost_obj_add_local(c.state, fetched, &key)) {
    dbs_obj_free_local("ost_rel_community", fetched);
    return st;
  }
  dbs_ty_lobj* held = nullptr;
  ost_obj_find_bykey(c.state, key, 0, nullptr, &held);
  if (held != fetched) dbs_obj_free_local("ost_rel_community", fetched);
  return 0;
}

// An ids-only item: the buffer holds its statement's objects like any
// other item's (the ids flag only narrows what the statement selects), so
// they are taken in their turn and only their non-zero numbers are kept.
long read_ids(ost_comm_ctx& c, const ost_ty_work_item& w, adp_ty_obj_buf* buf, utl_ty_col* scratch) {
  utl_col_reset(scratch);
  long st = dbs_obj_get_from_buf(c.con, buf, w.target_type, nullptr, scratch);
  const long n = ost_col_count(scratch);
  for (long i = 0; i < n; ++i) {
    auto* object = static_cast<dbs_ty_lobj*>(ost_ptr_ith(scratch, i));
    const long number = ost_oid_of(object).num;
    dbs_obj_free_local("ost_rel_exec_community", object);
    if (st != 0 || !number) continue;
    obj_id id{w.target_type, number, 0};
    if ((st = utl_col_push(c.ids, &id, nullptr)) == 0) c.ids_level.push_back(w.level_index);
  }
  utl_col_reset(scratch);
  return st;
}

long read_item(ost_comm_ctx& c, ost_ty_work_item& w, adp_ty_obj_buf* buf, utl_ty_col* scratch) {
  if (w.ids_only) return read_ids(c, w, buf, scratch);
  const long start = ost_col_count(c.result);
  if (w.held) {
    // Taken from the state: no result set of its own, nothing to merge.
    if (long st = utl_col_push(c.result, &w.held, nullptr)) return st;
    c.result_level.resize(static_cast<size_t>(start + 1), w.level_index);
    return 0;
  }
  if (long st = dbs_obj_get_from_buf(c.con, buf, w.target_type, nullptr, c.result)) return st;
  if (w.level_index == -1) {
    w.active = 0;
    return read_root(c, start);
  }
  const long n = ost_col_count(c.result);
  c.result_level.resize(static_cast<size_t>(n), w.level_index);
  remove_duplicates(c, start);
  const ost_ty_trav_level& l = *w.level;
  if ((l.flags & OST_LVL_CACHE) && c.state && l.rel != -1 && n > start) {
    void* array = nullptr;
    long count = 0;
    utl_col_get_array(c.result, &array, &count);
    return ost_rel_perm_cache(c.state, &w.parent, nullptr, l.rel, n - start, static_cast<dbs_ty_lobj**>(array) + start);
  }
  return 0;
}

long execute(ost_comm_ctx& c, void* batch, adp_ty_obj_buf* buf, size_t first, size_t last, bool has_sql) {
  utl_ty_col* scratch = nullptr;
  if (long st = utl_col_make("ost_rel_exec_community", CMN_TYP_VOID_P, 10, 10, 0, 0, &scratch)) return st;
  ost_sql_log_con(c.con, "EXECUTING community batch");
  long st = has_sql ? dbs_sql_execute_batch(c.con, nullptr) : 0;
  for (size_t i = first; st == 0 && i < last; ++i)
    if (c.work[i].active) st = read_item(c, c.work[i], buf, scratch);
  char more = 0;
  if (st == 0 && has_sql && (st = dbs_sql_get_result(c.con, batch, &more)) == 0 && more) {
    osl_print_mes("More results than anticipated in ost_rel_community\n");
    st = 1;
  }
  utl_col_free("ost_rel_exec_community", scratch);
  return st;
}

long key_mode(ost_comm_ctx& c, void* batch, adp_ty_obj_buf* buf) {
  if (long st = fill_targets(c)) return st;
  if (long st = dbs_sql_batch_start(c.con)) return st;
  bool has_sql = false;
  for (ost_ty_work_item& w : c.work)
    if (w.active) {
      if (long st = make_sql(c, w, buf->list, &has_sql)) return st;
    }
  return execute(c, batch, buf, 0, c.work.size(), has_sql);
}

long per_item(ost_comm_ctx& c, void* batch, adp_ty_obj_buf* buf) {
  if (long st = fill_targets(c)) return st;
  const long size = batch_size();
  size_t first = 0;
  long statements = 0;
  bool has_sql = false;
  if (long st = dbs_sql_batch_start(c.con)) return st;
  for (size_t i = 0; i < c.work.size(); ++i) {
    if (!c.work[i].active) continue;
    bool added = false;
    if (long st = make_sql(c, c.work[i], buf->list, &added)) return st;
    has_sql = has_sql || added;
    if (added && ++statements % size == 0) {
      if (long st = execute(c, batch, buf, first, i + 1, has_sql)) return st;
      first = i + 1;
      has_sql = false;
      if (long st = dbs_sql_batch_start(c.con)) return st;
    }
  }
  return first < c.work.size() ? execute(c, batch, buf, first, c.work.size(), has_sql) : 0;
}

}  // namespace

void ost_comm_reset_batch_size() { g_batch_size = -1; }

long ost_comm_step(ost_comm_ctx& c) {
  void* batch = nullptr;
  if (c.work.empty()) return 0;
  if (long st = dbs_sql_batch_create(c.con, &batch)) return st;
  adp_ty_obj_buf buf{nullptr, 0};
  long st = utl_col_make("ost_rel_one_community", CMN_TYP_VOID_P, 10, 10, 0, 0, &buf.list);
  if (st == 0) st = per_item_mode(static_cast<long>(c.work.size())) ? per_item(c, batch, &buf) : key_mode(c, batch, &buf);
  if (buf.list) utl_col_free("ost_rel_one_community", buf.list);
  dbs_sql_batch_free(c.con, batch);
  c.work.clear();
  c.cond_store.clear();
  c.desc_store.clear();
  return st;
}
