// Date and time forms of the operator's choosing on the demo CRM database,
// every site row compared by plain SQL before and after: a form that could
// not give back the time it reads (no seconds) is named at the start and
// not used, so a time read and sent back stays as stored and a key read
// finds its own row; forms whose fields stand side by side ("%S%p",
// "%H%M%S", "%Y%m%d") are read back as they are written. And what the
// operator is told at the start: a locale that is not installed, a
// "PollAttributeDelimiter" that cannot part an event's items.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <locale.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using agent_test::RunResult;
using nlohmann::json;

namespace {

// The site keyed by its date, and by its objid.
constexpr const char* kOpened = R"({"name": "Orbisan_Opened", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "Opened", "type": "Date", "flags": ["key"], "appText": "site:opened"},
   {"name": "Name", "type": "String", "appText": "site:name"}]})";
constexpr const char* kDay = R"({"name": "Orbisan_Day", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "site:objid::1"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "Opened", "type": "Date", "appText": "site:opened"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

constexpr const char* kSites =
    "select objid, name, date_format(opened, '%Y-%m-%d %H:%i:%s'), amount from table_site order by objid;";

class AgentTimeFormsDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentTimeFormsDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    add_site_columns();
    add_object("opened.bo.json", kOpened);
    add_object("day.bo.json", kDay);
  }
  void TearDown() override {
    unsetenv("ORBISAN_DATE_FORMAT");
    unsetenv("ORBISAN_TIME_FORMAT");
  }
  // The forms the agent runs with (null: not set).
  static void forms(const char* date, const char* time) {
    if (date) setenv("ORBISAN_DATE_FORMAT", date, 1);
    else unsetenv("ORBISAN_DATE_FORMAT");
    if (time) setenv("ORBISAN_TIME_FORMAT", time, 1);
    else unsetenv("ORBISAN_TIME_FORMAT");
  }
  // Two sites opened on one day, 30 seconds apart.
  void two_sites(const std::string& first, const std::string& second) {
    db_.sql("update table_site set opened = null;\n"
            "update table_site set name = 'First', opened = '" + first + "' where objid = 1;\n"
            "update table_site set name = 'Second', opened = '" + second + "' where objid = 2;");
  }
  // An Update by objid sending `sent` as site 2's date, stored at `prior`:
  // written as `stored`, or (null) refused naming the attribute and the
  // text, nothing written; every site row compared.
  void send_date(const char* sent, const char* prior, const char* stored) {
    two_sites("2001-01-01 06:06:06", prior);
    const std::string before = db_.sql(kSites);
    json answer = request("Orbisan_Day", "Update", json{{"ObjId", "2"}, {"Opened", sent}}.dump());
    std::string after = before;
    if (stored != nullptr) {
      EXPECT_EQ(answer["status"], 1) << logs();
      after.replace(after.find(prior), std::string(prior).size(), stored);
    } else {
      EXPECT_EQ(answer["status"], -1) << logs();
      EXPECT_NE(logs().find(std::string("attribute Opened of Orbisan_Day: the value \"") + sent + "\""),
                std::string::npos)
          << logs();
    }
    EXPECT_EQ(db_.sql(kSites), after);
  }
  // The site rows with one row's name changed.
  std::string renamed(const std::string& before, const std::string& id, const std::string& from,
                      const std::string& to) {
    std::string after = before;
    const std::string row = id + "\t" + from + "\t";
    const size_t at = after.find(row);
    EXPECT_NE(at, std::string::npos) << before;
    if (at != std::string::npos) after.replace(at, row.size(), id + "\t" + to + "\t");
    return after;
  }
};

