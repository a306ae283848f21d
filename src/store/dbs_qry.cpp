// Query entry points: collection checks, the security procedure of id
// queries and the arguments the adapter's query layer receives.
#include "store/dbs_qry.h"

#include <cstdint>

#include "adapter/adp_qry.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"
#include "store/dbs_pwr.h"
#include "store/dbs_sql.h"

namespace {

// Checks the caller's result collection, fixes the limit, option and parsed arguments that tell
// one query form from another, and hands the call to the adapter. The plain forms go through
// simple() or relation(); forms with other arguments call need() and then their own adapter
// function. A status of 0 means success, and a refused collection ends the call before the adapter
// is reached. The shared state is g_secure, read by the id query over a type. Sub-object
// conditions begin with dbs_qry_make_subobj_conds, whose descriptor and collection
// dbs_qry_add_to_subobj_conds then extends together.
constexpr long DBS_BAD_OBJ_COL = 0x70000d;
constexpr long DBS_BAD_OID_COL = 0x70000e;
constexpr long DBS_SMALL_BUFFER = 0x700010;
// Passed as the limit by the forms whose caller gives no count.
constexpr long k_no_limit = -1;
// Element type of the condition collections. It must describe dbs_ty_qry_cond, because refresh()
// casts the collection's array to that struct.
constexpr long k_cond_record = 580;

// Null means no procedure is installed, and id queries go straight to the adapter.
dbs_ty_qry_secure_proc g_secure = nullptr;

// The alert carries the collection's address as a number, so a missing collection shows up as 0.
long bad_col(const char* proc, long code, utl_ty_col* col) {
  return dbs_alrt(proc, code, reinterpret_cast<long>(col));
}

// The collection must exist (and be empty when asked).
long need(const char* proc, utl_ty_col* col, long code, bool empty = false) {
  if (!col) return bad_col(proc, code, col);
  if (empty) {
    long n = 0;
    utl_col_num(col, &n);
    if (n != 0) return bad_col(proc, code, col);
  }
  return 0;
}

// proc is the public entry point's name, so that an alert names the function the caller used and
// not this helper.
long simple(const char* proc, KAdpConnId* c, void* desc, void* order, void* order_flags, long limit, long option,
            char parsed, utl_ty_col* objects, bool empty = false) {
  if (long st = need(proc, objects, DBS_BAD_OBJ_COL, empty)) return st;
  return adp_qry_simple(c, desc, order, order_flags, limit, option, parsed, objects);
}

long relation(const char* proc, KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
              long limit, char parsed, utl_ty_col* objects, bool empty = false) {
  if (long st = need(proc, objects, DBS_BAD_OBJ_COL, empty)) return st;
  return adp_qry_relation(c, id, rel_id, target, order, flags, limit, parsed, objects);
}

// Points the descriptor at the collection's own array instead of copying it. The collection must
// therefore outlive the descriptor's use, and this must run again after every push, since the
// count has changed and the array may have moved.
long refresh(utl_ty_col* conds, dbs_ty_subobj_conds* desc) {
  void* array = nullptr;
  long n = 0;
  if (long st = utl_col_get_array(conds, &array, &n)) return st;
  desc->conds = static_cast<dbs_ty_qry_cond*>(array);
  desc->count = n;
  return 0;
}

}  // namespace

// Replaces the earlier procedure; passing null switches the step off.
long dbs_qry_secure_install(dbs_ty_qry_secure_proc proc) {
  g_secure = proc;
  return 0;
}

long dbs_qry_simple(KAdpConnId* c, void* desc, void* order, void* order_flags, utl_ty_col* objects) {
  return simple("dbs_qry_simple", c, desc, order, order_flags, k_no_limit, 0, 0, objects);
}
long dbs_qry_simple_distinct(KAdpConnId* c, void* desc, void* order, void* order_flags, utl_ty_col* objects) {
  return simple("dbs_qry_simple_distinct", c, desc, order, order_flags, k_no_limit, 1, 0, objects);
}
long dbs_qry_simple_option(KAdpConnId* c, void* desc, void* order, void* order_flags, long option,
                           utl_ty_col* objects) {
  return simple("dbs_qry_simple_option", c, desc, order, order_flags, k_no_limit, option, 0, objects);
}
long dbs_qry_simple_parsed(KAdpConnId* c, void* desc, void* order, void* order_flags, utl_ty_col* objects) {
  return simple("dbs_qry_simple_parsed", c, desc, order, order_flags, k_no_limit, 0, 1, objects);
}
// n goes to the adapter unchecked, and -1 equals k_no_limit, which makes it an unlimited query.
// Unlike the other simple forms, this one refuses a collection that already holds something.
long dbs_qry_simple_first(KAdpConnId* c, void* desc, void* order, void* order_flags, long n, utl_ty_col* objects) {
  return simple("dbs_qry_simple_first", c, desc, order, order_flags, n, 0, 0, objects, true);
}
long dbs_qry_simple_with_cond(KAdpConnId* c, void* desc, void* conds, void* order, void* order_flags,
                              utl_ty_col* objects) {
  if (long st = need("dbs_qry_simple_with_cond", objects, DBS_BAD_OBJ_COL)) return st;
  return adp_qry_simple_with_cond(c, desc, conds, order, order_flags, k_no_limit, 0, 0, objects);
}
long dbs_qry_simple_num(KAdpConnId* c, void* desc, long* count) { return adp_qry_simple_num(c, desc, count); }

