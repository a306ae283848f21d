// A key read from a float or a double field checked against the value read
// (see conn_key_row.h).
#include "connector/conn_key_row.h"

#include "client/cpi_obj.h"
#include "client/cpi_utl.h"
#include "core/cmn/cmn_fkind.h"

bool conn_key_row_finds(void* object, const char* field, long field_type) {
  const cmn_fkind kind = cmn_fkind_of(field_type).kind;
  if (kind != cmn_fkind::single && kind != cmn_fkind::real) return true;
  long rounded = 0;
  if (cpi_obj_field_rounded(object, field, &rounded) != 0) {
    cpi_alert_clear();
    return true;
  }
  return rounded == 0;
}
