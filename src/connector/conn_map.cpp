// Map: the records of the attributes' application texts, the reports of
// what their parse refused, and the accessors.
#include "connector/conn_map.h"

#include <cstring>

#include "connector/conn_globals.h"
#include "connector/conn_map_parse.h"
#include "connector/conn_msg.h"
#include "connector/conn_util.h"

namespace {

// Holds one record per attribute of a business object and answers questions about it by index or
// table name. The constructor copies the records from the parse of the object's type, and tell
// turns what the parse refused into log or trace messages. Later steps of a request store their
// state, such as object ids and flags, in the same records through the setters. This lookup gives
// null when there are no globals, and the reports are then dropped.
BOHandlerCPP* conn_map_handler() {
  OrbisanGlobals* globals = OrbisanGlobals::current();
  return globals ? globals->getBOHandlerforBO(nullptr) : nullptr;
}

}  // namespace

Map::Map(BusinessObject* bo) : bo_(bo), utility_(nullptr) {
  if (OrbisanGlobals* globals = OrbisanGlobals::current()) utility_ = globals->utility;
  // The parse is held as const and its records are copied, so the flags and objects set later stay
  // with this map. Entry k of outcomes belongs to entry k of names.
  std::shared_ptr<const conn_map_parsed> parsed = conn_map_parsed_of(bo_);
  records_ = parsed->records;
  for (size_t k = 0; k < parsed->outcomes.size(); ++k) tell(parsed->outcomes[k], parsed->names[k].c_str());
  bo_->setContext(this);
}

void Map::setBusinessObject(BusinessObject* bo) {
  // The records are kept as they are, so the new object's attributes must have the same indexes as
  // the old one's. A null object would crash on the next line.
  bo_ = bo;
  bo_->setContext(this);
}

Map::~Map() = default;

void Map::report(int number, const char* attr_name) {
  OrbisanGlobals* globals = OrbisanGlobals::current();
  BOHandlerCPP* handler = conn_map_handler();
  if (!globals || !handler) return;
  // A missing text is a warning for the trace, the other numbers are errors for the log. The
  // argument order differs too: attribute then object here, object then attribute below.
  if (number == CONN_MSG_NO_APP_TEXT) {
    char* text = globals->generateTraceMsg(number, KzMsgFormat::ORB_WARNING, nullptr, 2,
                                           attr_name, bo_->getName());
    if (*text) handler->traceWrite(Tracing::LEVEL2, text, nullptr);
  } else {
    char* text = globals->generateTraceMsg(number, KzMsgFormat::ORB_ERROR, nullptr, 2,
                                           bo_->getName(), attr_name);
    if (*text) handler->logMsg(text, KzMsgFormat::ORB_ERROR);
  }
}

void Map::reportTooLong(const char* attr_name) {
  if (BOHandlerCPP* handler = conn_map_handler()) {
    std::string text = std::string("Application text of attribute ") + attr_name + " of " +
                       bo_->getName() + " exceeds its limits; the attribute is not mapped.";
    handler->logMsg(text.c_str(), KzMsgFormat::ORB_ERROR);
  }
}

void Map::tell(conn_map_outcome outcome, const char* attr_name) {
  switch (outcome) {
    case conn_map_outcome::parsed:
      return;
    case conn_map_outcome::no_text:
      // This one attribute may lack a text without a report.
      if (strcmp(attr_name, "ObjectEventId") != 0) report(CONN_MSG_NO_APP_TEXT, attr_name);
      return;
    case conn_map_outcome::empty_table:
      return report(CONN_MSG_EMPTY_TABLE, attr_name);
    case conn_map_outcome::empty_field:
      return report(CONN_MSG_EMPTY_FIELD, attr_name);
    case conn_map_outcome::too_long:
      return reportTooLong(attr_name);
  }
}

const conn_ty_map_attr* Map::rec(int i) const {
  // The accessors rely on null here for an index out of range, including the -1 that getIndex
  // gives for an unknown name. With 3 records, 0 to 2 are valid.
  if (i < 0 || static_cast<size_t>(i) >= records_.size()) return nullptr;
  return &records_[static_cast<size_t>(i)];
}

conn_ty_map_attr* Map::rec(int i) {
  if (i < 0 || static_cast<size_t>(i) >= records_.size()) return nullptr;
  return &records_[static_cast<size_t>(i)];
}

const conn_ty_map_attr* Map::record(int i) const { return rec(i); }

namespace {
// The pointer leads into the record's own string, so it must not be used after that string is
// replaced, as setFirstRelation does.
const char* conn_opt(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }
}  // namespace

