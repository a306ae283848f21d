// Number texts of the data services (see ora_cnum.h).
#include "platform/dataservice/ora/ora_cnum.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/cmn/cmn_cnum_float.h"
#include "core/cmn/cmn_fkind.h"

namespace ora_cnum {

locale_t c_locale() {
  // Made on the first call; a failed newlocale stays null for good, which read_double checks.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool read_double(std::string_view text, double* value) {
  const std::string s(text);
  if (s.empty() || c_locale() == static_cast<locale_t>(nullptr)) return false;
  char* end = nullptr;
  // strtod_l leaves errno alone on success, so an old ERANGE would refuse a good number.
  errno = 0;
  const double v = strtod_l(s.c_str(), &end, c_locale());
  // "1.5 " leaves end short of the size and is refused, while " 1.5" passes.
  if (end != s.c_str() + s.size() || errno == ERANGE) return false;
  *value = v;
  return true;
}

bool read_float(std::string_view text, float* value) {
  // The copy supplies the ending NUL that a string_view need not have.
  return cmn_cnum_float_text(std::string(text).c_str(), c_locale(), value);
}

cmn_whole_fault read_whole(const char* text, long* value) {
  return cmn_cnum_whole_text(text, CMN_FKIND_LONG_MIN, CMN_FKIND_LONG_MAX, value);
}

}  // namespace ora_cnum
