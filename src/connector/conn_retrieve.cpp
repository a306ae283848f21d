// GenBOHandler: the retrieve family. Retrieve (also for "Exist") fills one
// object by key and the children the request carries; RetrieveAll fills the
// object and every child object, each child type by its own query;
// RetrieveByContent finds one object through a view by its by-content
// attributes.
#include <cstring>
#include <string>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_utl.h"
#include "connector/conn_globals.h"
#include "connector/conn_key_same.h"
#include "connector/conn_msg.h"
#include "connector/conn_steps.h"
#include "connector/conn_util.h"

int GenBOHandler::prepareRetrieval(BusinessObject& bo, Map* map, long* levels, bool retrieve,
                                   bool update, bool* changed) {
  int start = 0;
  PrivateInitMap(bo, map, levels);
  int r = PrivateRetrievalInit(bo, travMap, map, &start, levels, retrieve, update, changed);
  if (r != 0 || *changed) return r;
  PrivateSetRelations(bo, map, travMap, start);
  PrivateCheckParentIndex(bo, *levels);
  return 0;
}

bool GenBOHandler::levelResult(BusinessObject& bo, cpi_ty_qry_result* result, long j, long* count,
                               void*** objects) {
  if (cpi_qry_get_result(result, j, 0, count, objects) == 0) {
    // Level 0 is the search by the key: its rows holding the key itself.
    if (j == 0) *count = conn_key_rows(travMap[0], *objects, *count);
    return true;
  }
  std::string level_text = std::to_string(j);
  logMessage(CONN_MSG_QRY_RESULT, KzMsgFormat::ORB_ERROR, 2, level_text.c_str(), bo.getName());
  return false;
}

int GenBOHandler::Retrieve(BusinessObject& bo) {
  Map* map = nullptr;
  if (PrivatePreProcessBusObj(bo, &map) != 0) return -1;
  long levels = 0;
  bool changed = false;
  if (int r = prepareRetrieval(bo, map, &levels, true, false, &changed)) return r;
  long status = map->load_data(globals->connectionId, state, travMap, levels);
  globals->utility->cpi_state_dump(state);
  if (status == CONN_NOT_FOUND) {
    if (bo.getParent() && ignoreMissingChild) {
      traceMessage(Tracing::LEVEL1, CONN_MSG_NOT_FOUND, KzMsgFormat::ORB_WARNING, 0);
      return 1;
    }
    // It fails the request: said once, with what was looked for.
    std::string key = conn_step_key_text(bo);
    logMessage(CONN_MSG_NOT_FOUND, KzMsgFormat::ORB_ERROR, 2, bo.getName(), key.c_str());
    return -1;
  }
  if (status != 0) {
    logMessage(CONN_MSG_RETRIEVE_FAILED, KzMsgFormat::ORB_ERROR, 1, bo.getName());
    return -1;
  }
  warnKeyRows(bo, travMap[0].type_name, map->firstLevelRows());
  int r = doSubObjects(bo);
  countMemoryUnit();
  return r == -1 ? -1 : 1;
}

namespace {

// The parent's attribute that holds business objects of this one's type.
int conn_parent_attr(BusinessObject& parent, const char* name) {
  for (int i = 0; i < parent.getAttrCount() - 1; ++i) {
    BOAttrType* desc = parent.getAttrDesc(i);
    if (desc && desc->isObjectType() && desc->hasTypeName() && strcmp(desc->getTypeName(), name) == 0)
      return i;
  }
  return -1;
}

}  // namespace

