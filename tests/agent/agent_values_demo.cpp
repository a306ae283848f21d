// The values rig of the agent's end-to-end tests (see agent_values_demo.h).
#include "agent_values_demo.h"

#include <locale.h>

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

constexpr const char* kAddColumns =
    "alter table table_site add amount number(19,4) null;\n"
    "alter table table_site add opened date null;\n"
    "alter table table_site add ratio float null;\n"
    "alter table table_site add wide number(38,10) null;\n"
    "insert into adp_sch_info values(52, 'amount', 766, 11, 1, 19, 4, 1, -1, 5, null, null);\n"
    "insert into adp_sch_info values(52, 'opened', 609, 9, 1, -1, -1, 1, -1, 6, null, null);\n"
    "insert into adp_sch_info values(52, 'ratio', 514, 3, 1, -1, -1, 1, -1, 7, null, null);\n"
    "insert into adp_sch_info values(52, 'wide', 766, 11, 1, 38, 10, 1, -1, 8, null, null);";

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
  // The locale must exist: without it the run would not test it.
  locale_t l = newlocale(LC_ALL_MASK, locale_, static_cast<locale_t>(nullptr));
  ASSERT_NE(l, static_cast<locale_t>(nullptr)) << "the locale " << locale_ << " is not installed";
  freelocale(l);
  std::string why;
  ASSERT_TRUE(db_.start(&why)) << why;
  db_.sql(kAddColumns);
  objects_ = db_.folder() + "/objects";
  db_.shell("mkdir -p \"$WORK/objects\"");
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
  db_.write("objects/values.bo.json", std::string(R"({"name": "Orbisan_Values", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   )") + attributes + "]}");
}

nlohmann::json AgentValuesDemoBase::request(const std::string& name, const std::string& verb,
                                            const std::string& values_json, bool own_objects) {
  std::string object = R"({"name": ")" + name + R"(", "verb": ")" + verb + R"(", "values": )" + values_json + "}";
  std::string file = db_.write("request.json", object);
  std::string objects = own_objects ? " --objects '" + objects_ + "'" : "";
  last_ = RunResult{};
  last_.status = db_.shell(std::string("export LC_ALL=") + locale_ + "\ndemo_agent" + objects + " request '" + file +
                           "' >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
  last_.out = db_.read("agent.out");
  last_.err = db_.read("agent.err");
  std::vector<nlohmann::json> lines = json_lines(last_.out);
  return lines.empty() ? nlohmann::json::object() : lines.back();
}

std::string AgentValuesDemoBase::stored(const std::string& attribute, const std::string& id) {
  std::string row = db_.sql("select " + values_column_of(attribute) + " from table_site where objid = " + id + ";");
  return row.empty() ? row : row.substr(0, row.size() - 1);
}

RunResult AgentValuesDemoBase::poll() {
  RunResult r;
  r.status = db_.shell(std::string("export LC_ALL=") + locale_ + "\ndemo_agent --objects '" + objects_ +
                       "' poll >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
  r.out = db_.read("agent.out");
  r.err = db_.read("agent.err");
  return r;
}

std::string AgentValuesDemoBase::sites() const { return db_.sql("select * from table_site order by objid;"); }

std::string AgentValuesDemoBase::logs() const {
  return last_.err + db_.read("orbisan.err") + db_.read("orbisan.log");
}

std::string values_locale_name(const ::testing::TestParamInfo<const char*>& info) {
  return std::string(info.param).substr(0, 2) == "de" ? std::string("German") : std::string("C");
}

}  // namespace agent_test
