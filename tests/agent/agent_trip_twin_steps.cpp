// The round trip's steps over a case's twins (see agent_trip_twin_steps.h).
#include "agent_trip_twin_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

using nlohmann::json;

namespace agent_test {

namespace {

// A case's twins as written: the table's rows are the model's.
struct twin_rows {
  trip_twin_run& run;
  const trip_case& c;
  long unreadable = 0;  // the twin holding bytes no text holds (0: none)

  const trip_type& type() const { return *c.type; }
  const trip_column& key() const { return trip_column_named(type().keys[0].column); }

  // The row whose key is `value` by the attribute's rule (a char(n) key
  // without its trailing blanks, any other every character or byte); 0
  // when none holds it, or when it is no key (blanks alone in char(n)).
  long exact(const std::string& value) const {
    const std::optional<std::string> id = trip_key_identity(key(), value);
    if (!id || (key().kind == trip_kind::padded_text && id->empty())) return 0;
    for (const auto& [objid, row] : run.model(type()))
      if (row[trip_column_at(key().name)] == *id) return objid;
    return 0;
  }

  // The row's key, for a failure's line.
  std::string holder(long row) const {
    if (row == 0) return "no row holds it";
    if (!run.model(type()).count(row)) return "row " + std::to_string(row) + " (no row of the model)";
    return "row " + std::to_string(row) + " holds it as \"" + run.model(type())[row][trip_column_at(key().name)] +
           "\"" + (row == unreadable ? ", with bytes no text holds" : "");
  }


