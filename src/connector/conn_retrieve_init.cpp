// GenBOHandler: the query preparation of the retrieve family, shared with
// Update: level 0 from key conditions or from an ancestor's object, the key
// and by-content conditions, the parent-index correction, and the removal of
// the children a shallow Retrieve does not fill.
#include <cstdio>
#include <cstring>
#include <string>

#include "connector/conn_globals.h"
#include "connector/conn_msg.h"
#include "connector/conn_steps.h"

namespace {

// Prepares level 0, where the traversal query starts. PrivateRetrievalInit has
// PrivateSetConditions turn keys into conditions, then starts from the object itself when
// attribute 0 holds a value, or else from an ancestor's row through conn_ancestor_level. Condition
// texts pass through conn_step_cond_value, and a refused one ends the preparation.
// PrivateCheckParentIndex adjusts travMap, so its levels must be built first.
// PrivateRemoveChildren takes no part in the query and clears object attributes.
constexpr const char* CONN_MISSING_ID_MSG = "Error: <KzMissingId> key value for Retrieve.\n";
constexpr const char* CONN_MISSING_ID_UPDATE =
    "Warning: <KzMissingId> key value for Update. Converting verb to Create.\n";

}  // namespace

// By content, the attribute must share attribute 0's non-empty view; otherwise it must be a key on
// attribute 0's table, because level 0 queries that one type.
bool GenBOHandler::PrivateUseAsCondition(BusinessObject& bo, Map* map, int i, bool by_content) {
  if (!conn_step_value(bo.getAttrValue(i))) return false;
  if (by_content) {
    const char* view = map->getView(i);
    return view && *view && strcmp(view, map->getView(0)) == 0;
  }
  BOAttrType* desc = bo.getAttrDesc(i);
  return desc && desc->isKey() && strcmp(map->getTable(i), map->getTable(0)) == 0;
}

// True also covers a skipped attribute; false means the value was refused and logged. The caller
// must leave room for one more entry, since filled advances unchecked.
bool GenBOHandler::PrivateUseAttributeAsCondition(BusinessObject& bo, Map* map, int i,
                                                  cpi_ty_fcond* conds, int* filled,
                                                  bool by_content) {
  if (!PrivateUseAsCondition(bo, map, i, by_content)) return true;
  const char* field = by_content ? map->getViewField(i) : map->getField(i);
  const char* type = by_content ? map->getView(0) : map->getTable(0);
  const char* text = static_cast<const char*>(bo.getAttrValue(i));
  const char* value = conn_step_cond_value(*this, bo, map, i, type, field, text);
  if (!value) return false;
  map->setIsFoundBy(i, !by_content);
  conds[(*filled)++] = cpi_ty_fcond{CPI_OP_EQUAL, field, value};
  traceMessage(Tracing::LEVEL5, CONN_MSG_CONDITION, KzMsgFormat::ORB_INFO, 2, field, value);
  return true;
}

// Allocates the array on every path, even when it returns false, so the caller must take ownership
// before testing the result.
bool GenBOHandler::PrivateSetConditions(BusinessObject& bo, Map* map, cpi_ty_fcond** conds,
                                        int* count, bool by_content) {
  const int last = bo.getAttrCount() - 1;
  *count = 0;
  for (int i = 0; i < last; ++i) map->setIsFoundBy(i, false);
  if (!by_content && !multiKeyRetrieve) {
    *conds = new cpi_ty_fcond[1];
    const char* text = conn_step_value(bo.getAttrValue(0));
    const char* value = conn_step_cond_value(*this, bo, map, 0, map->getTable(0), map->getField(0), text);
    map->setIsFoundBy(0, value != nullptr);
    (*conds)[0] = cpi_ty_fcond{CPI_OP_EQUAL, map->getField(0), value};
    *count = 1;
    // An absent text still succeeds, with a null value in the condition, because
    // PrivateRetrievalInit handles the missing key; a refused text fails.
    return value || !text;
  }
  // A search by content is made by the by-content attributes that hold a
  // value, whichever key has one.
  if (!by_content && !conn_step_value(bo.getAttrValue(0)) && multiKeyRetrieve) {
    *conds = new cpi_ty_fcond[1];
    (*conds)[0] = cpi_ty_fcond{CPI_OP_EQUAL, nullptr, nullptr};
    *count = 1;
    // The entry is a placeholder: without a value on attribute 0, PrivateRetrievalInit goes on to
    // the ancestor and overwrites it.
    return true;
  }
  *conds = new cpi_ty_fcond[static_cast<size_t>(last > 0 ? last : 1)];
  // Each attribute adds at most one entry. With valued keys on tables A, A and B, a key search
  // gets two conditions and passes over the third.
  for (int i = 0; i < last; ++i)
    if (!PrivateUseAttributeAsCondition(bo, map, i, *conds, count, by_content)) return false;
  return true;
}

