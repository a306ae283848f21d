// Local objects: making, freeing, reference counts, flags and identity.
#include "store/dbs_obj.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_main.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_sch_load.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_main.h"
#include "core/cmn/cmn_typ.h"
#include "core/clk/clk_time.h"
#include "core/loc/loc_st.h"
#include "core/osl/osl_fresh.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_pl.h"
#include "core/utl/utl_ptr_set.h"
#include "schema/typ_fld.h"
#include "schema/typ_sch.h"
#include "store/dbs_fld.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj_int.h"

namespace {

// Makes, shares, checks and frees the store's local objects. An object is made from its schema
// with one reference for the caller, is shared by raising that count, and goes when
// dbs_obj_free_local drops the last one. Two registers run beside this: live_objects answers
// whether an address is still an object, while debug_list is filled only in debug mode and backs
// the stricter checks. The other calls work on an object the caller holds, on its flags, dirty
// marks, schema and identity. dbs_obj_init has to run before the type registry and the adapter can
// handle these objects and their ids.
dbs_ty_lobj* debug_list = nullptr;
// Every object made and not yet freed: a flat table, no allocation of its
// own per object, halved as objects go.
utl_ptr_set live_objects;
long num_objects = 0;
bool show_count = false;
long local_debug_mode = 0;

// An object made while this is false is not put on debug_list, and dbs_obj_is_valid refuses it
// once this turns true. The mode therefore has to be on before the objects are made.
bool debug_on() { return cmn_main_is_debug_mode() == 1 || local_debug_mode == 1; }

bool on_debug_list(const dbs_ty_lobj* o) {
  for (const dbs_ty_lobj* p = debug_list; p; p = p->next)
    if (p == o) return true;
  return false;
}

bool unlink(dbs_ty_lobj* o) {
  // p points at the link and not at the object, so the head of the list is removed the same way as
  // any other entry.
  for (dbs_ty_lobj** p = &debug_list; *p; p = &(*p)->next) {
    if (*p == o) {
      *p = o->next;
      return true;
    }
  }
  return false;
}

const char* kInvalidRef[] = {"ATTEMPT to get ref_cnt  for an invalid local object\n",
                             "ATTEMPT to set ref_cnt  for an invalid local object\n",
                             "ATTEMPT to increase ref_cnt  for an invalid local object\n"};

void count_change(long delta) {
  num_objects += delta;
  if (show_count) std::printf(delta > 0 ? "NEW +NUM OBJECTS: %ld\n" : "NEW -NUM OBJECTS: %ld\n", num_objects);
}

}  // namespace

bool dbs_obj_is_valid(const dbs_ty_lobj* o) {
  if (!o) return false;
  // The list is searched by address before o is read, so in debug mode a pointer to a freed object
  // is refused without touching its memory.
  if (debug_on() && !on_debug_list(o)) return false;
  // Missing slots are accepted only for a schema without fields.
  return o->schema && o->pool && (o->slots || o->schema->nfields == 0);
}

long dbs_obj_init() {
  cmn_ty_type_info info;
  cmn_typ_init_info(&info);
  info.size = sizeof(dbs_ty_lobj);
  if (long st = cmn_typ_install_info(DBS_TY_LOBJ, &info)) return st;
  cmn_typ_init_info(&info);
  info.size = sizeof(obj_id);
  info.compare = cmn_typ_proc(dbs_obj_oidcmp);
  info.print = cmn_typ_proc(dbs_obj_oid_print_val);
  if (long st = cmn_typ_install_info(DBS_TY_OID, &info)) return st;
  // The adapter gets dbs_obj_oid_get as a callback and so reads an object's id through the same
  // code as the store.
  return adp_obj_set_oid_get_proc(dbs_obj_oid_get);
}

long dbs_obj_term() { return 0; }

namespace {

// Frees an object's pool and the object; its slots and dirty marks, in its
// home pool's block, let that block go. The object's own record is at an
// address given out again only long after the free (osl_fresh.h): a handle
// kept past the free does not name a later object.
void release_object(const char* owner, dbs_ty_lobj* o) {
  live_objects.erase(o);
  // After dbs_obj_move an object's pool is no longer its home: the values lie in pool, while slots
  // and dirty marks still lie in home's block. Both have to be let go, each by its own call.
  utl_pl_free(owner, o->pool);
  utl_pl_release_tenant(owner, o->home);
  osl_fresh_free(owner, o);
}

}  // namespace

