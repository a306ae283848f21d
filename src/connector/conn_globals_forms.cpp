// OrbisanGlobals: the date and time forms the environment asks for
// (ORBISAN_DATE_FORMAT, ORBISAN_TIME_FORMAT). The region falls back to its
// default for a form it cannot use and says so only through the client's
// message printer, which is silent while the connector runs; the connector
// names the form in its log at every start instead.
#include <cstdlib>
#include <string>

#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "core/loc/loc_reg.h"

namespace {

constexpr const char* CONN_DATE_FORM_ENV = "ORBISAN_DATE_FORMAT";
constexpr const char* CONN_TIME_FORM_ENV = "ORBISAN_TIME_FORMAT";
// What the region appends to a 12-hour time form without its AM/PM.
constexpr const char* CONN_AMPM_SUFFIX = " %p";

}  // namespace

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
