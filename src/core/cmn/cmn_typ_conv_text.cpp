// Conversions from texts (types 515 and 516): to text, boolean, decimal,
// double and money, long, float and clock time.
#include <strings.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_typ_conv_int.h"
#include "core/loc/loc_num.h"

namespace {

std::string trimmed(const char* text) {
  std::string t = text != nullptr ? text : "";
  size_t a = t.find_first_not_of(" \t\n\r");
  if (a == std::string::npos) return "";
  size_t b = t.find_last_not_of(" \t\n\r");
  return t.substr(a, b - a + 1);
}

template <class T>
long storage_for(void* slot, long size, long type, long* allocated, T** out) {
  void* storage = nullptr;
  long need = static_cast<long>(sizeof(T));
  long rc = cmn_conv_storage(slot, size, need, need, type, allocated, &storage);
  if (rc != 0) return rc;
  *out = static_cast<T*>(storage);
  return 0;
}

// A whole text read as a number ('.' as the point, whatever the C locale
// says); false when nothing or not all of it was read.
bool read_double(const std::string& t, double* v) {
  const char* p = t.c_str();
  const char* end = p + t.size();
  if (*p == '+') ++p;
  auto r = std::from_chars(p, end, *v);
  return r.ec == std::errc() && r.ptr == end;
}

long text_to_long(const char* text, void* slot, long size, long* allocated) {
  long* out = nullptr;
  long rc = storage_for(slot, size, CMN_TYP_LONG, allocated, &out);
  if (rc != 0) return rc;
  std::string t = trimmed(text);
  if (t.empty()) {
    *out = 0;
    return 0;
  }
  if (cmn_conv_localized()) {
    const char* plain = loc_st_delocalize_decimal(t.c_str());
    if (plain == nullptr) return cmn_conv_push_value(CMN_TYP_BAD_INTEGER, text);
    t = plain;
  }
  for (char c : t)
    if (!loc_st_isintch(static_cast<unsigned char>(c))) return cmn_conv_push_value(CMN_TYP_BAD_INTEGER, text);
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  // The whole text must be the number, within the long's range.
  if (end == t.c_str() || *end != '\0' || errno == ERANGE) return cmn_conv_push_value(CMN_TYP_BAD_INTEGER, text);
  *out = v;
  return 0;
}

// Where a power of ten ends a number text ("e-324", "E+05"): the index of
// its 'e'; npos when the text has none.
size_t power_at(const std::string& t) {
  const size_t e = t.find_last_of("eE");
  if (e == std::string::npos || e == 0) return std::string::npos;
  size_t d = e + 1;
  if (d < t.size() && (t[d] == '-' || t[d] == '+')) ++d;
  if (d == t.size()) return std::string::npos;
  for (size_t k = d; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::string::npos;
  return e;
}

// The power of ten that follows the 'e' at `e` (power_at); 0 where it is
// beyond a long.
long power_of(const std::string& t, size_t e) {
  const char* p = t.c_str() + e + 1;
  if (*p == '+') ++p;
  long power = 0;
  std::from_chars(p, t.c_str() + t.size(), power);
  return power;
}

// The greatest power of ten a number in the region's form may carry. The
// region's numbers are written out in digits (`1e3` is no number there);
// only a number so small that its digits written out would not fit a number
// text (a subnormal's hundreds of zeros) is given with a power, and every
// such power lies far below this one.
constexpr long k_region_power_max = -100;

// A number in the region's form, with a power of ten of at most
// k_region_power_max after it or none. False when it is none.
bool read_region_real(const std::string& t, double* v) {
  const size_t power = power_at(t);
  if (power != std::string::npos && power_of(t, power) > k_region_power_max) return false;
  const std::string digits = t.substr(0, power);
  if (!loc_st_isreal(digits.c_str())) return false;
  const char* plain = loc_st_delocalize_decimal(digits.c_str());
  if (plain == nullptr) return false;
  if (power == std::string::npos) {
    *v = loc_st_localize_dectof(std::string(plain).c_str());
    return true;
  }
  return read_double(plain + t.substr(power), v);
}

// Reads a real number for the float and double results; 0 or a pushed code.
long text_to_real(const char* text, bool for_float, double* v) {
  std::string t = trimmed(text);
  *v = 0.0;
  if (t.empty()) return 0;
  if (cmn_conv_localized()) {
    if (!read_region_real(t, v)) return cmn_conv_push_value(CMN_TYP_BAD_REAL, text);
    return 0;
  }
  if (for_float) {
    long points = 0;
    for (char c : t) {
      if (!loc_st_isnumeric(static_cast<unsigned char>(c))) return cmn_conv_push_value(CMN_TYP_BAD_REAL, text);
      points += c == '.';
    }
    if (points > 1) return cmn_conv_push_value(CMN_TYP_TWO_POINTS, text);
    if (!read_double(t, v)) return cmn_conv_push_value(CMN_TYP_BAD_REAL, text);
    return 0;
  }
  if (!read_double(t, v)) return cmn_conv_push_value(CMN_TYP_NO_REAL, text);
  return 0;
}

}  // namespace

long cmn_conv_from_text(long owner, long src_type, void* src, long dst_type, void* slot, long size,
                        long* allocated) {
  const char* text = *static_cast<char* const*>(src);
  switch (dst_type) {
    case CMN_TYP_CHAR_P:
      *static_cast<const char**>(slot) = text;
      return 0;
    case CMN_TYP_BOOLEAN: {
      char* out = nullptr;
      long rc = storage_for(slot, size, dst_type, allocated, &out);
      if (rc != 0) return rc;
      *out = text != nullptr && strcasecmp(text, "True") == 0 ? 1 : 0;
      return 0;
    }
    case CMN_TYP_DECIMAL:
      return cmn_conv_text_to_decimal(text, slot, size, allocated);
    case CMN_TYP_DOUBLE:
    case CMN_TYP_MONEY: {
      double* out = nullptr;
      long rc = storage_for(slot, size, dst_type, allocated, &out);
      if (rc != 0) return rc;
      double v = 0.0;
      rc = text_to_real(text, false, &v);
      if (rc != 0) return rc;
      *out = v;
      return cmn_conv_range_check(v);
    }
    case CMN_TYP_LONG:
      return text_to_long(text, slot, size, allocated);
    case CMN_TYP_FLOAT: {
      float* out = nullptr;
      long rc = storage_for(slot, size, dst_type, allocated, &out);
      if (rc != 0) return rc;
      double v = 0.0;
      rc = text_to_real(text, true, &v);
      if (rc != 0) return rc;
      *out = static_cast<float>(v);
      return cmn_conv_range_check(v);
    }
    case CMN_TYP_CLK_TIME:
      return cmn_conv_by_clock(owner, src_type, src, dst_type, slot, size, allocated);
    default:
      return cmn_conv_no_proc(owner, src_type, dst_type);
  }
}