// Does the schema lookup, the sizing and the image of initial values once, so that
// dbs_obj_make_with can repeat only the rest for each object. The maker keeps the schema's
// address, not a copy, and is left untouched if the type is not found.
long dbs_obj_maker_init(long type_id, dbs_ty_obj_maker* maker) {
  typ_sch_srec* s = nullptr;
  if (long st = adp_sch_shandle_find(type_id, &s)) return st;
  maker->schema = s;
  maker->sizes = dbs_obj_fresh_sizes(s);
  dbs_obj_fresh_image_make(s, maker->sizes, &maker->image);
  return 0;
}

long dbs_obj_make(void*, long type_id, dbs_ty_lobj** out) {
  // One object: its values are laid out in place, without an image.
  dbs_ty_obj_maker maker;
  if (long st = adp_sch_shandle_find(type_id, &maker.schema)) return st;
  maker.sizes = dbs_obj_fresh_sizes(maker.schema);
  return dbs_obj_make_with(&maker, out);
}

// The caller owns the one reference of the new object and gives it back with dbs_obj_free_local.
// *out and the object count change only after every step has succeeded; a failure undoes the steps
// before it, leaving neither list entry nor memory behind.
long dbs_obj_make_with(const dbs_ty_obj_maker* maker, dbs_ty_lobj** out) {
  typ_sch_srec* s = maker->schema;
  const dbs_obj_sizes& fresh = maker->sizes;
  long n = s->nfields;
  // The object's slots and dirty marks share one block with its pool; the
  // object itself, whose address is its handle, has a block of its own.
  const long types[2] = {512, 516};
  // A schema of 3 fields asks for 3 slots and 3 bytes of dirty marks, one byte for each field.
  const long sizes[2] = {n * static_cast<long>(sizeof(dbs_ty_slot)), n};
  void* blocks[2] = {};
  auto* o = static_cast<dbs_ty_lobj*>(osl_fresh_alloc("dbs_obj_make", sizeof(dbs_ty_lobj)));
  if (!o) return cmn_alrt_push_no_memory(sizeof(dbs_ty_lobj), "dbs_obj_make");
  utl_ty_pool* pool = nullptr;
  if (long st = utl_pl_create_with_tenant("dbs_obj_make", fresh.extent, 2, types, sizes, blocks, &pool)) {
    osl_fresh_free("dbs_obj_make", o);
    return st;
  }
  *o = dbs_ty_lobj{};
  o->schema = s;
  o->slots = static_cast<dbs_ty_slot*>(blocks[0]);
  o->dirty = static_cast<unsigned char*>(blocks[1]);
  o->ref_count = 1;
  o->pool = o->home = pool;
  if (debug_on()) {
    o->next = debug_list;
    debug_list = o;
  }
  // The empty image of dbs_obj_make differs in size from n and leads to dbs_obj_init_new. With n
  // at 0 the sizes agree, and the image path is taken with nothing to copy.
  const bool has_image = maker->image.slots.size() == static_cast<size_t>(n);
  if (long st = has_image ? dbs_obj_init_from_image(o, fresh, maker->image) : dbs_obj_init_new(o, fresh)) {
    unlink(o);
    release_object("dbs_obj_make", o);
    return st;
  }
  // Records the schema generation the object was made under; dbs_obj_is_current compares it later.
  o->generation = typ_sch_generation();
  if (!live_objects.insert(o)) {
    unlink(o);
    release_object("dbs_obj_make", o);
    return cmn_alrt_push_no_memory(sizeof(void*), "dbs_obj_make");
  }
  count_change(1);
  *out = o;
  return 0;
}

long dbs_obj_free_norel(void*, dbs_ty_lobj* o) {
  if (!o) return 0;
  // Unlinked whenever it is listed, so that no freed object stays on the
  // list after the debug mode was switched off.
  if (!unlink(o) && debug_on()) return dbs_alrt("dbs_obj_free_norel", DBS_NO_OBJECT, reinterpret_cast<long>(o));
  release_object("dbs_obj_free_norel", o);
  return 0;
}

// Drops one reference and frees the object at zero. With a count of 2 the first call only lowers
// it to 1 and the second one frees, after which the handle must not be used.
long dbs_obj_free_local(const char* caller, dbs_ty_lobj* o) {
  if (!o) return 0;
  if (!dbs_obj_is_valid(o)) {
    std::printf("ATTEMPT to free invalid local object by '%s'\n", caller ? caller : "");
    return dbs_alrt("dbs_obj_free_local", DBS_FREE_INVALID, caller ? caller : "");
  }
  if (--o->ref_count > 0) return 0;
  if (long st = dbs_obj_free_norel(nullptr, o)) return st;
  // Reached only after a real free, so the count matches the one that dbs_obj_make_with added.
  count_change(-1);
  return 0;
}

