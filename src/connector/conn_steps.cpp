// Helpers shared by the verb steps.
#include "connector/conn_steps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/cpi_obj.h"
#include "client/cpi_utl.h"
#include "connector/conn_cond.h"
#include "connector/conn_dates.h"
#include "connector/conn_msg.h"
#include "core/cmn/cmn_cnum_exact.h"
#include "core/cmn/cmn_typ_conv.h"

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

int conn_step_object_attr(Map* map, int k) {
  if (map->getIsObject(k)) return k;
  const bool own_id = k != 0 && !conn_step_carries(map, k) && strcmp(map->getField(k), CONN_OBJID_FIELD) == 0 &&
                      strcmp(map->getTable(k), map->getTable(0)) == 0;
  return own_id && map->getIsObject(0) ? 0 : -1;
}

bool conn_step_object_id(Map* map, int k, std::string* text) {
  const int o = conn_step_object_attr(map, k);
  if (o < 0) return false;
  const cpi_ty_objid* held = map->getObjid(o);
  cpi_ty_objid id = held ? *held : cpi_ty_objid{};
  if (map->getIsInMemory(o) && map->getObj(o) && cpi_obj_id(map->getObj(o), &id, nullptr, nullptr, nullptr) != 0) {
    cpi_alert_clear();
    return false;
  }
  if (id.id_number == 0) return false;
  *text = conn_step_long_text(id.id_number);
  return true;
}

std::string conn_step_long_text(long value) {
  return std::to_string(value);  // as "%ld" writes it
}

namespace {

// Whether a decimal column holds the number: no more digits before its
// point than its precision leaves (a 39-digit key over a number(38,0) is
// no value of it, whatever the attribute's type code). Other fields hold
// what their reader took.
bool conn_step_fits_column(long field_type, const char* type, const char* field, const char* text) {
  if (cmn_fkind_of(field_type).kind != cmn_fkind::decimal) return true;
  std::string plain;
  if (conn_num_plain_decimal(text, &plain) != conn_num_fault::none) return true;
  return conn_num_fits_digits(plain, conn_cond_field_precision(type, field), conn_cond_field_scale(type, field));
}

// Why a key the column holds as `held`, its rounding of the text sent, is no
// value of the column (the rounding's digits before the point are more than
// the column holds); empty when it is one.
std::string conn_step_held_refusal(long field_type, const char* type, const char* field, const std::string& held) {
  if (conn_step_fits_column(field_type, type, field, held.c_str())) return std::string();
  return CONN_KEY_ROUNDS_TO + held + CONN_KEY_ROUNDS_PAST;
}

// What is wrong with a number sent for a float or double field that names
// no number of the field; null when it names one. A text names the field's
// number it reads as when it is that number written to the text's own
// digits, as a read at that many digits hands it out ("2.50", "0.30000001"
// at 8 digits and 0.3f's every digit all name 0.3f's or 2.5's float); any
// other ("2.5000001", "0.1000000001") names a number the field cannot hold,
// and would find the row holding the float's number. A number beyond
// +-9,999,999.99 as the field holds it is no search value at all.
const char* conn_step_past_field(long field_type, const char* text) {
  const cmn_fkind kind = cmn_fkind_of(field_type).kind;
  if (kind != cmn_fkind::single && kind != cmn_fkind::real) return nullptr;
  const bool single = kind == cmn_fkind::single;
  double number = 0;
  if (conn_num_read_real(text, single, &number) != conn_num_fault::none) return nullptr;
  const double held = single ? static_cast<double>(static_cast<float>(number)) : number;
  if (!cmn_cnum_text_is_digits_of(text, held)) return single ? CONN_KEY_PAST_FLOAT : CONN_KEY_PAST_DOUBLE;
  // The client takes no search value beyond +-9,999,999.99 (a float's
  // 9999999.5 is 10000000): refused here, naming the attribute.
  return cmn_typ_real_in_range(held) ? nullptr : CONN_KEY_PAST_SEARCH;
}

// Whether a text holds a character of four UTF-8 bytes (its lead byte
// 0xF0-0xF4), which a three-byte character set cannot hold.
bool conn_step_has_wide_char(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= 0xF0 && *p <= 0xF4) return true;
  return false;
}

}  // namespace

