// The definitions' keys at the first start: an object is found by the value
// of its definition's first attribute (by every key attribute holding a
// value under MultiKeyRetrieve=True), whatever the key flags say. A key flag
// on a later attribute alone is named, so that the attribute found by is
// not taken for the key.
#include "connector/conn_globals.h"
#include "connector/conn_handler.h"
#include "connector/conn_msg.h"

void conn_keys_warn(OrbisanGlobals& globals) {
  for (BusObjSpec* spec : BusObjSpec::all()) {
    BOAttrType* first = spec->getAttribute(0);
    if (!first || first->isKey() || conn_type_option(spec->getAppText(), CONN_OPT_MULTI_KEY)) continue;
    for (int i = 1; i < spec->getAttributeCount(); ++i) {
      BOAttrType* attr = spec->getAttribute(i);
      if (!attr->isKey()) continue;
      globals.logWarning(CONN_MSG_KEY_NOT_FIRST, 3, spec->getName(), attr->getName(), first->getName());
      break;
    }
  }
}
