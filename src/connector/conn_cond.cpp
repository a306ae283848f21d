// Condition values built from broker texts, handed on in the client's form.
#include "connector/conn_cond.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

#include "client/cpi/cpi_connector.h"
#include "client/cpi_obj.h"
#include "client/cpi_utl.h"
#include "connector/conn_map.h"
#include "connector/conn_read_number.h"
#include "core/cmn/cmn_fkind.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_num.h"

namespace {

// The longest number text the region's number converter takes: one buffer.
constexpr size_t CONN_COND_REAL_MAX = LOC_NUM_BUF_SIZE - 1;

// The double's shortest text that reads back as it, written out without an
// exponent ("2.5", "0.001", "1234.5").
std::string conn_cond_plain_real(double value) {
  char buf[DBL_MAX_10_EXP + DBL_DECIMAL_DIG + 8];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

conn_num_fault conn_cond_whole(const char* text, long low, long high, std::string* plain) {
  long value = 0;
  conn_num_fault fault = conn_num_read_whole(text, low, high, &value);
  if (fault == conn_num_fault::none) *plain = std::to_string(value);
  return fault;
}

// The double's shortest text that reads back as it, in the exponent form
// ("5e-324", "-2.5e-320").
std::string conn_cond_exp_real(double value) {
  char buf[DBL_DECIMAL_DIG + 16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// A float field's value is read as a double and narrowed: its exact double
// is handed on, so that it narrows back to the same float. A number below 1
// whose digits written out are more than the region's converter takes (a
// subnormal: hundreds of zeros after the point) goes in the exponent form;
// a number that large is beyond what the reader takes anyway.
conn_num_fault conn_cond_real(const char* text, bool single, std::string* plain) {
  double value = 0;
  conn_num_fault fault = conn_num_read_real(text, single, &value);
  if (fault != conn_num_fault::none) return fault;
  if (single) value = static_cast<float>(value);
  *plain = conn_cond_plain_real(value);
  if (plain->size() > CONN_COND_REAL_MAX && std::fabs(value) < 1) *plain = conn_cond_exp_real(value);
  return plain->empty() || plain->size() > CONN_COND_REAL_MAX ? conn_num_fault::out_of_range : fault;
}

conn_num_fault conn_cond_decimal(const char* text, std::string* plain) {
  conn_num_fault fault = conn_num_plain_decimal(text, plain);
  if (fault == conn_num_fault::none && static_cast<long>(plain->size()) > CMN_FKIND_DECIMAL_TEXT_MAX)
    return conn_num_fault::out_of_range;
  return fault;
}

// A plain number (or one with a power of ten after it) in the form the
// conversions read: the region's when they localise (every digit kept, the
// power as it is), else as it is.
conn_num_fault conn_cond_region_form(const std::string& plain, std::string* out) {
  if (cmn_typ_get_localize() == 0) {
    *out = plain;
    return conn_num_fault::none;
  }
  const size_t power = plain.find('e');
  const char* local = loc_st_localize_QBdecimal(plain.substr(0, power).c_str());
  if (!local) return conn_num_fault::out_of_range;
  *out = local;
  if (power != std::string::npos) *out += plain.substr(power);
  return conn_num_fault::none;
}

}  // namespace

const cmn_ty_fkind& conn_field_kind(long field_type, int type_code) {
  const cmn_ty_fkind& own = cmn_fkind_of(field_type);
  if (own.kind != cmn_fkind::other) return own;
  switch (type_code) {
    case CONN_TC_LONG: return cmn_fkind_of(CMN_TYP_LONG);
    case CONN_TC_FLOAT: return cmn_fkind_of(CMN_TYP_FLOAT);
    case CONN_TC_DOUBLE: return cmn_fkind_of(CMN_TYP_DOUBLE);
    default: return own;
  }
}

conn_num_fault conn_code_takes(long field_type, int type_code, const char* text) {
  const cmn_fkind kind = cmn_fkind_of(field_type).kind;
  const bool fraction_field = kind == cmn_fkind::decimal || kind == cmn_fkind::single || kind == cmn_fkind::real;
  if (!fraction_field || (type_code != CONN_TC_LONG && type_code != CONN_TC_FLOAT)) return conn_num_fault::none;
  if (type_code == CONN_TC_LONG) {
    // Read from its digits: a long's every digit, never through a double.
    // A float or a double field takes only a whole number it holds exactly
    // (16777217 would be stored as the float 16777216, 9007199254740993 as
    // the double 9007199254740992).
    long whole = 0;
    const conn_num_fault fault = conn_num_read_whole(text, LONG_MIN, LONG_MAX, &whole);
    if (fault != conn_num_fault::none || kind == cmn_fkind::decimal) return fault;
    const auto exact = static_cast<long double>(whole);
    const long double held = kind == cmn_fkind::single ? static_cast<long double>(static_cast<float>(whole))
                                                       : static_cast<long double>(static_cast<double>(whole));
    return held == exact ? conn_num_fault::none : conn_num_fault::out_of_range;
  }
  // The number the field holds, as the code's read of it takes it; a text
  // the field cannot hold is the field's own reader's to refuse.
  double number = 0;
  if (conn_num_read_real(text, kind == cmn_fkind::single, &number) != conn_num_fault::none)
    return conn_num_fault::none;
  if (kind == cmn_fkind::single) number = static_cast<float>(number);
  std::string read;
  return conn_read_number_as(number, type_code, conn_read_digits{}, &read);
}

conn_num_fault conn_cond_text(long field_type, int type_code, const char* text, std::string* out) {
  const cmn_ty_fkind& kind = conn_field_kind(field_type, type_code);
  std::string plain;
  conn_num_fault fault = conn_code_takes(field_type, type_code, text);
  if (fault != conn_num_fault::none) return fault;
  switch (kind.kind) {
    case cmn_fkind::whole: fault = conn_cond_whole(text, kind.low, kind.high, &plain); break;
    case cmn_fkind::single: fault = conn_cond_real(text, true, &plain); break;
    case cmn_fkind::real: fault = conn_cond_real(text, false, &plain); break;
    case cmn_fkind::decimal: fault = conn_cond_decimal(text, &plain); break;
    default:
      *out = text ? text : "";
      return conn_num_fault::none;
  }
  if (fault != conn_num_fault::none) return fault;
  return conn_cond_region_form(plain, out);
}

long conn_field_read(void* object, const char* field, conn_field_slot* slot) {
  long type = 0;
  if (cpi_obj_get_field(object, field, 0, slot, &type) != 0) {
    // What follows (a set, a query) reports the field itself.
    cpi_alert_clear();
    return 0;
  }
  return type;
}

long conn_field_type(void* object, const char* field) {
  conn_field_slot slot{};
  return conn_field_read(object, field, &slot);
}

long conn_cond_field_type(const char* type_name, const char* field) {
  void* object = nullptr;
  if (!type_name || !field || cpi_obj_make(type_name, 0, &object) != 0 || !object) {
    cpi_alert_clear();
    return 0;
  }
  const long type = conn_field_type(object, field);
  cpi_obj_free(object);
  return type;
}

namespace {

// A number a client getter gives for a field of the CRM type; -1 when the
// client does not know the field (its alert cleared).
long conn_cond_field_number(const char* type_name, const char* field,
                            long (*get)(const char*, const char*, long*)) {
  long number = -1;
  if (!type_name || !field) return -1;
  if (get(type_name, field, &number) != 0) {
    cpi_alert_clear();
    return -1;
  }
  return number;
}

}  // namespace

long conn_cond_field_scale(const char* type_name, const char* field) {
  return conn_cond_field_number(type_name, field, cpi_obj_get_field_scale);
}

long conn_cond_field_precision(const char* type_name, const char* field) {
  return conn_cond_field_number(type_name, field, cpi_obj_get_field_precision);
}

long conn_cond_field_db_type(const char* type_name, const char* field) {
  return conn_cond_field_number(type_name, field, cpi_obj_get_field_db_type);
}

bool conn_cond_field_blank_padded(const char* type_name, const char* field) {
  const long declared = conn_cond_field_db_type(type_name, field);
  if (declared != CONN_COLUMN_CHAR && declared != CONN_COLUMN_VARCHAR) return false;
  // The database's own description of the column holds over the
  // declaration (a char(n) declared varying, a varbinary or a varchar
  // declared blank-padded); a column it does not describe goes by the
  // declared kind.
  long padded = -1;
  if (cpi_obj_get_field_blank_padded(type_name, field, &padded) != 0) cpi_alert_clear();
  return padded < 0 ? declared == CONN_COLUMN_CHAR : padded != 0;
}
