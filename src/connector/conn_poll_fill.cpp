// OrbisanGlobals: filling an event's business object from the event row's
// object name and key before it is retrieved.
#include <strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "connector/conn_cond.h"
#include "connector/conn_dates.h"
#include "connector/conn_globals.h"
#include "connector/conn_map_parse.h"
#include "connector/conn_msg.h"

namespace {

constexpr const char* CONN_ROLE_CHILD = "Orbisan_Contact_Role";
constexpr const char* CONN_ADDRESS = "Orbisan_Address";
constexpr const char* CONN_ROLE = "AddressRoleType";

// The pieces of `text` separated by `sep`.
template <class Each>
void conn_each_piece(const std::string& text, char sep, Each each) {
  size_t start = 0;
  while (true) {
    size_t p = text.find(sep, start);
    each(text.substr(start, p == std::string::npos ? p : p - start));
    if (p == std::string::npos) return;
    start = p + 1;
  }
}

// The date field of the CRM the attribute is mapped onto; "" when it is
// mapped onto no date field.
std::string conn_event_date_field(BusinessObject* bo, const std::string& attr) {
  std::shared_ptr<const conn_map_parsed> parsed = conn_map_parsed_of(bo);
  for (size_t i = 0; i < parsed->names.size() && i < parsed->records.size(); ++i) {
    if (parsed->names[i] != attr) continue;
    const conn_ty_map_attr& r = parsed->records[i];
    if (!r.table[0] || !r.field[0]) return "";
    return cmn_fkind_of(conn_cond_field_type(r.table, r.field)).kind == cmn_fkind::date ? r.field : "";
  }
  return "";
}

// The event's date value in the agent's clock; false (logged) where that
// text would find another row than the one holding the value.
bool conn_event_date(OrbisanGlobals& g, BusinessObject* bo, const std::string& attr, std::string* value) {
  const std::string field = value->empty() ? "" : conn_event_date_field(bo, attr);
  if (field.empty()) return true;
  std::string why;
  if (conn_date_from_server(*value, value, &why)) return true;
  g.logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_BAD_READ, KzMsgFormat::ORB_ERROR, 5, attr.c_str(), bo->getName(),
               value->c_str(), why.c_str(), field.c_str());
  return false;
}

bool conn_retrieve_all_off(BusinessObject* bo) {
  BusObjSpec* spec = bo->getSpecFor();
  const char* text = spec ? spec->getVerbAppText("Retrieve") : nullptr;
  return text && strcasecmp(text, "RetrieveAll=False") == 0;
}

// One item of the generic rule, "ATTRIBUTE[=VALUE]": 0 set (a warning when
// an earlier item gave the attribute), -1 when the type has no such
// attribute or the attribute holds child objects (logged). `given` holds
// the values set so far, by attribute.
int conn_event_item(OrbisanGlobals& g, const char* object_name, BusinessObject* bo, const std::string& item,
                    std::map<std::string, std::string>& given) {
  size_t eq = item.find('=');
  std::string attr = item.substr(0, eq);
  if (attr.empty()) return 0;
  std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
  BOAttrType* desc = bo->getAttrDesc(attr.c_str());
  const char* event = g.eventInHand.c_str();
  if (!desc) {
    g.logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_NO_ATTR, KzMsgFormat::ORB_ERROR, 4, object_name,
                 attr.c_str(), bo->getName(), event);
    return -1;
  }
  // A text is no child object: set as one it would be taken for an object.
  if (desc->isObjectType()) {
    g.logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_CHILD_ATTR, KzMsgFormat::ORB_ERROR, 4, object_name,
                 attr.c_str(), bo->getName(), event);
    return -1;
  }
  auto earlier = given.find(attr);
  if (earlier != given.end())
    g.logWarning(CONN_MSG_EVENT_ATTR_TWICE, 5, object_name, attr.c_str(), value.c_str(),
                 earlier->second.c_str(), event);
  given[attr] = value;
  // The CRM writes a date as it stores it: in the server's clock.
  if (!conn_event_date(g, bo, attr, &value)) return -1;
  char* v = eq == std::string::npos ? nullptr : value.data();
  return bo->setAttrValue(attr.c_str(), v, desc->getType()) ? 0 : -1;
}

}  // namespace