const char* conn_step_cond_value(GenBOHandler& h, BusinessObject& bo, const char* attr, int type_code,
                                 const char* type, const char* field, const char* text) {
  if (!text || conn_step_missing_id(text)) return text;
  const long field_type = conn_cond_field_type(type, field);
  // A value is looked for as its column holds it.
  std::string held;
  const bool changed = conn_step_as_held(field_type, type, field, text, &held);
  const char* looked_for = changed ? held.c_str() : text;
  std::string value;
  const std::string past = changed ? conn_step_held_refusal(field_type, type, field, held) : std::string();
  conn_num_fault fault = conn_cond_text(field_type, type_code, looked_for, &value);
  if (fault == conn_num_fault::none && !conn_step_fits_column(field_type, type, field, looked_for))
    fault = conn_num_fault::out_of_range;
  const char* why = !past.empty()                     ? past.c_str()
                    : fault != conn_num_fault::none ? conn_num_fault_text(fault)
                                                    : conn_step_past_field(field_type, looked_for);
  if (why == nullptr) why = conn_date_cond_refusal(field_type, type_code, looked_for);
  if (why != nullptr) {
    h.logMessage(CONN_MSG_BAD_VALUE, KzMsgFormat::ORB_ERROR, 5, attr ? attr : "", bo.getName(), text, why,
                 field ? field : "");
    h.valueRefused = true;
    return nullptr;
  }
  if (conn_step_has_wide_char(looked_for)) {
    GenBOHandler::WideText wide{attr ? attr : "", bo.getName(), text, field ? field : ""};
    const auto same = [&](const GenBOHandler::WideText& w) {
      return w.attr == wide.attr && w.object == wide.object && w.text == wide.text && w.field == wide.field;
    };
    if (std::none_of(h.wideTexts.begin(), h.wideTexts.end(), same)) h.wideTexts.push_back(std::move(wide));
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

bool conn_step_as_held(long field_type, const char* type, const char* field, const char* text, std::string* held) {
  const cmn_fkind kind = cmn_fkind_of(field_type).kind;
  if (kind == cmn_fkind::decimal) return conn_num_past_scale(text, conn_cond_field_scale(type, field), held);
  if (kind != cmn_fkind::text) return false;
  // Only trailing blanks are dropped (a tab stays); a text of blanks alone
  // is no key of such a column (conn_step_blank_char) and stays as it is.
  const size_t length = strlen(text);
  size_t kept = length;
  while (kept > 0 && text[kept - 1] == ' ') --kept;
  if (kept == length || kept == 0 || !conn_cond_field_blank_padded(type, field)) return false;
  held->assign(text, kept);
  return true;
}

bool conn_step_blank_char(long field_type, const char* type, const char* field, const char* text) {
  if (!text || !*text || text[strspn(text, " ")] != '\0') return false;
  return cmn_fkind_of(field_type).kind == cmn_fkind::text && conn_cond_field_blank_padded(type, field);
}

namespace {

// Whether attribute i is a key of the request's own row sent as the empty
// text: its column holds it as NULL, which no key finds again. The CRM's
// own id and a number the Create takes from a numbering scheme are filled
// in, and a search by content looks by the other values; a child's row is
// found or made through its parent.
bool conn_step_empty_own_key(const GenBOHandler& h, BusinessObject& bo, Map* map, int i) {
  BOAttrType* desc = bo.getAttrDesc(i);
  const void* value = bo.getAttrValue(i);
  if (bo.getParent() || !desc || !desc->isKey() || !value || BusinessObject::isIgnoreValue(value) ||
      BusinessObject::isBlankValue(value) || *static_cast<const char*>(value) != '\0')
    return false;
  for (const char* verb : {bo.getAppVerb(), bo.getVerb()})
    if (verb && strcmp(verb, "RetrieveByContent") == 0) return false;
  if (strcmp(map->getField(i), CONN_OBJID_FIELD) == 0 || strcmp(map->getTable(i), map->getTable(0)) != 0) return false;
  return !(h.idGeneration && map->getIsGenerateNum(i));
}

}  // namespace

bool conn_step_keys_as_held(GenBOHandler& h, BusinessObject& bo, Map* map) {
  for (int i = 0; i < bo.getAttrCount() - 1; ++i) {
    if (conn_step_empty_own_key(h, bo, map, i)) {
      h.logMessage(CONN_MSG_BAD_VALUE, KzMsgFormat::ORB_ERROR, 5, bo.getAttrName(i), bo.getName(), "",
                   CONN_EMPTY_KEY, map->getField(i));
      h.valueRefused = true;
      return false;
    }
    const char* text = map->isKeyAttr(i) ? conn_step_value(bo.getAttrValue(i)) : nullptr;
    if (!text) continue;
    const long field_type = conn_cond_field_type(map->getTable(i), map->getField(i));
    if (conn_step_blank_char(field_type, map->getTable(i), map->getField(i), text)) {
      h.logMessage(CONN_MSG_BAD_VALUE, KzMsgFormat::ORB_ERROR, 5, bo.getAttrName(i), bo.getName(), text,
                   CONN_BLANK_CHAR_KEY, map->getField(i));
      h.valueRefused = true;
      return false;
    }
    std::string held;
    if (!conn_step_as_held(field_type, map->getTable(i), map->getField(i), text, &held)) continue;
    const std::string past = conn_step_held_refusal(field_type, map->getTable(i), map->getField(i), held);
    if (!past.empty()) {
      h.logMessage(CONN_MSG_BAD_VALUE, KzMsgFormat::ORB_ERROR, 5, bo.getAttrName(i), bo.getName(), text, past.c_str(),
                   map->getField(i));
      h.valueRefused = true;
      return false;
    }
    bo.setAttrValue(i, held.data(), bo.getAttrType(i));
  }
  return true;
}
