/* The decimal record: a decimal number carried as its text with a digit
 * count, as a client call takes and hands back a decimal field's value. C
 * and C++ hosts alike include this header; the arithmetic on it is in
 * cmn_dec.h.
 *
 * text: the number in normal form ("-12.5", ".25", "0.0"), NUL-ended;
 * precision: the digits in the text; scale: the digits after the point. */
#pragma once

#define CMN_DEC_TEXT_SIZE 48

typedef struct cmn_ty_decimal cmn_ty_decimal;

struct cmn_ty_decimal {
  char text[CMN_DEC_TEXT_SIZE];
  long precision;  /* digits in the text */
  long scale;      /* digits after the point */
};