// A form without seconds: named at the start, times read and written with
// their seconds, so the later of two sites 30 seconds apart is found by its
// key, sent back unchanged changes nothing, and its name edited changes its
// row alone.
TEST_F(AgentTimeFormsDemo, AFormWithoutSecondsIsNamedAndNotUsed) {
  for (const char* form : {"%H:%M", "%I:%M %p", "%I:%M"}) {
    SCOPED_TRACE(form);
    forms(nullptr, form);
    two_sites("2010-01-01 08:00:00", "2010-01-01 08:00:30");
    const std::string before = db_.sql(kSites);
    json read = request("Orbisan_Opened", "Retrieve", R"({"Opened": "01/01/2010 08:00:30"})");
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "WARNING",
                                         std::string("22127: the time form \"") + form +
                                             "\" (ORBISAN_TIME_FORMAT) cannot be used: times are read and written "
                                             "as \"%H:%M:%S\""))
        << last_.err;
    const json want = {{"Opened", "01/01/2010 08:00:30"}, {"Name", "Second"}};
    EXPECT_EQ(read["object"]["values"], want);

    EXPECT_EQ(request("Orbisan_Opened", "Update", read["object"]["values"].dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kSites), before);
    json edited = read["object"]["values"];
    edited["Name"] = "Edited";
    EXPECT_EQ(request("Orbisan_Opened", "Update", edited.dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kSites), renamed(before, "2", "Second", "Edited"));

    // Read by objid and sent back: the stored time stays.
    db_.sql("update table_site set opened = '2004-05-06 10:11:12' where objid = 2;");
    const std::string stored = db_.sql(kSites);
    json day = request("Orbisan_Day", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(day["status"], 1) << logs();
    EXPECT_EQ(day["object"]["values"]["Opened"], "05/06/2004 10:11:12");
    EXPECT_EQ(request("Orbisan_Day", "Update", day["object"]["values"].dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kSites), stored);
  }
}

