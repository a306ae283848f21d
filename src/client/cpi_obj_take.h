// Client interface: taking one stored row for this session, so that of
// several sessions sharing a table (connectors polling one event table)
// exactly one wins it.
#pragma once

#include "orb_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// A call marked "The library's own" is exported for the library's own
// tools and tests; a host does not call it (the client guide,
// docs/client-interface.md of the source, says what each does).

// The library's own (the connector's poll): sets the text field
// `field_name` of the stored row of object number
// `id_number` of type `type_name` to `to` where it still reads `from`,
// written and committed at once (one statement), apart from any state. *out_taken is 1 when
// this call changed the row, 0 when the row is gone or another session
// changed the field first.
ORB_API long cpi_obj_take_field(long con_id, const char* type_name, long id_number, const char* field_name,
                                const char* from, const char* to, long* out_taken);

// The library's own (the connector's poll): the object numbers of the
// first `max_rows` (above 0) stored objects of
// type `type_name` whose text field `field_name` equals `value`, ordered by
// the `order_count` fields `order_fields` ascending, read by one query that
// returns no more rows than that (apart from any state). `numbers` holds
// max_rows slots; *out_count receives how many were filled.
ORB_API long cpi_obj_first_numbers(long con_id, const char* type_name, const char* field_name, const char* value,
                                   long order_count, const char* const* order_fields, long max_rows, long* numbers,
                                   long* out_count);

#ifdef __cplusplus
}
#endif
