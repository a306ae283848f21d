// Condition values built from broker texts, handed on in the client's form.
#include "connector/conn_cond.h"

#include <cfloat>
#include <charconv>
#include <cstdint>

#include "client/cpi_obj.h"
#include "client/cpi_utl.h"
#include "connector/conn_map.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_num.h"

namespace {

// The CRM's whole numbers are 32 bits wide (its short 16).
constexpr long CONN_COND_LONG_MIN = INT32_MIN;
constexpr long CONN_COND_LONG_MAX = INT32_MAX;
constexpr long CONN_COND_SHORT_MIN = INT16_MIN;
constexpr long CONN_COND_SHORT_MAX = INT16_MAX;
// The longest number text the reader takes: a decimal's record holds 43
// characters, the region's number converter one buffer.
constexpr size_t CONN_COND_DECIMAL_MAX = 43;
constexpr size_t CONN_COND_REAL_MAX = LOC_NUM_BUF_SIZE - 1;
// The field type the CRM's second date type has.
constexpr long CONN_COND_FT_DATE2 = 653;

enum class conn_cond_kind { as_is, whole, whole_short, single, real, decimal };

conn_cond_kind conn_cond_kind_of(long field_type, int type_code) {
  switch (field_type) {
    case CMN_TYP_LONG: return conn_cond_kind::whole;
    case CMN_TYP_SHORT: return conn_cond_kind::whole_short;
    case CMN_TYP_FLOAT: return conn_cond_kind::single;
    case CMN_TYP_DOUBLE:
    case CMN_TYP_MONEY: return conn_cond_kind::real;
    case CMN_TYP_DECIMAL: return conn_cond_kind::decimal;
    case CMN_TYP_CHAR:
    case CMN_TYP_CHAR_P:
    case CMN_TYP_CLK_TIME:
    case CONN_COND_FT_DATE2: return conn_cond_kind::as_is;
    default: break;
  }
  switch (type_code) {
    case CONN_TC_LONG: return conn_cond_kind::whole;
    case CONN_TC_FLOAT: return conn_cond_kind::single;
    case CONN_TC_DOUBLE: return conn_cond_kind::real;
    default: return conn_cond_kind::as_is;
  }
}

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

// A float field's value is read as a double and narrowed: its exact double
// is handed on, so that it narrows back to the same float.
conn_num_fault conn_cond_real(const char* text, bool single, std::string* plain) {
  double value = 0;
  conn_num_fault fault = conn_num_read_real(text, single ? FLT_MAX : DBL_MAX, &value);
  if (fault != conn_num_fault::none) return fault;
  if (single) value = static_cast<float>(value);
  *plain = conn_cond_plain_real(value);
  return plain->empty() || plain->size() > CONN_COND_REAL_MAX ? conn_num_fault::out_of_range : fault;
}

conn_num_fault conn_cond_decimal(const char* text, std::string* plain) {
  conn_num_fault fault = conn_num_plain_decimal(text, plain);
  if (fault == conn_num_fault::none && plain->size() > CONN_COND_DECIMAL_MAX) return conn_num_fault::out_of_range;
  return fault;
}

// A plain number in the form the conversions read: the region's when they
// localise (every digit kept), else as it is.
conn_num_fault conn_cond_region_form(const std::string& plain, std::string* out) {
  if (cmn_typ_get_localize() == 0) {
    *out = plain;
    return conn_num_fault::none;
  }
  const char* local = loc_st_localize_QBdecimal(plain.c_str());
  if (!local) return conn_num_fault::out_of_range;
  *out = local;
  return conn_num_fault::none;
}

}  // namespace

conn_num_fault conn_cond_text(long field_type, int type_code, const char* text, std::string* out) {
  const conn_cond_kind kind = conn_cond_kind_of(field_type, type_code);
  if (kind == conn_cond_kind::as_is) {
    *out = text ? text : "";
    return conn_num_fault::none;
  }
  std::string plain;
  conn_num_fault fault = conn_num_fault::none;
  switch (kind) {
    case conn_cond_kind::whole: fault = conn_cond_whole(text, CONN_COND_LONG_MIN, CONN_COND_LONG_MAX, &plain); break;
    case conn_cond_kind::whole_short:
      fault = conn_cond_whole(text, CONN_COND_SHORT_MIN, CONN_COND_SHORT_MAX, &plain);
      break;
    case conn_cond_kind::single: fault = conn_cond_real(text, true, &plain); break;
    case conn_cond_kind::real: fault = conn_cond_real(text, false, &plain); break;
    case conn_cond_kind::decimal: fault = conn_cond_decimal(text, &plain); break;
    case conn_cond_kind::as_is: break;
  }
  if (fault != conn_num_fault::none) return fault;
  return conn_cond_region_form(plain, out);
}

long conn_field_type(void* object, const char* field) {
  union {
    long l;
    double d;
    const void* p;
  } slot{};
  long type = 0;
  if (cpi_obj_get_field(object, field, 0, &slot, &type) != 0) {
    // What follows (a set, a query) reports the field itself.
    cpi_alert_clear();
    return 0;
  }
  return type;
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
