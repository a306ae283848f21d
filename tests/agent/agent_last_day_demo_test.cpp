// Dates on the calendar's last day, 31 December 4712, on the demo CRM
// database through the agent and the real connector, checked with plain
// SQL: the CRM reads that day as its open-ended date, so a read gives
// 12/31/4712 00:00:00 whatever the stored time; that date read (by a
// Retrieve or the poll) and sent back unchanged leaves the stored date and
// time as they were, whether SQL or a Create wrote them, while a date that
// differs is written as sent. Under a time zone other than the server's,
// the calendar's ends are the server's: a date the zone's difference
// carries past them is refused and nothing is written, a date key on the
// first or last day read finds its own row (the one time the zone writes as
// the open-ended or the unknown date's text, which would find the row
// holding that date, is handed out as no key), and the open-ended and
// unknown dates are stored as those dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_key_types.h"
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

// The same sites keyed on their date, for the poll's read of a date key.
constexpr const char* kDayKey = R"({"name": "Orbisan_DayKey", "appText": "",
 "verbs": {"Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "Opened", "type": "Date", "flags": ["key"], "appText": "site:opened"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

// A type of its own keyed on a date column, found by content through its
// view (agent_key_types.h).
constexpr const char* kKDay = R"({"name": "Orbisan_KDay", "appText": "",
 "verbs": {"Update": "", "Retrieve": "", "RetrieveByContent": ""},
 "attributes": [
   {"name": "K", "type": "Date", "flags": ["key"], "appText": "RBC=kdayv:k|kday:k"},
   {"name": "Note", "type": "String", "appText": "RBC=kdayv:note|kday:note"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";

constexpr const char* kLastDay = "12/31/4712 00:00:00";

// Seconds the zone's clock is ahead of UTC today (the agent measures its
// difference to the server's clock on the day of its run).
long zone_ahead_today(const char* zone) {
  const char* was = std::getenv("TZ");
  const std::string old = was ? was : "";
  setenv("TZ", zone, 1);
  tzset();
  const time_t now = time(nullptr);
  struct tm local{};
  localtime_r(&now, &local);
  if (was) setenv("TZ", old.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  return local.tm_gmtoff;
}

// The sites' rows, by objid: "name | date" as plain SQL prints them.
using Sites = std::map<std::string, std::string>;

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

  Sites sites() const {
    Sites rows;
    std::string all = db_.sql(
        "select objid, concat(coalesce(name, 'NULL'), ' | ', coalesce(date_format(opened, '%Y-%m-%d %H:%i:%s'), "
        "'NULL')) from table_site order by objid;");
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = all.substr(at, end - at);
      rows[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    }
    return rows;
  }

  // Every row but `id` is as it was before; id's row now ("" when none).
  std::string others_kept(Sites before, const std::string& step, const std::string& id = "") const {
    Sites now = sites();
    const std::string row = now.count(id) ? now[id] : "";
    before.erase(id);
    now.erase(id);
    EXPECT_EQ(now, before) << "rows other than " << id << " changed by " << step << "\n" << logs();
    return row;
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

// Under zones west and east of the server (on UTC): date keys on the
// calendar's first and last days, read by the poll, find their rows sent
// back; the one stored time the zone writes as the unknown date's text
// (west) or the open-ended date's (east), beside a row holding that date,
// is handed out as no key, by a read or an event, that would find its
// neighbour; a date the zone carries past 4712 is refused, nothing
// written; the open-ended and the unknown dates are stored as those dates;
// a time the zone carries before 1753 is refused.
TEST_F(AgentLastDayDemo, TheCalendarsEndsUnderATimeZoneKeepTheirRows) {
  add_object("daykey.bo.json", kDayKey);
  add_object("kday.bo.json", kKDay);
  db_.sql(agent_test::key_type(4464, "kday", "609, 9, 1, -1, -1", "date"));
  db_.set_property("PollAttributeDelimiter", "#");
  const struct {
    const char* zone;
    bool west;  // behind the server: the last day's evening is past 4712
  } zones[] = {{"America/New_York", true}, {"Asia/Kolkata", false}};
  const std::map<std::string, std::string> kIds = {{"First", "1"}, {"Last", "2"}, {"End", "902"}};
  const long server_ahead = std::stol(db_.sql("select timestampdiff(second, utc_timestamp(), now());"));
  long event = 0;
  for (const auto& z : zones) {
    SCOPED_TRACE(z.zone);
    zone_ = z.zone;
    // "Near", the stored time the zone writes as the text of the date
    // "End" holds: the unknown date's west, the open-ended date's east.
    const long ahead = zone_ahead_today(z.zone) - server_ahead;
    const std::string end = z.west ? "1753-01-01 00:00:00" : "4712-12-31 00:00:00";
    const std::string near = "timestampadd(second, " + std::to_string(-ahead) + ", '" + end + "')";
    db_.sql("delete from table_orbisan_events; delete from table_orbisan_archive;"
            "update table_site set name = 'Last', opened = '4712-12-31 23:59:59' where objid = 2;"
            "update table_site set name = 'First', opened = '1753-01-01 00:00:01' where objid = 1;"
            "delete from table_site where objid in (901, 902);"
            "insert into table_site(objid, site_id, name, opened) values(901, 'S-0901', 'Near', " + near + ");"
            "insert into table_site(objid, site_id, name, opened) values(902, 'S-0902', 'End', '" + end + "');"
            "delete from table_kday; insert into table_kday values(1, " + near + ", 'near');"
            "insert into table_kday values(2, '" + end + "', 'end');");
    const std::string near_text =
        db_.sql("select date_format(opened, '%m/%d/%Y %H:%i:%s') from table_site where objid = 901;");
    ASSERT_EQ(near_text.size(), 20u) << near_text;
    const std::string near_key = near_text.substr(0, 19), end_key = z.west ? "01/01/1753 00:00:00" : kLastDay;
    db_.event(++event, 1, "DayKey:#Opened=12/31/4712 23:59:59", "Update", "12/31/4712 23:59:59");
    db_.event(++event, 1, "DayKey:#Opened=01/01/1753 00:00:01", "Update", "01/01/1753 00:00:01");
    db_.event(++event, 1, "DayKey:#Opened=" + near_key, "Update", near_key);
    db_.event(++event, 1, "DayKey:#Opened=" + end_key, "Update", end_key);
    Sites before = sites();
    const RunResult polled = poll();
    others_kept(before, "the poll");
    // Near's event would find End: it is read as no key, and fails.
    EXPECT_EQ(db_.sql("select event_status from table_orbisan_archive order by event_id;"),
              "Success\nSuccess\nError\nSuccess\n")
        << polled.err;
    const std::string refused =
        "the value \"" + near_key + "\" read from field opened is written in the agent's clock";
    EXPECT_NE(polled.err.find(refused), std::string::npos) << polled.err;
    std::vector<std::string> names;
    for (json delivered : agent_test::json_lines(polled.out)) {
      json values = delivered["values"];
      const std::string name = values.value("Name", "");
      names.push_back(name);
      ASSERT_EQ(kIds.count(name), 1u) << delivered.dump();
      // End's key, that date's own, is sent back as the last day's is
      // (conn_dates_test holds both texts): its event's delivery is checked.
      if (name == "End") continue;
      const std::string id = kIds.at(name);
      values["Name"] = name + "Kept";
      before = sites();
      EXPECT_EQ(request("Orbisan_DayKey", "Update", values.dump())["status"], 1) << values.dump() << logs();
      std::string expected = before[id];
      expected.replace(0, name.size(), name + "Kept");
      EXPECT_EQ(others_kept(before, "the Update by " + values.dump(), id), expected);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Last", "First", "End"})) << polled.out;

    // The same times keyed in a type of its own, "near" read by its
    // content: the agent's text of its key names "end"'s date, so the read
    // hands out no key, fails and names the value.
    const std::string kdays = db_.sql("select objid, date_format(k, '%Y-%m-%d %H:%i:%s'), note from table_kday;");
    json read = request("Orbisan_KDay", "RetrieveByContent", R"({"Note": "near"})");
    EXPECT_NE(read["status"], 1) << read.dump();
    EXPECT_NE(logs().find("the value \"" + near_key + "\" read from field k is written in the agent's clock"),
              std::string::npos)
        << logs();
    EXPECT_EQ(db_.sql("select objid, date_format(k, '%Y-%m-%d %H:%i:%s'), note from table_kday;"), kdays);

    // A Create of the last day's last second: refused where that is past
    // 4712 in the server's clock, else stored within the day.
    before = sites();
    json made = request("Orbisan_Day", "Create", R"({"Name": "Late", "Opened": "12/31/4712 23:59:59"})");
    const std::string made_id = made["object"]["values"].value("ObjId", "");
    if (z.west) {
      EXPECT_NE(made["status"], 1) << made.dump();
      EXPECT_EQ(sites(), before) << logs();
    } else {
      EXPECT_EQ(made["status"], 1) << logs();
      EXPECT_EQ(others_kept(before, "the Create", made_id).substr(0, 17), "Late | 4712-12-31");
    }
    // What an Update of site 2 stores, west and east of the server: the
    // date, or its day where the zone moves its time; null: refused.
    const struct {
      const char* sent;
      const char* west;
      const char* east;
    } sends[] = {
        {"12/31/4712 23:59:59", nullptr, "Last | 4712-12-31"},
        {kLastDay, "Last | 4712-12-31", "Last | 4712-12-31 00:00:00"},
        {"01/01/1753 00:00:00", "Last | 1753-01-01 00:00:00", "Last | 1753-01-01 00:00:00"},
        {"01/01/1753 00:30:00", "Last | 1753-01-01", nullptr},
    };
    for (const auto& c : sends) {
      SCOPED_TRACE(c.sent);
      db_.sql("update table_site set name = 'Last', opened = '2001-02-03 04:05:06' where objid = 2;");
      before = sites();
      json sent = request("Orbisan_Day", "Update", json{{"ObjId", "2"}, {"Opened", c.sent}}.dump());
      const std::string row = others_kept(before, std::string("the Update with ") + c.sent, "2");
      const char* stored = z.west ? c.west : c.east;
      if (stored == nullptr) {
        EXPECT_NE(sent["status"], 1) << sent.dump();
        EXPECT_EQ(row, before["2"]);
      } else {
        EXPECT_EQ(sent["status"], 1) << logs();
        EXPECT_EQ(row.substr(0, std::string(stored).size()), stored) << row;
      }
    }
  }
}

}  // namespace
