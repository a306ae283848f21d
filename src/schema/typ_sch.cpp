// Module start-up, the model's collections, definition of schema records.
#include "schema/typ_sch.h"

#include <cstdio>
#include <cstring>

#include "core/cmn/cmn_dyn.h"
#include "core/cmn/cmn_main.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_mem.h"
#include "core/utl/utl_pl.h"
#include "schema/typ_diff.h"
#include "schema/typ_dump.h"
#include "schema/typ_msg.h"
#include "schema/typ_rel.h"
#include "schema/typ_view.h"

// Owns the in-memory schema model: collections of schema, relation and ro records, plus a pool for
// names. typ_sch_init registers the record types, typ_sch_alloc makes the collections, and the
// define functions then add schemas, all of them through typ_sch_define. Readers use plain array
// pointers and counts instead of the collections, so the publish functions must run after a
// collection changes. typ_sch_clear empties the model for reuse, while typ_sch_free_model gives
// its memory back.
utl_ty_col* typ_sch_col = nullptr;
// Cached view of typ_sch_col, as typ_sch_relations is of typ_sch_rel_col. Only valid until the
// collection next changes, after which it has to be published again.
typ_sch_srec* typ_sch_schemas = nullptr;
long typ_sch_num_schs = 0;
utl_ty_col* typ_sch_rel_col = nullptr;
typ_sch_rrec* typ_sch_relations = nullptr;
long typ_sch_num_rels = 0;
utl_ty_col* typ_sch_ro_col = nullptr;
// Holds the strings made by typ_sch_name_copy. They are released together with the pool and must
// not be freed one by one.
utl_ty_pool* typ_sch_name_pool = nullptr;
char typ_sch_init_once = 0;
// One shared empty string stands in for every missing text, so it must never be written to or
// freed.
char typ_sch_empty_text[1] = {0};

namespace {

// Raised by typ_sch_free_model, so code that remembers the value can tell that pointers it took
// from the model are dead.
unsigned long g_generation = 0;

constexpr const char* kOwner = "typ_sch";

// One row of arguments for cmn_typ_install. A null compare or print means the type is registered
// without that function.
struct reg_row {
  long id;
  long size;
  cmn_ty_compare_proc compare;
  cmn_ty_print_proc print;
};

// Fits the longer typ_sch_print_diff to the print signature of the registry by passing zeros for
// its extra arguments.
long print_diff(FILE* s, long indent, const void* e, long, long) {
  return typ_sch_print_diff(s, indent, e, 0, 0, 0);
}

// Registration order of the module's record types.
const reg_row kRecords[] = {
    {TYP_TY_FREC, sizeof(typ_sch_frec), nullptr, typ_sch_dump_field},
    {TYP_TY_SREC, sizeof(typ_sch_srec), nullptr, nullptr},
    {TYP_TY_RREC, sizeof(typ_sch_rrec), nullptr, nullptr},
    {TYP_TY_RO, sizeof(typ_sch_ro), typ_sch_ro_cmp, nullptr},
    {TYP_TY_REL_INST, sizeof(typ_sch_rel_inst), typ_sch_rels_cmp, typ_sch_dump_rel},
    {TYP_TY_JOIN_BLK, sizeof(typ_sch_join_blk), nullptr, nullptr},
    {TYP_TY_ALIAS_BLK, sizeof(typ_sch_alias_blk), nullptr, nullptr},
    {TYP_TY_DIFF, sizeof(typ_sch_diff_rec), typ_sch_compare_diff, print_diff},
    // Records of the schema upgrade: kept in no collection here, their
    // registry size is left as it is.
    {707, -1, nullptr, nullptr},
    {708, -1, nullptr, nullptr},
    {709, -1, nullptr, nullptr},
    {710, -1, nullptr, nullptr},
    {711, -1, nullptr, nullptr},
    {712, -1, nullptr, nullptr},
};

// Bridges the typed field pointer to the untyped callback. The local starts as null, so a look-up
// that fails without writing it hands null to the caller.
long all_finfo(long id, long* count, void** fields) {
  typ_sch_frec* f = nullptr;
  long st = typ_sch_get_all_finfo(id, count, reinterpret_cast<void**>(&f));
  if (fields) *fields = f;
  return st;
}

}  // namespace

