// The round trip's steps over a case's twins (agent_trip_twins.h): the
// twins written with plain SQL, each value looked for by content, by a
// pre-processing lookup (a Retrieve and an Update) and by an event, and a
// Create by the empty key; every row of the table compared with the model
// after each step.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "agent_test_util.h"
#include "agent_trip_cases.h"

namespace agent_test {

// What the steps need of the round trip's run.
class trip_twin_run {
 public:
  virtual ~trip_twin_run() = default;
  // A request under the case's setting, of an object of type `name`.
  virtual nlohmann::json request_as(const trip_case& c, const std::string& name, const std::string& verb,
                                    const nlohmann::json& values) = 0;
  // A poll under the case's setting.
  virtual RunResult poll_as(const trip_case& c) = 0;
  // What the last run said.
  virtual std::string said() const = 0;
  // SQL run on the database, its rows as the client prints them.
  virtual std::string run_sql(const std::string& statements) = 0;
  // Every row of the type's table compared with the model (then taken as it).
  virtual void expect_rows(const trip_type& t, const std::string& step) = 0;
  virtual trip_rows& model(const trip_type& t) = 0;
  // A row written with plain SQL beside the case's, keyed `keys`, every
  // other column holding a value, the raw fields given holding the bytes
  // given; its objid (that of the row holding the keys already, untouched).
  virtual long write_row(const trip_case& c, const std::vector<std::string>& keys, const std::string& note,
                         const std::vector<std::pair<const trip_column*, std::string>>& bytes) = 0;
};

void trip_try_twins(trip_twin_run& run, const trip_case& c, unsigned long seed);

}  // namespace agent_test