// RetrieveAll's levels: the first object of each level into the BO, and
// for a child the further objects of level 1 as new siblings in the
// parent's container. 1 when read, -1 or -5 (no object) otherwise.
int GenBOHandler::retrieveAllLevels(BusinessObject& bo, Map* map, cpi_ty_qry_result* result,
                                    long levels) {
  long children_count = 0;
  void** children = nullptr;
  for (long j = 0; j < levels; ++j) {
    countMemoryUnit();
    long count = 0;
    void** objects = nullptr;
    if (!levelResult(bo, result, j, &count, &objects)) return -1;
    BusinessObject* parent = bo.getParent();
    if (j == 0 && count == 0) {
      if (parent) return CONN_CHILD_MISSING;
      // The request fails on it: said once, with what was looked for.
      std::string key = conn_step_key_text(bo);
      logMessage(CONN_MSG_NOT_FOUND, KzMsgFormat::ORB_ERROR, 2, bo.getName(), key.c_str());
      return -1;
    }
    if (j == 0) warnKeyRows(bo, travMap[0].type_name, count);
    void* object = count > 0 ? objects[0] : nullptr;
    if (j == 1 && parent) {
      if (count == 0) return CONN_CHILD_MISSING;
      children_count = count;
      children = objects;
      int pa = conn_parent_attr(*parent, bo.getName());
      if (pa < 0) {
        logMessage(CONN_MSG_NO_PARENT_ATTR, KzMsgFormat::ORB_ERROR, 2, bo.getName(),
                   parent->getName());
        return -1;
      }
      if (count >= 2 && parent->getAttrDesc(pa)->isMultipleCard() &&
          retrieveAllSiblings(bo, map, result, levels, count, objects, pa) != 0)
        return -1;
    } else if (j >= 2 && children != nullptr &&
               !relatedOfChild(bo, result, j, children, children_count, 0, &object)) {
      return -1;
    }
    if (object != nullptr && map->load_record(object, travMap[j].type_name, "", false) != 0) {
      logMessage(CONN_MSG_LOAD_LEVEL, KzMsgFormat::ORB_ERROR, 1, travMap[j].type_name);
      return -1;
    }
  }
  return 1;
}

// A level's related rows are read child by child, so a level holding one
// object for each child holds them in the children's order. A level with
// another count (a related row missing, or more than one) is matched by the
// child's own relation, never by position: a child whose related row is
// missing keeps that level's attributes empty and never takes another
// child's row. A level related to another level than the children's keeps
// its first object for the first child.
bool GenBOHandler::relatedOfChild(BusinessObject& bo, cpi_ty_qry_result* result, long m, void** children,
                                  long count, long o, void** out) {
  *out = nullptr;
  long n = 0;
  void** objects = nullptr;
  if (!levelResult(bo, result, m, &n, &objects)) return false;
  if (n == count) {
    *out = objects[o];
    return true;
  }
  if (n == 0) return true;
  if (travMap[m].parent != 1) {
    if (o == 0) *out = objects[0];
    return true;
  }
  return relatedById(bo, m, children[o], n, objects, out);
}

namespace {

bool conn_same_object(void* a, const cpi_ty_objid& id) {
  cpi_ty_objid own{};
  return cpi_obj_id(a, &own, nullptr, nullptr, nullptr) == 0 && own.id_number == id.id_number &&
         (own.type_word & CPI_OBJID_TYPE_MASK) == (id.type_word & CPI_OBJID_TYPE_MASK);
}

}  // namespace

// The child's related row of level m, read by the child's id through the
// level's relation, and its object among the level's n objects.
bool GenBOHandler::relatedById(BusinessObject& bo, long m, void* child, long n, void** objects, void** out) {
  cpi_ty_objid id{};
  long st = cpi_obj_id(child, &id, nullptr, nullptr, nullptr);
  const std::string number = std::to_string(id.id_number);
  cpi_ty_fcond cond{CPI_OP_EQUAL, "objid", number.c_str()};
  cpi_ty_trav_map levels[2];
  cpi_qry_trav_map_init(2, levels);
  PrivateSetTravMap(&levels[0], nullptr, travMap[1].type_name, CPI_KIND_TYPE, 1, 1, &cond);
  PrivateSetTravMap(&levels[1], travMap[m].rel_name, travMap[m].type_name, CONN_KIND_RELATED, 1, 0, nullptr);
  levels[1].parent = 0;
  conn_result_guard own;
  long found = 0;
  void** related = nullptr;
  if (st == 0) st = query(2, levels, &own.result);
  if (st == 0) st = cpi_qry_get_result(own.result, 1, 0, &found, &related);
  if (st != 0) {
    cpi_alert_print(nullptr, 0);
    logMessage(CONN_MSG_QRY_TRAVERSE, conn_step_fail_type(st), 1, bo.getName());
    return false;
  }
  cpi_ty_objid want{};
  if (found == 0 || cpi_obj_id(related[0], &want, nullptr, nullptr, nullptr) != 0) return true;
  for (long i = 0; i < n && *out == nullptr; ++i)
    if (conn_same_object(objects[i], want)) *out = objects[i];
  return true;
}