// The string part comes up first, and if it fails no record type is registered.
long typ_main_init() {
  if (long st = typ_str_init()) return st;
  return typ_sch_init();
}

long typ_main_term() { return typ_sch_term(); }

// Only registers types and field callbacks; it makes no collections. It has to run before
// typ_sch_alloc, because collections are made by type number alone and rely on the sizes
// registered here.
long typ_sch_init() {
  for (const reg_row& r : kRecords) {
    if (long st = cmn_typ_install(r.id, -1, -1, nullptr, r.size, nullptr, r.compare, nullptr, r.print))
      return st;
  }
  cmn_dyn_install_all_fproc(all_finfo);
  cmn_dyn_install_fproc(typ_sch_get_field_info);
  return 0;
}

// Frees nothing: the model is released by typ_sch_free, which has to be called separately.
long typ_sch_term() { return 0; }

// Call after every insert, reset or free of typ_sch_col, or readers keep an old array or count.
// Without a collection the view becomes null and 0.
void typ_sch_publish() {
  void* a = nullptr;
  long n = 0;
  if (typ_sch_col && utl_col_get_array(typ_sch_col, &a, &n) == 0) {
    typ_sch_schemas = static_cast<typ_sch_srec*>(a);
    typ_sch_num_schs = n;
  } else {
    typ_sch_schemas = nullptr;
    typ_sch_num_schs = 0;
  }
}

void typ_sch_publish_rels() {
  void* a = nullptr;
  long n = 0;
  if (typ_sch_rel_col && utl_col_get_array(typ_sch_rel_col, &a, &n) == 0) {
    typ_sch_relations = static_cast<typ_sch_rrec*>(a);
    typ_sch_num_rels = n;
  } else {
    typ_sch_relations = nullptr;
    typ_sch_num_rels = 0;
  }
}

// Unlike the two model-wide functions above, this leaves the old pointer and count alone when the
// schema has no field collection. The special-field and relation versions below behave the same
// way.
void typ_sch_publish_fields(typ_sch_srec* s) {
  void* a = nullptr;
  long n = 0;
  if (s->fcol && utl_col_get_array(s->fcol, &a, &n) == 0) {
    s->fields = static_cast<typ_sch_frec*>(a);
    s->nfields = n;
  }
}

void typ_sch_publish_special(typ_sch_srec* s) {
  void* a = nullptr;
  long n = 0;
  if (s->info->special_col && utl_col_get_array(s->info->special_col, &a, &n) == 0) {
    s->info->special = static_cast<typ_sch_frec*>(a);
    s->info->nspecial = n;
  }
}

void typ_sch_publish_relations(typ_sch_srec* s) {
  void* a = nullptr;
  long n = 0;
  if (s->rcol && utl_col_get_array(s->rcol, &a, &n) == 0) {
    s->rels = static_cast<typ_sch_rel_inst*>(a);
    s->nrels = n;
  }
}

// Works by address, so only a pointer into the currently published array gets an index: the third
// record gives 2, while a copy of it gives -1.
long typ_sch_index_of(const typ_sch_srec* s) {
  if (!s || !typ_sch_schemas || s < typ_sch_schemas || s >= typ_sch_schemas + typ_sch_num_schs) return -1;
  return static_cast<long>(s - typ_sch_schemas);
}

// Null text is not an error and yields a null copy. Use the variant below where readers expect a
// string in every case.
long typ_sch_name_copy(const char* text, char** copy) {
  *copy = nullptr;
  if (!text) return 0;
  return utl_pl_alloc_string(typ_sch_name_pool, text, copy);
}

long typ_sch_name_copy_or_empty(const char* text, char** copy) {
  if (!text || !*text) {
    *copy = typ_sch_empty_text;
    return 0;
  }
  return typ_sch_name_copy(text, copy);
}

// Guards changes to a schema. typ_sch_define sets the construct flag on each new record, so a
// fresh schema passes until something clears it.
long typ_sch_check_construct(const char* proc, typ_sch_srec* s) {
  if (s->flags & TYP_SCH_CONSTRUCT) return 0;
  return typ_alrt(proc, TYP_NOT_MODIFIABLE, s->info->name, reinterpret_cast<long>(s));
}