namespace {

// Step 3 of PrivateRetrievalInit: level 0 from the ancestor's object that
// attribute 0's rel_to_obj_attr names. 0, or -1 after 22017-22019.
int conn_ancestor_level(GenBOHandler& h, BusinessObject& bo, Map* map, cpi_ty_fcond* cond,
                        const char** type) {
  const char* refs = map->getRel_to_obj_attr(0);
  if (!refs) {
    h.logMessage(CONN_MSG_NO_REL_ATTR, KzMsgFormat::ORB_ERROR, 0);
    return -1;
  }
  std::string ref = refs;
  // The first comma-separated reference counts: "..Id,..Name" becomes "..Id", attribute Id of the
  // direct parent, while "...Id" would mean the grandparent's.
  ref = ref.substr(0, ref.find(','));
  std::string name;
  BusinessObject* ancestor = ref.rfind("..", 0) == 0 ? conn_step_ancestor(bo, ref, &name) : nullptr;
  Map* amap = ancestor ? static_cast<Map*>(ancestor->getContext()) : nullptr;
  if (!amap) {
    h.logMessage(CONN_MSG_NO_ANCESTOR, KzMsgFormat::ORB_ERROR, 0);
    return -1;
  }
  int k = Map::getIndex(name.c_str(), ancestor);
  if (k < 0 || !amap->getField(k)[0]) {
    h.logMessage(CONN_MSG_NO_REL_TARGET, KzMsgFormat::ORB_ERROR, 1, name.c_str());
    return -1;
  }
  const char* text = conn_step_value(ancestor->getAttrValue(k));
  const char* field = amap->getField(k);
  int type_code = amap->getTypeCode(k);
  // Without a value, the object the ancestor's request found or made for
  // the attribute (its own object for its objid) is found by its id.
  std::string id;
  if (!text && conn_step_object_id(amap, k, &id)) {
    text = id.c_str();
    field = CONN_OBJID_FIELD;
    type_code = CONN_TC_LONG;
  }
  // The result outlives the local id, because the handler keeps converted texts in condTexts. With
  // neither a value nor an id, the condition compares with "0".
  const char* value = conn_step_cond_value(h, *ancestor, ancestor->getAttrName(k), type_code, amap->getTable(k),
                                           field, text ? text : "0");
  if (!value) return -1;
  *cond = cpi_ty_fcond{CPI_OP_EQUAL, field, value};
  *type = amap->getTable(k);
  return 0;
}

}  // namespace

