// Number texts of the data services, read in the C locale.
//
// Why this exists beside the core's cmn_cnum.h: a data service links neither
// the core nor the class library (it resolves only the classes the adapter
// exports from the process that loads it), so it keeps its own C locale. This
// is the one copy the services share: the Oracle-dialect service and the
// scripted service both build it in; their float and whole-number texts
// follow the core's one rules (core/cmn/cmn_cnum_float.h and
// cmn_cnum_whole.h, header-only), their whole numbers the CRM's bounds
// (core/cmn/cmn_fkind.h).
//
// A service runs inside a process whose LC_NUMERIC follows the host (the CRM
// region sets it at login), so strtod would read "0.125" as 0 under a locale
// with a decimal comma. A number a service reads from a statement or from the
// server is always written with a '.'.
#pragma once

#include <locale.h>

#include <string_view>

#include "core/cmn/cmn_cnum_whole.h"

namespace ora_cnum {

// The C locale, made once for the whole service.
locale_t c_locale();

// The whole text as a number of the C locale ('.' as the decimal point):
// false when the text is empty, holds anything after the number or is out
// of the double's range.
bool read_double(std::string_view text, double* value);

// The whole text as a float by the core's rule (cmn_cnum_float.h): a decimal
// number with blanks around it only, rounding to a finite float; false, and
// *value untouched, for any other text.
bool read_float(std::string_view text, float* value);

// The whole text as a whole number of the CRM (32 bits) by the core's rule
// (cmn_cnum_whole.h): "3.00" is 3, "2.75" is no whole number, and neither an
// empty text nor one beyond 32 bits is read; *value untouched but for none.
cmn_whole_fault read_whole(const char* text, long* value);

}  // namespace ora_cnum
