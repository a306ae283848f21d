// Taking one stored row for a session: a text field moved from one value to
// another only while the row still holds the first, so that of several
// sessions sharing a table exactly one wins the row.
#pragma once

#include <string>
#include <vector>

#include "orb_api.h"

class KAdpConnId;

// Sets `field` (a text field of the type) of the row of object number
// `number` to `to` where it still reads `from`, as one statement that
// commits on its own (or goes with the caller's transaction when one is
// open). *out_taken is 1 when this call
// changed the row, 0 when the row is gone or holds another value. A field
// that is not text, a value missing, or from equal to to: alert 0x600006
// with the type id.
ORB_API long adp_obj_take_field(KAdpConnId* con, long type_id, long number, const char* field, const char* from,
                                const char* to, long* out_taken);

// The same, the row named by its key as the database holds it (a text such
// as "2147483648" or "304.5", compared by the server as a number): a row
// whose key is no object number of the CRM is reached all the same. The
// empty key names the rows whose key is NULL or empty.
ORB_API long adp_obj_take_key(KAdpConnId* con, long type_id, const char* key, const char* field, const char* from,
                              const char* to, long* out_taken);

// Deletes the row of key `key` (as adp_obj_take_key names it) where `field`
// still reads `value`, as one statement. *out_dropped is 1 when this call
// deleted the row, 0 when the row is gone or holds another value.
ORB_API long adp_obj_drop_key(KAdpConnId* con, long type_id, const char* key, const char* field, const char* value,
                              long* out_dropped);

// The object numbers of the first `max_rows` (above 0) stored objects of the
// type whose text field `field` equals `value`, ordered by the `norder`
// fields `order_fields` ascending: one query that returns no more rows than
// that. numbers holds max_rows slots; *out_count receives how many were
// filled.
ORB_API long adp_obj_first_numbers(KAdpConnId* con, long type_id, const char* field, const char* value, long norder,
                                   const char* const* order_fields, long max_rows, long* numbers, long* out_count);

// The same rows' keys as the database writes them, read as texts whole, so
// that a key that is no object number of the CRM ("2147483648", "304.5",
// " 20" in a text column) is given as it is; a NULL key is given as "".
ORB_API long adp_obj_first_keys(KAdpConnId* con, long type_id, const char* field, const char* value, long norder,
                                const char* const* order_fields, long max_rows, std::vector<std::string>* keys);
