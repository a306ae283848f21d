// The write queues of a save: relation items, object items, the conditions
// of batched updates and the commit list, made on first use and freed when
// a batch ends or is aborted; the queueing calls and the orderings.
#include <algorithm>
#include <memory>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_main.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sch_load.h"
#include "core/cmn/cmn_typ.h"
#include "core/loc/loc_st.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_obj.h"

namespace {

// The conditions are kept as three words each (the client's condition
// record, whose type it registers itself).
constexpr long kCondType = 594;
constexpr long kQueueSize = 50;
// Keeps the low 17 bits of an object id's type before it is used as a schema type id: 0x20034
// becomes 0x34, which is 52.
constexpr long kTypeMask = 0x1FFFF;
constexpr const char* kOwner = "adp_rel_batch";

// Items that stay where they were put until cleared, in a few blocks that
// double up to a bound (a commit of many rows takes a few dozen blocks of
// the heap, not one per handful of items, and gives them all back at once).
template <class T>
class item_store {
 public:
  // The returned reference stays valid until clear(), because a full block is never enlarged: a
  // new one is added, and growth of the vector moves just the owning pointers. The queues depend
  // on this, as they keep the addresses of the items.
  T& push_back(const T& item) {
    // The empty test must come first, since sizes_.back() needs at least one element.
    if (blocks_.empty() || used_ == sizes_.back()) {
      // Sizes run 32, 64, 128 and so on up to 4096. The 33rd item opens the block of 64, the 97th
      // the block of 128, and from the eighth block on the size stays at 4096.
      const size_t size = sizes_.empty() ? kFirst : std::min(sizes_.back() * 2, kMost);
      // The array may hold indeterminate values at first. That does no harm because a slot is
      // assigned before its reference is given out.
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(size));
      sizes_.push_back(size);
      used_ = 0;
    }
    T& slot = blocks_.back()[used_++];
    slot = item;
    return slot;
  }
  // Ends the life of every item, so a collection that still holds their addresses has to be
  // dropped or reset together with this call.
  void clear() {
    blocks_.clear();
    sizes_.clear();
    used_ = 0;
  }

 private:
  static constexpr size_t kFirst = 32;
  static constexpr size_t kMost = 4096;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::vector<size_t> sizes_;
  size_t used_ = 0;  // of the last block
};

// The queues hold pointers; the items themselves live here until the queues
// are freed (an item the optional-relation fix removes stays owned).
struct queues {
  utl_ty_col* rels = nullptr;
  utl_ty_col* objs = nullptr;
  utl_ty_col* conds = nullptr;
  utl_ty_col* commits = nullptr;
  item_store<adp_rel_batch_item> rel_items;
  item_store<adp_obj_batch_item> obj_items;
  item_store<adp_rel_commit_entry> commit_items;
};

// One set of queues for the whole process, built at the first call. All queueing calls, whatever
// connection they later serve, share it.
queues& q() {
  static queues state;
  return state;
}

// -1 means that no count is known yet; adp_rel_max_per_batch_forget returns to that state.
long g_max_per_batch = -1;
// Chooses the ordering in adp_rel_compare_rels, so it must not change while a sort is running.
char g_combine = 0;

// An existing collection is left as it is, with its contents, so each queueing call can begin with
// this.
long make(utl_ty_col** col, long type) {
  if (*col != nullptr) return 0;
  return utl_col_make(kOwner, type, kQueueSize, kQueueSize, 0, UTL_COL_OPT_POOL, col);
}

void drop(utl_ty_col** col) {
  if (*col != nullptr) utl_col_free(kOwner, *col);
  *col = nullptr;
}

template <class T>
const T* at(const void* slot) {
  // The sort hands over the address of a collection element, and the element is itself a pointer
  // to the item, hence the double indirection.
  return *static_cast<T* const*>(slot);
}

