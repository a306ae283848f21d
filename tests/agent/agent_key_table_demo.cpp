// Tables of the tests' own keyed on one column, and the agent run on them.
#include "agent_key_table_demo.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace agent_test {

// The JSON is built by plain concatenation with no escaping, so names, types and codes must hold
// no quotes or backslashes. Flag and code are tested by their first character, so an absent one is
// "" and never null.
std::string key_object(const std::string& name, const std::string& table, const std::vector<key_attr>& attrs,
                       bool again) {
  std::string out = R"({"name": ")" + name + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": "",
           "RetrieveByContent": ")" +
                    std::string(again ? "SubsequentRetrieve=True" : "") + R"("},
 "attributes": [)";
  for (const key_attr& a : attrs) {
    const std::string flags = *a.flag ? std::string(R"([")") + a.flag + R"("])" : "[]";
    // One attribute carries two mappings: with table dec, field k and code 1 the text is
    // RBC=decv:k|dec:k::1, the view's column first and then the table's. An empty code drops the
    // :: part.
    out += R"({"name": ")" + std::string(a.name) + R"(", "type": ")" + a.type + R"(", "flags": )" + flags +
           R"(, "appText": "RBC=)" + table + "v:" + a.field + "|" + table + ":" + a.field +
           (*a.code ? std::string("::") + a.code : std::string()) + R"("},
   )";
  }
  // Each attribute above ends in a comma, so this fixed last entry keeps the list valid JSON, even
  // when attrs is empty.
  return out + R"({"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

std::string keyed_on_k(const std::string& name, const std::string& table, const char* type, const char* code,
                       bool again) {
  return key_object(
      name, table,
      {{"K", type, "key", "k", code}, {"Note", "String", "", "note", ""}, {"ObjId", "String", "", "objid", "1"}},
      again);
}

std::string keyed_on_id(const std::string& name, const std::string& table, const char* type, const char* flag,
                        const char* code) {
  return key_object(
      name, table,
      {{"ObjId", "String", "key", "objid", "1"}, {"K", type, flag, "k", code}, {"Note", "String", "", "note", ""}});
}

std::string AgentKeyTableDemo::rows(const std::string& table) const {
  return db_.sql("select objid, concat('[', k, ']'), note from table_" + table + " order by objid;");
}

nlohmann::json AgentKeyTableDemo::finds(const std::string& table, const std::string& name, const std::string& verb,
                                        const json& sent, const std::string& id, const std::string& key) {
  SCOPED_TRACE(name + " " + verb + " " + sent.dump());
  const std::string before = tables(table);
  json answer = request(name, verb, sent.dump());
  EXPECT_EQ(answer["status"], 1) << answer.dump() << logs();
  // An answer lacking the object or its values falls back to empty ones, so the checks below
  // report a mismatch instead of a JSON exception ending the test.
  json values = answer.value("object", json::object()).value("values", json::object());
  EXPECT_EQ(values.value("ObjId", ""), id) << answer.dump();
  EXPECT_EQ(values.value("K", ""), key) << answer.dump();
  EXPECT_EQ(tables(table), before) << logs();
  return values;
}

void AgentKeyTableDemo::delivers(const std::string& table, const std::string& name, const std::string& key,
                                 const std::string& id, const char* held) {
  SCOPED_TRACE(name + " event K=" + key);
  std::vector<json> delivered;
  EXPECT_EQ(event(table, name, "K=" + key, &delivered), "Success\n") << logs();
  // The assertion returns from this method, so delivered[0] is not read when nothing arrived.
  ASSERT_EQ(delivered.size(), 1u) << logs();
  EXPECT_EQ(delivered[0]["values"].value("ObjId", ""), id) << delivered[0].dump();
  // Null means the key comes back as sent, while an empty held is a real expectation: K blank or
  // absent.
  EXPECT_EQ(delivered[0]["values"].value("K", ""), held ? held : key) << delivered[0].dump();
}

// The snapshot is compared as text, so the fixed order keeps it stable and the -- lines keep a row
// of one table from passing for a row of the next.
std::string AgentKeyTableDemo::tables(const std::string& table) const {
  return db_.sql("select objid, concat('[', k, ']'), note from table_" + table + " order by objid;") + "--\n" +
         db_.sql("select objid, object_name, object_key, event_status from table_orbisan_events order by objid;") +
         "--\n" +
         db_.sql(
             "select event_id, object_name, object_key, event_status from table_orbisan_archive "
             "order by event_id;");
}

void AgentKeyTableDemo::store(const std::string& table, const std::string& values) const {
  // The values are pasted straight after the SQL word, so they are parenthesised rows in the order
  // objid, k, note, such as (1, 'a', 'x'), (2, 'b', 'y'). An empty string leaves the table empty.
  db_.sql("delete from table_" + table + "; delete from table_orbisan_events; delete from table_orbisan_archive;" +
          (values.empty() ? "" : "insert into table_" + table + " values" + values + ";"));
}

void AgentKeyTableDemo::refused(const std::string& table, const std::string& name, const std::string& verb,
                                const json& values, const std::string& line) {
  SCOPED_TRACE(name + " " + verb + " " + values.dump());
  const std::string before = tables(table);
  json answer = request(name, verb, values.dump());
  EXPECT_EQ(answer["status"], -1) << answer.dump() << logs();
  // An empty line skips the log check alone; status and tables are still compared.
  if (!line.empty()) {
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << line << "\n" << logs();
  }
  EXPECT_EQ(tables(table), before) << logs();
}

std::string AgentKeyTableDemo::event(const std::string& table, const std::string& name, const std::string& item,
                                     std::vector<json>* delivered) {
  // Both event tables start empty, so the count and the status read below belong to this event
  // alone.
  db_.sql("delete from table_orbisan_events; delete from table_orbisan_archive;");
  // The prefix's length is cut from name, which must be at least that long: Orbisan_RatingKey with
  // K=2.5 queues RatingKey:K=2.5 with the key 2.5. The split is at the first =, so a later one
  // stays in the key.
  db_.event(1, 1, name.substr(std::string("Orbisan_").size()) + ":" + item, "Update", item.substr(item.find('=') + 1));
  const std::string rows = db_.sql("select objid, concat('[', k, ']'), note from table_" + table + " order by objid;");
  RunResult r = poll();
  *delivered = json_lines(r.out);
  EXPECT_EQ(db_.sql("select objid, concat('[', k, ']'), note from table_" + table + " order by objid;"), rows);
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n") << r.err;
  // The poll becomes the last run, replacing that of any earlier request.
  last_ = r;
  return db_.sql("select event_status from table_orbisan_archive;");
}

}  // namespace agent_test
