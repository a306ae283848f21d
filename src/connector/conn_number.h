// Numbers as the broker writes them: '.' as the decimal point, no grouping,
// an optional sign and exponent; read and written the same whatever the
// process locale.
#pragma once

#include <string>

#include "core/cmn/cmn_cnum_whole.h"

// none, not_a_number, out_of_range (beyond what the target holds), not_whole.
using conn_num_fault = cmn_whole_fault;

// A whole number from low to high by the one rule of cmn_cnum_whole.h (read
// from its digits, never through a double: "3.0", "1e3" and "900240.000"
// are whole, "900239.99999999999999999" is not); a broker's empty or blank
// text reads as 0.
conn_num_fault conn_num_read_whole(const char* text, long low, long high, long* out);

// A finite double; `single`: one that rounds to a finite float (the
// largest float's shortest text, "3.4028235e38", does). A number other
// than zero whose magnitude is too small to hold ("1e-400", and for a float
// "1e-50") is out of range, never read as 0; a subnormal that the type
// holds reads as itself. Blanks and the empty text as above.
conn_num_fault conn_num_read_real(const char* text, bool single, double* out);

// The number as plain decimal digits ("-1234.5", "0.001", "1200"): the
// exponent form is written out. Blanks and the empty text ("0") as above.
conn_num_fault conn_num_plain_decimal(const char* text, std::string* out);

// A plain decimal (as conn_num_plain_decimal writes it) rounded half away
// from zero to `scale` digits after its point, as a decimal column rounds
// what it is given ("0.125" to 2 places: "0.13"); false when scale is
// negative (no scale set).
bool conn_num_round_decimal(const std::string& plain, long scale, std::string* out);

// The number text rounded as a decimal column of `scale` fraction digits
// stores it (conn_num_round_decimal), when it has a digit other than 0 past
// them ("3.14159" at 4: "3.1416"; "-2.5" at 0: "-3"); false when it has none
// ("3.14160" at 4), when it is no number, or when scale is negative: the
// text names the column's number as it stands.
bool conn_num_past_scale(const char* text, long scale, std::string* rounded);

// Whether a plain decimal (as conn_num_plain_decimal writes it) has no
// more digits before its point than a column of `precision` digits with
// `scale` of them after the point holds (a number(38,0) holds 38); true
// when precision is 0 or negative: no digits stated (the schema writes a
// field's digits only when its precision is above 0), as the client's write
// of a decimal field takes it.
bool conn_num_fits_digits(const std::string& plain, long precision, long scale);

// Whether two number texts name the same decimal number, digit for digit,
// whatever their form ("1.50", "1.5" and "15e-1" do; "0.1" and
// "0.10000000000000001" do not); false when either is no number.
bool conn_num_same_decimal(const char* a, const char* b);

// Reads the number at the start of a text, as strtod does in the C locale;
// 0 when it has none.
double conn_num_prefix(const char* text);

// `value` with `digits` significant digits, as "%.*g" writes it in the C
// locale (gcvt); a text that ends in '.' gets "0". Every finite value's text
// reads back: where rounding to nearest would pass the largest double (the
// largest double to 15 digits), the digits are cut toward zero instead
// ("1.79769313486231e+308").
std::string conn_num_write_real(double value, int digits);

// The fault in words for a message: "is not a number", ...
const char* conn_num_fault_text(conn_num_fault fault);
