// Shared pieces of the client interface's workers: handle conversions, the
// module's alert push, type names to ids and object ids both ways.
#pragma once

#include <cstdint>

#include "client/cpi_ty.h"
#include "client/cpi_utl.h"
#include "client/ost/ost_ty.h"
#include "store/dbs_oid.h"

class KAdpConnId;
struct dbs_ty_lobj;
struct utl_ty_col;

// The interface's long handles and the engine's records.
inline ost_ty_state* cpi_state_of(long state) { return reinterpret_cast<ost_ty_state*>(state); }
inline dbs_ty_lobj* cpi_obj_of(void* object) { return static_cast<dbs_ty_lobj*>(object); }
inline long cpi_con_value(KAdpConnId* con) { return static_cast<long>(reinterpret_cast<intptr_t>(con)); }
inline KAdpConnId* cpi_con_of(long con_id) { return reinterpret_cast<KAdpConnId*>(static_cast<intptr_t>(con_id)); }
// The session's connection (the application services' shared connection).
KAdpConnId* cpi_current_con();
// True while cpi_sess_disconnect has closed the session's connection and no
// cpi_sess_reconnect has opened another.
bool cpi_sess_connection_closed();

// The session's two caches, dropped when the user changes.
extern utl_ty_col* cpi_sess_cache_elem_col;
extern utl_ty_col* cpi_sess_user_wipbin_col;

// Starts the client stack, as a login does, when no alert stack is current
// (before the first login, after a logout), so that an alert pushed then
// lands on an alert stack with its text instead of being printed; a failed
// start leaves the push to print it.
void cpi_main_ready();
// Registers the module's message texts (the library's start does).
long cpi_str_register();
// Pushes one of the module's codes (no procedure name) and returns it.
long cpi_alrt(long code, ...);
// 0 while a session exists; else row 10 (a login session must be
// established first).
long cpi_session_check();
// Row 9: parameter number and name.
long cpi_bad_param(long param, const char* name);
// 0, or row 9 naming the parameter when the pointer it was given is null.
long cpi_ptr_check(const void* pointer, long param, const char* name);

// The schema's name of a type id; for an id it does not know, the core's
// name for the number (no alert left on the stack). The calls' own use of
// cpi_obj_typename, behind no gate.
const char* cpi_type_name(long type_id);

// The schema id of a type name; unknown (negative) pushes row 1 with the name.
long cpi_type_id(const char* type_name, long* type_id);

// Field by field between the interface's id record and the store's.
inline obj_id cpi_to_oid(const cpi_ty_objid& id) { return obj_id{id.type_word, id.id_number, id.id_ext}; }
inline cpi_ty_objid cpi_from_oid(const obj_id& id) { return cpi_ty_objid{id.type, id.num, id.sub}; }
inline long cpi_objid_type(const cpi_ty_objid& id) { return id.type_word & CPI_OBJID_TYPE_MASK; }
