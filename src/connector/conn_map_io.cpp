// Map: moving values between CRM object fields and attribute values.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_utl.h"
#include "connector/conn_cond.h"
#include "connector/conn_dates.h"
#include "connector/conn_globals.h"
#include "connector/conn_handler.h"
#include "connector/conn_key_same.h"
#include "connector/conn_key_row.h"
#include "connector/conn_map.h"
#include "connector/conn_map_log.h"
#include "connector/conn_msg.h"
#include "connector/conn_number.h"
#include "connector/conn_read_number.h"
#include "connector/conn_util.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_fkind.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_num.h"

namespace {

// A whole number's text, as "%ld" writes it.
std::string conn_long_text(long number) { return std::to_string(number); }

// A status as every alert code prints: "0x" and its hexadecimal digits.
std::string conn_status_text(long status) {
  char text[24];
  snprintf(text, sizeof text, "0x%lx", status);
  return text;
}

// The status of a decimal text too long for the record (the runtime's own
// code for it).
constexpr long CONN_DECIMAL_TOO_LONG = CMN_TYP_DECIMAL_TOO_LONG;

// The value handed to cpi_obj_set_field for an attribute's text: what the
// field holds, whatever the attribute's type code.
struct conn_field_value {
  long as_long = 0;
  float as_float = 0;
  double as_double = 0;
  std::string long_text;
  cmn_ty_decimal decimal{};
  // The type and field the value is for (a decimal's scale is theirs).
  const char* type_name = nullptr;
  const char* field = nullptr;
  const void* value = nullptr;
  conn_num_fault fault = conn_num_fault::none;
};

// The status of a number the field cannot hold.
long conn_fault_status(conn_num_fault fault, bool whole) {
  if (fault == conn_num_fault::out_of_range) return CMN_TYP_TOO_LARGE;
  return whole ? CMN_TYP_BAD_INTEGER : CMN_TYP_BAD_REAL;
}

long conn_whole_value(const char* text, long low, long high, conn_field_value* v) {
  v->fault = conn_num_read_whole(text, low, high, &v->as_long);
  v->value = &v->as_long;
  return v->fault == conn_num_fault::none ? 0 : conn_fault_status(v->fault, true);
}

long conn_real_value(const char* text, bool single, conn_field_value* v) {
  double d = 0;
  v->fault = conn_num_read_real(text, single, &d);
  if (v->fault != conn_num_fault::none) return conn_fault_status(v->fault, false);
  v->as_float = static_cast<float>(d);
  v->as_double = d;
  v->value = single ? static_cast<const void*>(&v->as_float) : &v->as_double;
  return 0;
}

// A decimal field takes a decimal record, whatever the attribute's type
// code: its text is the attribute's number in the user's number form, with
// its digit count and the digits after its point.
long conn_decimal_value(const char* text, conn_field_value* v) {
  v->value = &v->decimal;
  // A blank text leaves the record empty (no value).
  if (text[strspn(text, " \t")] == '\0') return 0;
  std::string plain;
  v->fault = conn_num_plain_decimal(text, &plain);
  if (v->fault != conn_num_fault::none) return conn_fault_status(v->fault, false);
  const char* local = loc_st_localize_QBdecimal_in(plain.c_str(), CMN_FKIND_DECIMAL_TEXT_MAX);
  // A text too long for the record is rounded to the field's scale, as the
  // column would round it, when it then fits.
  if (!local && conn_num_round_decimal(plain, conn_cond_field_scale(v->type_name, v->field), &plain))
    local = loc_st_localize_QBdecimal_in(plain.c_str(), CMN_FKIND_DECIMAL_TEXT_MAX);
  if (!local) {
    v->fault = conn_num_fault::out_of_range;
    return CONN_DECIMAL_TOO_LONG;
  }
  const size_t length = strlen(local);
  v->decimal = cmn_ty_decimal{};
  memcpy(v->decimal.text, local, length);
  const size_t point = plain.find('.');
  for (size_t k = 0; k < plain.size(); ++k) {
    if (plain[k] < '0' || plain[k] > '9') continue;
    ++v->decimal.precision;
    if (point != std::string::npos && k > point) ++v->decimal.scale;
  }
  return 0;
}

// 0, or the status of a text the field cannot hold (v->fault names what is
// wrong with it).
long conn_value_for(long field_type, int type_code, const char* text, conn_field_value* v) {
  v->value = text;
  const cmn_ty_fkind& kind = conn_field_kind(field_type, type_code);
  switch (kind.kind) {
    case cmn_fkind::decimal:
      // What the attribute's code could not read back is not written.
      v->fault = conn_code_takes(field_type, type_code, text);
      if (v->fault != conn_num_fault::none) return conn_fault_status(v->fault, true);
      return conn_decimal_value(text, v);
    case cmn_fkind::whole: return conn_whole_value(text, kind.low, kind.high, v);
    case cmn_fkind::single:
    case cmn_fkind::real:
      v->fault = conn_code_takes(field_type, type_code, text);
      if (v->fault != conn_num_fault::none) return conn_fault_status(v->fault, type_code == CONN_TC_LONG);
      return conn_real_value(text, kind.kind == cmn_fkind::single, v);
    case cmn_fkind::text:
    case cmn_fkind::date: return 0;
    case cmn_fkind::other: break;
  }
  if (type_code == CONN_TC_LONGTEXT) {
    v->long_text = text;
    v->value = v->long_text.c_str();
  }
  return 0;
}

}  // namespace

