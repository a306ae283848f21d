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

// Whether `text` names `value` (a float's number, or a double's) written to
// the text's own significant digits, as a reader of that many digits gives
// it: "2.50" names 2.5, "0.30000001" the float 0.3 (its 8 digits),
// "123456.703" the float 123456.7 (its 9), "4.94065645841247e-324" the
// double 5e-324 (its 15); "2.5000001" names no float (at 8 digits the float
// 2.5 is 2.5) nor "0.1000000001" (at 10 digits the float 0.1 is
// 0.1000000015). False for a text that is no number.
bool cmn_cnum_text_is_digits_of(const char* text, double value);
