// Field values at the client interface: one or several fields set and read
// by name. One field's date crosses as a text and its decimal in the user's
// number form (a read one lives in a block of the object's own pool);
// several fields cross as the store's value words, dates set from texts.
#include <cmath>
#include <cstring>
#include <string>

#include "client/cpi/cpi_fld.h"
#include "client/cpi/cpi_guard.h"
#include "client/cpi/cpi_int.h"
#include "client/cpi_obj.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_fkind.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_num.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"
#include "store/dbs_dec.h"
#include "store/dbs_fld.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kInfFlag = 1;

// A field's id, type and whether its slot holds the value itself.
struct field_info {
  long id = 0;
  long type = 0;
  bool inline_value = false;
};

long info_of(dbs_ty_lobj* object, const char* name, field_info* f) {
  long word = 0;
  if (long st = dbs_fld_get_by_name(object, name, &word, &f->type)) return st;
  if (long st = dbs_fld_id_get_by_name(object, name, &f->id)) return st;
  void* address = nullptr;
  long type = 0;
  char inl = 0;
  long max = 0;
  if (long st = dbs_fld_get_addr(object, f->id, &address, &type, &inl, &max)) return st;
  f->inline_value = inl != 0;
  return 0;
}

// Callers bound the text (at most CMN_FKIND_DECIMAL_SHOWN_MAX characters).
void put_decimal_text(cmn_ty_decimal* d, const char* text) {
  std::memset(d->text, 0, sizeof d->text);
  if (text) std::strncpy(d->text, text, sizeof d->text - 1);
}

// A value the field can never hold is refused before the store sees it,
// naming the value, the field, its type and what the field holds.
long refuse_value(dbs_ty_lobj* object, const char* proc, const char* name, const std::string& shown,
                  const std::string& holds) {
  long type_id = -1;
  dbs_obj_type(object, &type_id);
  const std::string label =
      std::string("field '") + name + "' of '" + cpi_type_name(type_id) + "' (" + holds + ")";
  const long rc = cmn_alrt_push(nullptr, proc, DBS_BAD_VALUE, 2, shown.c_str(), label.c_str());
  return rc != 0 ? rc : DBS_BAD_VALUE;
}

// A whole-number field holds 32 bits (a short one 16), though its slot
// takes a long: a wider value is refused.
long check_whole(dbs_ty_lobj* object, const char* proc, const char* name, long type, const void* value) {
  const cmn_ty_fkind& kind = cmn_fkind_of(type);
  if (value == nullptr || cmn_fkind_holds(kind, *static_cast<const long*>(value))) return 0;
  return refuse_value(object, proc, name, std::to_string(*static_cast<const long*>(value)),
                      std::to_string(kind.low) + " to " + std::to_string(kind.high));
}

// A floating field holds finite numbers: NaN and the infinities are refused.
long check_finite(dbs_ty_lobj* object, const char* proc, const char* name, long type, const void* number) {
  if (number == nullptr) return 0;
  const double d = type == CPI_FT_FLOAT ? *static_cast<const float*>(number) : *static_cast<const double*>(number);
  if (std::isfinite(d)) return 0;
  const char* shown = std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
  return refuse_value(object, proc, name, shown, "a finite number");
}

