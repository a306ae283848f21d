// Numbers as the broker writes them: '.' as the decimal point, no grouping,
// an optional sign and exponent; read and written the same whatever the
// process locale.
#pragma once

#include <string>

enum class conn_num_fault {
  none,
  not_a_number,  // not a number of that form
  out_of_range,  // beyond what the target holds
  not_whole,     // a fraction where a whole number is needed
};

// A whole number from low to high. A number written with a fraction or an
// exponent is taken when its value is whole ("3.0", "1e3"); surrounding
// blanks are ignored; an empty or blank text reads as 0.
conn_num_fault conn_num_read_whole(const char* text, long low, long high, long* out);

// A finite number whose magnitude is at most `largest` (a magnitude too
// small to hold reads as 0). Blanks and the empty text as above.
conn_num_fault conn_num_read_real(const char* text, double largest, double* out);

// The number as plain decimal digits ("-1234.5", "0.001", "1200"): the
// exponent form is written out. Blanks and the empty text ("0") as above.
conn_num_fault conn_num_plain_decimal(const char* text, std::string* out);

// Reads the number at the start of a text, as strtod does in the C locale;
// 0 when it has none.
double conn_num_prefix(const char* text);

// `value` with `digits` significant digits, as "%.*g" writes it in the C
// locale (gcvt); a text that ends in '.' gets "0".
std::string conn_num_write_real(double value, int digits);

// The fault in words for a message: "is not a number", ...
const char* conn_num_fault_text(conn_num_fault fault);