// Forms whose fields stand side by side are kept (no line), and what they
// write they read back: midnight, noon, a second after midnight and the
// day's last second, read by objid and sent back, and read by the date key
// and sent back with the name edited.
TEST_F(AgentTimeFormsDemo, FieldsSideBySideReadBackTheTimeTheyWrite) {
  struct {
    const char* date;
    const char* time;
    const char* stored;
    const char* text;  // as the form writes it
  } cases[] = {
      {nullptr, "%I:%M:%S%p", "2011-02-03 00:00:00", "02/03/2011 12:00:00AM"},
      {nullptr, "%I:%M:%S%p", "2011-02-03 12:00:00", "02/03/2011 12:00:00PM"},
      {nullptr, "%I:%M:%S%p", "2011-02-03 23:59:59", "02/03/2011 11:59:59PM"},
      {nullptr, "%I:%M:%S%p", "2011-02-03 11:59:59", "02/03/2011 11:59:59AM"},
      {nullptr, "%H%M%S", "2011-02-03 00:00:01", "02/03/2011 000001"},
      {nullptr, "%H%M%S", "2011-02-03 23:59:59", "02/03/2011 235959"},
      {"%Y%m%d", nullptr, "2011-02-03 10:11:12", "20110203 10:11:12"},
      {"%Y%m%d", "%H%M%S", "1753-01-02 00:00:01", "17530102 000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date ? c.date : "-") + " " + (c.time ? c.time : "-") + " " + c.stored);
    forms(c.date, c.time);
    // The other site opened twelve hours off: a key taken for the wrong
    // half of the day would find it.
    std::string other = c.stored;
    other.replace(11, 2, std::to_string((std::stoi(other.substr(11, 2)) + 12) % 24 + 100).substr(1));
    two_sites(other, c.stored);
    const std::string before = db_.sql(kSites);

    json day = request("Orbisan_Day", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(day["status"], 1) << logs();
    EXPECT_TRUE(agent_test::log_texts(last_.err, "WARNING").empty()) << last_.err;
    EXPECT_EQ(day["object"]["values"]["Opened"], c.text);
    EXPECT_EQ(request("Orbisan_Day", "Update", day["object"]["values"].dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kSites), before);

    json keyed = request("Orbisan_Opened", "Retrieve", json{{"Opened", c.text}}.dump());
    ASSERT_EQ(keyed["status"], 1) << logs();
    EXPECT_EQ(keyed["object"]["values"]["Name"], "Second");
    json edited = keyed["object"]["values"];
    edited["Name"] = "Edited";
    EXPECT_EQ(request("Orbisan_Opened", "Update", edited.dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kSites), renamed(before, "2", "Second", "Edited"));
  }
}

// A day's half is read as the half it names in any letters' case, glued
// to the seconds or after a blank, in a 12-hour form and in the default
// one: an Update by objid stores it, and a Retrieve by the date key finds
// the row of that half. A half with dots, a lone letter, and text after a
// date or a time that the form does not hold are refused naming the
// attribute and the text, and nothing is written.
TEST_F(AgentTimeFormsDemo, ADayHalfInAnyLettersIsThatHalfAndTextAfterIsRefused) {
  constexpr const char* kPrior = "2001-01-01 05:05:05";
  struct {
    const char* time;  // ORBISAN_TIME_FORMAT (null: the default)
    const char* sent;
    const char* stored;  // null: refused
  } cases[] = {
      {"%I:%M:%S %p", "02/03/2011 12:00:00 am", "2011-02-03 00:00:00"},
      {"%I:%M:%S %p", "02/03/2011 01:02:03 pm", "2011-02-03 13:02:03"},
      {"%I:%M:%S %p", "02/03/2011 12:00:00 Am", "2011-02-03 00:00:00"},
      {"%I:%M:%S %p", "02/03/2011 01:02:03pM", "2011-02-03 13:02:03"},
      {"%I:%M:%S %p", "02/03/2011 12:30:00 a.m.", nullptr},
      {"%I:%M:%S%p", "02/03/2011 12:00:00am", "2011-02-03 00:00:00"},
      {"%I:%M:%S%p", "02/03/2011 01:02:03pm", "2011-02-03 13:02:03"},
      {"%I:%M:%S%p", "02/03/2011 01:02:03 Pm", "2011-02-03 13:02:03"},
      {nullptr, "02/03/2011 12:00:00am", "2011-02-03 00:00:00"},
      {nullptr, "02/03/2011 12:00:00 AM", "2011-02-03 00:00:00"},
      {nullptr, "02/03/2011 01:02:03 pm", "2011-02-03 13:02:03"},
      {nullptr, "02/03/2011 10:00:00p", nullptr},
      {nullptr, "02/03/2011 12:30:00 a.m.", nullptr},
      {nullptr, "02/03/2011 10:00:00 xyz", nullptr},
      {nullptr, "02/03/2011x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.time ? c.time : "(default)") + " " + c.sent);
    forms(nullptr, c.time);
    send_date(c.sent, kPrior, c.stored);
  }
  // By the key: the half sent finds its own row, not the one twelve hours
  // off; a key with text after it finds none and changes nothing.
  forms(nullptr, "%I:%M:%S %p");
  two_sites("2011-02-03 12:00:00", "2011-02-03 00:00:00");
  const std::string before = db_.sql(kSites);
  json keyed = request("Orbisan_Opened", "Retrieve", R"({"Opened": "02/03/2011 12:00:00 am"})");
  ASSERT_EQ(keyed["status"], 1) << logs();
  EXPECT_EQ(keyed["object"]["values"]["Name"], "Second");
  json refused = request("Orbisan_Opened", "Update", R"({"Opened": "02/03/2011 12:00:00 PM x", "Name": "Edited"})");
  EXPECT_EQ(refused["status"], -1) << logs();
  EXPECT_NE(logs().find("02/03/2011 12:00:00 PM x"), std::string::npos) << logs();
  EXPECT_EQ(db_.sql(kSites), before);
}

// A year written with leading zeros is that year, before 1753 and refused,
// never a year of the century window; separators doubled or after a
// value's last field are refused as other text after it is; nothing is
// written, by an Update or by a Create keyed on the date. A day's half after a blank is
// read where the time stops before its seconds, as one glued on is.
TEST_F(AgentTimeFormsDemo, LeadingZerosAndSeparatorsAfterAreRefusedAndAHalfAfterABlankIsRead) {
  constexpr const char* kPrior = "2001-01-01 05:05:05";
  struct {
    const char* date;  // ORBISAN_DATE_FORMAT (null: the default)
    const char* sent;
    const char* stored;  // null: refused
  } cases[] = {
      {nullptr, "01/01/0001 00:00:00", nullptr},
      {"%Y-%m-%d", "0099-12-31", nullptr},
      {nullptr, "02//03//2011 11::00::00 ::", nullptr},
      {nullptr, "02/03/2011 10:00:00 pm //", nullptr},
      {nullptr, "02/03/2011 10:00 PM", "2011-02-03 22:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date ? c.date : "(default)") + " " + c.sent);
    forms(c.date, nullptr);
    send_date(c.sent, kPrior, c.stored);
  }
  // A Create keyed on such a date is refused naming the attribute before
  // its search, no row made.
  forms(nullptr, nullptr);
  const std::string before = db_.sql(kSites);
  json made = request("Orbisan_Opened", "Create", R"({"Opened": "01/01/0001 00:00:00", "Name": "Made"})");
  EXPECT_EQ(made["status"], -1) << logs();
  EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR",
                                       "22036: attribute Opened of Orbisan_Opened: the value \"01/01/0001 00:00:00\" "
                                       "is before 01/01/1753, the first day the CRM holds, and is refused as a date"))
      << logs();
  EXPECT_EQ(db_.sql(kSites), before);
}

// A date's fields are all read before the time's, each part's fields
// parted by its own separators, blanks alone between the date and the
// time: a date without its year, another part's separator between two
// fields, or a separator between the date and the time is refused naming
// the attribute and the text, never read as another date, and nothing is
// written; AM and PM name the hours 1 to 12. A date key the form does not
// read is refused as a value its field cannot take, naming the attribute
// and the text, by a Retrieve, an Update and a Create alike, before any
// row is read or written.
TEST_F(AgentTimeFormsDemo, ADateIsReadByItsFormsPartsOrRefusedNamingTheAttribute) {
  constexpr const char* kPrior = "2001-01-01 05:05:05";
  struct {
    const char* date;  // ORBISAN_DATE_FORMAT (null: the default)
    const char* sent;
    const char* stored;  // null: refused
  } cases[] = {
      {nullptr, "02/03 10 : 11 : 12", nullptr},
      {"%d.%m.%Y", "02 . 10 : 01 : 02", nullptr},
      {nullptr, "02/03/2011 12/25", nullptr},
      {nullptr, "05/06/2004 10/11/12", nullptr},
      {nullptr, "02/03/2011/10:00:00", nullptr},
      {nullptr, "02/03/2011 : 10:00:00", nullptr},
      {nullptr, "05/06/2004: 10:11:12", nullptr},
      {nullptr, "02/03 : 2011", nullptr},
      {"%d.%m.%Y", "03.02 : 2011", nullptr},
      {nullptr, "02/03/2011 13:00:00 pm", nullptr},
      {nullptr, "02/03/2011 13:00:00 am", nullptr},
      {nullptr, "02/03/2011 00:30:00 pm", nullptr},
      {nullptr, "02 / 03 / 2011 10 : 01 : 02", "2011-02-03 10:01:02"},
      {"%d.%m.%Y", "03.02.2011 10:00:00", "2011-02-03 10:00:00"},
      {nullptr, "02/03/2011 12:30:00 pm", "2011-02-03 12:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date ? c.date : "(default)") + " " + c.sent);
    forms(c.date, nullptr);
    send_date(c.sent, kPrior, c.stored);
  }
  forms(nullptr, nullptr);
  two_sites("2011-02-03 00:00:00", "2011-02-03 10:00:00");
  struct {
    const char* verb;
    const char* sent;
  } keys[] = {{"Retrieve", "02/03/2011x"},        {"Update", "02/30/2011"},
              {"Create", "02/30/2011"},           {"Retrieve", "02/03 10 : 11 : 12"},
              {"Update", "02/03/2011/10:00:00"}, {"Create", "02/03/2011 13:00:00 pm"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(std::string(k.verb) + " " + k.sent);
    const std::string before = db_.sql(kSites);
    json answer = request("Orbisan_Opened", k.verb, json{{"Opened", k.sent}, {"Name", "Edited"}}.dump());
    EXPECT_EQ(answer["status"], -1) << logs();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR",
                                         std::string("22036: attribute Opened of Orbisan_Opened: the value \"") +
                                             k.sent + "\" is refused as a date"))
        << logs();
    EXPECT_EQ(logs().find("22023"), std::string::npos) << logs();
    EXPECT_EQ(db_.sql(kSites), before);
  }
}

// A locale of another character set runs as its UTF-8 form and keeps its
// rules: German writes no marks of the day's halves, so a form with %p
// falls back under de_DE.ISO-8859-1 as under de_DE.UTF-8, named at the
// start, and an afternoon time read and sent back stays as stored.
TEST_F(AgentTimeFormsDemo, ALocaleOfAnotherCharacterSetKeepsItsDayHalves) {
  for (const char* locale : {"de_DE.ISO-8859-1", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    locale_t made = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    ASSERT_NE(made, static_cast<locale_t>(nullptr)) << locale << " is not installed (.ci/setup makes it)";
    freelocale(made);
    locale_ = locale;
    forms(nullptr, "%I:%M:%S%p");
    db_.sql("update table_site set opened = '2004-05-06 22:11:12' where objid = 2;");
    const std::string stored = db_.sql(kSites);
    json day = request("Orbisan_Day", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(day["status"], 1) << logs();
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "WARNING",
                                         "22127: the time form \"%I:%M:%S%p\" (ORBISAN_TIME_FORMAT) cannot be "
                                         "used: times are read and written as \"%H:%M:%S\""))
        << last_.err;
    if (std::string(locale) == "de_DE.ISO-8859-1") {
      EXPECT_TRUE(agent_test::has_log_line(last_.err, "INFO", "the connector runs in the locale de_DE.UTF-8"))
          << last_.err;
    }
    EXPECT_EQ(day["object"]["values"]["Opened"], "05/06/2004 22:11:12");
    EXPECT_EQ(request("Orbisan_Day", "Update", day["object"]["values"].dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(kSites), stored);
  }
}

// A locale that is not installed: the start says which locale the agent
// runs in instead, and the request is answered. Under GC_LANG the agent
// leaves the environment's locale to the connector, which names it too.
TEST_F(AgentTimeFormsDemo, ALocaleThatIsNotInstalledIsNamed) {
  const char* missing = "xx_XX.UTF-8";
  ASSERT_EQ(newlocale(LC_ALL_MASK, missing, static_cast<locale_t>(nullptr)), static_cast<locale_t>(nullptr))
      << missing << " is installed here";
  struct {
    const char* setup;
    const char* level;
    std::string line;
  } cases[] = {
      {"export LC_ALL=xx_XX.UTF-8", "WARNING",
       "the locale \"xx_XX.UTF-8\" (LC_ALL) is not installed: the connector runs in the locale C.UTF-8"},
      {"unset LC_ALL; export LANG=C.UTF-8 LC_TIME=xx_XX.UTF-8", "WARNING",
       "the locale \"xx_XX.UTF-8\" (LC_TIME) is not installed: the connector runs in the locale C.UTF-8"},
      {"export LC_ALL=xx_XX.UTF-8 GC_LANG=C.UTF-8", "WARNING",
       "22150: the locale \"xx_XX.UTF-8\" (LC_ALL) is not installed: the agent runs in \"C\""},
  };
  const std::string file =
      db_.write("request.json", R"({"name": "Orbisan_Day", "verb": "Retrieve", "values": {"ObjId": "2"}})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    const std::string before = db_.sql(kSites);
    RunResult run;
    run.status = db_.shell(std::string(c.setup) + "\ndemo_agent --objects '" + objects_ + "' request '" + file +
                           "' >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
    run.out = db_.read("agent.out");
    run.err = db_.read("agent.err");
    std::vector<json> lines = agent_test::json_lines(run.out);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_EQ(lines.back()["status"], 1) << run.err;
    EXPECT_TRUE(agent_test::has_log_line(run.err, c.level, c.line)) << run.err;
    EXPECT_EQ(db_.sql(kSites), before);
  }
  // An installed locale is not named.
  request("Orbisan_Day", "Retrieve", R"({"ObjId": "2"})");
  EXPECT_FALSE(agent_test::has_log_line(last_.err, "WARNING", "is not installed")) << last_.err;
}

// A delimiter that cannot part an event's items (more than one mark, a
// blank, '=') is named at the start, and events are read with ':'; one
// mark is used as it is, without a line.
TEST_F(AgentTimeFormsDemo, APollDelimiterThatCannotWorkIsNamed) {
  struct {
    const char* delimiter;
    const char* event_name;  // as the CRM writes it with the delimiter taken
    bool named;
  } cases[] = {
      {"::", "Day:ObjId=2", true}, {" ", "Day:ObjId=2", true},   {"=", "Day:ObjId=2", true},
      {"||", "Day:ObjId=2", true}, {"|", "Day:|ObjId=2", false}, {":", "Day:ObjId=2", false},
  };
  long event = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.delimiter + "'");
    db_.set_property("PollAttributeDelimiter", c.delimiter);
    db_.sql("update table_site set name = 'Branch' where objid = 2;");
    const std::string before = db_.sql(kSites);
    db_.event(++event, 1, c.event_name, "Update", "2");
    RunResult polled = poll();
    const std::string line = std::string("22139: property PollAttributeDelimiter \"") + c.delimiter +
                             "\" is not one mark, other than a blank or '=', to put between an event's items: "
                             "it is taken as \":\"";
    EXPECT_EQ(agent_test::has_log_line(polled.err, "WARNING", line), c.named) << polled.err;
    std::vector<json> delivered = agent_test::json_lines(polled.out);
    ASSERT_EQ(delivered.size(), 1u) << polled.out << polled.err;
    EXPECT_EQ(delivered[0]["values"]["ObjId"], "2") << delivered[0].dump();
    EXPECT_EQ(delivered[0]["values"]["Name"], "Branch") << delivered[0].dump();
    EXPECT_EQ(db_.sql(kSites), before);
  }
}

// A number key written with blanks around it or a '+' before it is that
// number: a Create makes the row of that number and answers the key as its
// row holds it, without the blanks and the '+' (over a decimal column with
// the column's fraction digits), and a
// Retrieve by the key as sent or as answered finds that row; every other
// row stays as it was.
TEST_F(AgentTimeFormsDemo, ANumberKeyWithBlanksOrAPlusIsThatNumber) {
  struct Case {
    const char* app_text;
    const char* type;
    const char* sent;
    const char* answered;
    const char* column;
    const char* stored;
  } cases[] = {
      {"site:type::1", "Integer", " 52", "52", "type", "52"},
      {"site:type::1", "Integer", "53 ", "53", "type", "53"},
      {"site:type::1", "Integer", "+54", "54", "type", "54"},
      {"site:amount", "String", "7.5 ", "7.5000", "amount", "7.5000"},
      {"site:amount", "String", " +8.25", "8.2500", "amount", "8.2500"},
      {"site:amount", "Double", " 9.75 ", "9.7500", "amount", "9.7500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.app_text) + " '" + c.sent + "'");
    add_object("keyed.bo.json", std::string(R"({"name": "Orbisan_Keyed", "appText": "",
 "verbs": {"Create": "", "Retrieve": ""},
 "attributes": [
   {"name": "Key", "type": ")") + c.type + R"(", "flags": ["key"], "appText": ")" + c.app_text + R"("},
   {"name": "Name", "type": "String", "appText": "site:name"}]})");
    const std::string before = db_.sql(kSites);
    const std::string name = std::string("made [") + c.sent + "]";
    json made = request("Orbisan_Keyed", "Create", json{{"Key", c.sent}, {"Name", name}}.dump());
    ASSERT_EQ(made["status"], 1) << logs();
    EXPECT_EQ(made["object"]["values"]["Key"], c.answered);
    EXPECT_EQ(db_.sql(std::string("select ") + c.column + " from table_site where name = '" + name + "';"),
              std::string(c.stored) + "\n");
    EXPECT_EQ(db_.sql("select count(*) from table_site;"),
              std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + "\n");
    for (const char* key : {c.sent, c.answered}) {
      json read = request("Orbisan_Keyed", "Retrieve", json{{"Key", key}}.dump());
      ASSERT_EQ(read["status"], 1) << logs();
      EXPECT_EQ(read["object"]["values"]["Name"], name) << key;
    }
    db_.sql("delete from table_site where name = '" + name + "';");
    EXPECT_EQ(db_.sql(kSites), before);
  }
}

}  // namespace
