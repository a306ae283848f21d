// The round trip's cases, drawn from a seed: each a setting of the agent's
// environment (locale, time zone, date and time forms), a type (a kind of key),
// the key's value and the fields' values, each from a class of its column,
// and the key a row beside it holds before the Create, when its class has
// one (the value a column or a read could mistake it for). The seed is
// ORBISAN_TRIP_SEED when set (`random` draws one), else a fixed one; the
// count ORBISAN_TRIP_CASES, else a count that keeps the run short.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "agent_trip_draw.h"
#include "agent_trip_rig.h"
#include "agent_trip_setting.h"
#include "agent_trip_twins.h"

namespace agent_test {

struct trip_case {
  int index = 0;
  const trip_type* type = nullptr;
  std::vector<trip_draw> keys;  // one per key attribute
  std::vector<std::pair<const trip_column*, trip_draw>> fields;
  std::optional<std::vector<std::string>> beside;  // the stored keys of a row beside
  bool event_create = false;   // the poll's event is a Create (else an Update)
  const char* key_read = "";   // the read by the keys after the Retrieve: Exist or RetrieveAll
  int update_from = 0;         // the object an Update sends back: 0 the Create's answer, 1-3 a read's
  trip_setting setting;        // the agent's environment for every step of the case
  std::string neighbour_time;  // the date field of a row written with SQL beside the case's (its
                               // key near the case's), read and sent back
  bool neighbour_empty = false;  // that row's texts (but its note) are empty ('', as another program
                                 // writes them)
  // What another program stores in that row where the case draws it
  // (agent_trip_edges.h): its keys (else keys near the case's), bytes in
  // its raw fields, and the keys of a row beside it that a read of its key
  // could be mistaken for.
  std::vector<std::string> neighbour_keys;
  std::vector<std::pair<const trip_column*, std::string>> neighbour_bytes;
  std::optional<std::vector<std::string>> neighbour_beside;
  std::string neighbour_class;  // what those draws are, for the case's line
  bool neighbour_refusable = false;  // a read or a search by its key may be refused, naming
                                     // the attribute (a Double key longer than a double, a
                                     // Float key past +-9,999,999.99)
  // A whole number sent through a whole-number code over a float or
  // double field, in the Update of the object read (agent_trip_keys.h).
  std::optional<std::pair<const trip_column*, trip_draw>> whole_write;
  const char* probe_read = "Retrieve";  // the read by the key as sent: Retrieve or Exist
  // Rows keyed beside one another that a column's comparison may take for
  // one another, looked for last (agent_trip_twins.h).
  std::optional<trip_twins> twins;

  // The case as a line: its type, each value sent and its class.
  std::string describe() const;
};

// The seed and the count of the run. A seed that is neither digits nor
// `random` is refused: std::invalid_argument naming it, which fails the test.
unsigned long trip_seed();
int trip_case_count();

// `count` cases from `seed`: the types in turn, the values drawn.
std::vector<trip_case> trip_draw_cases(unsigned long seed, int count);

}  // namespace agent_test
