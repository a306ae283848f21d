// Field values read as an attribute's number type code.
#include "connector/conn_read_number.h"

#include <climits>
#include <cmath>

#include "connector/conn_map.h"
#include "core/cmn/cmn_cnum.h"

namespace {

// The bounds of a long as doubles: [-2^63, 2^63).
constexpr double CONN_READ_LONG_BOUND = 9223372036854775808.0;

conn_num_fault conn_read_whole(double number, std::string* out) {
  if (std::isnan(number)) return conn_num_fault::not_a_number;
  if (std::isinf(number)) return conn_num_fault::out_of_range;
  if (number != std::trunc(number)) return conn_num_fault::not_whole;
  if (number >= CONN_READ_LONG_BOUND || number < -CONN_READ_LONG_BOUND) return conn_num_fault::out_of_range;
  *out = std::to_string(static_cast<long>(number));
  return conn_num_fault::none;
}

}  // namespace

conn_num_fault conn_read_number_as(double number, int type_code, const conn_read_digits& digits,
                                   std::string* out) {
  if (type_code == CONN_TC_LONG) return conn_read_whole(number, out);
  if (std::isnan(number)) return conn_num_fault::not_a_number;
  if (type_code == CONN_TC_FLOAT) {
    // Beyond a float, or below the smallest one, it is no float: never
    // written with a double's digits, nor as the 0 it rounds to.
    if (!cmn_cnum_fits_float(number)) return conn_num_fault::out_of_range;
    *out = conn_num_write_real(static_cast<float>(number), digits.float_digits);
    return conn_num_fault::none;
  }
  if (!std::isfinite(number)) return conn_num_fault::out_of_range;
  *out = conn_num_write_real(number, digits.double_digits);
  return conn_num_fault::none;
}

conn_num_fault conn_read_text_as(const char* held, int type_code, const conn_read_digits& digits,
                                 std::string* out) {
  if (type_code == CONN_TC_LONG) {
    long whole = 0;
    const conn_num_fault fault = conn_num_read_whole(held, LONG_MIN, LONG_MAX, &whole);
    if (fault == conn_num_fault::none) *out = std::to_string(whole);
    return fault;
  }
  double number = 0;
  const conn_num_fault fault = conn_num_read_real(held, false, &number);
  if (fault != conn_num_fault::none) return fault;
  return conn_read_number_as(number, type_code, digits, out);
}