bool is_floating(long type) { return type == CPI_FT_FLOAT || type == CPI_FT_DOUBLE || type == CPI_FT_DOUBLE2; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits before the point of a plain decimal text once it is rounded to
// `scale` places, as its column stores it (half away from zero), leading
// zeros not counted: a carry out of the kept digits adds one (9999999.995
// at scale 2 is 10000000.00, of eight).
long rounded_whole_digits(const char* plain, long scale) {
  const char* p = plain;
  if (*p == '-' || *p == '+') ++p;
  while (*p == '0') ++p;
  long n = 0;
  bool nines = true;
  for (; is_digit(*p); ++p, ++n) nines = nines && *p == '9';
  const char* fraction = *p == '.' ? p + 1 : p;
  long kept = 0;
  for (; kept < scale && is_digit(fraction[kept]); ++kept) nines = nines && fraction[kept] == '9';
  const bool carries = nines && kept == scale && is_digit(fraction[kept]) && fraction[kept] >= '5';
  return n + (carries ? 1 : 0);
}

// A decimal field holds as many digits before its point as its precision
// leaves beside its scale, counted after the rounding to its scale.
long check_precision(dbs_ty_lobj* object, const char* proc, const char* name, const char* plain,
                     const char* given) {
  typ_sch_frec* f = nullptr;
  if (typ_sch_field_get_by_name(object->schema, name, &f) != 0 || f == nullptr || f->dec_precision <= 0) return 0;
  const long scale = f->dec_scale > 0 ? f->dec_scale : 0;
  const long most = f->dec_precision - scale;
  if (rounded_whole_digits(plain, scale) <= most) return 0;
  return refuse_value(object, proc, name, given, "at most " + std::to_string(most) + " digits before the point");
}

// The record's scale is the digits its text has after the mark, and the
// store rounds the text to it: a text with a digit other than 0 past that
// scale would lose it, and is refused rather than rounded. A scale below 0
// names none (the text is taken as it is). A text that is no plain number
// is left to the store, whose refusal says so.
long check_scale(dbs_ty_lobj* object, const char* proc, const char* name, const char* plain, long scale,
                 const char* given) {
  const char* point = std::strchr(plain, '.');
  if (scale < 0 || point == nullptr || !dbs_dec_is_plain(plain)) return 0;
  const char* past = point + 1;
  for (long kept = 0; kept < scale && is_digit(*past); ++kept) ++past;
  if (past[std::strspn(past, "0")] == '\0') return 0;
  return refuse_value(object, proc, name, given, "its record's scale " + std::to_string(scale) + " would round it");
}

// A read decimal's text in the user's number form, every digit of it: a
// grouped text too long for the record goes without its group marks; one
// that fits no form is refused (never cut).
long put_user_decimal_text(cmn_ty_decimal* d) {
  const char* local = loc_st_localize_QBdecimal_in(d->text, CMN_FKIND_DECIMAL_SHOWN_MAX);
  if (local == nullptr) {
    cmn_alrt_push(nullptr, "cpi_obj_get_field", CMN_TYP_DECIMAL_TOO_LONG, 1, d->text);
    return CMN_TYP_DECIMAL_TOO_LONG;
  }
  put_decimal_text(d, local);
  return 0;
}

// A date from its text; a day before 1753 (the first the database's dates
// hold; its first day is the unknown date) is refused as one after 4712 is.
long set_date(dbs_ty_lobj* object, const char* proc, const char* name, const void* value, bool inf) {
  const auto* text = static_cast<const char*>(value);
  clktime time{};
  long st = inf ? clk_time_inf_str_to_clk(text, &time) : clk_time_str_to_clk(text, &time);
  if (st) return st;
  if (time.day < CLK_NULL_DAY) return refuse_value(object, proc, name, text, "1/1/1753 to 12/31/4712");
  const clktime* slot = &time;
  return dbs_fld_set_by_name(object, name, &slot);
}

// The caller's decimal with its text delocalised; a text longer than the
// record holds (or one that fills it without an end) is refused, never cut.
long set_decimal(dbs_ty_lobj* object, const char* proc, const char* name, const void* value) {
  cmn_ty_decimal copy = *static_cast<const cmn_ty_decimal*>(value);
  const bool ended = std::memchr(copy.text, '\0', sizeof copy.text) != nullptr;
  const char* plain = ended ? loc_st_delocalize_QBdecimal(copy.text) : nullptr;
  const std::string shown(copy.text, strnlen(copy.text, sizeof copy.text));
  if (!ended || (plain != nullptr && static_cast<long>(std::strlen(plain)) > CMN_FKIND_DECIMAL_TEXT_MAX)) {
    const long rc = cmn_alrt_push(nullptr, proc, CMN_TYP_DECIMAL_TOO_LONG, 1, shown.c_str());
    return rc != 0 ? rc : CMN_TYP_DECIMAL_TOO_LONG;
  }
  if (long st = check_scale(object, proc, name, plain, copy.scale, copy.text)) return st;
  if (long st = check_precision(object, proc, name, plain, copy.text)) return st;
  put_decimal_text(&copy, plain);
  const cmn_ty_decimal* slot = &copy;
  const long st = dbs_fld_set_by_name(object, name, &slot);
  if (st != CMN_DEC_NOT_A_NUMBER) return st;
  // The store's refusal quotes the delocalised text ("75x" for "7.5x" under
  // a German locale): the caller's text is quoted as given instead.
  cmn_alrt_pop(nullptr, nullptr, nullptr);
  const long rc = cmn_alrt_push(nullptr, proc, st, 1, shown.c_str());
  return rc != 0 ? rc : st;
}

}  // namespace