// Returns 0 when level 0 is ready, 1 when a child is to be skipped and -1 on failure. After a
// switch to Create it returns Create's own result, which changed tells apart.
int GenBOHandler::PrivateRetrievalInit(BusinessObject& bo, cpi_ty_trav_map* levels, Map* map,
                                       int* start, long* level_count, bool retrieve, bool update,
                                       bool* changed) {
  cpi_ty_fcond* conds = nullptr;
  int count = 0;
  bool held = PrivateSetConditions(bo, map, &conds, &count, false);
  // The traversal map owns the array from here on.
  levels[0].conds = conds;
  travMapOwnsConds = levels == travMap;
  // Tested only now because the array exists even after a refusal and must already hang on level
  // 0.
  if (!held) return -1;
  const char* verb_arg = update ? "Update" : "Retrieve";
  if (conn_step_value(bo.getAttrValue(0))) {
    // The count comes first: when no attribute qualified, the array's first entry was never
    // filled.
    if (count < 1 || !conds[0].value) {
      // Multi-key retrieve without a key value on attribute 0's table: no
      // query runs without a condition.
      if (bo.getParent() && ignoreMissingChild) {
        traceMessage(Tracing::LEVEL1, CONN_MSG_NO_KEY, KzMsgFormat::ORB_WARNING, 1, verb_arg);
        return 1;
      }
      logMessage(CONN_MSG_NO_KEY, KzMsgFormat::ORB_ERROR, 1, verb_arg);
      return -1;
    }
    if (retrieve && conn_step_missing_id(conds[0].value)) {
      if (!bo.getParent()) {
        logMessage(CONN_MSG_NO_KEY, KzMsgFormat::ORB_ERROR, 1, "Retrieve");
        return -1;
      }
      snprintf(msgBuf, sizeof msgBuf, "%s", CONN_MISSING_ID_MSG);
      if (ignoreMissingChild) return 1;
      // A child that fails its request names the cause, as a top-level
      // object does: the buffer above reaches no log.
      logMessage(CONN_MSG_NO_KEY, KzMsgFormat::ORB_ERROR, 1, "Retrieve");
      return -1;
    }
    // An Update of an object with no known id becomes a Create. A caller passing both retrieve and
    // update as false gets an ordinary condition on the text instead.
    if (update && conn_step_missing_id(conds[0].value)) {
      JToCPPVeneer::getTheHandlerStuff()->logMsg(CONN_MISSING_ID_UPDATE);
      bo.setVerb("Create");
      *changed = true;
      return Create(bo);
    }
    PrivateSetTravMap(&levels[0], nullptr, map->getTable(0), CPI_KIND_TYPE, 1, count, conds);
    *start = 1;
    return 0;
  }
  if (!bo.getParent()) {
    logMessage(CONN_MSG_NO_KEY, KzMsgFormat::ORB_ERROR, 1, verb_arg);
    return -1;
  }
  // With neither a relation nor a lookup attribute, ignoreMissingChild decides between skipping
  // the child and failing; a lookup attribute without a value fails either way.
  if (!map->getFirstRelation(0)) {
    const char* lookup = map->getRelationLookupAttr(0);
    if (!lookup) {
      if (!ignoreMissingChild) {
        logMessage(CONN_MSG_NO_KEY, KzMsgFormat::ORB_ERROR, 1, verb_arg);
        return -1;
      }
      traceMessage(Tracing::LEVEL1, CONN_MSG_NO_KEY, KzMsgFormat::ORB_WARNING, 1, verb_arg);
      return 1;
    }
    if (!conn_step_value(bo.getAttrValue(lookup))) return -1;
  }
  const char* type = nullptr;
  if (conn_ancestor_level(*this, bo, map, &conds[0], &type) != 0) return -1;
  // Level 0 is the ancestor's row here, so one more level is counted and updateLevels reads
  // attribute 0's rows from level 1.
  PrivateSetTravMap(&levels[0], nullptr, type, CPI_KIND_TYPE, 1, 1, conds);
  *start = 0;
  *level_count += 1;
  return 0;
}

// A child with its own key has no ancestor level before it, so each parent index moves down by
// one, 1 becoming 0. Run it once per built map: a second call would shift the indices again.
void GenBOHandler::PrivateCheckParentIndex(BusinessObject& bo, long level_count) {
  if (!conn_step_value(bo.getAttrValue(0)) || !bo.getParent() || level_count < 1) return;
  for (long j = 0; j < level_count; ++j) {
    travMap[j].parent -= 1;
    // A related level left without a parent is traced, but the loop goes on and the caller is not
    // told.
    if (travMap[j].rel_name && travMap[j].parent < 0)
      traceMessage(Tracing::LEVEL1, CONN_MSG_PARENT_INDEX, KzMsgFormat::ORB_ERROR, 2,
                   travMap[j].rel_name, bo.getName());
  }
}

// Simple attributes keep their values, and the last attribute is not looked at. The result is 0 in
// every case.
int GenBOHandler::PrivateRemoveChildren(BusinessObject& bo) {
  for (int i = 0; i < bo.getAttrCount() - 1; ++i) {
    BOAttrType* desc = bo.getAttrDesc(i);
    if (desc && desc->isObjectType()) bo.setAttrValue(i, nullptr, BOAttrType::OBJECT);
  }
  return 0;
}
