// Keys at the edges of what their columns hold, through the agent and the
// real connector on the demo CRM database, every table compared with plain
// SQL around each request and each event's archive row read: the empty
// text is no key of any text column (a Create by it writes nothing); a
// date before the calendar's first day is refused in the agent's own
// words, naming the attribute, before anything is read or written; a
// Create answers a number key as a Retrieve reads it, whether it meets a
// stored row or makes one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_key_table_demo.h"
#include "agent_key_types.h"

using agent_test::key_type;
using agent_test::keyed_on_k;
using nlohmann::json;

namespace {

struct key_kind {
  const char* name;   // the business object's
  const char* table;  // the type's (its table is table_<type>)
  const char* field;  // k's schema row after its name
  const char* column;
  const char* type;  // the attribute's type
  const char* code;  // its type code, or ""
};

// Text keys over every text kind: the blank-padded char(n) and nchar(n),
// the varying varchar and nvarchar, a clob and a varbinary.
constexpr key_kind kTextKinds[] = {
    {"Orbisan_EChar", "echar", "516, 6, 10, -1, -1", "char(10)", "String", ""},
    {"Orbisan_EVc", "evc", "516, 7, 20, -1, -1", "varchar(20)", "String", ""},
    {"Orbisan_ENat", "enat", "516, 7, 20, -1, -1", "nvarchar(20)", "String", ""},
    {"Orbisan_ENch", "ench", "516, 6, 10, -1, -1", "nchar(10)", "String", ""},
    {"Orbisan_EClob", "eclob", "516, 7, 2000, -1, -1", "clob", "String", ""},
    {"Orbisan_ERaw", "eraw", "516, 7, 20, -1, -1", "varbinary(20)", "String", ""},
};

// Number keys: a whole number, a decimal of scale 4, a float field over
// its number column, a double over a double column; and a date key.
constexpr key_kind kOtherKinds[] = {
    {"Orbisan_EInt", "eint", "512, 0, 1, -1, -1", "number(10)", "String", ""},
    {"Orbisan_EDec", "edec", "766, 11, 1, 19, 4", "number(19,4)", "String", ""},
    {"Orbisan_EFlt", "eflt", "514, 3, 1, -1, -1", "number", "Float", "2"},
    {"Orbisan_EDbl", "edbl", "613, 4, 1, -1, -1", "double", "Double", "5"},
    {"Orbisan_EDay", "eday", "609, 9, 1, -1, -1", "date", "Date", ""},
};

class AgentKeyEdgesDemo : public agent_test::AgentKeyTableDemo {
 protected:
  void SetUp() override {
    AgentKeyTableDemo::SetUp();
    if (HasFatalFailure()) return;
    int id = 4530;
    std::string sql;
    for (const auto* kinds : {static_cast<const key_kind*>(kTextKinds), static_cast<const key_kind*>(kOtherKinds)}) {
      const size_t n = kinds == kTextKinds ? std::size(kTextKinds) : std::size(kOtherKinds);
      for (size_t i = 0; i < n; ++i, id += 2) {
        const key_kind& k = kinds[i];
        sql += key_type(id, k.table, k.field, k.column);
        add_object(std::string(k.table) + ".bo.json", keyed_on_k(k.name, k.table, k.type, k.code));
      }
    }
    db_.sql(sql);
  }