// A null object returns 0 with *count unwritten, so the caller should set it beforehand.
long dbs_obj_get_ref(dbs_ty_lobj* o, long* count) {
  if (!o) return 0;
  if (!dbs_obj_is_valid(o)) {
    std::fputs(kInvalidRef[0], stdout);
    return DBS_BAD_LOBJ;
  }
  *count = o->ref_count;
  return 0;
}

long dbs_obj_set_ref(dbs_ty_lobj* o, long count) {
  if (!o) return 0;
  if (!dbs_obj_is_valid(o)) {
    std::fputs(kInvalidRef[1], stdout);
    return DBS_BAD_LOBJ;
  }
  // A count below 1 is ignored and still returns 0; an object is given up through
  // dbs_obj_free_local, not by setting its count to zero.
  if (count >= 1) o->ref_count = count;
  return 0;
}

long dbs_obj_incr_ref(dbs_ty_lobj* o) { return dbs_obj_incr_refs(o, 1); }

long dbs_obj_incr_refs(dbs_ty_lobj* o, long n) {
  if (!o) return 0;
  if (!dbs_obj_is_valid(o)) {
    std::fputs(kInvalidRef[2], stdout);
    return DBS_BAD_LOBJ;
  }
  o->ref_count += n;
  if (n != 1) std::printf("SETTING  DBS obj 0x%lx ref to %ld\n", reinterpret_cast<unsigned long>(o), o->ref_count);
  return 0;
}

// Does its work only in debug mode and otherwise returns 0 for whatever it is given, null
// included. Callers therefore need their own null test after it.
long dbs_obj_chk_lobj(dbs_ty_lobj* o) {
  if (!debug_on()) return 0;
  bool ok = o && on_debug_list(o) && o->schema && o->pool && o->slots;
  for (long i = 0; ok && i < o->schema->nfields; ++i) {
    char maps = 0;
    dbs_fld_verify(o, i, &maps);
    // ok also ends the loop, so the first field that fails verification stops the search.
    ok = maps == 1;
  }
  if (ok) return 0;
  std::fputs("******************\n", stdout);
  std::fputs("INVALID LOCAL OBJECT!\n", stdout);
  std::fputs("******************\n", stdout);
  return dbs_alrt("dbs_obj_chk_lobj", DBS_BAD_LOBJ, reinterpret_cast<long>(o));
}

// Unlike dbs_obj_chk_lobj this runs in every mode, and it checks the schema itself before reading
// the field count from it.
long dbs_obj_chk_valid_obj(dbs_ty_lobj* o) {
  if (!o) return dbs_alrt("dbs_obj_chk_valid_obj", DBS_BAD_LOBJ, 0L);
  if (long st = typ_sch_check(o->schema)) return st;
  for (long i = 0; i < o->schema->nfields; ++i) {
    char maps = 0;
    dbs_fld_verify(o, i, &maps);
    if (!maps) return dbs_alrt("dbs_obj_chk_valid_obj", DBS_BAD_LOBJ, reinterpret_cast<long>(o));
  }
  return 0;
}

long dbs_obj_clear(dbs_ty_lobj* o) {
  if (long st = dbs_obj_chk_lobj(o)) return st;
  // Outside debug mode the check above lets null through, so it is caught here before the first
  // write.
  if (!o) return dbs_alrt("dbs_obj_clear", DBS_NULL_OBJECT);
  o->flags = 0;
  o->uptr = nullptr;
  return dbs_obj_init_fields(o, true, false);
}

// Unlike dbs_obj_clear this leaves flags and uptr alone. Only a keep_decimals of exactly 1 counts
// as set.
long dbs_obj_reset_fields(dbs_ty_lobj* o, char keep_decimals) {
  if (!o) return dbs_alrt("dbs_obj_reset_fields", DBS_NULL_OBJECT);
  return dbs_obj_init_fields(o, false, keep_decimals == 1);
}

long dbs_obj_free_local_col(void*, utl_ty_col* col) {
  if (!col) return 0;
  // The objects go first, because their handles can be reached only through the collection.
  if (long st = dbs_obj_reset_local_col(col)) return st;
  return utl_col_free("dbs_obj_free_local_col", col);
}