long Map::get_value(const char** value, const char* table, const char* field,
                    const char* /*ignored*/, int* index) {
  int n = bo_->getAttrCount();
  int i = index ? *index : -1;
  if (i < 0 || i >= n) {
    i = -1;
    for (int k = 0; k < n; ++k) {
      const conn_ty_map_attr* r = rec(k);
      if (table && field && strcmp(r->table, table) == 0 && strcmp(r->field, field) == 0) {
        i = k;
        break;
      }
    }
    if (i >= 0 && index) *index = i;
  }
  if (i >= 0 && value) *value = static_cast<const char*>(bo_->getAttrValue(i));
  return 0;
}

long Map::set_field(const char* value, const char* table, const char* field,
                    const char* ignored, int* index) {
  int i = index ? *index : -1;
  if (i < 0 || i >= bo_->getAttrCount()) {
    const char* unused = nullptr;
    int found = -1;
    get_value(&unused, table, field, ignored, &found);
    if (found >= 0 && index) *index = found;
    i = found;
  }
  if (i >= 0 && value) bo_->setAttrValue(i, const_cast<char*>(value), bo_->getAttrType(i));
  return 0;
}

const char* Map::writtenText(int i, const char* table) const {
  const conn_ty_map_attr* r = rec(i);
  if (!table || strcmp(r->table, table) != 0 || !r->field[0] || strcmp(r->field, "objid") == 0) return nullptr;
  void* raw = bo_->getAttrValue(i);
  return raw && !BusinessObject::isIgnoreValue(raw) ? static_cast<const char*>(raw) : nullptr;
}

long Map::write_fields(void* object, const char* table, const std::vector<char>* skip) {
  for (int i = 0; i < bo_->getAttrCount(); ++i) {
    const char* text = writtenText(i, table);
    if (!text || (skip && (*skip)[static_cast<size_t>(i)])) continue;
    const conn_ty_map_attr* r = rec(i);
    conn_field_value v;
    v.type_name = table;
    v.field = r->field;
    const long field_type = conn_field_type(object, r->field);
    if (long refused = conn_value_for(field_type, r->type_code, text, &v)) {
      if (v.fault != conn_num_fault::none)
        conn_map_log(CONN_MSG_BAD_VALUE, bo_->getAttrName(i), bo_->getName(), text, conn_num_fault_text(v.fault),
                     r->field);
      conn_map_log(CONN_MSG_SET_FIELD, r->field, conn_status_text(refused).c_str(), text);
      return refused;
    }
    long status = cpi_obj_set_field(object, r->field, v.value, 0);
    if (status != 0) {
      cpi_alert_print(nullptr, 0);
      cpi_alert_clear();
      // A date names its attribute as a number does.
      if (conn_field_kind(field_type, r->type_code).kind == cmn_fkind::date)
        conn_map_log(CONN_MSG_BAD_VALUE, bo_->getAttrName(i), bo_->getName(), text, CONN_DATE_NOT_TAKEN,
                     r->field);
      conn_map_log(CONN_MSG_SET_FIELD, r->field, conn_status_text(status).c_str(), text);
      return status;
    }
  }
  return 0;
}

