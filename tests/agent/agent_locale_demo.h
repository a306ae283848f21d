// The demo CRM database with orbisan-agent run under a chosen locale, on
// request files and on business-object definitions of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "agent_demo.h"

namespace agent_test {

class AgentLocaleDemo : public ::testing::Test {
 protected:
  explicit AgentLocaleDemo(const char* locale) : locale_(locale) {}

  // Fails when the locale is not installed (without it the run would not
  // test it); starts the demo database and makes the definitions folder.
  void SetUp() override;

  // Adds to the site table, known to the CRM's schema: the decimal column
  // amount (19,4), the date column opened, the float field's column ratio
  // (number, as the CRM writes a float field's column) and the 38-digit
  // decimal column wide (38,10).
  void add_site_columns() const;
  // A business-object definition of the test's own, in the folder the agent
  // reads with --objects.
  void add_object(const std::string& file, const std::string& definition) const;

  // orbisan-agent under the test's locale on one request; the last line of
  // its output (empty when it printed none). `own_objects`: with the test's
  // definitions rather than the demo's.
  nlohmann::json request(const std::string& name, const std::string& verb, const std::string& values_json,
                         bool own_objects = true);
  // orbisan-agent under the test's locale polling once.
  RunResult poll();

  // What the last request's run said: its standard error and the
  // connector's error log and log.
  std::string logs() const;

  // The lines that set the agent's environment: the locale, and the time
  // zone when zone_ names one (else the server's).
  std::string exports() const;

  const char* locale_;
  std::string zone_;
  DemoDatabase db_;
  std::string objects_;
  RunResult last_;
};

// A locale parameter's name in a test's name: "German" or "C".
std::string locale_test_name(const ::testing::TestParamInfo<const char*>& info);

}  // namespace agent_test
