/* The decimal record: a decimal number carried as its text with a digit
 * count, as a client call takes and hands back a decimal field's value. C
 * and C++ hosts alike include this header; the arithmetic on it is in
 * cmn_dec.h.
 *
 * text: the number, NUL-ended. At the client interface (cpi_obj_set_field,
 * cpi_obj_get_field) it is in the user's form: the region's decimal mark
 * ("-12.5" under an English region, "-12,5" under a German one), and a text
 * handed in may carry the region's group marks, which are dropped wherever
 * they stand. The arithmetic of cmn_dec.h takes and gives it with a '.' and
 * no group marks, its results in normal form ("-12.5", ".25", "0.0").
 * precision: the digits in the text; scale: the digits after the mark. */
#pragma once

#define CMN_DEC_TEXT_SIZE 48

typedef struct cmn_ty_decimal cmn_ty_decimal;

struct cmn_ty_decimal {
  char text[CMN_DEC_TEXT_SIZE];
  long precision;  /* digits in the text */
  long scale;      /* digits after the point */
};