// Drops one reference for each entry, so an object listed twice must hold two. Entries that are
// null are skipped.
long dbs_obj_reset_local_col(utl_ty_col* col) {
  if (!col) return 0;
  long n = 0;
  utl_col_num(col, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    auto* o = e ? *static_cast<dbs_ty_lobj**>(e) : nullptr;
    if (o) {
      if (long st = dbs_obj_free_local("dbs_obj_reset_local_col", o)) return st;
    }
  }
  return utl_col_reset(col);
}

// Gives to the values, schema, flags and dirty marks of from and uses up one reference to from.
// Each object keeps its own uptr and reference count.
long dbs_obj_move(dbs_ty_lobj* to, dbs_ty_lobj* from) {
  if (!to || !from) return dbs_alrt("dbs_obj_move", DBS_NULL_OBJECT);
  // The slot words move with the pool that holds their values; both objects
  // keep their own slot arrays, so they must have the same number of fields.
  if (to->schema->nfields != from->schema->nfields)
    return dbs_alrt("dbs_obj_move", DBS_BAD_LOBJ, reinterpret_cast<long>(to));
  long n = from->schema->nfields;
  to->schema = from->schema;
  to->generation = from->generation;
  to->flags = from->flags;
  std::memcpy(to->slots, from->slots, static_cast<size_t>(n) * sizeof(dbs_ty_slot));
  std::memcpy(to->dirty, from->dirty, static_cast<size_t>(n));
  utl_ty_pool* pool = to->pool;
  // The pools are swapped, not copied: to now owns the values its slots point at, and from takes
  // over the old pool of to, whose values go when from is freed or cleared.
  to->pool = from->pool;
  from->pool = pool;
  // The source is released as dbs_obj_free_local does; one still held
  // elsewhere is left empty (initial values in its new pool).
  if (from->ref_count > 1) {
    // Its slots still name values in the pool that to now owns, so they are set anew before
    // another holder can read them.
    from->flags = 0;
    if (long st = dbs_obj_init_fields(from, true, false)) return st;
  }
  return dbs_obj_free_local("dbs_obj_move", from);
}

long dbs_obj_set_flag(dbs_ty_lobj* o, long bits, char on) {
  if (!o) return dbs_alrt("dbs_obj_set_flag", DBS_NULL_OBJECT);
  if (on)
    o->flags |= bits;
  else
    o->flags &= ~bits;
  return 0;
}

long dbs_obj_get_flag(dbs_ty_lobj* o, long bits, char* out) {
  if (!o) return dbs_alrt("dbs_obj_get_flag", DBS_NULL_OBJECT);
  *out = (o->flags & bits) ? 1 : 0;
  return 0;
}

long dbs_obj_is_temp(dbs_ty_lobj* o) { return o && (o->flags & DBS_OBJ_PERM) ? 0 : 1; }

long dbs_obj_make_perm(dbs_ty_lobj* o, char perm) {
  if (!o) return 0;
  // The lowest three flag bits are cleared either way, so that no earlier state remains beside the
  // new one.
  o->flags &= ~7L;
  if (perm) o->flags |= DBS_OBJ_PERM;
  return 0;
}

// Clears the low state bits and sets the id field to 0, the same field from which dbs_obj_oid_get
// takes the number.
long dbs_obj_change_to_new(dbs_ty_lobj* o) {
  if (long st = dbs_obj_chk_lobj(o)) return st;
  if (!o) return dbs_alrt("dbs_obj_change_to_new", DBS_NULL_OBJECT);
  o->flags &= ~7L;
  long zero = 0;
  return dbs_fld_set_it(o, TYP_GENERIC | 3, &zero, 1);
}

// Only bit 0 of a mark means dirty here; other bits do not count, and dbs_obj_mark_dirty leaves
// them as they are.
long dbs_obj_check_dirty(dbs_ty_lobj* o, char* out) {
  if (!o) return dbs_alrt("dbs_obj_check_dirty", DBS_NULL_OBJECT);
  *out = 0;
  for (long i = 0; i < o->schema->nfields; ++i)
    if (o->dirty[i] & 1) *out = 1;
  return 0;
}

long dbs_obj_mark_dirty(dbs_ty_lobj* o, char dirty) {
  if (!o) return dbs_alrt("dbs_obj_mark_dirty", DBS_NULL_OBJECT);
  // The count and the marks taken once: a mark written may alias anything.
  const long n = o->schema->nfields;
  unsigned char* marks = o->dirty;
  for (long i = 0; i < n; ++i) {
    if (dirty)
      marks[i] |= 1;
    else
      marks[i] &= static_cast<unsigned char>(~1u);
  }
  return 0;
}