namespace {

// The text a field of this type hands out in place of a number: a decimal
// record's digits (given in the user's number form, handed on in the
// broker's), a text or a date field's text; null for a field held as a
// number.
const char* conn_held_text(long field_type, const void* held) {
  if (!held) return nullptr;
  const cmn_fkind kind = cmn_fkind_of(field_type).kind;
  if (kind == cmn_fkind::decimal) {
    const char* local = static_cast<const cmn_ty_decimal*>(held)->text;
    const char* plain = loc_st_delocalize_QBdecimal(local);
    return plain ? plain : local;
  }
  return kind == cmn_fkind::text || kind == cmn_fkind::date ? static_cast<const char*>(held) : nullptr;
}

bool conn_is_number_code(int type_code) {
  return type_code == CONN_TC_LONG || type_code == CONN_TC_FLOAT || type_code == CONN_TC_DOUBLE;
}

// A field held as a number: its value, and the code of its own number.
bool conn_held_number(long field_type, long l, float f, double d, double* number, int* own_code) {
  switch (cmn_fkind_of(field_type).kind) {
    case cmn_fkind::whole:
      *number = static_cast<double>(l);
      *own_code = CONN_TC_LONG;
      return true;
    case cmn_fkind::single:
      *number = f;
      *own_code = CONN_TC_FLOAT;
      return true;
    case cmn_fkind::real:
      *number = d;
      *own_code = CONN_TC_DOUBLE;
      return true;
    default: return false;
  }
}

conn_read_digits conn_digits() {
  conn_read_digits digits;
  if (const OrbisanGlobals* globals = OrbisanGlobals::current()) {
    digits.float_digits = globals->floatPrecision;
    digits.double_digits = globals->doublePrecision;
  }
  return digits;
}

// A key's number read from a field that holds it as text, as a search by
// the key finds it: a decimal's every digit when the code's digits name
// another number, a text field's text as it stands.
void conn_key_of_text(long field_type, const char* held, std::string* value) {
  if (cmn_fkind_of(field_type).kind != cmn_fkind::decimal) {
    *value = held;
    return;
  }
  std::string plain;
  if (!conn_num_same_decimal(held, value->c_str()) && conn_num_plain_decimal(held, &plain) == conn_num_fault::none)
    *value = plain;
}

// The text of a field's value for the type code; a fault when the code
// cannot give it (*shown: the value as the field holds it). A key's number
// is the text that finds its row again (conn_read_key_text), whatever the
// digits set.
conn_num_fault conn_loaded_text(long field_type, const conn_field_slot& slot, int type_code, bool key,
                                std::string* value, std::string* shown) {
  const conn_read_digits digits = conn_digits();
  double number = 0;
  int own = 0;
  if (const char* held = conn_held_text(field_type, slot.s)) {
    *shown = held;
    if (!conn_is_number_code(type_code)) {
      *value = held;
      return conn_num_fault::none;
    }
    const conn_num_fault fault = conn_read_text_as(held, type_code, digits, value);
    if (key && fault == conn_num_fault::none) conn_key_of_text(field_type, held, value);
    return fault;
  }
  if (conn_held_number(field_type, slot.l, slot.f, slot.d, &number, &own)) {
    // The field's own number first: a long's every digit, a float or a
    // double with its code's digits.
    if (own == CONN_TC_LONG) *shown = conn_long_text(slot.l);
    else conn_read_number_as(number, own, digits, shown);
    // A float read as a double keeps the float's digits: its widened
    // digits are no number the field was given.
    const bool float_as_double = own == CONN_TC_FLOAT && type_code == CONN_TC_DOUBLE;
    conn_num_fault fault = conn_num_fault::none;
    if (!conn_is_number_code(type_code) || type_code == own || float_as_double) *value = *shown;
    else fault = conn_read_number_as(number, type_code, digits, value);
    if (key && fault == conn_num_fault::none && own != CONN_TC_LONG) *value = conn_read_key_text(number, own, *value);
    return fault;
  }
  if (type_code == CONN_TC_LONG) *value = conn_long_text(slot.l);
  else if (type_code == CONN_TC_FLOAT) conn_read_number_as(slot.f, CONN_TC_FLOAT, digits, value);
  else if (type_code == CONN_TC_DOUBLE) conn_read_number_as(slot.d, CONN_TC_DOUBLE, digits, value);
  else if (slot.s) *value = slot.s;
  return conn_num_fault::none;
}

// Whether a read of the field hands on its value exactly: a held text read
// as the number it names, a held number read as that very number.
bool conn_read_exact(long field_type, const conn_field_slot& slot, const std::string& read) {
  if (const char* held = conn_held_text(field_type, slot.s)) return conn_num_same_decimal(held, read.c_str());
  double number = 0, as_read = 0;
  int own = 0;
  if (!conn_held_number(field_type, slot.l, slot.f, slot.d, &number, &own)) return true;
  return conn_num_read_real(read.c_str(), false, &as_read) == conn_num_fault::none && as_read == number;
}

// A date key's text as a read hands it out (with its stored time on the
// calendar's last day); none, the read failing, where that text would find
// another row than the one it was read from (22037).
long conn_date_key_loaded(void* object, const char* field, const char* attr, const char* object_name,
                          std::string* value) {
  conn_date_key_text(object, field, value);
  const std::string why = conn_date_key_names_other(object, field, *value);
  if (why.empty()) return 0;
  value->clear();
  conn_map_log(CONN_MSG_BAD_READ, attr, object_name, conn_date_stored_text(object, field).c_str(), why.c_str(), field);
  return CONN_DATE_KEY_NAMES_OTHER;
}

}  // namespace

