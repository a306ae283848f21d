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

// The text a key hands out for a number its field holds as a number
// (`own_code`: 2 a float field, 5 a double field): `read`, the code's
// digits, when it reads back as that very number (a text read as a double,
// narrowed to a float for a float field, as a search by the key reads it);
// otherwise the shortest text that does, whatever the digits set. A key
// sent back as it was read then finds the row it was read from and no other:
// a double field holding 1.2345678901234567 gives "1.2345678901234567",
// never "1.23456789012346", the number of another row.
std::string conn_read_key_text(double number, int own_code, const std::string& read);
