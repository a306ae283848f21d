// Local objects: the database operations, the ordering by ids, printing,
// copying and comparing.
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_obj.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_trn.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/cmn/cmn_typ.h"
#include "core/loc/loc_st.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_sch.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_fld.h"
#include "store/dbs_ids.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"
#include "store/dbs_obj_int.h"

namespace {

// Writes the number into the object-id field when the schema has one.
void set_id_field(dbs_ty_lobj* o, const obj_id& id) {
  // The index stays -1 when the look-up leaves it alone, and then nothing is written. The slot is
  // written directly, so the field's dirty byte does not change.
  long index = -1;
  typ_ty_find_spec_id(o->schema->info ? o->schema->info->fmap : nullptr, 3, &index);
  if (index >= 0) o->slots[index].l = id.num;
}

// Inserts the object under the given id. With wrap it runs in a transaction begun and committed
// here; without it no transaction is begun or ended, so that stays with the caller. The id is
// written into the object first, so the adapter sees object and id agree, and it stays there when
// the insert fails.
long insert(KAdpConnId* con, obj_id* id, dbs_ty_lobj* o, bool wrap) {
  if (wrap) {
    if (long st = adp_trn_begin(con)) return st;
  }
  set_id_field(o, *id);
  if (long st = adp_obj_create(con, id, o)) {
    // The transaction begun here does not outlive the failed insert.
    if (wrap) adp_trn_rollback(con);
    // The insert's own status is returned; the result of the rollback is dropped so that it cannot
    // hide the cause.
    return st;
  }
  if (wrap) {
    if (long st = adp_trn_commit(con)) return st;
  }
  // Set only once the insert, and with wrap the commit too, has succeeded, so a failed create
  // leaves the flag as it was.
  o->flags |= DBS_OBJ_PERM;
  return 0;
}

}  // namespace

// The id is drawn before insert begins its transaction. *out is written only on success, and a
// caller that does not need the id may pass null.
long dbs_obj_create(KAdpConnId* con, dbs_ty_lobj* o, obj_id* out) {
  if (!o) return dbs_alrt("dbs_obj_create", DBS_NULL_OBJECT);
  if (long st = dbs_obj_chk_lobj(o)) return st;
  obj_id id{};
  if (long st = dbs_obj_id_create(con, o, &id)) return st;
  if (long st = insert(con, &id, o, true)) return st;
  if (out) *out = id;
  return 0;
}

long dbs_obj_create_with_id(KAdpConnId* con, obj_id* id, dbs_ty_lobj* o, char wrap) {
  if (!o) return dbs_alrt("dbs_obj_create_with_id", DBS_NULL_OBJECT);
  if (long st = dbs_obj_chk_lobj(o)) return st;
  // Only the value 1 asks for a transaction; any other value inserts without one.
  return insert(con, id, o, wrap == 1);
}

// Stores a sub-object under its parent. Slots 0 to 2 are written by position: its own number, the
// parent's number, the parent's type. No transaction is begun here.
long dbs_obj_create_subobject(KAdpConnId* con, obj_id* parent, dbs_ty_lobj* o) {
  if (!o) return dbs_alrt("dbs_obj_create_subobject", DBS_NULL_OBJECT);
  if (long st = dbs_obj_chk_lobj(o)) return st;
  // Slots 0, 1 and 2 are written below, so a schema with fewer than three fields would be written
  // past its end.
  if (o->schema->nfields < 3) return dbs_alrt("dbs_obj_create_subobject", DBS_BAD_LOBJ, reinterpret_cast<long>(o));
  o->slots[1].l = parent->num;
  o->slots[2].l = parent->type;
  long sub = 0;
  if (long st = adp_obj_subnumber(con, &sub)) return st;
  o->slots[0].l = sub;
  obj_id id{};
  // Must follow the write of slot 0, since the id is taken from the object and has to carry the
  // new number.
  dbs_obj_oid_get(o, &id);
  if (long st = adp_obj_create(con, &id, o)) return st;
  o->flags |= DBS_OBJ_PERM;
  return 0;
}