long typ_sch_alloc() {
  // Both conditions count: after typ_sch_free_model has nulled the collection, a new call builds
  // everything again even with the flag set.
  if (typ_sch_init_once && typ_sch_col) return 0;
  if (long st = utl_col_make(kOwner, TYP_TY_SREC, 400, 20, 0, UTL_COL_OPT_POOL, &typ_sch_col)) return st;
  typ_sch_publish();
  if (long st = utl_col_make(kOwner, TYP_TY_RREC, 400, 50, 0, UTL_COL_OPT_POOL, &typ_sch_rel_col))
    return st;
  typ_sch_publish_rels();
  if (long st = utl_col_make(kOwner, TYP_TY_RO, 400, 50, 0, UTL_COL_OPT_POOL, &typ_sch_ro_col)) return st;
  return utl_pl_create(kOwner, 2048, &typ_sch_name_pool);
}

// Frees what a schema record owns outside the pools.
static long free_schema_parts(typ_sch_srec* s, bool all) {
  // Only for views is uptr read as an alias block. On other schemas it is a word this code does
  // not interpret, so it must not be followed here.
  if ((s->flags & TYP_SCH_VIEW) && s->info && s->info->uptr) {
    auto* b = static_cast<typ_sch_alias_blk*>(s->info->uptr);
    if (b->copy) {
      typ_sch_view_copy_free(b->copy);
      b->copy = nullptr;
    }
  }
  if (s->fcol) {
    if (long st = utl_col_free(kOwner, s->fcol)) return st;
    // Each pointer is nulled once its part is gone, so calling again after a failure half way does
    // not free the same part twice.
    s->fcol = nullptr;
  }
  if (all && s->info && s->info->special_col) {
    if (long st = utl_col_free(kOwner, s->info->special_col)) return st;
    s->info->special_col = nullptr;
  }
  if (s->rcol) {
    if (long st = utl_col_free(kOwner, s->rcol)) return st;
    s->rcol = nullptr;
  }
  // The two maps are separate memory blocks, not collections, and go back through utl_mem_free.
  if (s->info && s->info->fmap) {
    utl_mem_free(kOwner, s->info->fmap);
    s->info->fmap = nullptr;
  }
  if (s->info && s->info->rmap) {
    utl_mem_free(kOwner, s->info->rmap);
    s->info->rmap = nullptr;
  }
  if (all && s->info && s->info->relind_col) {
    if (long st = utl_col_free(kOwner, s->info->relind_col)) return st;
    s->info->relind_col = nullptr;
  }
  return 0;
}

// Also drops the optional-relation registrations, which typ_sch_free_model alone keeps. If freeing
// the model fails, they remain.
long typ_sch_free() {
  if (long st = typ_sch_free_model()) return st;
  return typ_sch_free_optional_rels();
}

unsigned long typ_sch_generation() { return g_generation; }

long typ_sch_free_model() {
  // Raised before anything is released, so holders see the change even if a later step fails.
  ++g_generation;
  // The parts go first, because the info blocks that point to them live in the pool of typ_sch_col
  // and vanish with it.
  for (long i = 0; i < typ_sch_num_schs; ++i) {
    if (typ_sch_schemas[i].type_id == -2) continue;
    if (long st = free_schema_parts(&typ_sch_schemas[i], true)) return st;
  }
  if (typ_sch_col) {
    if (long st = utl_col_free(kOwner, typ_sch_col)) return st;
    typ_sch_col = nullptr;
  }
  // Published straight after its collection is gone, so a failure further down does not leave
  // readers with a freed array.
  typ_sch_publish();
  if (typ_sch_rel_col) {
    if (long st = utl_col_free(kOwner, typ_sch_rel_col)) return st;
    typ_sch_rel_col = nullptr;
  }
  typ_sch_publish_rels();
  if (typ_sch_ro_col) {
    if (long st = utl_col_free(kOwner, typ_sch_ro_col)) return st;
    typ_sch_ro_col = nullptr;
  }
  if (typ_sch_name_pool) {
    if (long st = utl_pl_free(kOwner, typ_sch_name_pool)) return st;
    typ_sch_name_pool = nullptr;
  }
  return 0;
}

