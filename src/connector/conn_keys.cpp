// The definitions' keys at the first start: an object is found by the value
// of its definition's first attribute (by every key attribute holding a
// value under MultiKeyRetrieve=True), whatever the key flags say. A key flag
// on a later attribute is named, so that the attribute found by is not taken
// for the key: on its own (put it first), or beside the first attribute's
// (an Update would write it into the object found by the first alone).
#include "connector/conn_globals.h"
#include "connector/conn_handler.h"
#include "connector/conn_msg.h"

void conn_keys_warn(OrbisanGlobals& globals) {
  for (BusObjSpec* spec : BusObjSpec::all()) {
    BOAttrType* first = spec->getAttribute(0);
    if (!first || conn_type_option(spec->getAppText(), CONN_OPT_MULTI_KEY)) continue;
    const int message = first->isKey() ? CONN_MSG_KEY_NOT_ALONE : CONN_MSG_KEY_NOT_FIRST;
    for (int i = 1; i < spec->getAttributeCount(); ++i) {
      BOAttrType* attr = spec->getAttribute(i);
      if (!attr->isKey()) continue;
      globals.logWarning(message, 3, spec->getName(), attr->getName(), first->getName());
      break;
    }
  }
}
