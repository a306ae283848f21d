// A field's value read for an attribute whose type code names a number (1
// long, 2 float, 5 double): the number as the broker reads it ('.' as the
// decimal point, no grouping) whatever the process locale. A value the code
// cannot give is refused, never handed on as another number.
#pragma once

#include <string>

#include "connector/conn_number.h"

// Significant digits written for the float and the double codes.
struct conn_read_digits {
  int float_digits = 6;
  int double_digits = 15;
};

// A number held by a number field, as the code's text: a whole-number code
// takes only a whole value within a long; the float code only a value that
// rounds to a finite float, and to zero only when it is zero (1e39 and
// 1e-50 are out of range); the double code any finite value. The float and
// double codes write the value with their digits.
conn_num_fault conn_read_number_as(double number, int type_code, const conn_read_digits& digits, std::string* out);

// A field's text (a decimal's digits, a text or a date field's text) as the
// code's number: the whole text must be a number in the broker's form; a
// blank text reads as 0.
conn_num_fault conn_read_text_as(const char* held, int type_code, const conn_read_digits& digits, std::string* out);