// Compares instead of subtracting, because a difference of two longs can overflow and turn the
// sign.
long cmp_long(long a, long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Type 36 first, then ascending type id.
long cmp_type(long a, long b) {
  // Equality is settled first, so that two items of type 36 compare as 0 and do not each claim to
  // come before the other.
  if (a == b) return 0;
  if (a == ADP_REL_TYPE36) return -1;
  if (b == ADP_REL_TYPE36) return 1;
  return cmp_long(a, b);
}

// An item without a relation or foreign schema gets type 0 and so sorts ahead of the positive type
// ids, apart from 36.
long foreign_type(const adp_rel_batch_item* r) {
  return r->rel != nullptr && r->rel->fschema != nullptr ? r->rel->fschema->type_id : 0;
}

bool is_link(const adp_rel_batch_item* r) { return r->rel != nullptr && adp_rel_kind(r->rel) == ADP_REL_MTM; }

// The sort key of a commit entry.
struct commit_key {
  const char* link = "";
  long sequence = 0;
  long type = 0;
  char del = 0;
};

// Brings object and relation entries to one comparable form. Relation entries keep del 0, so
// within a type the object deletes come before them. Object entries keep an empty link, which
// marks them as no link rows.
commit_key key_of(const adp_rel_commit_entry* e) {
  commit_key k;
  if (e->kind == ADP_COMMIT_OBJ) {
    const auto* o = static_cast<const adp_obj_batch_item*>(e->item);
    k.type = o->type;
    k.del = o->del;
    return k;
  }
  const auto* r = static_cast<const adp_rel_batch_item*>(e->item);
  k.type = foreign_type(r);
  if (is_link(r)) {
    // A link relation without a table name gets the empty string and is then ordered by type like
    // a plain entry.
    k.link = r->rel->mtm_table != nullptr ? r->rel->mtm_table : "";
    k.sequence = r->sequence;
  }
  return k;
}

}  // namespace

utl_ty_col* adp_rel_queue() { return q().rels; }
utl_ty_col* adp_obj_queue() { return q().objs; }
utl_ty_col* adp_cond_queue() { return q().conds; }
utl_ty_col* adp_rel_commit_list() { return q().commits; }

long adp_rel_queue_make() { return make(&q().rels, CMN_TYP_VOID_P); }

long adp_rel_commits_make() {
  if (q().commits != nullptr) {
    // The old entries go first and the list of their addresses is emptied right after. Nothing may
    // read the list between the two steps.
    q().commit_items.clear();
    return utl_col_reset(q().commits);
  }
  return make(&q().commits, CMN_TYP_VOID_P);
}

// The lists are freed before the items they point to. The conditions have no store of their own,
// as their queue holds the records themselves. Pointers handed out by adp_obj_append_to_batch are
// dead after this call.
void adp_rel_queues_free() {
  queues& s = q();
  drop(&s.rels);
  drop(&s.objs);
  drop(&s.conds);
  drop(&s.commits);
  s.rel_items.clear();
  s.obj_items.clear();
  s.commit_items.clear();
}

long adp_rel_abort_batch() {
  adp_rel_queues_free();
  return 0;
}

long adp_rel_set_combine_optimize(char on) {
  g_combine = on != 0 ? 1 : 0;
  return 0;
}
char adp_rel_combine_optimize() { return g_combine; }

long adp_rel_set_max_per_batch(long count) {
  g_max_per_batch = count;
  return 0;
}
long adp_rel_max_per_batch_value() { return g_max_per_batch; }
void adp_rel_max_per_batch_forget() { g_max_per_batch = -1; }

// The two ids may come in either order, but rel_id must belong to the type of a, because it is
// looked up in that schema.
long adp_rel_add_to_batch(obj_id* a, obj_id* b, obj_id* link_row, long rel_id, char relate) {
  if (long st = adp_rel_queue_make()) return st;
  typ_sch_srec* sa = nullptr;
  typ_sch_srec* sb = nullptr;
  if (long st = adp_sch_shandle_find(a->type & kTypeMask, &sa)) return st;
  if (long st = adp_sch_shandle_find(b->type & kTypeMask, &sb)) return st;
  long index = 0;
  if (long st = typ_sch_rel_map(sa, rel_id, &index)) return st;
  const typ_sch_rel_inst& e = sa->rels[index];
  // The side byte decides below which id becomes the primary one, so any value other than 'p' or
  // 'f' is refused.
  if (e.rel == nullptr || (e.side != 'p' && e.side != 'f')) {
    return adp_obj_push(ADP_REL_BAD_SIDE, 2, index, sa->info != nullptr ? sa->info->name : "");
  }
  adp_rel_batch_item item{};
  const bool primary = e.side == 'p';
  // If a is on side 'f', the two ids are swapped here. The stored item is primary first whichever
  // way the caller passed them, while side_name keeps the column of a's own side.
  item.primary = primary ? *a : *b;
  item.foreign = primary ? *b : *a;
  item.rel_id = rel_id;
  item.rel = e.rel;
  item.side_name = primary ? e.rel->pname : e.rel->fname;
  item.relate = relate;
  item.active = 1;
  item.absorbed_by = nullptr;
  long n = 0;
  utl_col_num(q().rels, &n);
  // The count is taken before the push, so the first item gets -1, the next 0, then 1. Just the
  // relative order matters to the comparisons.
  item.sequence = n - 1;
  if (link_row != nullptr) item.link_row = *link_row;
  // The item moves into the store first, and the queue receives its lasting address. Queueing the
  // address of the local item would leave a dangling pointer.
  adp_rel_batch_item* stored = &q().rel_items.push_back(item);
  return utl_col_push(q().rels, &stored, nullptr);
}

