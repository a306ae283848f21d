// Look-ups of schema records by type id and name, and the record-level
// readers.
#include <cstring>

#include "core/cmn/cmn_typ.h"
#include "core/loc/loc_st.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_mem.h"
#include "schema/typ_fld.h"
#include "schema/typ_msg.h"
#include "schema/typ_sch.h"

// Answers look-ups by scanning the published array typ_sch_schemas from the front, so the first
// match wins. Results are pointers into that array, not copies, and must not be kept across an
// insertion or a free. typ_sch_find_handle uses the name only when the id is -1, and an unmatched
// id or name gives status 0 with a null record; find_or_alert turns that into an alert for the
// field and relation readers. The converters between names and ids scan the array themselves and
// return 0 even when no type matches, so their callers must look at the outputs.
long typ_sch_find_handle(long type_id, const char* name, typ_sch_srec** out) {
  *out = nullptr;
  if (type_id != -1) {
    for (long i = 0; i < typ_sch_num_schs; ++i)
      if (typ_sch_schemas[i].type_id == type_id) {
        *out = &typ_sch_schemas[i];
        return 0;
      }
    return 0;
  }
  if (!name || !*name) return typ_alrt("typ_sch_find_handle", TYP_NO_TYPE, type_id, "<null>");
  for (long i = 0; i < typ_sch_num_schs; ++i)
    if (std::strcmp(typ_sch_schemas[i].info->name, name) == 0) {
      *out = &typ_sch_schemas[i];
      return 0;
    }
  return 0;
}

// When neither an id nor a name is given, typ_sch_find_handle has already raised the alert, and
// its status is passed on without raising a second one.
static long find_or_alert(const char* proc, long type_id, const char* name, typ_sch_srec** out) {
  if (long st = typ_sch_find_handle(type_id, name, out)) return st;
  if (!*out) return typ_alrt(proc, TYP_NO_TYPE, type_id, name && *name ? name : "<null>");
  return 0;
}

long typ_sch_find_finfo(long type_id, const char* name, typ_sch_srec** out, long* nfields,
                        typ_sch_frec** fields) {
  typ_sch_srec* s = nullptr;
  if (long st = find_or_alert("typ_sch_find_finfo", type_id, name, &s)) return st;
  if (out) *out = s;
  return typ_sch_get_finfo(s, nfields, fields);
}

long typ_sch_find_rinfo(long type_id, const char* name, typ_sch_srec** out, long* nrels,
                        typ_sch_rel_inst** rels) {
  typ_sch_srec* s = nullptr;
  if (long st = find_or_alert("typ_sch_find_rinfo", type_id, name, &s)) return st;
  if (out) *out = s;
  return typ_sch_get_rinfo(s, nrels, rels);
}

long typ_sch_get_finfo(typ_sch_srec* s, long* nfields, typ_sch_frec** fields) {
  if (nfields) *nfields = s->nfields;
  if (fields) *fields = s->fields;
  return 0;
}

long typ_sch_get_rinfo(typ_sch_srec* s, long* nrels, typ_sch_rel_inst** rels) {
  if (nrels) *nrels = s->nrels;
  if (rels) *rels = s->rels;
  return 0;
}

long typ_sch_info(typ_sch_srec* s, long* type_id, typ_sch_iblk** info, long* size, long* is_object,
                  long* nfields, typ_sch_frec** fields, long* entry_word) {
  if (type_id) *type_id = s->type_id;
  if (info) *info = s->info;
  if (is_object) *is_object = (s->flags & TYP_SCH_OBJECT) ? 1 : 0;
  if (nfields) *nfields = s->nfields;
  if (fields) *fields = s->fields;
  // Size and entry word are not taken from the schema record but from cmn_typ_info, which is asked
  // only if one of them is wanted. If it fails, the outputs above have already been written.
  if (size || entry_word) {
    if (long st = cmn_typ_info(s->type_id, entry_word, nullptr, nullptr, size, nullptr, nullptr, nullptr,
                               nullptr))
      return st;
  }
  return 0;
}

