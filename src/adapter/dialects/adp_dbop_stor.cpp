// The storage table's clauses, checked before they are written.
#include "adapter/dialects/adp_dbop_stor.h"

#include "adapter/adp_msg.h"
#include "adapter/adp_qry_rec.h"
#include "core/cmn/cmn_alrt.h"
#include "schema/typ_stor.h"

long adp_dbop_storage_clause(const char* object, const char** clause) {
  *clause = nullptr;
  const char* text = nullptr;
  if (typ_lookup_physical_storage_params(object, &text) != 0 || text == nullptr) return 0;
  if (!adp_qry_sql_text_is_safe(text)) {
    const long rc = cmn_alrt_push(nullptr, nullptr, ADP_QRY_REFUSED, 1, text);
    return rc != 0 ? rc : ADP_QRY_REFUSED;
  }
  *clause = text;
  return 0;
}
