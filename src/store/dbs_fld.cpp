// Field values: the writer, the readers, dirty marks and comparisons.
#include "store/dbs_fld.h"

#include <cstring>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_main.h"
#include "adapter/adp_sch_load.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_val.h"
#include "core/loc/loc_st.h"
#include "core/utl/utl_pl.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"
#include "store/dbs_obj_int.h"

namespace {

// A specific field id that is the field's position needs no map look-up.
bool is_position(const typ_sch_srec* s, long id) { return !(id & TYP_GENERIC) && id >= 0 && id < s->nfields; }

bool is_unlimited(long db_type) { return db_type == 8 || db_type == 10; }

// A text's length limit, or -1 for none.
long text_limit(const typ_sch_frec& f, long flags) {
  // The flag wins over the column's own limit; dbs_fld_set_it sets it for objects of views.
  if (flags & DBS_FLD_NO_CHECK) return -1;
  return is_unlimited(f.db_type) ? DBS_FLD_UNLIMITED : f.array_size;
}

// The box comes from the object's pool at the first write and is filled again by later ones, so a
// pointer handed out earlier by dbs_fld_get sees the new value. The size must stay the same for a
// field, since an existing box is not enlarged.
long copy_box(dbs_ty_lobj* o, dbs_ty_slot& slot, const void* from, long size) {
  if (!slot.p && utl_pl_alloc4(o->pool, size, &slot.p) != 0) return cmn_alrt_push_no_memory(size, "dbs_fld_set_it");
  // Copying a field onto itself brings the box's own address, and memcpy must not be given
  // overlapping blocks.
  if (slot.p != from) std::memcpy(slot.p, from, static_cast<size_t>(size));
  return 0;
}

// The characters of a refused text that its alert shows.
constexpr long kShownChars = 20;

constexpr long kUtf8CodePage = 65001;

// The bytes of the UTF-8 character that starts at text: a lead byte and
// the continuation bytes after it.
long utf8_char_length_at(const char* text) {
  // Counts at least the first byte, whatever it is. The terminator is no continuation byte, so the
  // loop cannot run past the end of the text: the bytes C3 A9 give 2.
  long n = 1;
  while ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// A text column holds its length in characters: the characters of the len
// bytes of text in the code page the connection's texts cross in (a host in
// the C locale still writes UTF-8 to a UTF-8 connection), else the client's;
// *head is the byte length of its first `limit` characters (all of it when
// it has no more).
long text_chars(const char* text, long len, long limit, long* head) {
  const bool utf8 = adp_main_conn_codepage() == kUtf8CodePage;
  long chars = 0;
  *head = len;
  for (long pos = 0; pos < len; ++chars) {
    // Noted before character number `limit` is counted, so the cut falls between two characters.
    // For "aéb" in UTF-8 (4 bytes) and limit 2, head becomes 3 and the count goes on to 3, which
    // tells the caller that the text is too long.
    if (chars == limit) *head = pos;
    long n = utf8 ? utf8_char_length_at(text + pos) : loc_st_char_length_at(text + pos);
    // A multi-byte character broken off at the end counts as one, and pos never passes len.
    pos += n < len - pos ? n : len - pos;
  }
  return chars;
}

// Stores a private copy of the text, cut or refused when it has more characters than the column
// takes. The slot is changed last, so a refusal or a failed allocation leaves the old text in
// place.
long set_text(dbs_ty_lobj* o, const typ_sch_frec& f, dbs_ty_slot& slot, const char* text, long flags) {
  if (!text) text = "";
  long len = static_cast<long>(std::strlen(text));
  long limit = text_limit(f, flags);
  long head = len;
  // A text of no more bytes than the limit has no more characters either.
  if (limit >= 0 && len > limit && text_chars(text, len, limit, &head) > limit) {
    if (!(flags & DBS_FLD_CUT)) {
      // The alert shows whole characters only, at most kShownChars of them; a shorter text is
      // shown in full.
      long shown = len;
      text_chars(text, len, kShownChars, &shown);
      std::string first(text, static_cast<size_t>(shown));
      return dbs_alrt("dbs_fld_set_it", DBS_TOO_LONG, first.c_str(), f.name, o->schema->info->name);
    }
    len = head;
  }
  // Each write takes a new block and does not release the old one here. That also lets the given
  // text be the field's present one.
  void* block = nullptr;
  if (long st = utl_pl_alloc(o->pool, len + 1, &block)) return st;
  std::memcpy(block, text, static_cast<size_t>(len));
  // A cut text has no terminator at its new end, so it is set by hand.
  static_cast<char*>(block)[len] = '\0';
  slot.p = block;
  return 0;
}

// Whether a decimal's text is a number the store keeps: an optional "-",
// digits with at most one point among or before them, or the empty text of
// a value not given. Anything else (a group separator, a second point, a
// letter, a blank) is no number, whatever the decimal's scale.
bool dec_text_is_number(const char* text) {
  // "-.5" and "5." pass, while "-" and "." fail at the end for want of a digit; a leading "+"
  // fails in the loop.
  const char* p = text;
  if (*p == '\0') return true;
  if (*p == '-') ++p;
  long digits = 0;
  bool point = false;
  for (; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') {
      ++digits;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

}  // namespace

// Rounds the text in place to the decimal's own scale: "1.238" with scale 2 comes to 1.24. A null
// value or a negative scale is left alone.
void dbs_dec_round(void* value) {
  auto* d = static_cast<cmn_ty_decimal*>(value);
  if (d && d->scale >= 0) cmn_round(d->text, d->scale);
}

// The form cmn_typ_valcomp is given: the address of the slot for integers and type 512, but for
// boxed values and texts the pointer held in the slot, which is null when nothing was stored.
const void* dbs_fld_element(const dbs_ty_lobj* o, long i) {
  const typ_sch_frec& f = o->schema->fields[i];
  if (f.flags & TYP_FLD_INTEGER) return &o->slots[i].l;
  if (f.data_type == 512) return &o->slots[i].l;
  return o->slots[i].p;
}

// Differs from dbs_fld_element for texts and decimals. The address lies within the object's
// storage, so a write through it sets no dirty mark.
void* dbs_fld_cell(dbs_ty_lobj* o, long i) {
  const typ_sch_frec& f = o->schema->fields[i];
  if (f.flags & TYP_FLD_INTEGER || f.data_type == 512) return &o->slots[i].l;
  // Texts and decimals: the address of the pointer to the value.
  if (f.data_type == 516 || f.data_type == 766) return &o->slots[i].p;
  return o->slots[i].p;
}

// All the setters here end in this function. The value is passed by address: for an integer field
// the address of a long, for the others the address of a pointer to the value. Values are copied
// into the object, and the field is marked dirty only when that succeeded.
long dbs_fld_set_it(dbs_ty_lobj* o, long field_id, const void* value, long flags) {
  static const char* const kProc = "dbs_fld_set_it";
  if (!o || !value) return dbs_alrt(kProc, DBS_NULL_OBJECT);
  typ_sch_srec* s = o->schema;
  // Texts in objects of a view are stored at any length.
  if (s->flags & TYP_SCH_VIEW) flags |= DBS_FLD_NO_CHECK;
  long index = field_id;
  if (!is_position(s, field_id))
    if (long st = typ_sch_map(s, field_id, &index)) return st;
  const typ_sch_frec& f = s->fields[index];
  // A field with generic id 3 is written only by callers that ask for it with DBS_FLD_OID_OK; the
  // test stands before any change to the slot.
  if (f.gen_id == 3 && !(flags & DBS_FLD_OID_OK)) return dbs_alrt(kProc, DBS_OID_FIELD, reinterpret_cast<long>(o));
  dbs_ty_slot& slot = o->slots[index];
  long st = 0;
  if (f.flags & TYP_FLD_INTEGER) {
    slot.l = *static_cast<const long*>(value);
  } else {
    // One step further than for integers: value points at the caller's pointer, and that pointer
    // leads to the data.
    const void* v = *static_cast<void* const*>(value);
    // A boxed value must be given; a null text is written as the empty text.
    if (!v && f.data_type != CMN_TYP_CHAR_P) return dbs_alrt(kProc, DBS_NULL_OBJECT);
    switch (f.data_type) {
      case 609: st = copy_box(o, slot, v, sizeof(clktime)); break;
      case 766: {
        // A text that is no number is refused before it reaches the box;
        // a number is rounded in its box: the caller's value stays as given.
        const auto* d = static_cast<const cmn_ty_decimal*>(v);
        // The terminator is looked for first because dec_text_is_number reads up to it and would
        // otherwise run out of the record.
        if (std::memchr(d->text, '\0', sizeof d->text) == nullptr || !dec_text_is_number(d->text)) {
          const long rc = cmn_alrt_push(nullptr, kProc, CMN_DEC_NOT_A_NUMBER, 1,
                                        std::string(d->text, strnlen(d->text, sizeof d->text)).c_str());
          // Pushing the alert may itself return 0, and a refused number must not look like
          // success.
          return rc != 0 ? rc : CMN_DEC_NOT_A_NUMBER;
        }
        st = copy_box(o, slot, v, sizeof(cmn_ty_decimal));
        if (st == 0) dbs_dec_round(slot.p);
        break;
      }
      case 514: st = copy_box(o, slot, v, sizeof(float)); break;
      // Both types are stored as a double.
      case 613:
      case 614: st = copy_box(o, slot, v, sizeof(double)); break;
      case 516: st = set_text(o, f, slot, static_cast<const char*>(v), flags); break;
      default:
        // An unknown type is refused, since the size to copy would not be known.
        return dbs_alrt(kProc, DBS_BAD_FIELD_TYPE, f.data_type, f.name, s->info->name);
    }
  }
  // A failed copy leaves the dirty byte as it was.
  if (st) return st;
  // Marks 2 and 4 are the bits of their write flags.
  static_assert(DBS_FLD_MARK2 == 2 && DBS_FLD_MARK4 == 4);
  // Bits are added and not replaced: a write with DBS_FLD_MARK2 gives 3, and a plain write after
  // it leaves 3.
  o->dirty[index] |= static_cast<unsigned char>(1 | (flags & (DBS_FLD_MARK2 | DBS_FLD_MARK4)));
  // The value written is the field's own: no rounding of a stored number.
  static_assert((DBS_FLD_ROUNDED & (1 | DBS_FLD_MARK2 | DBS_FLD_MARK4)) == 0);
  o->dirty[index] &= static_cast<unsigned char>(~DBS_FLD_ROUNDED);
  return 0;
}

// Cuts a text that is too long instead of refusing it, as dbs_fld_set does; only oid_ok equal to 1
// opens the object id field.
long dbs_fld_set_local(dbs_ty_lobj* o, long id, const void* v, char oid_ok) {
  return dbs_fld_set_it(o, id, v, DBS_FLD_CUT | (oid_ok == 1 ? DBS_FLD_OID_OK : 0));
}
// Gives the field one of the two extra marks. DBS_FLD_CUT is not passed, so a text that is too
// long is refused here.
long dbs_fld_set_relative(dbs_ty_lobj* o, long id, const void* v, char mark2) {
  return dbs_fld_set_it(o, id, v, mark2 == 1 ? DBS_FLD_MARK2 : DBS_FLD_MARK4);
}
long dbs_fld_set(dbs_ty_lobj* o, long id, const void* v) { return dbs_fld_set_it(o, id, v, DBS_FLD_CUT); }
long dbs_fld_set_trunc(dbs_ty_lobj* o, long id, const void* v) { return dbs_fld_set_it(o, id, v, DBS_FLD_CUT); }

long dbs_fld_set_by_name(dbs_ty_lobj* o, const char* name, const void* v) {
  long id = 0;
  if (long st = dbs_fld_id_get_by_name(o, name, &id)) return st;
  // By name the object id field may be written too; dbs_fld_set_by_name_trunc does not allow that.
  return dbs_fld_set_local(o, id, v, 1);
}

long dbs_fld_set_by_name_trunc(dbs_ty_lobj* o, const char* name, const void* v) {
  long id = 0;
  if (long st = dbs_fld_id_get_by_name(o, name, &id)) return st;
  return dbs_fld_set_trunc(o, id, v);
}

// Stops at the first field that fails; the fields before it stay written and dirty.
long dbs_fld_set_mult(dbs_ty_lobj* o, long n, const long* ids, const void* const* values) {
  for (long i = 0; i < n; ++i)
    if (long st = dbs_fld_set(o, ids[i], values[i])) return st;
  return 0;
}

long dbs_fld_copy(dbs_ty_lobj* from, long id, dbs_ty_lobj* to, long to_id) {
  // The word holds the number itself or the address of the value, and its address is just what the
  // setter expects. It stays 0 for a null source object: an integer field then gets 0, a text the
  // empty text, and a boxed field is refused.
  long word = 0;
  if (long st = dbs_fld_get(from, id, &word, nullptr)) return st;
  return dbs_fld_set_local(to, to_id, &word, 1);
}

long dbs_fld_get(dbs_ty_lobj* o, long id, long* value, long* type) {
  // A null object is no error and leaves *value alone, so callers set it beforehand.
  if (!o) return 0;
  // The type id belongs to the schema and has no slot, so it is answered before the id is mapped.
  if (id == DBS_FLD_TYPE_ID) {
    *value = o->schema->type_id;
    if (type) *type = CMN_TYP_LONG;
    return 0;
  }
  long index = 0;
  if (long st = typ_sch_map(o->schema, id, &index)) return st;
  const typ_sch_frec& f = o->schema->fields[index];
  // The stored decimal is rounded in its box before it is handed out; the dirty byte is not
  // touched.
  if (f.data_type == 766 && !(f.flags & TYP_FLD_INTEGER)) dbs_dec_round(o->slots[index].p);
  *value = o->slots[index].l;
  // For a field that is not an integer, the word returned is the address of the object's own
  // value, not a copy. The type tells the caller how to read it, and may be left out with null.
  if (type) *type = f.data_type;
  return 0;
}

long dbs_fld_get_by_name(dbs_ty_lobj* o, const char* name, long* value, long* type) {
  long id = 0;
  if (long st = dbs_fld_id_get_by_name(o, name, &id)) return st;
  return dbs_fld_get(o, id, value, type);
}

long dbs_fld_get_mult(dbs_ty_lobj* o, long n, const long* ids, long* values) {
  for (long i = 0; i < n; ++i)
    if (long st = dbs_fld_get(o, ids[i], &values[i], nullptr)) return st;
  return 0;
}

long dbs_fld_get_addr(dbs_ty_lobj* o, long id, void** address, long* type, char* inline_value, long* max_length) {
  if (!o) return dbs_alrt("dbs_fld_get_addr", DBS_NULL_OBJECT);
  // This address lies in the schema record, which objects of the type share, so it is for reading
  // only.
  if (id == DBS_FLD_TYPE_ID) {
    *address = &o->schema->type_id;
    *type = CMN_TYP_LONG;
    *inline_value = 1;
    *max_length = -1;
    return 0;
  }
  long index = 0;
  if (long st = typ_sch_map(o->schema, id, &index)) return st;
  // What is returned is the address of the slot: the number itself when *inline_value is 1, else a
  // pointer that has to be followed once more.
  const typ_sch_frec& f = o->schema->fields[index];
  *address = &o->slots[index];
  *type = f.data_type;
  *max_length = is_unlimited(f.db_type) ? DBS_FLD_UNLIMITED : f.array_size;
  *inline_value = (f.flags & TYP_FLD_INTEGER) ? 1 : 0;
  return 0;
}

// Visits the fields that have at least one bit of the mask, in schema order; a mask of 0 visits
// none. The callback gets the position both as index and as id. Its error ends the walk and is
// returned, while stop set to 1 ends it with success.
long dbs_fld_for_all(dbs_ty_lobj* o, dbs_ty_fld_proc proc, void* user, unsigned long mask) {
  if (!o) return dbs_alrt("dbs_fld_for_all", DBS_NULL_OBJECT);
  for (long i = 0; i < o->schema->nfields; ++i) {
    const typ_sch_frec& f = o->schema->fields[i];
    if (!(f.flags & mask)) continue;
    char stop = 0;
    if (long st = proc(o, i, i, f.data_type, &o->slots[i], user, &stop)) return st;
    if (stop == 1) return 0;
  }
  return 0;
}

long dbs_fld_set_dirty(dbs_ty_lobj* o, long id, char dirty) {
  if (!o) return dbs_alrt("dbs_fld_set_dirty", DBS_NULL_OBJECT);
  long index = 0;
  if (long st = typ_sch_map(o->schema, id, &index)) return st;
  // Only the lowest bit changes: clearing a byte of 3 leaves 2, so the extra marks and the rounded
  // mark survive.
  if (dirty)
    o->dirty[index] |= 1;
  else
    o->dirty[index] &= static_cast<unsigned char>(~1u);
  return 0;
}

long dbs_fld_is_dirty(dbs_ty_lobj* o, long id, char* dirty) {
  if (!o) return dbs_alrt("dbs_fld_is_dirty", DBS_NULL_OBJECT);
  long index = 0;
  if (long st = typ_sch_map(o->schema, id, &index)) return st;
  *dirty = (o->dirty[index] & 1) ? 1 : 0;
  return 0;
}

namespace {

// The index of a field given by its position or its id.
long dbs_fld_index(dbs_ty_lobj* o, long id, long* index) {
  *index = id;
  // A position is already the index; any other id is translated by the schema's map.
  return is_position(o->schema, id) ? 0 : typ_sch_map(o->schema, id, index);
}

}  // namespace

long dbs_fld_mark_rounded(dbs_ty_lobj* o, long id) {
  if (!o) return dbs_alrt("dbs_fld_mark_rounded", DBS_NULL_OBJECT);
  long index = 0;
  if (long st = dbs_fld_index(o, id, &index)) return st;
  // Says nothing about dirty: the lowest bit stays as it is. The next dbs_fld_set_it on the field
  // takes this mark away.
  o->dirty[index] |= DBS_FLD_ROUNDED;
  return 0;
}

long dbs_fld_is_rounded(dbs_ty_lobj* o, long id, char* rounded) {
  if (!o) return dbs_alrt("dbs_fld_is_rounded", DBS_NULL_OBJECT);
  long index = 0;
  if (long st = dbs_fld_index(o, id, &index)) return st;
  *rounded = (o->dirty[index] & DBS_FLD_ROUNDED) ? 1 : 0;
  return 0;
}

// Looks for the exact name, case included. A missing name is no error: the status is 0 and
// *spec_id is -1.
long dbs_fld_exist(dbs_ty_lobj* o, const char* name, long* spec_id) {
  if (!o) return dbs_alrt("dbs_fld_exist", DBS_NULL_OBJECT);
  *spec_id = -1;
  for (long i = 0; i < o->schema->nfields; ++i) {
    if (std::strcmp(o->schema->fields[i].name, name) == 0) {
      *spec_id = i;
      break;
    }
  }
  return 0;
}

long dbs_fld_verify(dbs_ty_lobj* o, long id, char* maps) {
  long index = 0;
  if (o && typ_sch_map(o->schema, id, &index) == 0) {
    *maps = 1;
    return 0;
  }
  // A failed mapping is the answer here and no error, so its alert is taken back. With a null
  // object nothing was mapped and nothing is popped.
  if (o) cmn_alrt_pop(nullptr, nullptr, nullptr);
  *maps = 0;
  return 0;
}

long dbs_fld_id_get_by_name(dbs_ty_lobj* o, const char* name, long* spec_id) {
  if (!o) return dbs_alrt("dbs_fld_id_get_by_name", DBS_NULL_OBJECT);
  typ_sch_frec* f = nullptr;
  if (long st = typ_sch_field_get_by_name(o->schema, name, &f)) return st;
  *spec_id = f->spec_id;
  return 0;
}

long dbs_fld_id_get_by_name_for_genid(dbs_ty_lobj* o, const char* name, long* spec_id, char* has_locale) {
  if (!o) return dbs_alrt("dbs_fld_id_get_by_name_for_genid", DBS_NULL_OBJECT);
  // *has_locale is only ever set to 1, so the caller must clear it first. The search covers the
  // whole schema, whatever the name.
  for (long i = 0; i < o->schema->nfields; ++i)
    if (o->schema->fields[i].gen_id == 153) *has_locale = 1;
  return dbs_fld_id_get_by_name(o, name, spec_id);
}

long dbs_fld_is_currency_field(long type_id, long id, char* out) {
  *out = 0;
  typ_sch_srec* s = nullptr;
  if (adp_sch_shandle_find(type_id, &s) != 0 || !s) {
    // An unknown type counts as "no currency field", and the alerts of the search are dropped. An
    // unknown field of a known type does return its error.
    cmn_alrt_clear(nullptr);
    return 0;
  }
  long index = 0;
  if (long st = typ_sch_map(s, id, &index)) return st;
  *out = (s->fields[index].flags & TYP_FLD_CURRENCY) ? 1 : 0;
  return 0;
}

long dbs_fld_val_cmp(dbs_ty_lobj* a, long ida, dbs_ty_lobj* b, long idb, long* result) {
  if (!a || !b) return dbs_alrt("dbs_fld_val_cmp", DBS_NULL_OBJECT);
  long ia = 0, ib = 0;
  if (long st = typ_sch_map(a->schema, ida, &ia)) return st;
  if (long st = typ_sch_map(b->schema, idb, &ib)) return st;
  long ta = a->schema->fields[ia].data_type, tb = b->schema->fields[ib].data_type;
  // Values are compared only within one type; nothing is converted, so an integer against a double
  // is an error.
  if (ta != tb) return dbs_alrt("dbs_fld_val_cmp", DBS_CMP_TYPES, ta, tb);
  return cmn_typ_valcomp(ta, dbs_fld_element(a, ia), dbs_fld_element(b, ib), result);
}

// Takes addresses of object pointers, as a sort over an array of objects passes them. The result
// is brought to -1, 0 or 1, so -7 becomes -1, and a pair that cannot be compared counts as equal.
long dbs_fld_obj_cmp(const void* a, const void* b, long id) {
  auto* x = *static_cast<dbs_ty_lobj* const*>(a);
  auto* y = *static_cast<dbs_ty_lobj* const*>(b);
  long r = 0;
  if (dbs_fld_val_cmp(x, id, y, id, &r) != 0) return 0;
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

long dbs_fld_set_mult_by_name(dbs_ty_lobj* o, long n, const char* const* names, const void* const* values) {
  for (long i = 0; i < n; ++i)
    if (long st = dbs_fld_set_by_name(o, names[i], values[i])) return st;
  return 0;
}

// Stops at the first name that fails, with the values before it already filled in; types may be
// null.
long dbs_fld_get_mult_by_name(dbs_ty_lobj* o, long n, const char* const* names, long* values, long* types) {
  for (long i = 0; i < n; ++i)
    if (long st = dbs_fld_get_by_name(o, names[i], &values[i], types ? &types[i] : nullptr)) return st;
  return 0;
}

long dbs_fld_val_cmp_mult(dbs_ty_lobj* a, const long* ids, dbs_ty_lobj* b, const long* ids_b, long n, long* result) {
  *result = 0;
  // Compares field by field in the order of ids, and the first difference decides: with results 0,
  // -1, 1 the third is never reached. Without ids_b the same ids are used on both sides, and n of
  // 0 means equal.
  for (long i = 0; i < n && *result == 0; ++i)
    if (long st = dbs_fld_val_cmp(a, ids[i], b, ids_b ? ids_b[i] : ids[i], result)) return st;
  return 0;
}

long dbs_fld_val_cmp_obj2objs(dbs_ty_lobj* a, const long* ids, dbs_ty_lobj* const* objects, const long* ids_b,
                              long n, long* result) {
  *result = 0;
  // As dbs_fld_val_cmp_mult, but the i-th field is compared with one of the i-th object, so
  // objects must hold n entries.
  for (long i = 0; i < n && *result == 0; ++i)
    if (long st = dbs_fld_val_cmp(a, ids[i], objects[i], ids_b ? ids_b[i] : ids[i], result)) return st;
  return 0;
}

long dbs_fld_check_case(KAdpConnId*, long type_id, long field_id, char* out) {
  *out = 0;
  // Without a header in memory, or with its lowest flag bit off, the answer is 0 before the type
  // is looked up, so even an unknown type gives no error then.
  if (!adp_db_get_head_read() || !(adp_db_get_flags() & 1)) return 0;
  typ_sch_srec* s = nullptr;
  if (long st = adp_sch_shandle_find(type_id, &s)) return st;
  long index = 0;
  if (long st = typ_sch_map(s, field_id, &index)) return st;
  *out = (s->fields[index].flags & TYP_FLD_CARRIED) ? 1 : 0;
  return 0;
}