conn_sent Map::sentAgainst(void* object, int i, const char* text) {
  const conn_ty_map_attr& r = *rec(i);
  conn_field_slot slot{};
  long field_type = 0;
  if (cpi_obj_get_field(object, r.field, 0, &slot, &field_type) != 0) {
    // The write that follows reports what is wrong with the field.
    cpi_alert_clear();
    return conn_sent::changed;
  }
  const cmn_fkind kind = cmn_fkind_of(field_type).kind;
  // A key's date is weighed as a key reads it: with its stored time.
  std::string key_date;
  if (kind == cmn_fkind::date && isKeyAttr(i) && conn_date_key_text(object, r.field, &key_date))
    return key_date == text ? conn_sent::as_read : conn_sent::changed;
  if (kind == cmn_fkind::date && slot.s && conn_date_read_drops_time(slot.s, text))
    return conn_sent::as_rounded_read;
  if (kind == cmn_fkind::other) return conn_sent::changed;
  std::string read, shown;
  if (conn_loaded_text(field_type, slot, r.type_code, isKeyAttr(i), &read, &shown) != conn_num_fault::none)
    return conn_sent::changed;
  if (kind == cmn_fkind::date) {
    if (conn_date_deliver(read) != text) return conn_sent::changed;
    return conn_date_reads_back(object, r.field, text) ? conn_sent::as_read : conn_sent::as_rounded_read;
  }
  // An empty read does not tell an empty text from NULL, and an empty text
  // written is NULL: sent back, it leaves the column as it is.
  if (kind == cmn_fkind::text && read.empty() && *text == '\0') return conn_sent::as_rounded_read;
  const bool same_number = conn_num_same_decimal(text, read.c_str());
  if (!same_number && read != text) return conn_sent::changed;
  // Sent as it reads, and the read rounded the stored value: writing the
  // text would store the rounded number in place of the one read.
  return same_number && !conn_read_exact(field_type, slot, read) ? conn_sent::as_rounded_read : conn_sent::as_read;
}