long dbs_qry_simple_with_id(KAdpConnId* c, void* desc, void* order, void* order_flags, utl_ty_col* ids, long first,
                            long last, utl_ty_col* objects) {
  if (long st = need("dbs_qry_simple_with_id", objects, DBS_BAD_OBJ_COL, true)) return st;
  return adp_qry_simple_with_id2(c, desc, order, order_flags, ids, first, last, k_no_limit, objects, 0);
}

// Runs the installed procedure first, which can refuse the query with a status, let it run by
// leaving pwr null, or supply a power query that replaces it.
long dbs_qry_simple_for_id_option(KAdpConnId* c, void* desc, void* order, void* order_flags, long option,
                                  utl_ty_col* ids) {
  if (long st = need("dbs_qry_simple_for_id", ids, DBS_BAD_OID_COL)) return st;
  // Option 0 clears the ids, while option 3 keeps them because 3 & 2 is 2. This happens before the
  // security procedure, so a refused query also leaves the collection cleared.
  if (!(option & 2)) utl_col_reset(ids);
  dbs_ty_lobj* pwr = nullptr;
  if (g_secure) {
    if (long st = g_secure(desc, order, order_flags, &pwr, 0)) {
      // The procedure may fail after it has already handed back an object, so the object is freed
      // on this path too.
      if (pwr) dbs_obj_free_local("dbs_qry_simple_for_id", pwr);
      return st;
    }
  }
  // The power query stands in completely: desc, order and option are not passed to it.
  long st = pwr ? dbs_pwr_qry_execute(c, pwr, ids)
                : adp_qry_simple_for_id(c, desc, order, order_flags, k_no_limit, option, ids);
  if (pwr) dbs_obj_free_local("dbs_qry_simple_for_id", pwr);
  return st;
}

long dbs_qry_simple_for_id(KAdpConnId* c, void* desc, void* order, void* order_flags, utl_ty_col* ids) {
  return dbs_qry_simple_for_id_option(c, desc, order, order_flags, 0, ids);
}

long dbs_qry_relation(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                      utl_ty_col* objects) {
  return relation("dbs_qry_relation", c, id, rel_id, target, order, flags, k_no_limit, 0, objects);
}
long dbs_qry_relation_parsed(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                             utl_ty_col* objects) {
  return relation("dbs_qry_relation_parsed", c, id, rel_id, target, order, flags, k_no_limit, 1, objects);
}
long dbs_qry_relation_first(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags, long n,
                            utl_ty_col* objects) {
  return relation("dbs_qry_relation_first", c, id, rel_id, target, order, flags, n, 0, objects, true);
}
long dbs_qry_relation_with_cond(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                                utl_ty_col* objects) {
  if (long st = need("dbs_qry_relation_with_cond", objects, DBS_BAD_OBJ_COL)) return st;
  return adp_qry_relation_with_cond(c, id, rel_id, target, order, flags, k_no_limit, 0, objects);
}
long dbs_qry_relation_num(KAdpConnId* c, obj_id* id, long rel_id, void* target, long* count) {
  return adp_qry_relation_num(c, id, rel_id, target, count);
}
long dbs_qry_relation_for_id(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                             utl_ty_col* ids) {
  if (long st = need("dbs_qry_relation_for_id", ids, DBS_BAD_OID_COL)) return st;
  // Clearing comes before the query, so ids from an earlier call do not mix with the new ones.
  utl_col_reset(ids);
  return adp_qry_relation_for_id(c, id, rel_id, target, order, flags, k_no_limit, 0, ids);
}
long dbs_qry_relation_id_parsed(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                                utl_ty_col* ids) {
  if (long st = need("dbs_qry_relation_id_parsed", ids, DBS_BAD_OBJ_COL)) return st;
  return adp_qry_relation_for_id(c, id, rel_id, target, order, flags, k_no_limit, 1, ids);
}
long dbs_qry_relation_for_uni_id(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                                 utl_ty_col* ids) {
  // The id query clears the collection first, so the duplicate removal sees just this query's ids.
  // After a failed query it is skipped.
  if (long st = dbs_qry_relation_for_id(c, id, rel_id, target, order, flags, ids)) return st;
  return adp_pwr_eliminate_dup_id(ids);
}
long dbs_qry_relation_with_id(KAdpConnId* c, obj_id* id, long rel_id, void* target, void* order, void* flags,
                              utl_ty_col* objects) {
  if (long st = need("dbs_qry_relation_with_id", objects, DBS_BAD_OBJ_COL, true)) return st;
  return adp_qry_relation_with_id(c, id, rel_id, target, order, flags, k_no_limit, objects);
}
long dbs_qry_aggregate(KAdpConnId* c, void* desc, void* aggregates, void* group, utl_ty_col* result) {
  if (long st = need("dbs_qry_aggregate", result, DBS_BAD_OBJ_COL)) return st;
  return adp_qry_aggregate(c, desc, aggregates, group, result);
}

