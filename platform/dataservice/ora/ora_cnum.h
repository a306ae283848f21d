// Number texts of the Oracle-dialect service, read in the C locale.
//
// The service runs inside a process whose LC_NUMERIC follows the host (the
// CRM region sets it at login), so strtod would read "0.125" as 0 under a
// locale with a decimal comma. A number the service reads from a statement
// or from the server is always written with a '.'.
#pragma once

#include <locale.h>

#include <string_view>

namespace ora_cnum {

// The C locale, made once for the whole service.
locale_t c_locale();

// The whole text as a number of the C locale ('.' as the decimal point):
// false when the text is empty, holds anything after the number or is out
// of the double's range.
bool read_double(std::string_view text, double* value);

}  // namespace ora_cnum
