// The demo CRM database with orbisan-agent run under a chosen locale.
#include "agent_locale_demo.h"

#include <locale.h>

#include <vector>

namespace agent_test {

namespace {

// Each column needs both its alter table and its adp_sch_info row; amount and wide repeat their
// 19, 4 and 38, 10 there, so change the two together.
constexpr const char* kSiteColumns =
    "alter table table_site add amount number(19,4) null;\n"
    "alter table table_site add opened date null;\n"
    "alter table table_site add ratio number null;\n"
    "alter table table_site add wide number(38,10) null;\n"
    "insert into adp_sch_info values(52, 'amount', 766, 11, 1, 19, 4, 1, -1, 5, null, null);\n"
    "insert into adp_sch_info values(52, 'opened', 609, 9, 1, -1, -1, 1, -1, 6, null, null);\n"
    "insert into adp_sch_info values(52, 'ratio', 514, 3, 1, -1, -1, 1, -1, 7, null, null);\n"
    "insert into adp_sch_info values(52, 'wide', 766, 11, 1, 38, 10, 1, -1, 8, null, null);";

}  // namespace

// The locale is only probed here and freed at once; the agent gets it by name through exports(). A
// failed ASSERT returns from this function alone, so a derived SetUp must check HasFatalFailure()
// before using the database.
void AgentLocaleDemo::SetUp() {
  locale_t l = newlocale(LC_ALL_MASK, locale_, static_cast<locale_t>(nullptr));
  ASSERT_NE(l, static_cast<locale_t>(nullptr)) << "the locale " << locale_ << " is not installed";
  freelocale(l);
  std::string why;
  ASSERT_TRUE(db_.start(&why)) << why;
  objects_ = db_.folder() + "/objects";
  db_.shell("mkdir -p \"$WORK/objects\"");
}

void AgentLocaleDemo::add_site_columns() const { db_.sql(kSiteColumns); }

void AgentLocaleDemo::add_object(const std::string& file, const std::string& definition) const {
  db_.write("objects/" + file, definition);
}

// Name and verb are pasted in unescaped, and values_json must already be JSON text. A run that
// prints nothing yields an empty object, whose "status" never equals 1.
nlohmann::json AgentLocaleDemo::request(const std::string& name, const std::string& verb,
                                        const std::string& values_json, bool own_objects) {
  std::string object = R"({"name": ")" + name + R"(", "verb": ")" + verb + R"(", "values": )" + values_json + "}";
  std::string file = db_.write("request.json", object);
  std::string objects = own_objects ? " --objects '" + objects_ + "'" : "";
  last_ = RunResult{};
  last_.status = db_.shell(exports() + "demo_agent" + objects + " request '" + file +
                           "' >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
  last_.out = db_.read("agent.out");
  last_.err = db_.read("agent.err");
  std::vector<nlohmann::json> lines = json_lines(last_.out);
  return lines.empty() ? nlohmann::json::object() : lines.back();
}

// Leaves last_ alone, so logs() afterwards still gives the previous request's standard error; a
// test needing the poll's own reads err from the result.
RunResult AgentLocaleDemo::poll() {
  RunResult r;
  r.status = db_.shell(exports() + "demo_agent --objects '" + objects_ +
                       "' poll >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
  r.out = db_.read("agent.out");
  r.err = db_.read("agent.err");
  return r;
}

// Each export ends in a newline because the command is appended directly: "C.UTF-8" with zone
// "Asia/Kolkata" gives two lines before demo_agent.
std::string AgentLocaleDemo::exports() const {
  return std::string("export LC_ALL=") + locale_ + "\n" + (zone_.empty() ? "" : "export TZ='" + zone_ + "'\n");
}

std::string AgentLocaleDemo::logs() const { return last_.err + db_.read("orbisan.err") + db_.read("orbisan.log"); }

// Test names allow no dots or hyphens, so "C.UTF-8" becomes "C"; two locales not starting with
// "de" would clash.
std::string locale_test_name(const ::testing::TestParamInfo<const char*>& info) {
  return std::string(info.param).substr(0, 2) == "de" ? "German" : "C";
}

}  // namespace agent_test