// Reads one object. When *object is null an object of the id's type is made and handed to the
// caller; otherwise the read fills the object passed in.
long dbs_obj_get(KAdpConnId* con, obj_id* id, long option, dbs_ty_lobj** object) {
  // The mask keeps the low 17 bits of the type: 0x20005 becomes 5.
  long type = id->type & DBS_OID_TYPE_MASK;
  if (long st = dbs_obj_chk_type(type)) return st;
  bool made = false;
  if (!*object) {
    if (long st = dbs_obj_make(nullptr, type, object)) return st;
    made = true;
  }
  if (long st = adp_obj_get(con, type, id->num, option, *object)) {
    // Only an object made here is freed, and the pointer is cleared so that the caller holds no
    // freed address. An object the caller brought stays the caller's on failure.
    if (made) {
      dbs_obj_free_local("dbs_obj_get", *object);
      *object = nullptr;
    }
    return st;
  }
  (*object)->flags |= DBS_OBJ_PERM;
  return 0;
}

long dbs_obj_put(KAdpConnId* con, dbs_ty_lobj* o) { return dbs_obj_put_options(con, o, 0); }

long dbs_obj_incr_field(KAdpConnId* con, long type_id, const char* key, const char* key_column, long number,
                        const char* field, long* out) {
  return adp_obj_incr_field(con, type_id, key, key_column, number, field, out);
}

long dbs_obj_not_unique_fields(long* type_id, const char** fields) {
  return adp_obj_not_unique_fields(type_id, fields);
}

long dbs_obj_get_multi_fk_cols_sql() { return adp_obj_get_multi_fk_cols_sql(); }

long dbs_obj_put_options(KAdpConnId* con, dbs_ty_lobj* o, long options) {
  if (!o) return dbs_alrt("dbs_obj_put_options", DBS_NULL_OBJECT);
  if (long st = dbs_obj_chk_lobj(o)) return st;
  return adp_obj_put_options(con, o, options);
}

namespace {
long delete_it(KAdpConnId* con, obj_id* id, long force) {
  // The check sees the masked type, while the adapter gets the id as it was passed, with any
  // higher type bits still in it.
  if (long st = adp_obj_valid_number(id->type & DBS_OID_TYPE_MASK, 0)) return st;
  return adp_obj_delete(con, id, force);
}
}  // namespace

long dbs_obj_delete(KAdpConnId* con, obj_id* id) { return delete_it(con, id, 0); }
long dbs_obj_delete_force(KAdpConnId* con, obj_id* id) { return delete_it(con, id, 1); }

long dbs_obj_exist(KAdpConnId* con, obj_id* id, char* out) {
  long type = id->type & DBS_OID_TYPE_MASK;
  if (long st = dbs_obj_chk_type(type)) return st;
  return adp_obj_exist(con, type, id->num, 0, out);
}

long dbs_obj_exist_many(KAdpConnId* con, long type_id, const long* numbers, long count, char* found) {
  if (long st = dbs_obj_chk_type(type_id)) return st;
  return adp_obj_exist_many(con, type_id, numbers, count, found);
}

// Puts objects in the order of ids first..last by swapping in place. Positions before pos are
// settled, so the search starts at pos. Ids 7, 9, 8 with objects 8, 7: 7 is swapped to the front,
// 9 is missing and gets a null at position 1, and 8 has moved to position 2, where it belongs.
// Only numbers are compared, not types. An id listed twice needs two objects; with one, the second
// place gets a null.
long dbs_obj_order_by_id(utl_ty_col* ids, long first, long last, utl_ty_col* objects) {
  for (long i = first; i <= last; ++i) {
    long pos = i - first;
    void* e = nullptr;
    if (utl_col_ith(ids, i, &e) != 0 || !e) return dbs_alrt("dbs_obj_order_by_id", DBS_BAD_ID_COL, reinterpret_cast<long>(ids));
    const auto* want = static_cast<const obj_id*>(e);
    long n = 0;
    utl_col_num(objects, &n);
    long found = -1;
    for (long j = pos; j < n && found < 0; ++j) {
      void* oe = nullptr;
      utl_col_ith(objects, j, &oe);
      auto* o = *static_cast<dbs_ty_lobj**>(oe);
      if (o && dbs_obj_id_field(o) == want->num) found = j;
    }
    if (found < 0) {
      // The null keeps positions in step with the ids: the object at position k answers id first +
      // k.
      dbs_ty_lobj* none = nullptr;
      if (long st = utl_col_insert_expand(objects, &none, pos, nullptr)) return st;
    } else if (found != pos) {
      if (long st = utl_col_swap(objects, pos, found)) return st;
    }
  }
  // Each id has filled one position by now, so whatever lies beyond want matched no id. These
  // objects are freed and popped from the end, which leaves the settled positions alone.
  long want = last - first + 1, n = 0;
  utl_col_num(objects, &n);
  while (n > want) {
    void* oe = nullptr;
    utl_col_ith(objects, n - 1, &oe);
    dbs_obj_free_local("dbs_obj_order_by_id", *static_cast<dbs_ty_lobj**>(oe));
    utl_col_pop(objects);
    --n;
  }
  return 0;
}

