// Number texts of the Oracle-dialect service (see ora_cnum.h).
#include "platform/dataservice/ora/ora_cnum.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ora_cnum {

locale_t c_locale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

bool read_double(std::string_view text, double* value) {
  const std::string s(text);
  if (s.empty() || c_locale() == static_cast<locale_t>(nullptr)) return false;
  char* end = nullptr;
  errno = 0;
  const double v = strtod_l(s.c_str(), &end, c_locale());
  if (end != s.c_str() + s.size() || errno == ERANGE) return false;
  *value = v;
  return true;
}

}  // namespace ora_cnum
