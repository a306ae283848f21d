// The values rig: the demo CRM database with columns of every number kind
// added to its site table (a decimal, a date, a float, a 38-digit decimal), a
// business object of the user's own pairing attributes' type codes with
// those columns, and the agent run on it under a chosen locale.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

namespace agent_test {

// The column an attribute of the values object writes, as plain SQL prints
// it.
std::string values_column_of(const std::string& attribute);

// The demo database with the added columns and the values object; the
// agent runs under the locale `locale_`.
class AgentValuesDemoBase : public AgentLocaleDemo {
 protected:
  explicit AgentValuesDemoBase(const char* locale) : AgentLocaleDemo(locale) {}

  void SetUp() override;

  // The values object ("Orbisan_Values") with the key, these attributes and
  // the event id; at start it has its default attributes, each mapped with a
  // code its column's values fit.
  void use_attributes(const std::vector<std::string>& names);

  // Site `id`'s column of the attribute, as plain SQL prints it.
  std::string stored(const std::string& attribute, const std::string& id = "2");
  std::string sites() const;
};

// Under a locale with a '.' and one with a ',' as its decimal point.
class AgentValuesDemo : public AgentValuesDemoBase, public ::testing::WithParamInterface<const char*> {
 protected:
  AgentValuesDemo() : AgentValuesDemoBase(GetParam()) {}
};

}  // namespace agent_test