int GenBOHandler::retrieveAllSiblings(BusinessObject& bo, Map* map, cpi_ty_qry_result* result,
                                      long levels, long count, void** objects, int pa) {
  BusinessObject* parent = bo.getParent();
  void* held = parent->getAttrValue(pa);
  if (!held || BusinessObject::isIgnoreValue(held)) return 0;
  auto* container = static_cast<BusObjContainer*>(held);
  int status = 0;
  for (long o = 1; o < count && status == 0; ++o) {
    auto* sibling = new BusinessObject(bo.getName());
    sibling->setParent(parent);
    container->setTheSpec(sibling->getTheSpec());
    map->setBusinessObject(sibling);
    if (map->load_record(objects[o], travMap[1].type_name, "", false) != 0) {
      logMessage(CONN_MSG_LOAD_LEVEL, KzMsgFormat::ORB_ERROR, 1, travMap[1].type_name);
      status = -1;
    }
    for (long m = 2; m < levels && status == 0; ++m) {
      void* deeper = nullptr;
      if (!relatedOfChild(bo, result, m, objects, count, o, &deeper)) {
        status = -1;
      } else if (deeper != nullptr && map->load_record(deeper, travMap[m].type_name, "", false) != 0) {
        logMessage(CONN_MSG_LOAD_LEVEL, KzMsgFormat::ORB_ERROR, 1, travMap[m].type_name);
        status = -1;
      }
    }
    map->setBusinessObject(&bo);
    sibling->setContext(nullptr);
    if (status == 0)
      container->insertObject(sibling);
    else
      delete sibling;
  }
  return status;
}

// RetrieveAll's children: every object attribute gets the stored children.
// The last child result, or 0 without children.
int GenBOHandler::retrieveAllChildren(BusinessObject& bo) {
  int last = 0;
  const bool site = strcmp(bo.getName(), "Orbisan_Site") == 0;
  for (int i = 0; i < bo.getAttrCount() - 1; ++i) {
    BOAttrType* desc = bo.getAttrDesc(i);
    if (!desc || !desc->isObjectType()) continue;
    if (!desc->isMultipleCard()) {
      BusinessObject* child = conn_step_new_child(bo, i);
      if (!child) continue;
      last = doSubVerbFor(*child);
      if (last == CONN_CHILD_MISSING) {
        PrivateDeleteMaps(*child);
        bo.setAttrValue(i, nullptr, BOAttrType::OBJECT);
      } else if (last < 0) {
        return last;
      }
      continue;
    }
    if (site && strcmp(bo.getAttrName(i), "Orbisan_Address") == 0) {
      void* held = bo.getAttrValue(i);
      if (!held || BusinessObject::isIgnoreValue(held)) continue;
      auto* container = static_cast<BusObjContainer*>(held);
      for (int k = 0; k < container->getObjectCount(); ++k) {
        last = doSubVerbFor(*container->getObject(k));
        if (last < 0 && last != CONN_CHILD_MISSING) return last;
      }
      continue;
    }
    BusinessObject* first = conn_step_new_child(bo, i);
    if (!first) continue;
    last = doSubVerbFor(*first);
    if (last == CONN_CHILD_MISSING) {
      PrivateDeleteMaps(*first);
      bo.setAttrValue(i, nullptr, BOAttrType::OBJECT);
      continue;
    }
    if (last < 0) return last;
    auto* container = static_cast<BusObjContainer*>(bo.getAttrValue(i));
    for (int k = 1; k < container->getObjectCount(); ++k) {
      last = doSubVerbFor(*container->getObject(k));
      if (last < 0) return last;
    }
  }
  return last;
}

int GenBOHandler::RetrieveAll(BusinessObject& bo) {
  Map* map = nullptr;
  if (PrivatePreProcessBusObj(bo, &map) != 0) return -1;
  long levels = 0;
  bool changed = false;
  if (int r = prepareRetrieval(bo, map, &levels, false, false, &changed)) return r;
  cpi_ty_qry_result* result = nullptr;
  if (long st = query(levels, travMap, &result)) {
    cpi_alert_print(nullptr, 0);
    logMessage(CONN_MSG_QRY_TRAVERSE, conn_step_fail_type(st), 1, bo.getName());
    return -1;
  }
  int read = retrieveAllLevels(bo, map, result, levels);
  cpi_qry_free_results(result);
  if (read != 1) return read;
  return retrieveAllChildren(bo) == -1 ? -1 : 1;
}

