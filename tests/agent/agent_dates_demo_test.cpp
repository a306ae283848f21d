// Dates in the form the operator chooses (ORBISAN_DATE_FORMAT,
// ORBISAN_TIME_FORMAT) on the demo CRM database: the CRM's unknown date
// (sent as 1 January 1753 or as null, or a NULL column) and its open-ended
// date (31 December 4712) are stored as such, read back in that form as
// the dates they stand for, and sent back unchanged; an ordinary date
// likewise. A stored date the CRM cannot hold (before 1753, after 4712; a
// year of 1 to 199 included, which the operator's two-digit-year rule would
// move) fails the read naming the value, its field and its table.
#include <gtest/gtest.h>

#include <locale.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_demo.h"

using agent_test::DemoDatabase;
using agent_test::json_lines;
using agent_test::LogLine;
using agent_test::RunResult;
using nlohmann::json;

namespace {

// The site's date columns of the test, all NULL at first, and the
// definition of an object of the user's own on them.
constexpr const char* kDateColumns =
    "alter table table_site add unknown_on date null;\n"
    "alter table table_site add nulled_on date null;\n"
    "alter table table_site add open_on date null;\n"
    "alter table table_site add plain_on date null;\n"
    "alter table table_site add never_on date null;\n"
    "insert into adp_sch_info values(52, 'unknown_on', 609, 9, 1, -1, -1, 1, -1, 5, null, null);\n"
    "insert into adp_sch_info values(52, 'nulled_on', 609, 9, 1, -1, -1, 1, -1, 6, null, null);\n"
    "insert into adp_sch_info values(52, 'open_on', 609, 9, 1, -1, -1, 1, -1, 7, null, null);\n"
    "insert into adp_sch_info values(52, 'plain_on', 609, 9, 1, -1, -1, 1, -1, 8, null, null);\n"
    "insert into adp_sch_info values(52, 'never_on', 609, 9, 1, -1, -1, 1, -1, 9, null, null);";

constexpr const char* kDatesObject = R"({"name": "Orbisan_Dates", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "site:objid::1"},
   {"name": "Unknown", "type": "Date", "appText": "site:unknown_on"},
   {"name": "Nulled", "type": "Date", "appText": "site:nulled_on"},
   {"name": "Open", "type": "Date", "appText": "site:open_on"},
   {"name": "Plain", "type": "Date", "appText": "site:plain_on"},
   {"name": "Never", "type": "Date", "appText": "site:never_on"}]})";

constexpr const char* kClearDates =
    "update table_site set unknown_on = null, nulled_on = null, open_on = null, plain_on = null, never_on = null "
    "where objid = 2;";

constexpr const char* kStoredDates =
    "select date_format(unknown_on, '%Y-%m-%d %H:%i:%s'), date_format(nulled_on, '%Y-%m-%d %H:%i:%s'), "
    "date_format(open_on, '%Y-%m-%d %H:%i:%s'), date_format(plain_on, '%Y-%m-%d %H:%i:%s'), "
    "date_format(never_on, '%Y-%m-%d %H:%i:%s') from table_site where objid = 2;";

// What the Update stores: 1753 for the unknown date sent as a date or as
// null, 4712 for the open-ended one, the ordinary date as sent; the column
// left out stays NULL.
constexpr const char* kStoredBySending =
    "1753-01-01 00:00:00\t1753-01-01 00:00:00\t4712-12-31 00:00:00\t2004-05-06 10:11:12\tNULL\n";
// Sending back what a Retrieve gave writes the same, and the NULL column
// gets the unknown date.
constexpr const char* kStoredBySendingBack =
    "1753-01-01 00:00:00\t1753-01-01 00:00:00\t4712-12-31 00:00:00\t2004-05-06 10:11:12\t1753-01-01 00:00:00\n";

// One form: the locale and the environment's forms (nullptr: not set), and
// the texts of the unknown date, the open-ended date and 6 May 2004
// 10:11:12 in it.
struct DateForm {
  const char* locale;
  const char* date;
  const char* time;
  const char* unknown;
  const char* open;
  const char* plain;
};

const DateForm kForms[] = {
    {"C.UTF-8", nullptr, nullptr, "01/01/1753 00:00:00", "12/31/4712 00:00:00", "05/06/2004 10:11:12"},
    {"de_DE.UTF-8", "%d.%m.%Y", nullptr, "01.01.1753 00:00:00", "31.12.4712 00:00:00", "06.05.2004 10:11:12"},
    {"C.UTF-8", "%Y-%m-%d", "%H:%M:%S", "1753-01-01 00:00:00", "4712-12-31 00:00:00", "2004-05-06 10:11:12"},
    {"fr_FR.UTF-8", "%d-%b-%Y", nullptr, "01-janv.-1753 00:00:00", "31-d\xC3\xA9" "c.-4712 00:00:00",
     "06-mai-2004 10:11:12"},
    {"C.UTF-8", "%B %d %y", "%I:%M:%S %p", "January 01 1753 12:00:00 AM", "December 31 4712 12:00:00 AM",
     "May 06 04 10:11:12 AM"},
    {"C.UTF-8", "%d.%m.%y", "%H.%M.%S", "01.01.1753 00.00.00", "31.12.4712 00.00.00", "06.05.04 10.11.12"},
};