int OrbisanGlobals::HandleObjectSpecific(const char* object_name, const char* object_key,
                                         BusinessObject* bo, const char* verb) {
  if (strcmp(verb, "Physical Delete") == 0) return HandleGenericObject(object_name, bo);
  std::string type = object_name;
  type = type.substr(0, type.find(':'));
  if (type == "Site") return HandleSiteSpecific(object_name, object_key, bo);
  if (type == "Contact") return HandleContactSpecific(object_name, bo, verb);
  return HandleGenericObject(object_name, bo);
}

char OrbisanGlobals::pollDelimiter() {
  return conn_poll_delimiter_of(readProp("PollAttributeDelimiter", CONN_DELIMITER_SIZE));
}

// The type is cut at the first ':' whatever the delimiter: a name whose
// items come before it (written with another delimiter, or without a type)
// would be taken for a type no definition has, and skipped unseen.
std::string OrbisanGlobals::eventObjectType(const std::string& object_name, const std::string& number) {
  const std::string type = object_name.substr(0, object_name.find(':'));
  const char delim = pollDelimiter();
  const size_t bad = type.find_first_of(std::string("=") + delim);
  if (bad == std::string::npos) return "Orbisan_" + type;
  const std::string held(1, type[bad]);
  const std::string example = std::string("TYPE:") + (delim == ':' ? "" : std::string(1, delim)) +
                              "ATTRIBUTE=VALUE" + delim + "ATTRIBUTE=VALUE";
  logMessage(KzMsgFormat::ORB_ERROR, CONN_MSG_EVENT_NAME_UNREAD, KzMsgFormat::ORB_ERROR, 5, object_name.c_str(),
             type.c_str(), number.c_str(), held.c_str(), example.c_str());
  return "";
}

int OrbisanGlobals::HandleGenericObject(const char* object_name, BusinessObject* bo) {
  const char delim = pollDelimiter();
  std::string name = object_name;
  size_t first = name.find(delim);
  if (first == std::string::npos) return 0;
  int result = 0;
  std::map<std::string, std::string> given;
  conn_each_piece(name.substr(first + 1), delim, [&](const std::string& item) {
    if (result == 0) result = conn_event_item(*this, object_name, bo, item, given);
  });
  return result;
}

int OrbisanGlobals::HandleContactSpecific(const char* object_name, BusinessObject* bo,
                                          const char* verb) {
  if (HandleGenericObject(object_name, bo) != 0) return -1;
  if (conn_retrieve_all_off(bo) && strcmp(verb, "Create") != 0) return 0;
  if (BusinessObject* role = bo->makeNewAttrObject(CONN_ROLE_CHILD))
    if (!bo->setAttrValue(CONN_ROLE_CHILD, role, BOAttrType::OBJECT)) delete role;
  return 0;
}

int OrbisanGlobals::HandleSiteSpecific(const char* object_name, const char* object_key,
                                       BusinessObject* bo) {
  std::string name = object_name;
  size_t first = name.find(':');
  int index = 0;
  if (first != std::string::npos) {
    conn_each_piece(name.substr(first + 1), ':', [&](const std::string& role) {
      BusinessObject* child = bo->makeNewAttrObject(CONN_ADDRESS);
      if (!child) return;
      if (!bo->setAttrValue(CONN_ADDRESS, child, BOAttrType::OBJECT)) {
        delete child;
        return;
      }
      BusinessObject* slot = child;
      if (bo->getAttrDesc(CONN_ADDRESS)->isMultipleCard())
        slot = static_cast<BusObjContainer*>(bo->getAttrValue(CONN_ADDRESS))->getObject(index++);
      std::string text = role;
      if (slot) slot->setAttrValue(CONN_ROLE, text.data(), slot->getAttrType(CONN_ROLE));
    });
  }
  std::string key = object_key ? object_key : "";
  key = key.substr(0, key.find(':'));
  bo->setAttrValue("SiteID", key.data(), bo->getAttrType("SiteID"));
  return 0;
}
