// Dates on the calendar's last day, 31 December 4712, on the demo CRM
// database through the agent and the real connector, checked with plain
// SQL: the CRM reads that day as its open-ended date, so a read gives
// 12/31/4712 00:00:00 whatever the stored time; that date read (by a
// Retrieve or the poll) and sent back unchanged leaves the stored date and
// time as they were, whether SQL or a Create wrote them, while a date that
// differs is written as sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_locale_demo.h"

using agent_test::RunResult;
using nlohmann::json;

namespace {

constexpr const char* kDay = R"({"name": "Orbisan_Day", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "site:objid::1"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "Opened", "type": "Date", "appText": "site:opened"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

constexpr const char* kLastDay = "12/31/4712 00:00:00";

class AgentLastDayDemo : public agent_test::AgentLocaleDemo {
 protected:
  AgentLastDayDemo() : AgentLocaleDemo("C.UTF-8") {}
  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    add_site_columns();
    add_object("day.bo.json", kDay);
  }

  // The site's name and date, as plain SQL prints them.
  std::string site(const std::string& id) const {
    return db_.sql("select name, date_format(opened, '%Y-%m-%d %H:%i:%s') from table_site where objid = " + id +
                   ";");
  }

  // The object read, with its name edited, sent back as an Update.
  void send_back_renamed(json values, const std::string& name) {
    ASSERT_EQ(values["Opened"], kLastDay) << values.dump();
    values["Name"] = name;
    EXPECT_EQ(request("Orbisan_Day", "Update", values.dump())["status"], 1) << logs();
  }
};

// Times of the last day written by SQL: read by a Retrieve and by the poll
// as the day's midnight, sent back with the name edited, the name changes
// and the time stays.
TEST_F(AgentLastDayDemo, ALastDayTimeWrittenBySqlStaysThroughARoundTrip) {
  long event = 0;
  for (const char* time : {"23:59:59", "12:00:00", "00:00:01", "00:00:00"}) {
    SCOPED_TRACE(time);
    const std::string stored = std::string("4712-12-31 ") + time;
    db_.sql("update table_site set name = 'Branch', opened = '" + stored + "' where objid = 2;");
    json read = request("Orbisan_Day", "Retrieve", R"({"ObjId": "2"})");
    ASSERT_EQ(read["status"], 1) << logs();
    send_back_renamed(read["object"]["values"], "Retrieved");
    EXPECT_EQ(site("2"), "Retrieved\t" + stored + "\n");

    db_.event(++event, 1, "Day:ObjId=2", "Update", "2");
    RunResult polled = poll();
    std::vector<json> delivered = agent_test::json_lines(polled.out);
    ASSERT_EQ(delivered.size(), 1u) << polled.out << polled.err;
    send_back_renamed(delivered[0]["values"], "Polled");
    EXPECT_EQ(site("2"), "Polled\t" + stored + "\n");
  }
}

// A time of the last day sent by a Create is stored, and the object read
// and sent back keeps it; another date sent by an Update is written, the
// last day's midnight too when it is sent without its time.
TEST_F(AgentLastDayDemo, ALastDayTimeWrittenByACreateStaysAndAChangedDateIsWritten) {
  json made = request("Orbisan_Day", "Create", R"({"Name": "Last", "Opened": "12/31/4712 23:59:59"})");
  ASSERT_EQ(made["status"], 1) << logs();
  const std::string id = made["object"]["values"].value("ObjId", "");
  EXPECT_EQ(site(id), "Last\t4712-12-31 23:59:59\n");
  json read = request("Orbisan_Day", "Retrieve", json{{"ObjId", id}}.dump());
  ASSERT_EQ(read["status"], 1) << logs();
  send_back_renamed(read["object"]["values"], "Kept");
  EXPECT_EQ(site(id), "Kept\t4712-12-31 23:59:59\n");

  const struct {
    const char* sent;
    const char* stored;
  } changes[] = {
      {"12/31/4712 12:00:00", "4712-12-31 12:00:00"},
      // The day's midnight over another of its times: sent without a time.
      {"12/31/4712", "4712-12-31 00:00:00"},
      {"06/01/2026 08:30:00", "2026-06-01 08:30:00"},
      {"12/31/4712 00:00:00", "4712-12-31 00:00:00"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.sent);
    json sent = request("Orbisan_Day", "Update", json{{"ObjId", id}, {"Opened", c.sent}}.dump());
    EXPECT_EQ(sent["status"], 1) << logs();
    EXPECT_EQ(site(id), std::string("Kept\t") + c.stored + "\n");
  }
}

}  // namespace
