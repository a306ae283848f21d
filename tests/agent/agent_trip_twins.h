// The round trip's twins: rows of a text-keyed type whose keys differ from
// one another only where a column's comparison may not tell them apart
// (case, accents, a dotless i, ß, full-width letters, trailing blanks, ''
// beside a blank, one blank beside three), written with plain SQL in a
// drawn order, one of them holding in a raw field bytes that are no text
// where the case draws it; the values each is looked for by (every key,
// with trailing blanks, and a twin no row holds: two of them, to keep the
// run short); and a Create by the empty key. Each value is looked for by
// content (by a type whose search reads the object again with Retrieve,
// RetrieveAll, or not at all, as the seed draws it for the run), the last
// by a pre-processing lookup too (a Retrieve or an Update of a type whose
// key is filled from the row whose key column equals the value), and an
// event is given by each key and value: each finds the row whose key is
// that value by the attribute's own rule (agent_trip_model.h:
// trip_key_identity), or none; never another row, and a twin's bytes stop
// no other row's read. Drawn from a generator of their own, so that the
// other draws of a seed stay as they are.
#pragma once

#include <string>
#include <vector>

#include "agent_trip_model.h"

namespace agent_test {

struct trip_case;
struct trip_type;

struct trip_twins {
  std::vector<std::string> stored;  // the twins' keys, in the order they are written
  std::vector<std::string> sought;  // the values looked for
  const trip_column* bytes_column = nullptr;  // the raw field of the twin holding bytes no text holds
  std::string bytes;                          // those bytes
  size_t unreadable = 0;                      // which twin holds them (stored[unreadable])
  bool lookup_updates = false;                // the lookup is an Update (else a Retrieve)
  std::string klass;                          // what was drawn, for the case's line
};

// Twins for a case of a type keyed on a single text column (varying,
// blank-padded, national or raw; over a column that is no national text in
// one case in three, none in the others but the Create by the empty key);
// nothing for any other type.
void trip_draw_twins(trip_case& c, unsigned long seed);

// Whether the type is keyed on a single text column, which the twins try.
bool trip_twin_type(const trip_type& t);

// The search by content's second read for the run: "True" (RetrieveAll),
// "False" (Retrieve) or "" (none: the view's fields alone), one draw a
// seed and type.
const char* trip_twin_subsequent(const trip_type& t, unsigned long seed);

// The names and definitions of a twin type's search and lookup types over
// its table.
std::string trip_find_name(const trip_type& t);
std::string trip_look_name(const trip_type& t);
std::string trip_look_definition(const trip_type& t);

// A table keyed on a clob column (with its note), which no case keys, and
// its type Orbisan_TripClob: a Create by the empty key is tried over it
// beside the varchar's.
constexpr const char* kTripClobType = "Orbisan_TripClob";
constexpr const char* kTripClobTable = "table_tripcl";
std::string trip_clob_schema_sql();
std::string trip_clob_definition();

}  // namespace agent_test