// Returns 0 without an alert if the schema has no such field, so 0 can mean either no field or an
// id of zero.
long dbs_obj_id_field(dbs_ty_lobj* o) {
  long index = -1;
  typ_ty_find_spec_id(o->schema->info ? o->schema->info->fmap : nullptr, 3, &index);
  return index >= 0 ? o->slots[index].l : 0;
}

long dbs_obj_oid_get(dbs_ty_lobj* o, obj_id* out) {
  if (!o) return dbs_alrt("dbs_obj_oid_get", DBS_NULL_OBJECT);
  typ_sch_srec* s = o->schema;
  // A subobject carries its whole identity in its first three slots, in the order sub, number,
  // type. Slots of 4, 17 and 23 give number 17, sub 4 and the masked type 23.
  if (s->flags & TYP_SCH_SUBOBJ) {
    if (s->nfields < 3) return dbs_alrt("dbs_obj_oid_get", DBS_BAD_LOBJ, reinterpret_cast<long>(o));
    *out = {o->slots[2].l & DBS_OID_TYPE_MASK, o->slots[1].l, o->slots[0].l};
    return 0;
  }
  long index = 0;
  if (long st = typ_sch_map(s, TYP_GENERIC | 3, &index)) return st;
  *out = {s->type_id & DBS_OID_TYPE_MASK, o->slots[index].l, 0};
  return 0;
}

// Orders by masked type and then by number, as -1, 0 or 1. sub takes no part, so ids that differ
// in sub alone compare as equal here, while dbs_obj_are_same_obj tells them apart.
long dbs_obj_oidcmp(const void* a, const void* b) {
  const auto* x = static_cast<const obj_id*>(a);
  const auto* y = static_cast<const obj_id*>(b);
  long tx = x->type & DBS_OID_TYPE_MASK, ty = y->type & DBS_OID_TYPE_MASK;
  if (tx != ty) return tx < ty ? -1 : 1;
  if (x->num != y->num) return x->num < y->num ? -1 : 1;
  return 0;
}

long dbs_obj_are_same_obj(dbs_ty_lobj* a, dbs_ty_lobj* b, char* out) {
  obj_id x{}, y{};
  if (long st = dbs_obj_oid_get(a, &x)) return st;
  if (long st = dbs_obj_oid_get(b, &y)) return st;
  *out = (x.type & DBS_OID_TYPE_MASK) == (y.type & DBS_OID_TYPE_MASK) && x.num == y.num && x.sub == y.sub;
  return 0;
}

long dbs_obj_type(dbs_ty_lobj* o, long* type_id) {
  if (!o) return dbs_alrt("dbs_obj_type", DBS_NULL_OBJECT);
  *type_id = o->schema->type_id;
  return 0;
}

typ_sch_srec* dbs_obj_get_schema(dbs_ty_lobj* o) { return o ? o->schema : nullptr; }
utl_ty_pool* dbs_obj_get_pool(dbs_ty_lobj* o) { return o ? o->pool : nullptr; }

long dbs_obj_uptr_set(dbs_ty_lobj* o, void* uptr) {
  if (!o) return dbs_alrt("dbs_obj_uptr_set", DBS_NULL_OBJECT);
  o->uptr = uptr;
  return 0;
}

long dbs_obj_uptr_get(dbs_ty_lobj* o, void** uptr) {
  if (!o) return dbs_alrt("dbs_obj_uptr_get", DBS_NULL_OBJECT);
  *uptr = o->uptr;
  return 0;
}

long dbs_obj_allocate(dbs_ty_lobj* o, long n, void** out) {
  if (!o) return dbs_alrt("dbs_obj_allocate", DBS_NULL_OBJECT);
  // Asks for one more than n, which leaves a text of n characters room for its closing zero. The
  // memory belongs to the object's pool and must not be used after that pool is freed.
  return utl_pl_alloc(o->pool, n + 1, out);
}

// Only the schema pointer and the generation change; slots and marks stay as they were laid out.
// The new schema must therefore have its fields at the same positions and no more of them.
long dbs_obj_update_schema(dbs_ty_lobj* o, long type_id) {
  if (!o) return 0;
  typ_sch_srec* s = nullptr;
  if (long st = adp_sch_shandle_find(type_id, &s)) return st;
  o->schema = s;
  o->generation = typ_sch_generation();
  return 0;
}

