// The fixture of the key-identity tests: the key tables' fixture with types
// of the tests' own, each keyed on one field over a column of a chosen kind
// (agent_key_types.h), and their definitions.
#pragma once

#include "agent_key_table_demo.h"

namespace agent_test {

class AgentKeyIdentityDemo : public AgentKeyTableDemo {
 protected:
  void SetUp() override;
};

}  // namespace agent_test