// Keeps the collections and the name pool for the next definitions and only resets them, so
// typ_sch_alloc need not run again. Schema pointers and names handed out earlier are no longer
// valid afterwards.
long typ_sch_clear() {
  for (long i = 0; i < typ_sch_num_schs; ++i) {
    if (typ_sch_schemas[i].type_id == -2) continue;
    // The special-field and relation-index collections are made anew at the
    // next definition; they are freed here so that nothing is lost.
    if (long st = free_schema_parts(&typ_sch_schemas[i], true)) return st;
  }
  if (typ_sch_col) {
    if (long st = utl_col_reset(typ_sch_col)) return st;
  }
  typ_sch_publish();
  if (typ_sch_rel_col) {
    if (long st = utl_col_reset(typ_sch_rel_col)) return st;
  }
  typ_sch_publish_rels();
  if (typ_sch_ro_col) {
    if (long st = utl_col_reset(typ_sch_ro_col)) return st;
  }
  if (typ_sch_name_pool) {
    if (long st = utl_pl_reset(typ_sch_name_pool)) return st;
  }
  return 0;
}

// A debugging aid: outside debug mode every handle is accepted without a look. In debug mode the
// address must be that of a record in the published array.
long typ_sch_check(typ_sch_srec* schema) {
  if (!cmn_main_is_debug_mode()) return 0;
  for (long i = 0; i < typ_sch_num_schs; ++i)
    if (&typ_sch_schemas[i] == schema) return 0;
  return typ_alrt("typ_sch_check", TYP_BAD_HANDLE, reinterpret_cast<long>(schema));
}

// Like typ_sch_name_copy_or_empty, but the copy lives in the schema collection's pool and so
// shares the lifetime of the schema records.
static long pool_text(const char* text, char** out) {
  if (!text || !*text) {
    *out = typ_sch_empty_text;
    return 0;
  }
  return utl_col_alloc_string(typ_sch_col, text, out);
}

// Builds the record on the stack and inserts it last, so a definition that fails never shows up in
// the model. Duplicate names or type ids are not checked here; callers use the
// typ_sch_check_for_existing functions first.
long typ_sch_define(const char* name, long type_id, unsigned long flags, const char* subject,
                    const char* description, const char* sql, long nfields, long nrels,
                    typ_sch_srec** out) {
  if (!typ_sch_col) {
    std::printf("%s: TYP SCH init must be called first!\n", "typ_sch_define");
    return -1;
  }
  void* p = nullptr;
  if (long st = utl_col_alloc4(typ_sch_col, sizeof(typ_sch_iblk), nullptr, &p)) return st;
  auto* info = static_cast<typ_sch_iblk*>(p);
  // Cleared at once, since later code takes null pointers and zero counts in this block to mean
  // that a part does not exist.
  std::memset(info, 0, sizeof *info);
  typ_sch_srec rec{};
  rec.flags = flags | TYP_SCH_CONSTRUCT;
  rec.type_id = type_id;
  rec.info = info;
  if (name) {
    std::strncpy(info->name, name, TYP_NAME_MAX);
    // strncpy writes no terminator when the name fills the whole length, so it is set by hand.
    // Longer names are cut to TYP_NAME_MAX characters.
    info->name[TYP_NAME_MAX] = 0;
  }
  if (long st = pool_text(description, &rec.description)) return st;
  if (long st = pool_text(subject, &info->subject)) return st;
  if (long st = pool_text(sql, &info->sql)) return st;
  // -1 asks for the default of 10, and 0 or any other negative number becomes 1. So -1 gives 10, 0
  // gives 1, -5 gives 1 and 12 stays 12. Relations follow the same rule.
  long nf = nfields == -1 ? 10 : nfields == 0 ? 1 : nfields;
  if (nf < 1) nf = 1;
  long nr = nrels == -1 ? 10 : nrels == 0 ? 1 : nrels;
  if (nr < 1) nr = 1;
  if (long st = utl_col_make(kOwner, TYP_TY_FREC, nf, nf, 0, 0, &rec.fcol)) return st;
  // From here on each failure frees the collections made so far. The earlier returns need no such
  // step, as they had used only pool space.
  if (long st = utl_col_make(kOwner, TYP_TY_FREC, 2, 10, 0, 0, &info->special_col)) {
    utl_col_free(kOwner, rec.fcol);
    return st;
  }
  if (long st = utl_col_make(kOwner, TYP_TY_REL_INST, nr, nr, 0, 0, &rec.rcol)) {
    utl_col_free(kOwner, rec.fcol);
    utl_col_free(kOwner, info->special_col);
    return st;
  }
  void* stored = nullptr;
  if (long st = utl_col_insert(typ_sch_col, &rec, &stored)) {
    // The record never joined the model: what it made is freed here so that
    // a failed definition leaves nothing behind but pool space.
    utl_col_free(kOwner, rec.fcol);
    utl_col_free(kOwner, info->special_col);
    utl_col_free(kOwner, rec.rcol);
    return st;
  }
  typ_sch_publish();
  // The caller gets the stored record, not the local one, which ends with this call.
  if (out) *out = static_cast<typ_sch_srec*>(stored);
  return 0;
}