long dbs_obj_print(dbs_ty_lobj* o, long options, FILE* stream) {
  if (!o) return dbs_alrt("dbs_obj_print", DBS_NULL_OBJECT);
  FILE* out = stream ? stream : stdout;
  // Bit 1 of options selects the predefined fields and bit 2 the user-defined ones; 3 prints both,
  // and 0 prints only the closing newline.
  unsigned long mask = ((options & 1) ? TYP_FLD_PREDEFINED : 0) | ((options & 2) ? TYP_FLD_USER : 0);
  for (long i = 0; i < o->schema->nfields; ++i) {
    const typ_sch_frec& f = o->schema->fields[i];
    if (!(f.flags & mask)) continue;
    std::fprintf(out, " %s (%s)", f.name, (o->dirty[i] & 1) ? "DIRTY" : "CLEAN");
    cmn_typ_print_val(out, 2, dbs_fld_element(o, i), f.data_type, 0);
  }
  std::fputs("\n", out);
  return 0;
}

long dbs_obj_oid_print_val(FILE* stream, long indent, const void* e, long type_id, long) {
  FILE* out = stream ? stream : stdout;
  const auto* id = static_cast<const obj_id*>(e);
  int ind = static_cast<int>(indent);
  if (type_id < 812) {
    // Width and precision applied to an empty text give exactly ind spaces.
    std::fprintf(out, "%*.*sOBJECT TYPE = %ld\n", ind, ind, "", id->type);
    std::fprintf(out, "%*.*sLONG INTEGER = %ld (0x%lx)\n", ind, ind, "", id->num, static_cast<unsigned long>(id->num));
  } else {
    std::fprintf(out, "%*.*sINVALID DATA TYPE %ld = %ld\n", ind, ind, "", type_id, id->num);
  }
  return 0;
}

namespace {

// Copies every predefined and user-defined field, then flags and dirty bytes.
long copy_fields(dbs_ty_lobj* from, dbs_ty_lobj* to) {
  for (long i = 0; i < from->schema->nfields; ++i) {
    const typ_sch_frec& f = from->schema->fields[i];
    if (!(f.flags & (TYP_FLD_PREDEFINED | TYP_FLD_USER))) continue;
    // The raw slot word: the value itself or the pointer to it, depending on the field. Its
    // address goes to the setter, which therefore works on a copy of the slot.
    long word = from->slots[i].l;
    long flags = f.data_type == CMN_TYP_CHAR_P && !(f.flags & TYP_FLD_INTEGER) ? 16 : 1;
    if (long st = dbs_fld_set_it(to, i, &word, flags)) return st;
  }
  to->flags = from->flags;
  // Comes after the field loop so that the destination ends with the source's marks, whatever
  // setting the fields did to them.
  std::memcpy(to->dirty, from->dirty, static_cast<size_t>(from->schema->nfields));
  return 0;
}

}  // namespace

