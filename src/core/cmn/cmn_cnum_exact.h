// Whether a number's text names a float's or a double's own number, digit
// for digit. A float field holds a float and a double field a double, while
// the column under it may hold a longer number another program wrote
// (0.1000000001 under a float field reads as the float 0.1, whose shortest
// text names another number): such a text is no text of the field's number,
// and a key made of the number would find another row.
#pragma once

// Whether `text` (a number in the C locale: an optional sign, digits with
// an optional point, an optional exponent, blanks around it) names exactly
// the number the shortest text of `value` names ("0.10" and "1e-1" name 0.1;
// "0.1000000001" does not). False for a text that is no such number.
bool cmn_cnum_text_is_float(const char* text, float value);
bool cmn_cnum_text_is_double(const char* text, double value);

// The significant digits of such a text, leading and trailing zeros left
// out ("0.0120" has 2, "1e5" 1); -1 for a text that is no number.
int cmn_cnum_significant_digits(const char* text);