// Allocates an array of record pointers, covering the whole model when type_ids is null. With a
// list, slot i belongs to id i and is null for an unknown id, while *count holds the number of
// hits: ids 10, 99 and 12 with 99 unknown give three slots and a count of 2.
long typ_sch_get(utl_ty_col* type_ids, long* count, typ_sch_srec*** array) {
  long n = typ_sch_num_schs;
  long nids = 0;
  if (type_ids) {
    if (long st = utl_col_num(type_ids, &nids)) return st;
    n = nids;
  }
  *count = 0;
  *array = nullptr;
  if (n == 0) return 0;
  const long tid = CMN_TYP_VOID_P;
  const long bytes = n * static_cast<long>(sizeof(typ_sch_srec*));
  void* block = nullptr;
  if (long st = utl_mem_alloc("typ_sch_get", 1, &tid, &bytes, &block)) return st;
  auto** out = static_cast<typ_sch_srec**>(block);
  if (!type_ids) {
    for (long i = 0; i < n; ++i) out[i] = &typ_sch_schemas[i];
    *count = n;
  } else {
    long found = 0;
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      utl_col_ith(type_ids, i, &e);
      out[i] = nullptr;
      if (!e) continue;
      typ_sch_find_handle(*static_cast<long*>(e), nullptr, &out[i]);
      if (out[i]) ++found;
    }
    *count = found;
  }
  *array = out;
  return 0;
}

using name_cmp = int (*)(const char*, const char*);

// Names equal but for case have the same length (the comparison folds byte
// by byte): other lengths are passed over without folding.
static bool same_name(const char* a, const char* b, size_t b_length, bool ci) {
  if (!ci) return std::strcmp(a, b) == 0;
  return std::strlen(a) == b_length && loc_st_strcmpi(a, b) == 0;
}

// Writes only what it finds: on a miss *type_id and *field_id keep their old values, so a caller
// presets them, for instance to -1, to notice it. The type can match while the field does not.
static long name_to_id(const char* type_name, const char* field_name, long* type_id, long* field_id,
                       bool ci) {
  if (!type_name) return 0;
  const size_t type_length = std::strlen(type_name);
  const size_t field_length = field_name ? std::strlen(field_name) : 0;
  for (long i = 0; i < typ_sch_num_schs; ++i) {
    typ_sch_srec* s = &typ_sch_schemas[i];
    if (!same_name(s->info->name, type_name, type_length, ci)) continue;
    *type_id = s->type_id;
    if (field_name && s->nfields > 0) {
      for (long f = 0; f < s->nfields; ++f) {
        const char* fn = s->fields[f].name ? s->fields[f].name : "";
        bool fs = same_name(fn, field_name, field_length, ci);
        if (fs) {
          if (field_id) *field_id = s->fields[f].spec_id;
          break;
        }
      }
    }
    return 0;
  }
  return 0;
}

long typ_sch_name_to_id(const char* type_name, const char* field_name, long* type_id, long* field_id) {
  return name_to_id(type_name, field_name, type_id, field_id, false);
}

long typ_sch_name_to_id_i(const char* type_name, const char* field_name, long* type_id,
                          long* field_id) {
  return name_to_id(type_name, field_name, type_id, field_id, true);
}

long typ_sch_id_to_name(long type_id, long field_id, const char** type_name, const char** field_name) {
  *type_name = nullptr;
  // With field_id -1 the caller's *field_name is left as it was, so only the type name may be read
  // afterwards.
  if (field_id != -1 && field_name) *field_name = nullptr;
  typ_sch_srec* s = nullptr;
  for (long i = 0; i < typ_sch_num_schs; ++i)
    if (typ_sch_schemas[i].type_id == type_id) {
      s = &typ_sch_schemas[i];
      break;
    }
  if (!s) return 0;
  *type_name = s->info->name;
  if (field_id == -1 || !field_name) return 0;
  long index = -1;
  // field_id is not compared directly: typ_sch_map first translates it for this schema, and the
  // result is what spec_id has to equal.
  if (long st = typ_sch_map(s, field_id, &index)) return st;
  for (long f = 0; f < s->nfields; ++f)
    if (s->fields[f].spec_id == index) {
      *field_name = s->fields[f].name;
      break;
    }
  return 0;
}

long typ_sch_get_field_info(long type_id, const char* field_name, long* index, long* data_type) {
  typ_sch_srec* s = nullptr;
  if (long st = find_or_alert("typ_sch_get_field_info", type_id, nullptr, &s)) return st;
  for (long f = 0; f < s->nfields; ++f)
    if (s->fields[f].name && field_name && loc_st_strcmp(s->fields[f].name, field_name) == 0) {
      // This is the position in s->fields, unlike name_to_id, which reports the spec_id.
      if (index) *index = f;
      if (data_type) *data_type = s->fields[f].data_type;
      return 0;
    }
  return typ_alrt("typ_sch_get_field_info", TYP_NO_FIELD, field_name ? field_name : "",
                  cmn_typ_name(type_id) ? cmn_typ_name(type_id) : "");
}

long typ_sch_get_all_finfo(long type_id, long* count, void** fields) {
  typ_sch_frec* f = nullptr;
  long st = typ_sch_find_finfo(type_id, nullptr, nullptr, count, &f);
  // f is still null if the look-up failed, so *fields is set in that case too, whereas *count is
  // not.
  if (fields) *fields = f;
  return st;
}