  // A step that answers no row: allowed where no row holds the value, or
  // where its row holds bytes no text holds (its read fails naming them);
  // a twin's bytes never stop the key's own row.
  void expect_found(const std::string& step, long row, const json& answer) const {
    EXPECT_TRUE(row == 0 || row == unreadable)
        << step << " finds nothing: " << answer.dump() << "\n" << run.said();
  }
};

std::string text_of(const std::string& v) { return "K=\"" + v + "\""; }

// The values of an answer's object, or of a delivered object; none when it
// has none.
json values_of(const json& answer) {
  const json& object = answer.contains("object") ? answer["object"] : answer;
  return object.is_object() && object.contains("values") && object["values"].is_object() ? object["values"]
                                                                                        : json::object();
}

void write_twins(twin_rows& w) {
  const trip_twins& twins = *w.c.twins;
  for (size_t i = 0; i < twins.stored.size(); ++i) {
    std::vector<std::pair<const trip_column*, std::string>> bytes;
    if (twins.bytes_column != nullptr && i == twins.unreadable) bytes.emplace_back(twins.bytes_column, twins.bytes);
    const long objid = w.run.write_row(w.c, {twins.stored[i]}, "w" + std::to_string(w.c.index), bytes);
    if (!bytes.empty() && w.run.model(w.type())[objid][trip_column_at(twins.bytes_column->name)] == twins.bytes)
      w.unreadable = objid;
  }
}

// A search by content of the type that reads the object again as the run
// draws it: the row whose key is the value, or none (with a second read
// that has no object to read, -1).
void search(const twin_rows& w, const std::string& value, const char* subsequent) {
  const long row = w.exact(value);
  const std::string step = "the RetrieveByContent of " + trip_find_name(w.type()) + " (SubsequentRetrieve=\"" +
                           subsequent + "\") by " + text_of(value) + " (" + w.holder(row) + ")";
  const json answer = w.run.request_as(w.c, trip_find_name(w.type()), "RetrieveByContent", {{"K", value}});
  const json values = values_of(answer);
  const std::string got = values.value("ObjId", std::string());
  if (answer.value("status", 0) == 1) {
    EXPECT_EQ(got, row ? std::to_string(row) : "") << step << " answers " << w.holder(std::atol(got.c_str()))
                                                   << ": " << answer.dump() << "\n" << w.run.said();
    if (row != 0 && got == std::to_string(row)) {
      EXPECT_TRUE(trip_key_reads_as(w.key(), "", w.run.model(w.type())[row][trip_column_at(w.key().name)],
                                    values.value("K", std::string("(none)")), trip_forms{}))
          << step << " answers the key " << values.value("K", std::string("(none)"));
    }
  } else {
    EXPECT_TRUE((row == 0 && *subsequent) || (row != 0 && row == w.unreadable))
        << step << " fails: " << answer.dump() << "\n" << w.run.said();
  }
  w.run.expect_rows(w.type(), step);
}

// A lookup of the key by the value: a Retrieve answers the row whose key
// is the value; by a value no row holds, it finds nothing.
void look_retrieve(const twin_rows& w, const std::string& value) {
  const long row = w.exact(value);
  const std::string step = "the Retrieve of " + trip_look_name(w.type()) + " by the lookup of " + text_of(value) +
                           " (" + w.holder(row) + ")";
  const json answer = w.run.request_as(w.c, trip_look_name(w.type()), "Retrieve", {{"K", value}});
  if (answer.value("status", 0) == 1) {
    const std::string got = values_of(answer).value("ObjId", std::string("(none)"));
    EXPECT_EQ(got, row ? std::to_string(row) : "(no row)")
        << step << " answers " << w.holder(std::atol(got.c_str())) << "\n" << w.run.said();
  } else {
    w.expect_found(step, row, answer);
  }
  w.run.expect_rows(w.type(), step);
}

// A lookup of the key by the value in an Update with a note: it edits the
// row whose key is the value alone; by a value no row holds, it finds
// nothing and writes nothing.
void look_update(const twin_rows& w, const std::string& value, const std::string& note) {
  const long row = w.exact(value);
  const std::string step = "the Update of " + trip_look_name(w.type()) + " by the lookup of " + text_of(value) +
                           ", its note edited (" + w.holder(row) + ")";
  const json answer = w.run.request_as(w.c, trip_look_name(w.type()), "Update", {{"K", value}, {"Note", note}});
  // The rows the Update edited, named before the rows are compared.
  std::istringstream edited(
      w.run.run_sql("select objid from table_" + std::string(w.type().crm) + " where note = '" + note + "';"));
  for (std::string objid; std::getline(edited, objid);)
    if (std::atol(objid.c_str()) != row) ADD_FAILURE() << step << " edits " << w.holder(std::atol(objid.c_str()))
                                                       << "\n" << w.run.said();
  if (answer.value("status", 0) == 1) {
    EXPECT_NE(row, 0) << step << " answers 1 where no row holds the value: " << answer.dump() << "\n" << w.run.said();
    if (row != 0) w.run.model(w.type())[row][trip_column_at("note")] = note;
  } else {
    w.expect_found(step, row, answer);
  }
  w.run.expect_rows(w.type(), step);
}

// An event by each key written and each value looked for: delivered, it
// is the row whose key it names, archived Success; else no row holds that
// key (or its row holds bytes no text holds), and it is not archived
// Success.
void twin_events(const twin_rows& w) {
  std::vector<std::string> texts;
  for (const std::vector<std::string>* from : {&w.c.twins->stored, &w.c.twins->sought})
    for (const std::string& v : *from)
      if (!v.empty() && std::find(texts.begin(), texts.end(), v) == texts.end()) texts.push_back(v);
  std::string sql;
  const auto id = [&w](size_t i) { return std::to_string(600000 + w.c.index * 100 + static_cast<int>(i)); };
  for (size_t i = 0; i < texts.size(); ++i) sql += trip_event_sql(w.type(), id(i), "'Update'", {texts[i]});
  if (sql.empty()) return;
  w.run.run_sql(sql);
  const RunResult polled = w.run.poll_as(w.c);
  for (size_t i = 0; i < texts.size(); ++i) {
    const long row = w.exact(texts[i]);
    const std::string step = "the poll of event " + id(i) + " by the twin " + text_of(texts[i]) + " (" +
                             w.holder(row) + ")";
    json delivered;
    for (const json& o : json_lines(polled.out))
      if (values_of(o).value("ObjectEventId", "") == "Orbisan_" + id(i)) delivered = o;
    const std::string archived =
        w.run.run_sql("select event_status from table_orbisan_archive where event_id = " + id(i) + ";");
    if (delivered.is_null()) {
      EXPECT_NE(archived, "Success\n") << step << " delivered nothing, and is archived Success\n" << polled.err;
      w.expect_found(step, row, json(archived));
      continue;
    }
    EXPECT_EQ(archived, "Success\n") << step << "\n" << polled.err;
    const std::string got = values_of(delivered).value("ObjId", std::string("(none)"));
    EXPECT_EQ(got, row ? std::to_string(row) : "(no row)")
        << step << " delivered " << w.holder(std::atol(got.c_str())) << ": " << delivered.dump();
  }
  w.run.expect_rows(w.type(), "the poll of the twins' events");
}

// A Create of type `name` by the empty key: no key, refused naming the
// attribute (22036). Returns the step, for the rows compared after it.
std::string empty_create(const twin_rows& w, const std::string& name) {
  const std::string step = "the Create of " + name + " by the empty key";
  const json answer = w.run.request_as(w.c, name, "Create", {{"K", ""}, {"Note", "e" + std::to_string(w.c.index)}});
  EXPECT_EQ(answer.value("status", 0), -1) << step << ": " << answer.dump() << "\n" << w.run.said();
  EXPECT_NE(w.run.said().find("22036: attribute K of " + name), std::string::npos)
      << step << " is not refused naming the attribute K (22036)\n" << w.run.said();
  return step;
}

// The Creates by the empty key: over the case's column, and over a clob
// beside a varchar's; nothing written.
void empty_creates(const twin_rows& w) {
  w.run.expect_rows(w.type(), empty_create(w, w.type().name));
  if (std::string(w.key().name) != "tx") return;
  const std::string rows = std::string("select objid, hex(cl), note from ") + kTripClobTable + " order by objid;";
  const std::string before = w.run.run_sql(rows);
  const std::string step = empty_create(w, kTripClobType);
  EXPECT_EQ(w.run.run_sql(rows), before) << "the rows of " << kTripClobTable << " after " << step << "\n"
                                         << w.run.said();
}

}  // namespace

void trip_try_twins(trip_twin_run& run, const trip_case& c, unsigned long seed) {
  if (!c.twins) return;
  twin_rows w{run, c};
  write_twins(w);
  const char* subsequent = trip_twin_subsequent(*c.type, seed);
  for (const std::string& value : c.twins->sought) search(w, value, subsequent);
  if (!c.twins->sought.empty()) {
    const std::string& value = c.twins->sought.back();
    if (c.twins->lookup_updates) look_update(w, value, "l" + std::to_string(c.index));
    else look_retrieve(w, value);
  }
  twin_events(w);
  empty_creates(w);
}

}  // namespace agent_test
