// Tables of the tests' own keyed on one column (agent_key_types.h), with
// business objects over them, and the agent run on them with every table
// compared by SQL around each write and each event's archive row read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

namespace agent_test {

struct key_attr {
  const char* name;
  const char* type;
  const char* flag;  // "key", "foreignKey" or ""
  const char* field;
  const char* code;
};

// A definition over `table` (searched by content through its view; the
// object found read again by its key when `again`).
std::string key_object(const std::string& name, const std::string& table, const std::vector<key_attr>& attrs,
                       bool again = true);
// Keyed on K (of the attribute type and code) over table's k.
std::string keyed_on_k(const std::string& name, const std::string& table, const char* type, const char* code,
                       bool again = true);
// Keyed on ObjId, with table's k as attribute K (flag and code given).
std::string keyed_on_id(const std::string& name, const std::string& table, const char* type, const char* flag,
                        const char* code);

class AgentKeyTableDemo : public AgentLocaleDemo {
 protected:
  AgentKeyTableDemo() : AgentLocaleDemo("C.UTF-8") {}

  // The table's rows, each key between brackets (its blanks shown).
  std::string rows(const std::string& table) const;
  // A request by the key that answers 1 with the object of row `id`, its key
  // handed out as `key`, every table as it was; the values answered.
  nlohmann::json finds(const std::string& table, const std::string& name, const std::string& verb,
                       const nlohmann::json& sent, const std::string& id, const std::string& key);
  // The event NAME:K=key delivers row `id` (its key handed out as `held`,
  // the key itself when not given), archived Success.
  void delivers(const std::string& table, const std::string& name, const std::string& key, const std::string& id,
                const char* held = nullptr);
  // Every row of the table, each key between brackets (its blanks shown),
  // and the event and archive tables.
  std::string tables(const std::string& table) const;
  // The rows of a table stored anew, the event tables emptied.
  void store(const std::string& table, const std::string& values) const;
  // A request refused or finding nothing: -1, every table as it was, and an
  // ERROR line holding `line` (when given).
  void refused(const std::string& table, const std::string& name, const std::string& verb, const nlohmann::json& values,
               const std::string& line);
  // The event NAME:K=key polled: what it delivered and its archive status;
  // the table's rows as they were.
  std::string event(const std::string& table, const std::string& name, const std::string& item,
                    std::vector<nlohmann::json>* delivered);
};

}  // namespace agent_test