bool Map::isKeyAttr(int i) const {
  BOAttrType* desc = i >= 0 && i < bo_->getAttrCount() ? bo_->getAttrDesc(i) : nullptr;
  return desc && (desc->isKey() || desc->isForeignKey());
}

long Map::load_field(void* object, const char* field, int type_code, std::string& value, int attr) {
  value.clear();
  if (!field || !*field) return 0;
  // The field is read as its own type, whatever the map's code says: the
  // slot holds the largest value, and is read as the code's type after. A
  // field held as text (a decimal, a text) is read as the code's number; one
  // held as a number and mapped with a text's code gives its number's text.
  conn_field_slot slot{};
  long field_type = 0;
  long status = cpi_obj_get_field(object, field, 0, &slot, &field_type);
  if (status != 0) {
    cpi_alert_print(nullptr, 0);
    cpi_alert_clear();
    return status;
  }
  std::string shown;
  const bool key = isKeyAttr(attr);
  const conn_num_fault fault = conn_loaded_text(field_type, slot, type_code, key, &value, &shown);
  const char* name = attr >= 0 && attr < bo_->getAttrCount() ? bo_->getAttrName(attr) : field;
  if (fault == conn_num_fault::none) {
    if (key && cmn_fkind_of(field_type).kind == cmn_fkind::date)
      return conn_date_key_loaded(object, field, name, bo_->getName(), &value);
    if (key && value.empty()) warnEmptyCharKey(field_type, attr, field);
    return key ? checkKeyRow(object, field, field_type, name, value) : 0;
  }
  value.clear();
  conn_map_log(CONN_MSG_BAD_READ, name, bo_->getName(), shown.c_str(), conn_num_fault_text(fault), field);
  return conn_fault_status(fault, type_code == CONN_TC_LONG);
}

long Map::checkKeyRow(void* object, const char* field, long field_type, const char* name, std::string& value) {
  if (conn_key_row_finds(object, field, field_type)) return 0;
  // The field's digits of a longer number the column holds: as a key they
  // would find no row, or another row holding the field's number.
  const bool single = cmn_fkind_of(field_type).kind == cmn_fkind::single;
  conn_map_log(CONN_MSG_BAD_READ, name, bo_->getName(), value.c_str(),
               single ? CONN_KEY_NOT_ITS_ROW : CONN_KEY_NOT_ITS_ROW_DOUBLE, field);
  value.clear();
  return CMN_TYP_BAD_REAL;
}

void Map::warnEmptyCharKey(long field_type, int attr, const char* field) const {
  if (attr < 0 || attr >= bo_->getAttrCount() || cmn_fkind_of(field_type).kind != cmn_fkind::text) return;
  BOAttrType* desc = bo_->getAttrDesc(attr);
  const conn_ty_map_attr* r = rec(attr);
  if (!desc || !desc->isKey() || !r) return;
  if (!conn_cond_field_blank_padded(r->table, r->field)) return;
  if (OrbisanGlobals* globals = OrbisanGlobals::current())
    globals->logWarning(CONN_MSG_BAD_READ, 5, bo_->getAttrName(attr), bo_->getName(), "", CONN_EMPTY_CHAR_KEY, field);
}

bool Map::setLoaded(int i, const std::string& text) {
  // The CRM's unknown and open-ended dates go as the dates they stand for.
  std::string delivered = conn_date_deliver(text);
  return bo_->setAttrValue(i, delivered.data(), bo_->getAttrType(i));
}

