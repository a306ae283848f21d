// Helpers shared by the verb steps.
#include "connector/conn_steps.h"

#include <cstdio>
#include <cstring>

#include "connector/conn_cond.h"
#include "connector/conn_msg.h"

const char* conn_step_value(const void* value) {
  if (!value || BusinessObject::isIgnoreValue(value) || BusinessObject::isBlankValue(value))
    return nullptr;
  const char* text = static_cast<const char*>(value);
  return *text ? text : nullptr;
}

bool conn_step_carries(Map* map, int i) {
  const char* rel = map->getFirstRelation(i);
  return (rel && *rel) || map->getRelationLookupAttr(i) != nullptr;
}

bool conn_step_missing_id(const char* value) {
  return value && strcmp(value, "KzMissingId") == 0;
}

BusinessObject* conn_step_new_child(BusinessObject& bo, int i) {
  bo.setAttrValue(i, nullptr, BOAttrType::OBJECT);
  BusinessObject* child = bo.makeNewAttrObject(i);
  if (child && !bo.setAttrValue(i, child, BOAttrType::OBJECT)) {
    delete child;
    return nullptr;
  }
  return child;
}

BusinessObject* conn_step_ancestor(BusinessObject& bo, const std::string& ref, std::string* name) {
  size_t dots = 0;
  while (dots < ref.size() && ref[dots] == '.') ++dots;
  *name = ref.substr(dots);
  BusinessObject* target = &bo;
  for (size_t k = 1; k < dots && target; ++k) target = target->getParent();
  return target;
}

std::string conn_step_long_text(long value) {
  return std::to_string(value);  // as "%ld" writes it
}

const char* conn_step_cond_value(GenBOHandler& h, BusinessObject& bo, const char* attr, int type_code,
                                 const char* type, const char* field, const char* text) {
  if (!text || conn_step_missing_id(text)) return text;
  std::string value;
  conn_num_fault fault = conn_cond_text(conn_cond_field_type(type, field), type_code, text, &value);
  if (fault != conn_num_fault::none) {
    h.logMessage(CONN_MSG_BAD_VALUE, KzMsgFormat::ORB_ERROR, 5, attr ? attr : "", bo.getName(), text,
                 conn_num_fault_text(fault), field ? field : "");
    return nullptr;
  }
  return h.condTexts.emplace_back(std::move(value)).c_str();
}

const char* conn_step_cond_value(GenBOHandler& h, BusinessObject& bo, Map* map, int i, const char* type,
                                 const char* field, const char* text) {
  return conn_step_cond_value(h, bo, bo.getAttrName(i), map->getTypeCode(i), type, field, text);
}

std::string conn_step_key_text(BusinessObject& bo) {
  std::string text;
  BusObjSpec* spec = bo.getTheSpec();
  for (int i = 0; spec && i < bo.getAttrCount(); ++i) {
    BOAttrType* attr = spec->getAttribute(i);
    void* value = bo.getAttrValue(i);
    if (!attr || !attr->isKey() || attr->isObjectType() || !value || BusinessObject::isIgnoreValue(value) ||
        BusinessObject::isBlankValue(value))
      continue;
    text += (text.empty() ? "" : ", ") + std::string(bo.getAttrName(i)) + "=" + static_cast<const char*>(value);
  }
  return text;
}