// Looks the address up without reading the object, so it may be asked about a handle that was
// already freed.
bool dbs_obj_is_live(const dbs_ty_lobj* o) { return live_objects.contains(o); }

// The live test comes first, because generation may be read only from an object that still exists.
bool dbs_obj_is_current(const dbs_ty_lobj* o) { return dbs_obj_is_live(o) && o->generation == typ_sch_generation(); }

long dbs_obj_num_created() { return num_objects; }
long dbs_obj_set_obj_debug(long mode) {
  local_debug_mode = mode;
  return 0;
}
long dbs_obj_set_show(char show) {
  show_count = show != 0;
  return 0;
}

long dbs_obj_find_field_id(dbs_ty_lobj* o, const char* name, long* spec_id) {
  return dbs_fld_id_get_by_name(o, name, spec_id);
}

long dbs_obj_find_field_name(dbs_ty_lobj* o, long field_id, const char** name) {
  if (!o) return dbs_alrt("dbs_obj_find_field_name", DBS_NULL_OBJECT);
  long index = 0;
  if (typ_sch_map(o->schema, field_id, &index) != 0) {
    // An unknown field is no error here: the alert is dropped and the caller gets a null name with
    // result 0.
    cmn_alrt_pop(nullptr, nullptr, nullptr);
    *name = nullptr;
    return 0;
  }
  *name = o->schema->fields[index].name;
  return 0;
}

// Builds ids of one type from plain numbers, with sub 0, and appends them to whatever ids already
// holds. If a push fails, those added before it stay.
long dbs_obj_id_to_oid_col(utl_ty_col* numbers, long type_id, utl_ty_col* ids) {
  long n = 0;
  utl_col_num(numbers, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(numbers, i, &e);
    obj_id id{type_id & DBS_OID_TYPE_MASK, *static_cast<long*>(e), 0};
    if (long st = utl_col_push(ids, &id, nullptr)) return st;
  }
  return 0;
}

// Returns the first fault found as a constant text, or null for an accepted name. The server type
// decides what the first character may be; a name of 30 characters passes the length test and one
// of 31 does not.
const char* dbs_obj_name_fault(const char* name) {
  if (!name || !*name) return "it is empty";
  long len = static_cast<long>(std::strlen(name));
  if (len > 30) return "it is longer than 30 characters";
  long server = adp_main_server_type();
  auto c0 = static_cast<unsigned char>(name[0]);
  if ((server & 1) && (c0 == '_' || c0 == '#' || c0 == '$')) return "it starts with _, # or $";
  if ((server & 0x102) && !loc_st_isalpha(c0)) return "its first character is not a letter";
  for (long i = 1; i < len; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    // strchr also finds the closing zero of its list, so c is tested first to keep a zero from
    // counting as an allowed sign.
    if (!loc_st_isalnum(c) && !(c && std::strchr(DBS_OBJ_NAME_SIGNS, c)))
      return "it holds a character the connector does not take";
  }
  return nullptr;
}

std::string dbs_obj_name_rule() {
  long server = adp_main_server_type();
  std::string rule = "1 to 30 characters, each a letter A-Z or a-z, a digit or one of # $ & * - @ ! ^ _";
  // Tested before bit 1 because it is the stricter rule: a first letter already excludes _, # and
  // $.
  if (server & 0x102) return rule + ", the first a letter";
  if (server & 1) return rule + ", the first none of _ # $";
  return rule;
}

long dbs_obj_chk_name(const char* name) {
  if (!dbs_obj_name_fault(name)) return 0;
  return dbs_alrt("dbs_obj_chk_name", DBS_BAD_NAME, name ? name : "");
}

// Uses the lookup only for its result; the schema found is not handed out.
long dbs_obj_chk_type(long type_id) {
  typ_sch_srec* s = nullptr;
  return adp_sch_shandle_find(type_id, &s);
}

// Walks debug_list, so objects made outside debug mode do not appear. A null stream means standard
// output.
long dbs_obj_dump_all(FILE* stream, long indent) {
  FILE* out = stream ? stream : stdout;
  int ind = static_cast<int>(indent);
  for (const dbs_ty_lobj* o = debug_list; o; o = o->next)
    std::fprintf(out, "%*.*sOBJECT %ld a %s, '%s'\n", ind, ind, "", reinterpret_cast<long>(o),
                 o->schema && o->schema->info ? o->schema->info->name : "", "dbs_obj_make");
  return 0;
}