long cpi_fld_set_one(dbs_ty_lobj* object, const char* name, const void* value, signed char inf_flag) {
  field_info f;
  if (long st = info_of(object, name, &f)) return st;
  static const char* const kProc = "cpi_obj_set_field";
  if (f.type == CPI_FT_DATE) return set_date(object, kProc, name, value, inf_flag == kInfFlag);
  if (f.type == CPI_FT_DECIMAL) return set_decimal(object, kProc, name, value);
  if (f.inline_value)
    if (long st = check_whole(object, kProc, name, f.type, value)) return st;
  if (is_floating(f.type))
    if (long st = check_finite(object, kProc, name, f.type, value)) return st;
  // The store takes the address of the slot word: the value itself for an
  // inline field, else the pointer to it.
  const void* slot = f.inline_value ? value : static_cast<const void*>(&value);
  if (inf_flag == kInfFlag) return dbs_fld_set_by_name(object, name, slot);
  // A text of more characters than its column holds is refused.
  return dbs_fld_set_it(object, f.id, slot, 0);
}

long cpi_fld_get_one(dbs_ty_lobj* object, const char* name, void* out_value, long* out_type) {
  field_info f;
  if (long st = info_of(object, name, &f)) return st;
  long word = 0;
  if (long st = dbs_fld_get(object, f.id, &word, nullptr)) return st;
  if (f.type == CPI_FT_DATE || f.type == CPI_FT_DATE2) {
    const clktime null_date{CPI_NULL_DATE_DAY, 0};
    const auto* time = word ? reinterpret_cast<const clktime*>(word) : &null_date;
    void* block = nullptr;
    if (long st = cpi_obj_allocate(object, CPI_DATE_TEXT_SIZE, &block)) return st;
    if (long st = clk_time_clk_to_str(time, static_cast<char*>(block), CPI_DATE_TEXT_SIZE + 1)) return st;
    *static_cast<void**>(out_value) = block;
  } else if (f.type == CPI_FT_DECIMAL) {
    void* block = nullptr;
    if (long st = cpi_obj_allocate(object, sizeof(cmn_ty_decimal), &block)) return st;
    auto* d = static_cast<cmn_ty_decimal*>(block);
    if (word) *d = *reinterpret_cast<const cmn_ty_decimal*>(word);
    // Both counts from the text, as a row's read sets them: a set keeps the
    // caller's record, whose precision is not read.
    dbs_dec_count(d);
    if (long st = put_user_decimal_text(d)) return st;
    *static_cast<void**>(out_value) = block;
  } else if (f.inline_value || f.type == CPI_FT_CHAR || f.type == CPI_FT_TEXT || !word) {
    *static_cast<long*>(out_value) = word;
  } else if (f.type == CPI_FT_FLOAT) {
    *static_cast<float*>(out_value) = *reinterpret_cast<const float*>(word);
  } else if (f.type == CPI_FT_DOUBLE || f.type == CPI_FT_DOUBLE2) {
    *static_cast<double*>(out_value) = *reinterpret_cast<const double*>(word);
  } else {
    *static_cast<long*>(out_value) = word;
  }
  if (out_type) *out_type = f.type;
  return 0;
}

namespace {

long cpi_obj_set_field_do_inf(void* object, const char* field_name, const void* value, long, long inf_flag) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (long st = cpi_ptr_check(field_name, 2, "field_name")) return st;
  if (long st = cpi_ptr_check(value, 3, "value")) return st;
  return cpi_fld_set_one(cpi_obj_of(object), field_name, value, static_cast<signed char>(inf_flag));
}