std::string form_name(const DateForm& f) {
  return std::string(f.locale) + " " + (f.date ? f.date : "(default date)") + " " +
         (f.time ? f.time : "(default time)");
}

// The shell lines that set the form's locale and forms.
std::string form_setup(const DateForm& f) {
  std::string setup = std::string("export LC_ALL=") + f.locale + "\nunset ORBISAN_DATE_FORMAT ORBISAN_TIME_FORMAT\n";
  if (f.date) setup += std::string("export ORBISAN_DATE_FORMAT='") + f.date + "'\n";
  if (f.time) setup += std::string("export ORBISAN_TIME_FORMAT='") + f.time + "'\n";
  return setup;
}

class AgentDatesDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const DateForm& f : kForms) {
      locale_t l = newlocale(LC_ALL_MASK, f.locale, static_cast<locale_t>(nullptr));
      ASSERT_NE(l, static_cast<locale_t>(nullptr)) << "the locale " << f.locale << " is not installed";
      freelocale(l);
    }
    std::string why;
    ASSERT_TRUE(db_.start(&why)) << why;
    db_.sql(kDateColumns);
    db_.shell("mkdir -p \"$WORK/objects\"");
    db_.write("objects/dates.bo.json", kDatesObject);
  }

  // One request on the test's definitions under the form; its
  // {"status","object"} line (empty when none).
  json request(const DateForm& f, const json& object, RunResult* run) {
    std::string file = db_.write("request.json", object.dump());
    run->status = db_.shell(form_setup(f) + "demo_agent --objects \"$WORK/objects\" request '" + file +
                            "' >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
    run->out = db_.read("agent.out");
    run->err = db_.read("agent.err");
    std::vector<json> lines = json_lines(run->out);
    return lines.empty() ? json::object() : lines.back();
  }

  DemoDatabase db_;
};

TEST_F(AgentDatesDemo, UnknownOpenEndedAndOrdinaryDatesGoBothWaysInTheChosenForm) {
  for (const DateForm& f : kForms) {
    SCOPED_TRACE(form_name(f));
    db_.sql(kClearDates);
    RunResult run;
    json sent = request(f,
                        {{"name", "Orbisan_Dates"},
                         {"verb", "Update"},
                         {"values",
                          {{"ObjId", "2"}, {"Unknown", f.unknown}, {"Nulled", nullptr}, {"Open", f.open},
                           {"Plain", f.plain}}}},
                        &run);
    EXPECT_EQ(sent["status"], 1) << run.err;
    EXPECT_EQ(db_.sql(kStoredDates), kStoredBySending);

    json read = request(f, {{"name", "Orbisan_Dates"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "2"}}}}, &run);
    ASSERT_EQ(read["status"], 1) << run.err;
    const json expected = {{"ObjId", "2"},   {"Unknown", f.unknown}, {"Nulled", f.unknown},
                           {"Open", f.open}, {"Plain", f.plain},     {"Never", f.unknown}};
    EXPECT_EQ(read["object"]["values"], expected) << run.out;

    json back = read["object"];
    back["verb"] = "Update";
    json resent = request(f, back, &run);
    EXPECT_EQ(resent["status"], 1) << back.dump() << "\n" << run.err;
    EXPECT_EQ(db_.sql(kStoredDates), kStoredBySendingBack) << back.dump();
  }
}

