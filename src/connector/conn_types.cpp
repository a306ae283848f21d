// The CRM types the definitions map, at the first start that logs in: an
// attribute whose text names a type the CRM's schema does not have would
// fail every request and event that reads it, naming neither the
// definition nor the attribute. Each is named once, with the file the
// definition came from, before any event is taken. The definitions checked
// are those the broker read from a file (it names the file): the lines
// point at what the operator edits.
#include <set>
#include <string>

#include "client/cpi_obj.h"
#include "client/cpi_utl.h"
#include "connector/conn_globals.h"
#include "connector/conn_map_parse.h"
#include "connector/conn_msg.h"

long conn_type_status(const char* type) {
  void* object = nullptr;
  long status = cpi_obj_make(type, 0, &object);
  if (object) cpi_obj_free(object);
  return status == 0 && object == nullptr ? -1 : status;
}

namespace {

// Whether the CRM's schema has `type`; the answers are kept in `known` and
// `unknown` for the other attributes.
bool conn_type_known(const std::string& type, std::set<std::string>& known, std::set<std::string>& unknown) {
  if (known.count(type)) return true;
  if (unknown.count(type)) return false;
  const bool made = conn_type_status(type.c_str()) == 0;
  // The refusal's alert is this check's own: nothing failed.
  cpi_alert_clear();
  (made ? known : unknown).insert(type);
  return made;
}

// The definition as a line names it: its type and its file.
std::string conn_definition_named(BusObjSpec* spec) {
  return std::string(spec->getName()) + " (" + spec->getSource() + ")";
}

}  // namespace

void conn_types_warn(OrbisanGlobals& globals) {
  std::set<std::string> known, unknown;
  for (BusObjSpec* spec : BusObjSpec::all()) {
    if (*spec->getSource() == '\0') continue;
    for (int i = 0; i < spec->getAttributeCount(); ++i) {
      BOAttrType* attr = spec->getAttribute(i);
      conn_ty_map_attr record;
      if (attr->isObjectType() || conn_map_parse_text(attr->getAppText(), record) != conn_map_outcome::parsed)
        continue;
      // The type the attribute reads, and the view its RBC= pair searches.
      for (const std::string& type : {std::string(record.table), std::string(record.view)}) {
        if (type.empty() || conn_type_known(type, known, unknown)) continue;
        globals.logWarning(CONN_MSG_NO_CRM_TYPE, 4, conn_definition_named(spec).c_str(), attr->getName(),
                           attr->getAppText(), type.c_str());
      }
    }
  }
}