// The copy takes over the source's flag word as well, so a copy of an object marked DBS_OBJ_PERM
// carries that mark though nothing was stored for it. On a failed copy the new object is freed and
// *out is null.
long dbs_obj_copy(dbs_ty_lobj* from, dbs_ty_lobj** out) {
  if (!from) return dbs_alrt("dbs_obj_copy", DBS_NULL_OBJECT);
  long type = from->schema->type_id;
  if (long st = dbs_obj_make(nullptr, type, out)) {
    std::printf("%s: cannot make object of type %ld\n", "dbs_obj_copy", type);
    return st;
  }
  if (long st = copy_fields(from, *out)) {
    std::printf("%s: cannot copy fields of object of type %ld\n", "dbs_obj_copy", type);
    dbs_obj_free_local("dbs_obj_copy", *out);
    *out = nullptr;
    return st;
  }
  return 0;
}

// Copies into an object the caller already has, which must be of the same type. A type mismatch is
// printed and returned as 1, with no alert raised. When a field fails, the fields before it have
// already been overwritten.
long dbs_obj_copy_no_make(dbs_ty_lobj* from, dbs_ty_lobj* to) {
  if (!from || !to) return dbs_alrt("dbs_obj_copy_no_make", DBS_NULL_OBJECT);
  if (from->schema->type_id != to->schema->type_id) {
    std::printf("%s: From-object type %ld and to-object type %ld are not the same.\n", "dbs_obj_copy_no_make",
                from->schema->type_id, to->schema->type_id);
    return 1;
  }
  if (long st = copy_fields(from, to)) {
    std::printf("%s: cannot copy fields of object of type %ld\n", "dbs_obj_copy_no_make", from->schema->type_id);
    return st;
  }
  return 0;
}

// The answer is in *same; the return value only tells whether the comparison could be made. *same
// stays 0 until each compared field has matched, so objects of different types give status 0 and
// *same 0.
long dbs_obj_compare_objs(dbs_ty_lobj* a, dbs_ty_lobj* b, long options, char* same) {
  if (!a || !b) return dbs_alrt("dbs_obj_compare_objs", DBS_NULL_OBJECT);
  *same = 0;
  if (a->schema->type_id != b->schema->type_id || a->schema->nfields != b->schema->nfields) return 0;
  for (long i = 0; i < a->schema->nfields; ++i) {
    const typ_sch_frec& f = a->schema->fields[i];
    if (!(f.flags & (TYP_FLD_PREDEFINED | TYP_FLD_USER))) continue;
    // Option bit 1 narrows the comparison to fields dirty in both objects. A field dirty in only
    // one is passed over even if the values differ, and with no field dirty in both the objects
    // count as the same.
    if ((options & 1) && !((a->dirty[i] & 1) && (b->dirty[i] & 1))) continue;
    // These fields are left out, so two objects that differ only in them compare as the same.
    if (f.gen_id == 46 || loc_st_strcmpi(f.name, "dev") == 0) continue;
    long r = 0;
    if (long st = cmn_typ_valcomp(f.data_type, dbs_fld_element(a, i), dbs_fld_element(b, i), &r)) return st;
    if (r != 0) return 0;
  }
  *same = 1;
  return 0;
}


namespace {

// Makes objects of the type until the collection holds as many as there
// are ids, then reads them column-wise.
long get_col(KAdpConnId* con, long type, utl_ty_col* ids, long option, utl_ty_col* objects, long flag) {
  long n = 0, have = 0;
  utl_col_num(ids, &n);
  if (n == 0) return 0;
  utl_col_num(objects, &have);
  // Objects already in the collection are reused: with 5 ids and 2 objects, 3 are made. Those
  // pushed before a failure stay in the collection, for the caller to free.
  for (; have < n; ++have) {
    dbs_ty_lobj* o = nullptr;
    if (long st = dbs_obj_make(nullptr, type, &o)) return st;
    if (long st = utl_col_push(objects, &o, nullptr)) {
      // The failed push left the object outside the collection, so nothing else would free it.
      dbs_obj_free_local("dbs_obj_get_col", o);
      return st;
    }
  }
  return adp_obj_get_col(con, type, ids, n, option, objects, flag);
}

}  // namespace