// A 12-hour form where the locale writes no AM and PM marks (fr_FR,
// de_DE) could not tell the afternoon from the morning: the start names it
// and times are read and written in 24 hours, so a time read and sent back,
// or created with PM, keeps its half of the day; where the locale has the
// marks the form is used. Every site row is compared before and after.
TEST_F(AgentDatesDemo, ATwelveHourFormKeepsTheHalfOfTheDayInEveryLocale) {
  const char* times[] = {"23:59:59", "12:00:00", "00:00:01", "12:59:59", "13:00:00"};
  const char* names[] = {"Unknown", "Nulled", "Open", "Plain", "Never"};
  const char* columns[] = {"unknown_on", "nulled_on", "open_on", "plain_on", "never_on"};
  std::string stored = "update table_site set ";
  for (int i = 0; i < 5; ++i) stored += std::string(i ? ", " : "") + columns[i] + " = '2010-08-15 " + times[i] + "'";
  stored += " where objid = 2;";
  const struct {
    const char* locale;
    bool warned;
    const char* read[5];  // the times as the Retrieve gives them
  } cases[] = {
      {"fr_FR.UTF-8", true, {"23:59:59", "12:00:00", "00:00:01", "12:59:59", "13:00:00"}},
      {"de_DE.UTF-8", true, {"23:59:59", "12:00:00", "00:00:01", "12:59:59", "13:00:00"}},
      {"C.UTF-8", false, {"11:59:59 PM", "12:00:00 PM", "12:00:01 AM", "12:59:59 PM", "01:00:00 PM"}},
  };
  const std::string warning =
      "22127: the time form \"%I:%M:%S %p\" (ORBISAN_TIME_FORMAT) cannot be used: times are read and written as "
      "\"%H:%M:%S\"";
  const std::string sites = "select * from table_site order by objid;";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const DateForm f{c.locale, nullptr, "%I:%M:%S %p", nullptr, nullptr, nullptr};
    db_.sql(std::string(kClearDates) + "\n" + stored);
    const std::string before = db_.sql(sites);
    RunResult run;
    json read = request(f, {{"name", "Orbisan_Dates"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "2"}}}}, &run);
    ASSERT_EQ(read["status"], 1) << run.err;
    EXPECT_EQ(agent_test::has_log_line(run.err, "WARNING", warning), c.warned) << run.err;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(read["object"]["values"][names[i]], std::string("08/15/2010 ") + c.read[i]) << names[i];

    json back = read["object"];
    back["verb"] = "Update";
    EXPECT_EQ(request(f, back, &run)["status"], 1) << back.dump() << "\n" << run.err;
    EXPECT_EQ(db_.sql(sites), before) << back.dump();

    json made = request(
        f, {{"name", "Orbisan_Dates"}, {"verb", "Create"}, {"values", {{"Plain", "05/06/2004 01:02:03 PM"}}}}, &run);
    ASSERT_EQ(made["status"], 1) << run.err;
    const std::string id = made["object"]["values"].value("ObjId", "");
    ASSERT_FALSE(id.empty()) << made.dump();
    EXPECT_EQ(db_.sql("select date_format(plain_on, '%Y-%m-%d %H:%i:%s') from table_site where objid = " + id + ";"),
              "2004-05-06 13:02:03\n");
    EXPECT_EQ(db_.sql("select * from table_site where objid <> " + id + " order by objid;"), before);
  }
}

// A stored year is the year delivered or refused, never moved by a century.
TEST_F(AgentDatesDemo, AStoredDateTheCrmCannotHoldIsRefusedNamingItsFieldAndValue) {
  const DateForm& f = kForms[0];
  struct stored_case {
    const char* stored;
    const char* delivered;  // null: refused
  };
  const stored_case cases[] = {
      {"0001-01-01 00:00:00", nullptr},          {"0150-06-15 00:00:00", nullptr},
      {"0029-12-31 23:59:59", nullptr},          {"0999-01-01 00:00:00", nullptr},
      {"1752-12-31 23:59:59", nullptr},          {"4713-01-01 00:00:00", nullptr},
      {"9999-12-31 00:00:00", nullptr},          {"2004-05-06 10:11:12", "05/06/2004 10:11:12"},
      {"1753-01-02 00:00:00", "01/02/1753 00:00:00"},
  };
  for (const stored_case& c : cases) {
    SCOPED_TRACE(c.stored);
    db_.sql(std::string(kClearDates) + "\nupdate table_site set plain_on = '" + c.stored + "' where objid = 2;");
    RunResult run;
    json read = request(f, {{"name", "Orbisan_Dates"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "2"}}}}, &run);
    if (c.delivered != nullptr) {
      ASSERT_EQ(read["status"], 1) << run.err;
      EXPECT_EQ(read["object"]["values"]["Plain"], c.delivered);
      continue;
    }
    EXPECT_EQ(read["status"], -1) << read.dump();
    // Named as the service hands a date over, "MM/DD/YYYY HH:MI:SS".
    const std::string stored = c.stored;
    const std::string named = stored.substr(5, 2) + "/" + stored.substr(8, 2) + "/" + stored.substr(0, 4) +
                              stored.substr(10) + " (field plain_on of table_site)";
    bool found = false;
    for (const LogLine& l : agent_test::log_lines(run.err))
      found = found || (l.level == "ERROR" && l.text.find(named) != std::string::npos);
    EXPECT_TRUE(found) << named << "\n" << run.err;
    EXPECT_EQ(db_.sql("select date_format(plain_on, '%Y-%m-%d %H:%i:%s') from table_site where objid = 2;"),
              std::string(c.stored) + "\n");
    // The site's other row reads as before.
    json other = request(f, {{"name", "Orbisan_Dates"}, {"verb", "Retrieve"}, {"values", {{"ObjId", "1"}}}}, &run);
    EXPECT_EQ(other["status"], 1) << run.err;
  }
}

}  // namespace
