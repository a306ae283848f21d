// The store's simple queries in the forms the services use: all objects
// or ids of a type, the unique object or id, the object found by one field.
#include <cstdint>

#include "client/oab/oab_main.h"
#include "client/oab/oab_qry.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"
#include "store/dbs_qry.h"

namespace {

// Wraps the store's two simple query calls, one filling a collection with object handles, the
// other with id numbers. The entry points pack type, conditions and join into a query record,
// which objects or ids then sends with its orderings. The unique and find forms run into a
// temporary collection, take the answer out and free the collection afterwards, so the result
// outlives it.
constexpr long kColExtend = 10;
constexpr long kAnd = 1;

// Holds pointers only: the caller's conditions and orderings must stay alive until the store call
// returns.
struct query {
  dbs_ty_qry_desc desc;
  void* orders;
  long num_orders;
  // The store takes the number of orderings as the word itself, then the
  // orderings.
  void* order_count() const { return reinterpret_cast<void*>(static_cast<intptr_t>(num_orders)); }
  // A count of zero sends a null list even if the caller passed a pointer, so count and list
  // agree.
  void* order_list() const { return num_orders > 0 ? orders : nullptr; }
};

query make(long type, dbs_ty_qry_cond* conds, long count, long join, void* orders = nullptr, long num = 0) {
  return query{{type, count, conds, join}, orders, num};
}

long objects(query q, utl_ty_col* result) {
  return dbs_qry_simple(oab_db_con_id, &q.desc, q.order_count(), q.order_list(), result);
}

long ids(query q, utl_ty_col* result) {
  return dbs_qry_simple_for_id(oab_db_con_id, &q.desc, q.order_count(), q.order_list(), result);
}

// Takes element 0 out of a collection of objects and frees the rest.
dbs_ty_lobj* take_first(utl_ty_col* col) {
  // Needs a collection with at least one element. The handle is read before its slot is removed
  // and then belongs to the caller; the other elements stay in col for the caller to free.
  void* e = nullptr;
  utl_col_ith(col, 0, &e);
  auto* first = *static_cast<dbs_ty_lobj**>(e);
  utl_col_remove(col, nullptr, 0);
  return first;
}

}  // namespace

// No conditions and a count of 0 leave the type as the only selection.
long oab_qry_all_of_a_kind(long type, utl_ty_col* result) { return objects(make(type, nullptr, 0, 0), result); }

long oab_qry_all_of_a_kind_w_cond(long type, utl_ty_col* result, dbs_ty_qry_cond* conds, long count, long join) {
  return objects(make(type, conds, count, join), result);
}

long oab_qry_all_of_a_kind_w_order(long type, utl_ty_col* result, dbs_ty_qry_cond* conds, long count, long join,
                                   void* orders, long num_orders) {
  return objects(make(type, conds, count, join, orders, num_orders), result);
}

long oab_qry_all_id_of_a_kind(long type, utl_ty_col* result) { return ids(make(type, nullptr, 0, 0), result); }

long oab_qry_all_id_of_a_kind_w_cond(long type, utl_ty_col* result, dbs_ty_qry_cond* conds, long count,
                                     long join) {
  return ids(make(type, conds, count, join), result);
}

long oab_qry_all_id_of_a_kind_w_orde(long type, utl_ty_col* result, dbs_ty_qry_cond* conds, long count, long join,
                                     void* orders, long num_orders) {
  return ids(make(type, conds, count, join, orders, num_orders), result);
}

long oab_qry_unique_oid_w_cond(long type, dbs_ty_qry_cond* conds, long count, long join, long* found, obj_id* out) {
  *found = 0;
  *out = obj_id{};
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make("oab_qry_unique_oid_w_cond", CMN_TYP_LONG, 1, kColExtend, 0, 0, &col)) return st;
  long st = ids(make(type, conds, count, join), col);
  if (st == 0) *found = col->count;
  // The id is filled in only for exactly one row. Three rows give *found 3 and a zeroed *out, so
  // callers must look at *found first.
  if (st == 0 && col->count == 1) {
    void* e = nullptr;
    utl_col_ith(col, 0, &e);
    *out = obj_id{type & OAB_TYPE_MASK, *static_cast<long*>(e), 0};
  }
  utl_col_free("oab_qry_unique_oid_w_cond", col);
  return st;
}

long oab_qry_unique_obj_w_cond(long type, dbs_ty_qry_cond* conds, long count, long join, long* found,
                               dbs_ty_lobj** out) {
  *found = 0;
  *out = nullptr;
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make("oab_qry_unique_obj_w_cond", CMN_TYP_VOID_P, 1, kColExtend, 0, 0, &col)) return st;
  long st = objects(make(type, conds, count, join), col);
  if (st == 0) *found = col->count;
  // Unlike the id form, this hands out the first object even when several match: three rows give
  // *found 3 and a non-null *out, which the caller must free.
  if (st == 0 && col->count > 0) *out = take_first(col);
  // Frees the objects still in the collection along with it. The one taken out before is no longer
  // an element and survives; after a failed query this also clears whatever had arrived.
  dbs_obj_free_local_col(nullptr, col);
  return st;
}

long oab_qry_find_obj_by_one_fld(long type, long field, long op, long value, dbs_ty_lobj** out, long flag) {
  *out = nullptr;
  // A nonzero flag skips the query and reports success with a null object.
  if (flag != 0) return 0;
  // The value is the raw condition word, so for a text field it is the text's pointer cast to
  // long.
  dbs_ty_qry_cond cond{field, op, value};
  utl_ty_col* col = nullptr;
  if (long st = utl_col_make("oab_qry_find_obj_by_one_fld", CMN_TYP_VOID_P, 1, kColExtend, 0, 0, &col)) return st;
  long st = objects(make(type, &cond, 1, kAnd), col);
  // Two matches give a null object and status 0, just as none does; a caller that must tell these
  // apart needs oab_qry_unique_obj_w_cond and its count.
  if (st == 0 && col->count == 1) *out = take_first(col);
  dbs_obj_free_local_col(nullptr, col);
  return st;
}
