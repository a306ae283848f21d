// The key-identity tests' fixture (see agent_key_identity_demo.h).
#include "agent_key_identity_demo.h"

#include "agent_key_types.h"

using nlohmann::json;

namespace agent_test {

namespace {

// A float field (its column number, as the CRM writes one), a double field
// over a number(38,25) column, a national varying text, a double field over
// a double column, a national char(n), a number(5,2); three text fields
// whose schema rows declare the blank-padded fixed-text kind (6): over a
// varbinary, a varchar and a real char(10) column; and two declaring the
// varying kind (7): over a real char(10) and a varchar column.
std::string key_types() {
  return key_type(4470, "kflt", "514, 3, 1, -1, -1", "number") +
         key_type(4472, "kdbl", "613, 4, 1, -1, -1", "number(38,25)") +
         key_type(4474, "knat", "516, 7, 20, -1, -1", "nvarchar(20)") +
         key_type(4476, "kdd", "613, 4, 1, -1, -1", "double") +
         key_type(4490, "knch", "516, 6, 10, -1, -1", "nchar(10)") +
         key_type(4492, "kd52", "766, 11, 1, 5, 2", "number(5,2)") +
         key_type(4478, "kvb", "516, 6, 20, -1, -1", "varbinary(20)") +
         key_type(4480, "kvc", "516, 6, 20, -1, -1", "varchar(20)") +
         key_type(4482, "kch", "516, 6, 10, -1, -1", "char(10)") +
         key_type(4494, "kch7", "516, 7, 10, -1, -1", "char(10)") +
         key_type(4496, "kvc7", "516, 7, 20, -1, -1", "varchar(20)");
}

// Keyed on ObjId, with table's k as attribute K (flag and code given).
std::string keyed_on_id(const std::string& name, const std::string& table, const char* type, const char* flag,
                        const char* code) {
  return key_object(name, table,
                    {{"ObjId", "String", "key", "objid", "1"}, {"K", type, flag, "k", code},
                     {"Note", "String", "", "note", ""}});
}

}  // namespace

std::string key_object(const std::string& name, const std::string& table, const std::vector<key_attr>& attrs,
                       bool again) {
  std::string out = R"({"name": ")" + name + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": "",
           "RetrieveByContent": ")" + std::string(again ? "SubsequentRetrieve=True" : "") + R"("},
 "attributes": [)";
  for (const key_attr& a : attrs) {
    const std::string flags = *a.flag ? std::string(R"([")") + a.flag + R"("])" : "[]";
    out += R"({"name": ")" + std::string(a.name) + R"(", "type": ")" + a.type + R"(", "flags": )" + flags +
           R"(, "appText": "RBC=)" + table + "v:" + a.field + "|" + table + ":" + a.field +
           (*a.code ? std::string("::") + a.code : std::string()) + R"("},
   )";
  }
  return out + R"({"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

std::string keyed_on_k(const std::string& name, const std::string& table, const char* type, const char* code,
                       bool again) {
  return key_object(name, table,
                    {{"K", type, "key", "k", code}, {"Note", "String", "", "note", ""},
                     {"ObjId", "String", "", "objid", "1"}},
                    again);
}

void AgentKeyIdentityDemo::SetUp() {
  AgentLocaleDemo::SetUp();
  if (HasFatalFailure()) return;
  db_.sql(key_types());
  add_object("kflt.bo.json", keyed_on_k("Orbisan_KFlt", "kflt", "Float", "2"));
  add_object("kfltv.bo.json", keyed_on_k("Orbisan_KFltV", "kflt", "Float", "2", false));
  add_object("kdbl.bo.json", keyed_on_k("Orbisan_KDbl", "kdbl", "Double", "5"));
  add_object("knat.bo.json", keyed_on_k("Orbisan_KNat", "knat", "String", ""));
  add_object("knch.bo.json", keyed_on_k("Orbisan_KNch", "knch", "String", ""));
  add_object("kd52.bo.json", keyed_on_k("Orbisan_KD52", "kd52", "String", ""));
  add_object("kfar.bo.json", keyed_on_id("Orbisan_KFar", "kflt", "Float", "foreignKey", "2"));
  add_object("kfltn.bo.json", keyed_on_id("Orbisan_KFltN", "kflt", "Integer", "", "1"));
  add_object("kddn.bo.json", keyed_on_id("Orbisan_KDdN", "kdd", "Integer", "", "1"));
  add_object("kvb.bo.json", keyed_on_k("Orbisan_KVb", "kvb", "String", ""));
  add_object("kvc.bo.json", keyed_on_k("Orbisan_KVc", "kvc", "String", ""));
  add_object("kch.bo.json", keyed_on_k("Orbisan_KCh", "kch", "String", ""));
  add_object("kch7.bo.json", keyed_on_k("Orbisan_KCh7", "kch7", "String", ""));
  add_object("kvc7.bo.json", keyed_on_k("Orbisan_KVc7", "kvc7", "String", ""));
}