long dbs_obj_get_col(KAdpConnId* con, utl_ty_col* ids, long option, utl_ty_col* objects) {
  long n = 0;
  utl_col_num(ids, &n);
  if (n == 0) return 0;
  void* e = nullptr;
  utl_col_ith(ids, 0, &e);
  // The first id decides the type for the whole read, so the ids must all be of one type.
  return get_col(con, static_cast<obj_id*>(e)->type & DBS_OID_TYPE_MASK, ids, option, objects, 0);
}

long dbs_obj_get_col_special(KAdpConnId* con, long type_id, utl_ty_col* ids, long option, utl_ty_col* objects) {
  return get_col(con, type_id, ids, option, objects, 1);
}

long dbs_obj_put_col(KAdpConnId* con, utl_ty_col* objects) { return adp_obj_put_col(con, objects); }

// Deletes the row first and frees the local object only after that succeeded; on an error the
// object is still there for the caller.
long dbs_obj_free_remote(KAdpConnId* con, void* pool, dbs_ty_lobj* o) {
  if (!o) return 0;
  obj_id id{};
  if (long st = dbs_obj_oid_get(o, &id)) return st;
  if (long st = dbs_obj_delete(con, &id)) return st;
  (void)pool;
  return dbs_obj_free_local("dbs_obj_free_remote", o);
}

// Deletes and frees one by one, then frees the collection. The first error ends the run: rows
// deleted before it have had their objects freed, and the collection with the remaining objects is
// still the caller's. Null entries are skipped.
long dbs_obj_free_remote_col(KAdpConnId* con, void* pool, utl_ty_col* objects) {
  if (!objects) return 0;
  long n = 0;
  utl_col_num(objects, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(objects, i, &e);
    auto* o = *static_cast<dbs_ty_lobj**>(e);
    if (!o) continue;
    obj_id id{};
    if (long st = dbs_obj_oid_get(o, &id)) return st;
    if (long st = dbs_obj_delete(con, &id)) return st;
    *static_cast<dbs_ty_lobj**>(e) = nullptr;
    // The entry was set to null before this free, so if a later delete fails the collection holds
    // no freed address, and a second call passes over the entry.
    dbs_obj_free_local("dbs_obj_free_remote_col", o);
  }
  (void)pool;
  return utl_col_free("dbs_obj_free_remote_col", objects);
}

// Writes the object's type name and then one line per predefined or user-defined field, indented
// two further, into a new string that the caller owns.
long dbs_obj_dump_estr(dbs_ty_lobj* o, long, long indent, utl_ty_estr** out) {
  if (!o) return dbs_alrt("dbs_obj_dump_estr", DBS_NULL_OBJECT);
  if (long st = utl_estr_create("dbs_obj_dump_estr", "", 256, 256, out)) return st;
  int ind = static_cast<int>(indent);
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line, "%*.*s%s object:%s", ind, ind, "", o->schema->info->name, "\n");
  text += line;
  for (long i = 0; i < o->schema->nfields; ++i) {
    const typ_sch_frec& f = o->schema->fields[i];
    if (!(f.flags & (TYP_FLD_PREDEFINED | TYP_FLD_USER))) continue;
    // The fixed buffer cuts off an overlong name; the value is appended straight to the text, so
    // its length is not bound by the buffer.
    std::snprintf(line, sizeof line, "%*.*s%s ", ind + 2, ind + 2, "", f.name);
    text += line;
    const char* v = cmn_typ_val(dbs_fld_cell(o, i), f.data_type, 0);
    text += v ? v : "";
    text += "\n";
  }
  return utl_estr_append(*out, text.c_str());
}

long dbs_obj_name_to_id(const char* type_name, const char* field_name, long* type_id, long* field_id, void*) {
  return typ_sch_name_to_id(type_name, field_name, type_id, field_id);
}

long dbs_obj_get_from_buf(KAdpConnId*, void* batch, long type_id, void* constructor, utl_ty_col* objects) {
  return adp_obj_get_from_buf(batch, type_id, constructor, objects);
}

// The type id is not used; the numbers are read from the batch alone.
long dbs_obj_get_id_from_buf(KAdpConnId*, void* batch, long, utl_ty_col* ids) {
  return adp_qry_get_id_from_buf(batch, -1, ids);
}