long Map::load_record(void* object, const char* name, const char* /*ignored*/, bool view) {
  std::string value;
  for (int i = 0; i < bo_->getAttrCount(); ++i) {
    const conn_ty_map_attr* r = rec(i);
    const char* key = view ? r->view : r->table;
    if (!name || !key[0] || strcmp(key, name) != 0) continue;
    const char* field = view ? r->view_field : r->field;
    long status = load_field(object, field, r->type_code, value, i);
    if (status != 0) {
      if (utility_) utility_->log_error(status);
      conn_map_log(CONN_MSG_LOAD_FIELD, name, field, conn_status_text(status).c_str());
      return status;
    }
    setLoaded(i, value);
  }
  return 0;
}

long Map::load_data(long con_id, long state, cpi_ty_trav_map* map, long levels) {
  cpi_ty_qry_result* result = nullptr;
  long status = cpi_qry_traverse_map(con_id, state, nullptr, levels, map, 0, &result);
  if (status != 0) {
    OrbisanGlobals* globals = OrbisanGlobals::current();
    if (GenBOHandler* handler = globals ? globals->handler() : nullptr) handler->tellWideTexts();
    cpi_alert_print(nullptr, 0);
    if (utility_) utility_->log_error(status);
    return -1;
  }
  if (!result) return -1;
  long outcome = 0;
  for (long i = 0; i < levels && outcome == 0; ++i) {
    long count = 0;
    void** objects = nullptr;
    status = cpi_qry_get_result(result, i, 0, &count, &objects);
    // The rows whose key is the key sent, whatever the column's collation
    // answered with it.
    if (i == 0 && status == 0) count = conn_key_rows(map[0], objects, count);
    if (i == 0) firstRows_ = status == 0 ? count : 0;
    if (status != 0) {
      if (utility_) utility_->log_error(status);
      outcome = -1;
    } else if (count < 1) {
      if (i == 0) outcome = CONN_NOT_FOUND;
    } else {
      const char* type = map[i].type_name ? map[i].type_name : "";
      status = load_record(objects[0], type, map[i].rel_name ? map[i].rel_name : "", false);
      if (status != 0) {
        if (utility_) utility_->log_error(status);
        outcome = status;
      }
    }
  }
  cpi_qry_free_results(result);
  return outcome;
}

namespace {

// Whether a field holds numbers (whole, decimal, float or double).
bool conn_map_number_field(const conn_ty_map_attr* r) {
  const cmn_fkind kind = cmn_fkind_of(conn_cond_field_type(r->table, r->field)).kind;
  return kind == cmn_fkind::whole || kind == cmn_fkind::decimal || kind == cmn_fkind::single ||
         kind == cmn_fkind::real;
}

}  // namespace

long Map::load_referenced_object(void* object, const char* table, bool number_keys_as_read) {
  std::string value;
  for (int i = 0; i < bo_->getAttrCount(); ++i) {
    const conn_ty_map_attr* r = rec(i);
    BOAttrType* desc = bo_->getAttrDesc(i);
    const char* field = nullptr;
    const bool own_key = desc && desc->isKey() && table && strcmp(r->table, table) == 0;
    if (own_key && (BusinessObject::isIgnoreValue(bo_->getAttrValue(i)) ||
                    (number_keys_as_read && conn_map_number_field(r)))) {
      field = r->field;
    } else if (r->val_from_attr && r->val_from_field) {
      int j = bo_->getSpecFor() ? bo_->getSpecFor()->getAttributeIndex(r->val_from_attr->c_str())
                                : -1;
      if (j < 0) {
        conn_map_log(CONN_MSG_NO_VAL_ATTR);
        continue;
      }
      if (table && strcmp(rec(j)->table, table) == 0) field = r->val_from_field->c_str();
    }
    if (!field) continue;
    long status = load_field(object, field, r->type_code, value, i);
    if (status != 0) {
      if (utility_) utility_->log_error(status);
      conn_map_log(CONN_MSG_LOAD_FIELD, table, field, conn_status_text(status).c_str());
      return status;
    }
    setLoaded(i, value);
  }
  return 0;
}