std::string AgentKeyIdentityDemo::rows(const std::string& table) const {
  return db_.sql("select objid, concat('[', k, ']'), note from table_" + table + " order by objid;");
}

json AgentKeyIdentityDemo::finds(const std::string& table, const std::string& name, const std::string& verb,
                                 const json& sent, const std::string& id, const std::string& key) {
  SCOPED_TRACE(name + " " + verb + " " + sent.dump());
  const std::string before = tables(table);
  json answer = request(name, verb, sent.dump());
  EXPECT_EQ(answer["status"], 1) << answer.dump() << logs();
  json values = answer.value("object", json::object()).value("values", json::object());
  EXPECT_EQ(values.value("ObjId", ""), id) << answer.dump();
  EXPECT_EQ(values.value("K", ""), key) << answer.dump();
  EXPECT_EQ(tables(table), before) << logs();
  return values;
}

void AgentKeyIdentityDemo::delivers(const std::string& table, const std::string& name, const std::string& key,
                                    const std::string& id, const char* held) {
  SCOPED_TRACE(name + " event K=" + key);
  std::vector<json> delivered;
  EXPECT_EQ(event(table, name, "K=" + key, &delivered), "Success\n") << logs();
  ASSERT_EQ(delivered.size(), 1u) << logs();
  EXPECT_EQ(delivered[0]["values"].value("ObjId", ""), id) << delivered[0].dump();
  EXPECT_EQ(delivered[0]["values"].value("K", ""), held ? held : key) << delivered[0].dump();
}

std::string AgentKeyIdentityDemo::tables(const std::string& table) const {
  return rows(table) + "--\n" +
         db_.sql("select objid, object_name, object_key, event_status from table_orbisan_events order by objid;") +
         "--\n" +
         db_.sql("select event_id, object_name, object_key, event_status from table_orbisan_archive "
                 "order by event_id;");
}

void AgentKeyIdentityDemo::store(const std::string& table, const std::string& values) const {
  db_.sql("delete from table_" + table + "; delete from table_orbisan_events; delete from table_orbisan_archive;" +
          (values.empty() ? "" : "insert into table_" + table + " values" + values + ";"));
}

void AgentKeyIdentityDemo::refused(const std::string& table, const std::string& name, const std::string& verb,
                                   const json& values, const std::string& line) {
  SCOPED_TRACE(name + " " + verb + " " + values.dump());
  const std::string before = tables(table);
  json answer = request(name, verb, values.dump());
  EXPECT_EQ(answer["status"], -1) << answer.dump() << logs();
  if (!line.empty()) {
    EXPECT_TRUE(has_log_line(last_.err, "ERROR", line)) << line << "\n" << logs();
  }
  EXPECT_EQ(tables(table), before) << logs();
}

std::string AgentKeyIdentityDemo::event(const std::string& table, const std::string& name, const std::string& item,
                                        std::vector<json>* delivered) {
  db_.sql("delete from table_orbisan_events; delete from table_orbisan_archive;");
  db_.event(1, 1, name.substr(std::string("Orbisan_").size()) + ":" + item, "Update",
            item.substr(item.find('=') + 1));
  const std::string before = rows(table);
  RunResult r = poll();
  *delivered = json_lines(r.out);
  EXPECT_EQ(rows(table), before);
  EXPECT_EQ(db_.sql("select count(*) from table_orbisan_events;"), "0\n") << r.err;
  last_ = r;
  return db_.sql("select event_status from table_orbisan_archive;");
}

}  // namespace agent_test
