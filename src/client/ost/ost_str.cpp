// The "ost" message list: compiled-in texts, argument counts and
// registration.
#include <cstdarg>

#include "client/ost/ost_msg.h"
#include "client/ost/ost_msgtab.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

using message = ost_ty_msg_row;

// Each row is the number of arguments its text takes, then the text: the row with '%c' (%ld) and a
// second %ld has 3. A row names no message id, so its position is what identifies it; a row put in
// the middle shifts those after it, and equal texts in two rows are still two messages. One row
// too many does not compile, but this declaration alone accepts one too few and leaves the last
// row empty.
constexpr message kMessages[OST_NUM_MSGS] = {
    {1, "Invalid size for object state application data block (%ld)."},
    {1, "Corrupt state name in object state (%ld)."},
    {1, "Corrupt object collection in object state (%ld)."},
    {1, "Corrupt number of objects in object state (%ld)."},
    {1, "Corrupt object array pointer in object state (%ld)."},
    {1, "Corrupt object collection in object state (%ld)."},
    {1, "Corrupt number of objects in object state (%ld)."},
    {1, "Corrupt object array pointer in object state (%ld)."},
    {1, "Corrupt parent state pointer in object state (%ld)."},
    {1, "Corrupt child state pointer in object state (%ld)."},
    {1, "Corrupt next sibling state pointer in object state (%ld)."},
    {1, "Corrupt next state pointer in object state (%ld)."},
    {1, "Corrupt application data block in object state (%ld)."},
    {1, "Could not reset a newly created local object back to NEW upon state save failure."},
    {0, "You cannot remove an object from a checkpointed OST state."},
    {0, "An invalid OST state was passed to the OST subsystem.\n"},
    {1, "An invalid OST state was passed to the OST subsystem.\n"},
    {1, "An invalid OST state callback number %ld was passed to the OST subsystem.\n"},
    {3, "Cannot relate %s NULL HANDLE and %sID (in state '%s')"},
    {0, "ONLY OST_REL_COMMUNE_GET_ALL_HNDLS option is supported OST_REL_GET_COMMUNITY!\n"},
    {0, "OST_REL_COMMUNE_USE_CACHE and OST_REL_COMMUNE_USE_CACHE cannot co-exist.\n"},
    {0, "objid column is null.\n"},
    {3, "Unexpected char '%c' (%ld) found in query statement on line %ld.\n"},
    {2, "The object type '%s' found on line %ld is not a valid object type.\n"},
    {3, "The error '%s' was found while processing the query '%s' on line %ld.\n"},
    {1, " The error was encountered at '%s'.\n"},
    {0, "IMPORT the following object types:\n"},
    {0, "DO NOT IMPORT the following object types:\n"},
    {0, "EXPORT the following object types:\n"},
    {0, "DO NOT EXPORT the following object types:\n"},
    {4, "Could not convert value '%s' to a %s as needed when comparing with field '%s' of object type '%s'.\n"},
    {2, "Object type '%s' does not have field '%s' (in WHERE clause).\n"},
    {3, "Object with id (0x%x/0x%x) already exists in OST state %ld.\n"},
    {3, "The object of type '%s' and id %ld is held by object state %ld: the state frees it.\n"},
    {3, "The %s of traversal map number %ld are not valid (count %ld): a count is not below 0, nor above 0 "
        "without its array.\n"},
    {3, "The %s and the %s are not related by '%s': there is nothing to unrelate.\n"},
    {3, "The object of type '%s' and id %ld is not in object state %ld: there is nothing to remove.\n"},
    {2, "Object '%lx' is held by query result %ld: freeing the result frees it.\n"},
    {4, "The relation '%s' of the %s and the %s was not written, nor anything of the state: the %s has no "
        "row (not saved yet, or deleted).\n"},
    {2, "Object state %ld is out of step with what it holds (%s): its calls are refused.\n"},
};

// Built at compile time and kept for the whole run, so the tables are ready before any start-up
// code and stay valid after they are installed.
constexpr ost_ty_msg_tables<OST_NUM_MSGS> kTables{kMessages};

}  // namespace

// Hands the tables over with the subsystem and its first and last id, which have to stay in step
// with the number and order of the rows. The installer's answer is passed on as it is.
long ost_str_init() {
  return ost_msg_install("ost", OST_SUBSYS, OST_FIRST_ID, OST_LAST_ID, kTables);
}

// Words one end of a relation for the %s places of the messages. For a type named 'part', number 0
// gives "new 'part'" and number 42 gives "'part' of id 42".
std::string ost_end_text(const obj_id& id) {
  // The type word can have other bits above the type itself, which would spoil both name look-ups.
  const long type = id.type & DBS_OID_TYPE_MASK;
  const char* name = nullptr;
  // A type the schema does not name falls back to the common type names; if those have none
  // either, the quotes stay empty, since a null pointer must not reach std::string.
  if (typ_sch_id_to_name(type, -1, &name, nullptr) != 0 || !name) name = cmn_typ_name(type);
  const std::string quoted = std::string("'") + (name ? name : "") + "'";
  return id.num == 0 ? "new " + quoted : quoted + " of id " + std::to_string(id.num);
}

// Returns the code it was given, so a caller can raise the alert and fail in one return statement.
// The arguments are not checked against the message's row: they must match its directives in
// number, order and type, a long for %ld and a C string, not a std::string, for %s.
// OST_INDEX_FAULT, for one, is raised with the state as a long and then a text.
long ost_alrt(const char* proc, long code, ...) {
  va_list args;
  va_start(args, code);
  cmn_alrt_vpush(nullptr, proc, code, 0, args);
  va_end(args);
  return code;
}