const char* Map::getTable(int i) const { return rec(i) ? rec(i)->table : nullptr; }
const char* Map::getField(int i) const { return rec(i) ? rec(i)->field : nullptr; }
const char* Map::getOtherFields(int i) const {
  return rec(i) ? conn_opt(rec(i)->other_fields) : nullptr;
}
const char* Map::getFirstRelation(int i) const {
  return rec(i) ? conn_opt(rec(i)->first_relation) : nullptr;
}
const char* Map::getOtherRelation(int i) const {
  return rec(i) ? conn_opt(rec(i)->other_relations) : nullptr;
}
const char* Map::getRelationLookupAttr(int i) const {
  return rec(i) ? conn_opt(rec(i)->relation_lookup_attr) : nullptr;
}
// A fixed-size name that was not given comes back as "", whereas an optional part comes back as
// null; null here means there is no record.
const char* Map::getSchemeId(int i) const { return rec(i) ? rec(i)->scheme_name : nullptr; }
int Map::getTypeCode(int i) const { return rec(i) ? rec(i)->type_code : 0; }
// A record starts with data type -1, so 0 can mean that there is no record.
int Map::getDataType(int i) const { return rec(i) ? rec(i)->data_type : 0; }
int Map::getParent_ind(int i) const { return rec(i) ? rec(i)->parent_ind : 0; }
const char* Map::getRel_to_obj_attr(int i) const {
  return rec(i) ? conn_opt(rec(i)->rel_to_obj_attr) : nullptr;
}
const char* Map::getVal_from_attr(int i) const {
  return rec(i) ? conn_opt(rec(i)->val_from_attr) : nullptr;
}
const char* Map::getVal_from_field(int i) const {
  return rec(i) ? conn_opt(rec(i)->val_from_field) : nullptr;
}
const char* Map::getView(int i) const { return rec(i) ? rec(i)->view : nullptr; }
const char* Map::getViewField(int i) const { return rec(i) ? rec(i)->view_field : nullptr; }
const char* Map::getRetrieveFrom(int i) const {
  return rec(i) ? conn_opt(rec(i)->pre_processing) : nullptr;
}
bool Map::getIsObject(int i) const { return rec(i) && rec(i)->is_object; }
void Map::setIsObject(int i, bool value) {
  if (rec(i)) rec(i)->is_object = value;
}
bool Map::getIsInMemory(int i) const { return rec(i) && rec(i)->in_memory; }
void Map::setIsInMemory(int i, bool value) {
  if (rec(i)) rec(i)->in_memory = value;
}
bool Map::getIsEvaluated(int i) const { return rec(i) && rec(i)->evaluated; }
void Map::setIsEvaluated(int i, bool value) {
  if (rec(i)) rec(i)->evaluated = value;
}
bool Map::getIsFoundBy(int i) const { return rec(i) && rec(i)->found_by; }
void Map::setIsFoundBy(int i, bool value) {
  if (rec(i)) rec(i)->found_by = value;
}
bool Map::getIsGenerateNum(int i) const { return rec(i) && rec(i)->generate_number; }
void Map::setIsGenerateNum(int i, bool value) {
  if (rec(i)) rec(i)->generate_number = value;
}
const cpi_ty_objid* Map::getObjid(int i) const { return rec(i) ? &rec(i)->objid : nullptr; }
void Map::setObjid(int i, const cpi_ty_objid& objid) {
  if (!rec(i)) return;
  rec(i)->objid = objid;
  // Storing an id also marks the attribute as an object, so no separate setIsObject call is
  // needed.
  rec(i)->is_object = true;
}
void* Map::getObj(int i) const { return rec(i) ? rec(i)->object : nullptr; }
void Map::setObj(int i, void* object) {
  if (!rec(i)) return;
  rec(i)->object = object;
  // A null object clears the pointer but leaves is_object as it was; setIsObject takes the mark
  // away.
  if (object) rec(i)->is_object = true;
}

// The first record on the table decides, even when it has no relation: if records 0 and 2 share a
// table and record 2 alone has one, the answer is null.
const char* Map::getFirstRelation(const char* table) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (table && strcmp(records_[i].table, table) == 0) return getFirstRelation(static_cast<int>(i));
  return nullptr;
}

const char* Map::getOtherRelation(const char* table) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (table && strcmp(records_[i].table, table) == 0) return getOtherRelation(static_cast<int>(i));
  return nullptr;
}

// Changes the same record that getFirstRelation reads by table, and leaves later records on that
// table alone. A null relation removes the stored one and still returns true; false means no
// record matched.
bool Map::setFirstRelation(const char* table, const char* relation) {
  for (conn_ty_map_attr& r : records_) {
    if (table && strcmp(r.table, table) == 0) {
      r.first_relation = relation ? std::optional<std::string>(relation) : std::nullopt;
      return true;
    }
  }
  return false;
}

int Map::getIndex(const char* name, BusinessObject* bo) {
  if (!name || !bo) return -1;
  for (int i = 0; i < bo->getAttrCount(); ++i)
    if (strcmp(bo->getAttrName(i), name) == 0) return i;
  return -1;
}