// values[i] is the value word of names[i]: a date's text pointer, a
// decimal's pointer, else the word as the store holds it (a long's number,
// a text's pointer), whose address the store is given.
long cpi_fld_set_word(dbs_ty_lobj* object, const char* name, void* const* word) {
  if (long st = cpi_ptr_check(name, 3, "names")) return st;
  long unused = 0;
  long type = 0;
  if (long st = dbs_fld_get_by_name(object, name, &unused, &type)) return st;
  const bool by_pointer = type == CPI_FT_DATE || type == CPI_FT_DATE2 || type == CPI_FT_DECIMAL;
  if (by_pointer && !*word) return cpi_bad_param(4, "values");
  static const char* const kProc = "cpi_obj_set_mult_fields";
  if (type == CPI_FT_DATE || type == CPI_FT_DATE2) return set_date(object, kProc, name, *word, false);
  if (type == CPI_FT_DECIMAL) return set_decimal(object, kProc, name, *word);
  if (long st = check_whole(object, kProc, name, type, word)) return st;
  if (is_floating(type))
    if (long st = check_finite(object, kProc, name, type, *word)) return st;
  long id = 0;
  if (long st = dbs_fld_id_get_by_name(object, name, &id)) return st;
  // As the store's by-name set, but a text of more characters than its
  // column holds is refused, not cut.
  return dbs_fld_set_it(object, id, word, DBS_FLD_OID_OK);
}

long cpi_fld_set_words(dbs_ty_lobj* object, long count, const char* const names[], void* const values[]) {
  for (long i = 0; i < count; ++i)
    if (long st = cpi_fld_set_word(object, names[i], &values[i])) return st;
  return 0;
}

// All or nothing: the values are first set on a fresh object of the same
// type, which meets every check a field makes; the object takes them only
// when each was taken there, so a refused one leaves it as it was.
long cpi_obj_set_mult_fields_do(void* object, long count, const char* const names[], void* const values[], long) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (count < 1) return 0;
  if (long st = cpi_ptr_check(names, 3, "names")) return st;
  if (long st = cpi_ptr_check(values, 4, "values")) return st;
  dbs_ty_lobj* target = cpi_obj_of(object);
  long type = 0;
  if (long st = dbs_obj_type(target, &type)) return st;
  dbs_ty_lobj* trial = nullptr;
  if (long st = dbs_obj_make(nullptr, type, &trial)) return st;
  const long st = cpi_fld_set_words(trial, count, names, values);
  dbs_obj_free_local("cpi_obj_set_mult_fields", trial);
  return st != 0 ? st : cpi_fld_set_words(target, count, names, values);
}

long cpi_obj_get_field_do(void* object, const char* field_name, long, void* out_value, long* out_type) {
  if (long st = cpi_utl_obj_check(object, 1, "obj")) return st;
  if (long st = cpi_ptr_check(field_name, 2, "field_name")) return st;
  if (long st = cpi_ptr_check(out_value, 4, "value")) return st;
  return cpi_fld_get_one(cpi_obj_of(object), field_name, out_value, out_type);
}

long cpi_obj_get_mult_fields_do(void* object, long count, const char* const names[], long, long out_values[],
                                long* out_flags) {
  if (long st = cpi_utl_obj_check(object, 2, "obj")) return st;
  if (count < 1) return 0;
  if (long st = cpi_ptr_check(names, 3, "names")) return st;
  for (long i = 0; i < count; ++i)
    if (long st = cpi_ptr_check(names[i], 3, "names")) return st;
  if (long st = cpi_ptr_check(out_values, 5, "values")) return st;
  return dbs_fld_get_mult_by_name(cpi_obj_of(object), count, names, out_values, out_flags);
}

}  // namespace

long cpi_obj_set_field(void* object, const char* field_name, const void* value, long reserved) {
  return cpi_obj_set_field_inf(object, field_name, value, reserved, 0);
}
long cpi_obj_set_field_inf(void* object, const char* field_name, const void* value, long reserved, long inf_flag) {
  return CPI_GUARDED(cpi_obj_set_field_do_inf(object, field_name, value, reserved, static_cast<signed char>(inf_flag)));
}
long cpi_obj_set_mult_fields(void* object, long count, const char* const names[], void* const values[],
                             long reserved) {
  return CPI_GUARDED(cpi_obj_set_mult_fields_do(object, count, names, values, reserved));
}
long cpi_obj_get_field(void* object, const char* field_name, long reserved, void* out_value, long* out_type) {
  return CPI_GUARDED(cpi_obj_get_field_do(object, field_name, reserved, out_value, out_type));
}
long cpi_obj_get_mult_fields(void* object, long count, const char* const names[], long reserved, long out_values[],
                             long* out_flags) {
  return CPI_GUARDED(cpi_obj_get_mult_fields_do(object, count, names, reserved, out_values, out_flags));
}