  // Every verb and the event by `key` refused with an ERROR line holding
  // `line`, nothing read into an answer, nothing written, the event
  // archived Error and delivered to none (an event's item parted by ':'
  // holds no time: a key with one is sent by the requests alone).
  void refused_everywhere(const key_kind& k, const std::string& key, const std::string& line) {
    SCOPED_TRACE(std::string(k.name) + " K=[" + key + "]");
    for (const char* verb : {"Create", "Retrieve", "Exist", "Update"})
      refused(k.table, k.name, verb, json{{"K", key}, {"Note", "cr"}}, line);
    if (key.find(':') != std::string::npos) return;
    std::vector<json> delivered;
    EXPECT_EQ(event(k.table, k.name, "K=" + key, &delivered), "Error\n") << logs();
    EXPECT_TRUE(delivered.empty()) << last_.out;
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << line << "\n" << last_.err;
  }
};

std::string bad_value(const key_kind& k, const std::string& key, const std::string& why) {
  return std::string("22036: attribute K of ") + k.name + ": the value \"" + key + "\" " + why + " for field k";
}

// The empty text is no key of any text column, which holds it as NULL:
// every request and event by it is refused naming the attribute, and a
// Create writes no row that no key would find. A search by content with
// the key empty looks by the other values, as before.
TEST_F(AgentKeyEdgesDemo, TheEmptyTextIsNoKeyOfAnyTextColumn) {
  for (const key_kind& k : kTextKinds) {
    store(k.table, "(1, 'a', 'x')");
    refused_everywhere(k, "", bad_value(k, "", "is the empty text, which its column holds as NULL (no key finds its row),"));
    finds(k.table, k.name, "RetrieveByContent", json{{"K", ""}, {"Note", "x"}}, "1", "a");
  }
}

// A date before the calendar's first day (1 January 1753) is no date of
// the column: refused naming the attribute, as any date the clock does not
// hold, by every request and event.
TEST_F(AgentKeyEdgesDemo, ADateKeyBeforeTheCalendarsFirstDayIsRefusedNamingTheAttribute) {
  const key_kind& k = kOtherKinds[4];
  store(k.table, "(1, '1753-01-02 00:00:00', 'first')");
  for (const char* key : {"12/31/1752 23:59:59", "12/31/1752", "01/01/0001 00:00:00", "06/15/0150"})
    refused_everywhere(k, key, bad_value(k, key, "is before 01/01/1753, the first day the CRM holds, and is refused as a date"));
}

// A Create answers a number key as a Retrieve reads it, whether it meets
// the stored row (writing nothing) or makes one, whatever form it was sent
// in.
TEST_F(AgentKeyEdgesDemo, ACreateAnswersANumberKeyAsARetrieveReadsIt) {
  const struct {
    const key_kind& kind;
    const char* stored;  // the row's k, as SQL
    const char* sent;
  } cases[] = {
      {kOtherKinds[0], "52", "+52"},   {kOtherKinds[0], "52", "0052"}, {kOtherKinds[1], "8.25", "+8.25"},
      {kOtherKinds[1], "4.5", "4.500"}, {kOtherKinds[2], "2.5", "2.50"}, {kOtherKinds[2], "0", "-0"},
      {kOtherKinds[3], "2.5", "2.50"}, {kOtherKinds[3], "8.25", "+8.25"},
  };
  for (const auto& c : cases) {
    const key_kind& k = c.kind;
    SCOPED_TRACE(std::string(k.name) + " " + c.sent);
    store(k.table, std::string("(1, ") + c.stored + ", 'stored')");
    const std::string read = request(k.name, "Retrieve", json{{"K", c.sent}}.dump())["object"]["values"].value("K", "");
    ASSERT_FALSE(read.empty()) << logs();
    const std::string before = tables(k.table);
    json met = request(k.name, "Create", json{{"K", c.sent}, {"Note", "made"}}.dump());
    EXPECT_EQ(met["status"], 1) << logs();
    EXPECT_EQ(met["object"]["values"].value("K", ""), read) << met.dump();
    EXPECT_EQ(tables(k.table), before) << logs();
    store(k.table, "");
    json made = request(k.name, "Create", json{{"K", c.sent}, {"Note", "made"}}.dump());
    EXPECT_EQ(made["status"], 1) << logs();
    EXPECT_EQ(made["object"]["values"].value("K", ""), read) << made.dump();
    std::string id = db_.sql(std::string("select objid from table_") + k.table + ";");
    id.pop_back();  // its line end
    finds(k.table, k.name, "Retrieve", json{{"K", read}}, id, read);
  }
}

}  // namespace
