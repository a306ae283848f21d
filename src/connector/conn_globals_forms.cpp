// OrbisanGlobals: the date and time forms the environment asks for
// (ORBISAN_DATE_FORMAT, ORBISAN_TIME_FORMAT). The region falls back to its
// default for a form it cannot use and says so only through the client's
// message printer, which is silent while the connector runs; the connector
// names the form in its log at every start instead.
#include <clocale>
#include <cstdlib>
#include <set>
#include <string>

#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "core/loc/loc_reg.h"

namespace {

constexpr const char* CONN_DATE_FORM_ENV = "ORBISAN_DATE_FORMAT";
constexpr const char* CONN_TIME_FORM_ENV = "ORBISAN_TIME_FORMAT";
// What the region appends to a 12-hour time form without its AM/PM.
constexpr const char* CONN_AMPM_SUFFIX = " %p";

// The locale categories the region takes from the environment, each with
// the variable that names it when LC_ALL does not.
struct conn_locale_category {
  int category;
  int mask;
  const char* variable;
};
constexpr conn_locale_category CONN_LOCALE_CATEGORIES[] = {
    {LC_NUMERIC, LC_NUMERIC_MASK, "LC_NUMERIC"}, {LC_MONETARY, LC_MONETARY_MASK, "LC_MONETARY"},
    {LC_COLLATE, LC_COLLATE_MASK, "LC_COLLATE"}, {LC_CTYPE, LC_CTYPE_MASK, "LC_CTYPE"},
    {LC_TIME, LC_TIME_MASK, "LC_TIME"}};

// The variable that names a category's locale, as the C library looks:
// LC_ALL, then the category's own, then LANG; null when none is set.
const char* conn_locale_variable(const conn_locale_category& c) {
  for (const char* name : {"LC_ALL", c.variable, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return name;
  }
  return nullptr;
}

}  // namespace

// A locale the environment asks for that cannot be made, named once with
// the locale each category runs in instead.
void conn_locale_warn(OrbisanGlobals& globals) {
  std::set<std::string> named;
  for (const auto& c : CONN_LOCALE_CATEGORIES) {
    const char* variable = conn_locale_variable(c);
    if (variable == nullptr) continue;
    const std::string asked = std::getenv(variable);
    locale_t made = newlocale(c.mask, asked.c_str(), static_cast<locale_t>(nullptr));
    if (made != static_cast<locale_t>(nullptr)) {
      freelocale(made);
      continue;
    }
    if (!named.insert(std::string(variable) + "=" + asked).second) continue;
    const char* running = std::setlocale(c.category, nullptr);
    globals.logWarning(CONN_MSG_LOCALE_MISSING, 3, asked.c_str(), variable, running != nullptr ? running : "C");
  }
}

void conn_forms_warn(OrbisanGlobals& globals) {
  if (!loc_reg_is_inited()) return;
  const loc_ty_region* region = loc_reg_get_region();
  if (region == nullptr) return;
  const char* date = std::getenv(CONN_DATE_FORM_ENV);
  if (date != nullptr && std::string(date) != region->short_date)
    globals.logWarning(CONN_MSG_DATE_FORM, 2, date, region->short_date);
  const char* time = std::getenv(CONN_TIME_FORM_ENV);
  if (time != nullptr && std::string(time) != region->time_fmt &&
      std::string(time) + CONN_AMPM_SUFFIX != region->time_fmt)
    globals.logWarning(CONN_MSG_TIME_FORM, 2, time, region->time_fmt);
}
