// A key read from a float field checked against its own row (see
// conn_key_row.h).
#include "connector/conn_key_row.h"

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_utl.h"
#include "connector/conn_cond.h"
#include "connector/conn_globals.h"
#include "connector/conn_steps.h"
#include "core/cmn/cmn_fkind.h"

namespace {

// The type and objid of an object a view's search gave: it has no id of
// its own, but its type (the view) and the view's objid field name its row.
bool conn_key_row_of_view(void* object, long* id_number, const char** type) {
  long type_id = 0, field_type = 0;
  union {
    long l;
    double d;
    const char* s;
  } slot{};
  if (cpi_obj_get_obj_type(object, &type_id) != 0 ||
      cpi_obj_get_field(object, CONN_OBJID_FIELD, 0, &slot, &field_type) != 0) {
    cpi_alert_clear();
    return false;
  }
  *type = cpi_obj_typename(type_id);
  *id_number = cmn_fkind_of(field_type).kind == cmn_fkind::whole ? slot.l : 0;
  return *type != nullptr && *id_number != 0;
}

// Whether the object's stored row holds what its field holds: a saved
// object whose field this request left as it was read, or a view's row.
bool conn_key_row_stored(void* object, const char* field, long* id_number, const char** type) {
  long saved = 0, dirty = 0;
  if (cpi_obj_id(object, nullptr, &saved, type, id_number) != 0) {
    cpi_alert_clear();
    return conn_key_row_of_view(object, id_number, type);
  }
  if (cpi_obj_check_dirty(object, field, &dirty) != 0) {
    cpi_alert_clear();
    return false;
  }
  return saved != 0 && *id_number != 0 && dirty == 0 && *type != nullptr;
}

}  // namespace

long conn_key_row_check(void* object, const char* field, long field_type, int type_code, const std::string& key,
                        bool* finds) {
  *finds = true;
  if (cmn_fkind_of(field_type).kind != cmn_fkind::single) return 0;
  long id_number = 0;
  const char* type = nullptr;
  if (!conn_key_row_stored(object, field, &id_number, &type)) return 0;
  // The key as a search by it hands it on.
  std::string looked_for;
  if (conn_cond_text(field_type, type_code, key.c_str(), &looked_for) != conn_num_fault::none) {
    *finds = false;
    return 0;
  }
  const std::string id_text = std::to_string(id_number);
  cpi_ty_fcond conds[2] = {{CPI_OP_EQUAL, CONN_OBJID_FIELD, id_text.c_str()},
                           {CPI_OP_EQUAL, field, looked_for.c_str()}};
  cpi_ty_trav_map level{};
  cpi_qry_trav_map_init(1, &level);
  level.type_name = type;
  level.kind = CPI_KIND_TYPE;
  level.cond_count = 2;
  level.conds = conds;
  const OrbisanGlobals* globals = OrbisanGlobals::current();
  cpi_ty_qry_result* result = nullptr;
  long count = 0;
  void** objects = nullptr;
  long status = cpi_qry_traverse_map(globals ? globals->connectionId : 0, 0, nullptr, 1, &level, 0, &result);
  if (status == 0) status = cpi_qry_get_result(result, 0, 0, &count, &objects);
  if (status != 0) {
    cpi_alert_print(nullptr, 0);
    cpi_alert_clear();
  }
  if (result) cpi_qry_free_results(result);
  *finds = count == 1;
  return status;
}
