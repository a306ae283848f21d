// Texts a column's character set cannot hold, named when the database
// refuses the search by them.
#include "client/cpi_qry.h"
#include "connector/conn_globals.h"
#include "connector/conn_handler.h"
#include "connector/conn_msg.h"
#include "connector/conn_util.h"

long GenBOHandler::query(long levels, cpi_ty_trav_map* map, cpi_ty_qry_result** result) {
  const long status = cpi_qry_traverse_map(globals->connectionId, state, nullptr, levels, map, 0, result);
  if (status != 0) tellWideTexts();
  return status;
}

bool GenBOHandler::tellWideTexts() {
  if (wideTexts.empty() || !conn_alerts_say(CONN_CHARSET_MISMATCH)) return false;
  for (const WideText& w : wideTexts)
    logMessage(CONN_MSG_BAD_VALUE, KzMsgFormat::ORB_ERROR, 5, w.attr.c_str(), w.object.c_str(), w.text.c_str(),
               CONN_WIDE_TEXT, w.field.c_str());
  wideTexts.clear();
  valueRefused = true;
  return true;
}
