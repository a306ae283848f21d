// The values rig of the agent's end-to-end tests (see agent_values_demo.h).
#include "agent_values_demo.h"

#include <algorithm>
#include <utility>

namespace agent_test {

namespace {

struct values_attribute {
  const char* name;
  const char* json;  // the attribute's definition
  const char* column;
  bool by_default;  // in the object at start
};

// Each attribute pairs a type code with a field type: whole number, double,
// decimal, date, text, float and a 38-digit decimal.
const values_attribute kAttributes[] = {
    {"Name", R"({"name": "Name", "type": "String", "appText": "site:name"})", "name", true},
    {"Kind", R"({"name": "Kind", "type": "Integer", "appText": "site:type::1"})", "type", true},
    {"KindText", R"({"name": "KindText", "type": "String", "appText": "site:type"})", "type", true},
    {"KindFloat", R"({"name": "KindFloat", "type": "Float", "appText": "site:type::2"})", "type", true},
    {"KindDouble", R"({"name": "KindDouble", "type": "Double", "appText": "site:type::5"})", "type", true},
    {"Rating", R"({"name": "Rating", "type": "Float", "appText": "site:rating::2"})", "rating", true},
    {"Exact", R"({"name": "Exact", "type": "Double", "appText": "site:rating::5"})", "rating", true},
    {"RatingWhole", R"({"name": "RatingWhole", "type": "Integer", "appText": "site:rating::1"})", "rating", true},
    {"RatingText", R"({"name": "RatingText", "type": "String", "appText": "site:rating"})", "rating", true},
    {"Amount", R"({"name": "Amount", "type": "String", "appText": "site:amount"})", "amount", true},
    {"AmountWhole", R"({"name": "AmountWhole", "type": "Integer", "appText": "site:amount::1"})", "amount", true},
    {"AmountDouble", R"({"name": "AmountDouble", "type": "Double", "appText": "site:amount::5"})", "amount", true},
    {"Opened", R"({"name": "Opened", "type": "String", "appText": "site:opened"})",
     "date_format(opened, '%Y-%m-%d %H:%i:%s')", true},
    {"NameWhole", R"({"name": "NameWhole", "type": "Integer", "appText": "site:name::1"})", "name", false},
    {"NameDouble", R"({"name": "NameDouble", "type": "Double", "appText": "site:name::5"})", "name", false},
    {"Ratio", R"({"name": "Ratio", "type": "Float", "appText": "site:ratio::2"})", "ratio", false},
    {"RatioText", R"({"name": "RatioText", "type": "String", "appText": "site:ratio"})", "ratio", false},
    {"RatioDouble", R"({"name": "RatioDouble", "type": "Double", "appText": "site:ratio::5"})", "ratio", false},
    {"Wide", R"({"name": "Wide", "type": "String", "appText": "site:wide"})", "wide", false},
};

const values_attribute* attribute_named(const std::string& name) {
  for (const values_attribute& a : kAttributes)
    if (name == a.name) return &a;
  return nullptr;
}

}  // namespace

std::string values_column_of(const std::string& attribute) {
  const values_attribute* a = attribute_named(attribute);
  return a ? a->column : "rating";
}

void AgentValuesDemoBase::SetUp() {
  AgentLocaleDemo::SetUp();
  if (HasFatalFailure()) return;
  add_site_columns();
  std::vector<std::string> names;
  for (const values_attribute& a : kAttributes)
    if (a.by_default) names.push_back(a.name);
  use_attributes(names);
}

void AgentValuesDemoBase::use_attributes(const std::vector<std::string>& names) {
  std::string attributes =
      R"({"name": "ObjId", "type": "String", "flags": ["key"], "appText": "site:objid::1"})";
  for (const std::string& name : names) {
    const values_attribute* a = attribute_named(name);
    ASSERT_NE(a, nullptr) << name;
    attributes += std::string(",\n   ") + a->json;
  }
  attributes += R"(,
   {"name": "ObjectEventId", "type": "String", "appText": ""})";
  add_object("values.bo.json", std::string(R"({"name": "Orbisan_Values", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   )") + attributes + "]}");
}

std::string AgentValuesDemoBase::stored(const std::string& attribute, const std::string& id) {
  std::string row = db_.sql("select " + values_column_of(attribute) + " from table_site where objid = " + id + ";");
  return row.empty() ? row : row.substr(0, row.size() - 1);
}

std::string AgentValuesDemoBase::sites() const { return db_.sql("select * from table_site order by objid;"); }

}  // namespace agent_test
