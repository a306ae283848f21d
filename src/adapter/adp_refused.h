// The table of the statement the server refused: what a caller names when
// a unit of work of several writes failed, so that the right it lacks is
// the one the operator grants.
#pragma once

#include "orb_api.h"

// Notes the statement the server refused, as the data service names it
// (the first parameter of its error): the table it writes (DELETE FROM,
// UPDATE, INSERT INTO; a quoted or owner-prefixed name without its quotes
// and owner). Any other text leaves what was noted as it is.
ORB_API void adp_refused_note(const char* statement);
// Notes `table` as the one the refused statement wrote, where the refusal
// itself tells it (a unique key is one table's, whatever block of
// statements the server refused); null or empty: nothing changes.
ORB_API void adp_refused_table_note(const char* table);
// Forgets the noted table: a unit of work begins.
ORB_API void adp_refused_forget();
// 1 when the statement the server refused last since the unit of work
// began wrote the table of the CRM type `type_name` (compared without
// regard to case); 0 otherwise.
ORB_API long adp_refused_type_is(const char* type_name);