namespace {

// What a search by content lacks, for its 20024 line: the view searched is
// the first attribute's (its RBC=VIEW:FIELD pair), and an attribute takes
// part when it holds a value and has an RBC= pair of that view.
std::string conn_content_lack(BusinessObject& bo, Map* map) {
  const char* view = map->getView(0);
  if (!view || !*view)
    return std::string("attribute ") + bo.getAttrName(0) + " of " + bo.getName() +
           " has no RBC=VIEW:FIELD pair: the first attribute's VIEW is the view searched";
  for (int i = 0; i < bo.getAttrCount() - 1; ++i) {
    BOAttrType* desc = bo.getAttrDesc(i);
    if (!desc || desc->isObjectType() || !conn_step_value(bo.getAttrValue(i))) continue;
    const char* own = map->getView(i);
    if (!own || strcmp(own, view) != 0)
      return std::string("attribute ") + bo.getAttrName(i) + " holds a value but has no RBC=" + view + ":FIELD pair";
  }
  return std::string("no attribute with an RBC=") + view + ":FIELD pair holds a value";
}

// The values of a search by content, each `Name "value"`, joined by ", ":
// those it searches by (`used`), or those an attribute holds that it does
// not search by (no RBC= pair of the view searched).
std::string conn_content_values(GenBOHandler& h, BusinessObject& bo, Map* map, bool used) {
  std::string out;
  for (int i = 0; i < bo.getAttrCount() - 1; ++i) {
    BOAttrType* desc = bo.getAttrDesc(i);
    const char* value = conn_step_value(bo.getAttrValue(i));
    if (!desc || desc->isObjectType() || !value || h.PrivateUseAsCondition(bo, map, i, true) != used) continue;
    out += (out.empty() ? "" : ", ") + std::string(bo.getAttrName(i)) + " \"" + value + "\"";
  }
  return out;
}

}  // namespace

int GenBOHandler::RetrieveByContent(BusinessObject& bo) {
  contentMissed = {};
  Map* map = nullptr;
  if (PrivatePreProcessBusObj(bo, &map) != 0) return -1;
  cpi_ty_fcond* conds = nullptr;
  int count = 0;
  if (!PrivateSetConditions(bo, map, &conds, &count, true)) {
    delete[] conds;
    return -1;
  }
  if (count < 1 || !conds[0].field || !conds[0].value) {
    delete[] conds;
    if (bo.getParent() && ignoreMissingChild) {
      traceMessage(Tracing::LEVEL1, CONN_MSG_NO_KEY, KzMsgFormat::ORB_WARNING, 1,
                   "RetrieveByContent");
      return 1;
    }
    const std::string lack = ": " + conn_content_lack(bo, map);
    logMessage(CONN_MSG_NO_KEY, KzMsgFormat::ORB_ERROR, 2, "RetrieveByContent", lack.c_str());
    return -1;
  }
  const std::string view = map->getView(0);
  const std::string used = conn_content_values(*this, bo, map, true);
  const std::string unused = conn_content_values(*this, bo, map, false);
  if (!unused.empty())
    globals->logWarning(CONN_MSG_CONTENT_UNUSED, 4, bo.getName(), view.c_str(), used.c_str(), unused.c_str());
  long found = 0;
  void** objects = nullptr;
  cpi_ty_qry_result* result = nullptr;
  if (PrivatePrepareSingleQuery(count, view.c_str(), conds, &found, &objects, &result) != 0) {
    cpi_qry_free_results(result);
    return -1;
  }
  if (found > 0 && map->load_record(objects[0], map->getView(0), "", true) != 0) {
    cpi_qry_free_results(result);
    return -1;
  }
  int r = doSubObjects(bo);
  countMemoryUnit();
  cpi_qry_free_results(result);
  // Set after the children's steps, whose own searches set it too.
  contentMissed = found == 0 ? ContentMiss{view, used} : ContentMiss{};
  return r == -1 ? -1 : 1;
}