long dbs_qry_wildcard_len(const char* pattern, long* length) { return adp_qry_wildcard_len(pattern, length); }

long dbs_qry_wildcard_transform(const char* prefix, const char* pattern, const char* suffix, char* out, long size) {
  long length = 0;
  if (long st = adp_qry_wildcard_len(pattern, &length)) return st;
  // With a wildcard length of 5, prefix and suffix together need 5 + 2 + 1 = 8 bytes, and neither
  // needs 5 + 2 - 1 = 6. The pointers are tested, not the text behind them.
  long needed = length + 2 + (prefix ? 1 : 0) - (suffix ? 0 : 1);
  if (size < needed) return dbs_alrt("dbs_qry_wildcard_transform", DBS_SMALL_BUFFER, size, needed);
  return adp_qry_wildcard_transform(prefix, pattern, suffix, out, size);
}

// id_cols is a collection of collection pointers. Inner collections already there are cleared and
// reused, missing ones are made, and then all relations run in one batch.
long dbs_qry_mult_rel_for_id(KAdpConnId* c, long n, obj_id* ids, utl_ty_col* id_cols) {
  if (long st = need("dbs_qry_mult_rel_for_id", id_cols, DBS_BAD_OID_COL)) return st;
  long have = 0;
  utl_col_num(id_cols, &have);
  for (long i = 0; i < have; ++i) {
    void* slot = nullptr;
    utl_col_ith(id_cols, i, &slot);
    if (auto* inner = slot ? *static_cast<utl_ty_col**>(slot) : nullptr) utl_col_reset(inner);
  }
  // With 2 inner collections present and n = 5, three more are made. If more than n are present,
  // the extra ones stay, cleared.
  for (; have < n; ++have) {
    utl_ty_col* inner = nullptr;
    if (long st = utl_col_make("dbs_qry_mult_rel_for_id", CMN_TYP_VOID_P, 80, 80, 0, 0, &inner)) return st;
    if (long st = utl_col_push(id_cols, &inner, nullptr)) {
      // The failed push left the new collection outside id_cols, so nobody else could free it.
      // Those pushed earlier stay with id_cols.
      utl_col_free("dbs_qry_mult_rel_for_id", inner);
      return st;
    }
  }
  void* batch = nullptr;
  if (long st = dbs_sql_batch_create(c, &batch)) return st;
  // The adapter call must sit between start and execute. Each step runs only if the one before it
  // succeeded.
  long st = dbs_sql_batch_start(c);
  if (st == 0) st = adp_qry_mult_rel_for_id(c, n, ids, 0, id_cols);
  if (st == 0) st = dbs_sql_execute_batch(c, nullptr);
  // The batch is freed whether or not the steps worked. An earlier failure wins over the status of
  // the free, so the caller sees the first cause.
  long freed = dbs_sql_batch_free(c, batch);
  return st ? st : freed;
}

long dbs_qry_make_subobj_conds(const obj_id* parent, char flag, char option, dbs_ty_subobj_conds* desc,
                               utl_ty_col** conds) {
  // All three pointers are checked before anything is written to the outputs.
  if (!parent || !desc || !conds) return dbs_alrt("dbs_qry_make_subobj_conds", DBS_NULL_OBJECT);
  *conds = nullptr;
  if (long st = utl_col_make("dbs_qry_make_subobj_conds", k_cond_record, 4, 4, 0, 0, conds)) return st;
  // The mask keeps the low 17 bits of the type: 0x20146 becomes 0x146, which is 326.
  const dbs_ty_qry_cond rows[] = {{1, 4, parent->num}, {2, 4, parent->type & 0x1ffff}};
  for (const auto& r : rows) {
    if (long st = utl_col_push(*conds, &r, nullptr)) {
      // Freeing and nulling here means the caller has nothing to release after a failed push.
      utl_col_free("dbs_qry_make_subobj_conds", *conds);
      *conds = nullptr;
      return st;
    }
  }
  desc->flag = flag;
  // Both values contain the 4 bit that dbs_qry_add_to_subobj_conds tests, so either form can be
  // extended later.
  desc->flags = option ? 5 : 4;
  return refresh(*conds, desc);
}

// conds must be the collection made together with desc, because desc is pointed at it again
// afterwards. The first added condition raises the count from 2 to 3.
long dbs_qry_add_to_subobj_conds(long field, long op, long value, utl_ty_col* conds, dbs_ty_subobj_conds* desc) {
  if (!desc || !conds || !(desc->flags & 4)) {
    cmn_alrt_push_msg(nullptr, 1, "dbs_qry_add_to_subobj_conds: cannot add to subobject cond not properly created\n");
    return 1;
  }
  const dbs_ty_qry_cond row{field, op, value};
  if (long st = utl_col_push(conds, &row, nullptr)) return st;
  return refresh(conds, desc);
}