long adp_obj_append_to_batch(dbs_ty_lobj* object, char create, char del, void** out, long option) {
  if (long st = make(&q().objs, CMN_TYP_VOID_P)) return st;
  adp_obj_batch_item item{};
  item.object = object;
  if (long st = dbs_obj_oid_get(object, &item.id)) return st;
  // The masked type is kept apart for sorting; item.id still carries the type as the object gave
  // it.
  item.type = item.id.type & kTypeMask;
  item.create = create;
  item.del = del;
  item.delete_option = option;
  adp_obj_batch_item* stored = &q().obj_items.push_back(item);
  // The caller may go on changing the queued item through this pointer until the queues are freed.
  if (out != nullptr) *out = stored;
  return utl_col_push(q().objs, &stored, nullptr);
}

long adp_obj_add_to_batch(dbs_ty_lobj* object, char create) {
  return adp_obj_append_to_batch(object, create, 0, nullptr, 0);
}

long adp_obj_delete_in_batch(dbs_ty_lobj* object, long option) {
  // The delete option is dropped for SQL Server and passed on for Oracle. With neither database
  // nothing is queued and the call still returns 0.
  if (adp_db_is_db_mssql()) return adp_obj_append_to_batch(object, 0, 1, nullptr, 0);
  if (adp_db_is_db_oracle()) return adp_obj_append_to_batch(object, 0, 1, nullptr, option);
  return 0;
}

long adp_obj_cond_add_to_batch(utl_ty_col* conds) {
  long n = 0;
  // A null list, a failed count and an empty list all count as no conditions, and the queue is
  // then not even made.
  if (conds == nullptr || utl_col_num(conds, &n) != 0 || n == 0) return 0;
  if (long st = make(&q().conds, kCondType)) return st;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    if (long st = utl_col_ith(conds, i, &e)) return st;
    if (long st = utl_col_push(q().conds, e, nullptr)) return st;
  }
  return 0;
}

// Unlike the other queueing calls this one does not make its list, so adp_rel_commits_make has to
// run first.
long adp_rel_commit_push(void* item, char kind) {
  adp_rel_commit_entry* stored = &q().commit_items.push_back(adp_rel_commit_entry{item, kind});
  return utl_col_push(q().commits, &stored, nullptr);
}

long adp_rel_compare_objs(const void* a, const void* b, void*) {
  const auto* x = at<adp_obj_batch_item>(a);
  const auto* y = at<adp_obj_batch_item>(b);
  if (long c = cmp_type(x->type, y->type)) return c;
  // The arguments are swapped on purpose: a delete (1) against a write (0) gives -1, so deletes
  // come first within a type.
  return cmp_long(y->del, x->del);
}

long adp_rel_compare_rels(const void* a, const void* b, void*) {
  const auto* x = at<adp_rel_batch_item>(a);
  const auto* y = at<adp_rel_batch_item>(b);
  if (long c = cmp_type(foreign_type(x), foreign_type(y))) return c;
  // Without combining, the items of one foreign type keep the order in which they were queued.
  if (!g_combine) return cmp_long(x->sequence, y->sequence);
  // With combining, the items of one foreign row come to lie side by side, relates before
  // unrelates and link relations last. For row 9 a relate precedes an unrelate even if it was
  // queued later.
  if (long c = cmp_long(x->foreign.num, y->foreign.num)) return c;
  if (long c = cmp_long(y->relate, x->relate)) return c;
  return cmp_long(is_link(x) ? 1 : 0, is_link(y) ? 1 : 0);
}

long adp_rel_compare_commits(const void* a, const void* b, void*) {
  const commit_key x = key_of(at<adp_rel_commit_entry>(a));
  const commit_key y = key_of(at<adp_rel_commit_entry>(b));
  const bool xl = *x.link != '\0';
  const bool yl = *y.link != '\0';
  // Link rows go behind everything else, since a link row refers to objects on both sides.
  if (xl != yl) return xl ? 1 : -1;
  if (!xl) {
    if (long c = cmp_type(x.type, y.type)) return c;
    return cmp_long(y.del, x.del);
  }
  // Link entries are grouped by table and keep their queue order inside it. The type is not used
  // here.
  if (long c = loc_st_strcmp(x.link, y.link)) return c < 0 ? -1 : 1;
  return cmp_long(x.sequence, y.sequence);
}