long typ_sch_define_obj(const char* name, long type_id, const char* subject, const char* description,
                        typ_sch_srec** out) {
  return typ_sch_define(name, type_id, TYP_SCH_OBJECT, subject, description, nullptr, -1, -1, out);
}

// Attributes of 0 fall back to TYP_SCH_OBJECT. Any other value replaces that flag instead of
// adding to it, so the caller must include it if wanted.
long typ_sch_define_obj_wattr(const char* name, long type_id, const char* subject,
                              const char* description, long nfields, long nrels,
                              unsigned long attributes, typ_sch_srec** out) {
  return typ_sch_define(name, type_id, attributes ? attributes : TYP_SCH_OBJECT, subject, description,
                        nullptr, nfields, nrels, out);
}

long typ_sch_define_object(const char* name, long type_id, const char* subject, const char* description,
                           long nfields, long nrels, typ_sch_srec** out) {
  return typ_sch_define(name, type_id, TYP_SCH_OBJECT, subject, description, nullptr, nfields, nrels,
                        out);
}

// Passes -1 for both counts, which typ_sch_define turns into room for 10 fields and 10 relations.
long typ_sch_define_subobj(const char* name, long type_id, const char* subject, const char* description,
                           typ_sch_srec** out) {
  return typ_sch_define(name, type_id, TYP_SCH_SUBOBJ, subject, description, nullptr, -1, -1, out);
}

// Every structure is a view, and non-empty SQL text marks it as an SQL view as well. Null and ""
// are treated alike.
static unsigned long struct_flags(const char* sql) {
  return sql && *sql ? (TYP_SCH_SQL_VIEW | TYP_SCH_VIEW) : TYP_SCH_VIEW;
}

long typ_sch_define_struct(const char* name, long type_id, const char* subject, const char* description,
                           const char* sql, typ_sch_srec** out) {
  return typ_sch_define(name, type_id, struct_flags(sql), subject, description, sql, -1, -1, out);
}

long typ_sch_define_structure(const char* name, long type_id, const char* subject,
                              const char* description, const char* sql, long nfields, long nrels,
                              typ_sch_srec** out) {
  return typ_sch_define(name, type_id, struct_flags(sql), subject, description, sql, nfields, nrels,
                        out);
}

// Returns 0 when the name is free and an alert status when it is taken. Case matters, and a null
// name matches nothing.
long typ_sch_check_for_existing(const char* name) {
  for (long i = 0; i < typ_sch_num_schs; ++i)
    if (name && std::strcmp(typ_sch_schemas[i].info->name, name) == 0)
      return typ_alrt("typ_sch_check_for_existing", TYP_NAME_EXISTS, name);
  return 0;
}

long typ_sch_check_for_existing_type(long type_id) {
  for (long i = 0; i < typ_sch_num_schs; ++i)
    if (typ_sch_schemas[i].type_id == type_id)
      return typ_alrt("typ_sch_check_for_existing_type", TYP_TYPE_EXISTS, type_id);
  return 0;
}

// Stores the pointer without copying it. On a view the word must be an alias block or null,
// because freeing the schema reads it as one.
long typ_sch_uptr_set(typ_sch_srec* s, void* word) {
  s->info->uptr = word;
  return 0;
}

long typ_sch_uptr_get(typ_sch_srec* s, void** word) {
  *word = s->info->uptr;
  return 0;
}

// Adds flags without clearing others. The mask has one bit more than that of typ_sch_set_changed:
// 0x6011 is 0x6010 plus 0x1.
long typ_sch_modify(typ_sch_srec* s) {
  s->flags |= 0x6011;
  return 0;
}

long typ_sch_set_changed(typ_sch_srec* s) {
  s->flags |= 0x6010;
  return 0;
}
