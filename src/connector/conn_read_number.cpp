// Field values read as an attribute's number type code.
#include "connector/conn_read_number.h"

#include <charconv>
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

// Whether `text` is a number that reads back as `number` in the field's own
// type: as a double, and narrowed for a float field.
bool conn_read_finds(const std::string& text, double number, int own_code) {
  double back = 0;
  if (!cmn_cnum_read_double(text.c_str(), &back)) return false;
  if (own_code == CONN_TC_FLOAT) return static_cast<float>(back) == static_cast<float>(number);
  return back == number;
}

// The shortest text of `value` that reads back as it: the fewest digits,
// then the fewer characters of the plain and the exponent form ("2.5",
// "9876543.210987654", "1e+22").
template <class Real>
std::string conn_read_shortest(Real value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::string conn_read_key_text(double number, int own_code, const std::string& read) {
  if (!std::isfinite(number) || conn_read_finds(read, number, own_code)) return read;
  if (own_code != CONN_TC_FLOAT) return conn_read_shortest(number);
  const float single = static_cast<float>(number);
  std::string text = conn_read_shortest(single);
  // The float's shortest text read as a double could, in a rare case, narrow
  // to its neighbour; the widened float's own digits never do.
  return conn_read_finds(text, number, own_code) ? text : conn_read_shortest(static_cast<double>(single));
}

conn_num_fault conn_read_number_as(double number, int type_code, const conn_read_digits& digits,
                                   std::string* out) {
  // A zero's sign is no part of the number a column holds: -0 reads 0, as
  // a Create's answer and every read give it.
  if (number == 0) number = 0;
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
