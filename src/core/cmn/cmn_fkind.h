// The kind of value a field of each field type holds, and the limits of
// each kind: the one table that every reader and writer of a field's value
// (the client interface's sets, the connector's conditions and writes, the
// adapter's new-field defaults) takes its bounds from.
#pragma once

#include <cstdint>

#include "core/cmn/cmn_typ.h"

// The CRM's whole numbers are 32 bits wide, its short ones 16: the bounds of
// the table's whole kinds, spelled here once. The data services, which
// cannot link the core, read a whole-number cell within the first pair.
constexpr long CMN_FKIND_LONG_MIN = INT32_MIN;
constexpr long CMN_FKIND_LONG_MAX = INT32_MAX;
constexpr long CMN_FKIND_SHORT_MIN = INT16_MIN;
constexpr long CMN_FKIND_SHORT_MAX = INT16_MAX;

// The most characters of a decimal's text: its record holds them and its
// end, and a longer text is refused (0x100065).
constexpr long CMN_FKIND_DECIMAL_TEXT_MAX = 43;
// The most characters of a decimal's text in the user's number form as a
// read hands it out: one more, for a group mark.
constexpr long CMN_FKIND_DECIMAL_SHOWN_MAX = CMN_FKIND_DECIMAL_TEXT_MAX + 1;

enum class cmn_fkind {
  other,    // none of the kinds below
  text,     // 515, 516: taken as it is
  date,     // 609, 653: a date text
  whole,    // 512 (32 bits), 513 (16 bits): a whole number within low..high
  single,   // 514: a number that rounds to a finite float
  real,     // 613, 614: a finite double
  decimal,  // 766: a decimal text of at most CMN_FKIND_DECIMAL_TEXT_MAX characters
};

struct cmn_ty_fkind {
  long field_type;
  cmn_fkind kind;
  long low;  // a whole kind's bounds; 0 for the other kinds
  long high;
};

// The row of a field type; a row of kind other for a type the table lacks.
const cmn_ty_fkind& cmn_fkind_of(long field_type);

// Whether a whole kind's field holds the value (any value for other kinds).
bool cmn_fkind_holds(const cmn_ty_fkind& kind, long value);
