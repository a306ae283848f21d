// The seeded round trip: for each kind of key a CRM table can have (a whole
// number, a float field, a double, decimals of scale 0, 2 and 4 as a text,
// as a Double and as a whole number, a date with its time, a text, a
// char(n) text, a text over a raw column declared of each text kind (7 and
// 6), and a text with a whole number under MultiKeyRetrieve=True), values
// drawn from each class of their columns as key and as fields (at and past
// a column's scale or width, the calendar's first and last day at midnight
// and at other times, the turns of the day's halves, subnormals, limits,
// blanks, trailing blanks, keys of blanks alone, case, non-ASCII, numbers
// the server writes with an exponent, bytes a read could give as their
// hexadecimal text, years of four digits with leading zeros, separators
// after a date), the fields
// mapped with type codes the seed draws, each case under a setting of the
// agent's environment it draws (a locale, a time zone, date and time
// forms), through the agent and the real connector on the demo CRM
// database. A row beside the case's, written with plain SQL (its key near
// the case's, its time with seconds; or, as the case draws it, keyed on
// bytes no text holds, within a day of the calendar's ends under the
// case's zone, on a number a float does not show, or on '', with a row
// beside it that a read of that key could be mistaken for; its raw fields
// holding bytes no text holds), is read first (a read that fails on bytes
// no text holds names them, and the row is not sent back; the start names there
// any form it does not use: then the default form is used, or the case is
// refused and nothing may change) and sent back last. The case's row is
// made by a Create, whose answer finds it again by Retrieve; read by
// RetrieveByContent, by Exist or RetrieveAll (the seed picks one a case,
// to keep the run short) and by the poll, each answering the row made (or
// the stored row the key names) with its key as the column holds it; sent
// back as an Update with its note edited, and as a polled Create as it
// came. A value its type code cannot read back may be refused by the
// Create, with a line naming its attribute, and then nothing is written;
// so may a key of blanks alone. A year of four digits with leading zeros
// (before 1753) and a date with separators after it are refused so.
// After every step every row of the table is compared with plain SQL
// against the model of what the columns hold (agent_trip_model.h): no
// other row changes, and the row holds what the model says. A key's
// identity is tried on every path (agent_trip_keys.h: keys with trailing
// blanks over raw and varying columns of either declared text kind,
// national keys beside others differing in case, accents or trailing
// blanks, Float keys longer than a float or past +-9,999,999.99, Double
// keys longer than a double beside their rounding): every key a read hands
// out names its row's stored key exactly; the key as sent is tried by a
// Retrieve or an Exist and by an Update, and every key drawn by an event,
// each finding the row holding exactly that key (binary: its bytes; a
// varying text: every character; char(n): without trailing blanks; a
// number: its own value) or none, never another row. A whole number
// through a whole-number code over a float or double field that the field
// cannot hold exactly is refused, nothing written. A text-keyed case ends
// with twins (agent_trip_twins.h): rows whose keys a column's comparison
// may take for one another, one of them holding bytes no text holds, each
// value looked for by content, by a pre-processing lookup and by an event
// finding the row whose key it is by the attribute's rule, or none, and a
// Create by the empty key refused, nothing written. The seed and
// the count of cases are printed; ORBISAN_TRIP_SEED and ORBISAN_TRIP_CASES
// repeat a run.
#include <gtest/gtest.h>

#include <locale.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "agent_locale_demo.h"
#include "agent_trip_cases.h"
#include "agent_trip_dress.h"
#include "agent_trip_edges.h"
#include "agent_trip_twin_steps.h"

using agent_test::AgentLocaleDemo;
using agent_test::RunResult;
using agent_test::json_lines;
using agent_test::trip_case;
using agent_test::trip_case_count;
using agent_test::trip_column;
using agent_test::trip_column_named;
using agent_test::trip_columns;
using agent_test::trip_definition;
using agent_test::trip_draw_cases;
using agent_test::trip_event_text;
using agent_test::trip_insert_sql;
using agent_test::trip_key_attr;
using agent_test::trip_key_reads_as;
using agent_test::trip_kind;
using agent_test::trip_literal;
using agent_test::trip_blank_key;
using agent_test::trip_neighbour_no_text;
using agent_test::trip_read_rows;
using agent_test::trip_render;
using agent_test::trip_row;
using agent_test::trip_rows;
using agent_test::trip_schema_sql;
using agent_test::trip_seed;
using agent_test::trip_stored;
using agent_test::trip_type;
using agent_test::trip_types;
using agent_test::trip_date_in;
using agent_test::trip_field_code;
using agent_test::trip_form_named;
using agent_test::trip_form_rule;
using agent_test::trip_forms;
using agent_test::trip_locale_has_day_halves;
using agent_test::trip_locales;
using agent_test::trip_running_locale;
using agent_test::trip_setting;
using nlohmann::json;

namespace {

size_t column_index(const std::string& name) { return agent_test::trip_column_at(name); }

// What a Create stores in a column the request leaves out.
trip_row left_out_row() {
  trip_row row;
  for (const trip_column& c : trip_columns()) {
    if (c.kind == trip_kind::date) row.push_back("1753-01-01 00:00:00");
    else if (c.kind == trip_kind::text || c.kind == trip_kind::padded_text || c.kind == trip_kind::raw)
      row.push_back("NULL");
    else row.push_back(*trip_stored(c, "0"));
  }
  return row;
}

// The row beside a case's key: every column holds a value, so that a read
// of it sent back writes nothing (a whole number where the seed maps a
// decimal with a whole-number code, which reads no fraction).
trip_row beside_row(const trip_type& t, const std::vector<std::string>& keys, const std::string& note,
                    const std::string& time) {
  static const char* const fill[] = {"7",  "0.5", "0.25", "1",   "1.5", "1.25", "",      "2.5",  "nb",
                                     " nc", "rb",  "S-2",  "t6b", "nvb", "ncb",  "3.125", ""};
  static_assert(sizeof fill / sizeof fill[0] == 17, "a value for each column");
  trip_row row;
  for (size_t i = 0; i < trip_columns().size(); ++i) {
    const trip_column& c = trip_columns()[i];
    const bool numbers =
        c.kind == trip_kind::decimal || c.kind == trip_kind::real_float || c.kind == trip_kind::real_double;
    const bool whole = numbers && std::string(trip_field_code(t, c, trip_seed()).code) == "1";
    row.push_back(*trip_stored(c, c.kind == trip_kind::date ? time : whole ? std::to_string(i) : fill[i]));
  }
  row[column_index("note")] = note;
  for (size_t k = 0; k < t.keys.size(); ++k) row[column_index(t.keys[k].column)] = keys[k];
  return row;
}

class AgentSeededTripDemo : public AgentLocaleDemo, public agent_test::trip_twin_run {
 protected:
  AgentSeededTripDemo() : AgentLocaleDemo("C.UTF-8") {}

  void SetUp() override {
    AgentLocaleDemo::SetUp();
    if (HasFatalFailure()) return;
    // A run draws from every locale the CI machines make: one missing
    // fails the run rather than leave its draws out.
    size_t count = 0;
    const char* const* locales = trip_locales(&count);
    for (size_t i = 0; i < count; ++i) {
      locale_t l = newlocale(LC_ALL_MASK, locales[i], static_cast<locale_t>(nullptr));
      ASSERT_NE(l, static_cast<locale_t>(nullptr)) << "the locale " << locales[i] << " is not installed";
      freelocale(l);
    }
    std::string sql;
    for (const trip_type& t : trip_types()) {
      sql += trip_schema_sql(t);
      add_object(std::string(t.crm) + ".bo.json", trip_definition(t, trip_seed()));
      if (!agent_test::trip_twin_type(t)) continue;
      // The twins' search by content and lookup (agent_trip_twins.h).
      const std::string subsequent = agent_test::trip_twin_subsequent(t, trip_seed());
      add_object(std::string(t.crm) + "find.bo.json",
                 agent_test::trip_definition_as(t, trip_seed(), agent_test::trip_find_name(t),
                                                subsequent.empty() ? "" : "SubsequentRetrieve=" + subsequent));
      add_object(std::string(t.crm) + "look.bo.json", agent_test::trip_look_definition(t));
    }
    sql += agent_test::trip_clob_schema_sql();
    add_object("tripcl.bo.json", agent_test::trip_clob_definition());
    db_.sql(sql);
    // Keys hold ':' (a date's time): the event's items are cut at '#'.
    db_.set_property("PollAttributeDelimiter", "#");
  }

  // orbisan-agent under the case's setting: one request, or a poll.
  RunResult run(const trip_case& c, const std::string& args) {
    last_ = RunResult{};
    last_.status = db_.shell(c.setting.exports() + "demo_agent --objects '" + objects_ + "' " + args +
                             " >\"$WORK/agent.out\" 2>\"$WORK/agent.err\"");
    last_.out = db_.read("agent.out");
    last_.err = db_.read("agent.err");
    return last_;
  }

  json request(const trip_case& c, const std::string& verb, const json& values) {
    return request_as(c, c.type->name, verb, values);
  }

  json request_as(const trip_case& c, const std::string& name, const std::string& verb,
                  const json& values) override {
    const json object = {{"name", name}, {"verb", verb}, {"values", values}};
    const std::string file = db_.write("request.json", object.dump());
    run(c, "request '" + file + "'");
    std::vector<json> lines = json_lines(last_.out);
    return lines.empty() ? json::object() : lines.back();
  }

  // A value as the request sends it: a date in the forms the run uses.
  std::string sent_text(const trip_column& col, const std::string& value) const {
    return col.kind == trip_kind::date ? trip_date_in(forms_, value) : value;
  }

  // Compares every row of the type's table with the model, then takes the
  // rows read as the model, so that the next step is judged on its own.
  void expect_rows(const trip_type& t, const std::string& step) override {
    trip_rows read = trip_read_rows(db_, t);
    EXPECT_EQ(trip_render(read), trip_render(model_[&t])) << "the rows of table_" << t.crm << " after " << step
                                                          << " (first the rows read, then the model's)\n"
                                                          << logs();
    model_[&t] = read;
  }

  // The row holding these keys in the model, 0 when none.
  long row_keyed(const trip_type& t, const std::vector<std::string>& keys) {
    for (const auto& [objid, row] : model_[&t]) {
      bool same = true;
      for (size_t k = 0; k < keys.size(); ++k) same = same && row[column_index(t.keys[k].column)] == keys[k];
      if (same) return objid;
    }
    return 0;
  }

  // Each key of `values` (a read's, or a Create's answer, which answers
  // a key as a Retrieve reads it) reads as the row's stored key.
  void expect_keys(const trip_type& t, const json& values, long objid, const std::string& step) {
    if (!model_[&t].count(objid)) return;
    for (const trip_key_attr& k : t.keys) {
      const std::string stored = model_[&t][objid][column_index(k.column)];
      const std::string read = values.value(k.attribute, std::string("(none)"));
      // Under another zone a date reads at the zones' difference from what
      // its column holds: that it finds its row is what the steps after
      // it check.
      if (*zone_ && trip_column_named(k.column).kind == trip_kind::date) continue;
      EXPECT_TRUE(trip_key_reads_as(trip_column_named(k.column), k.code, stored, read, forms_))
          << step << ": key " << k.attribute << " is \"" << read << "\" where its column holds " << stored;
    }
  }

  json keys_of(const trip_type& t, const json& values) {
    json keys = json::object();
    for (const trip_key_attr& k : t.keys) keys[k.attribute] = values.value(k.attribute, std::string());
    return keys;
  }

  // Under another zone a date is written at the zones' difference from
  // the text sent: the row's dates are taken as written (a read gives the
  // text sent back, and a read sent back changes nothing: the steps check
  // both).
  void take_zoned_dates(const trip_type& t, const trip_rows& read, long objid) {
    if (!*zone_ || !read.count(objid) || !model_[&t].count(objid)) return;
    for (size_t i = 0; i < trip_columns().size(); ++i)
      if (trip_columns()[i].kind == trip_kind::date && zoned_date_holds(model_[&t][objid][i], read.at(objid)[i]))
        model_[&t][objid][i] = read.at(objid)[i];
  }

  // Whether a date column written under another zone holds what the model
  // allows: the unknown date as it is, the open-ended date on the last
  // day, any other date within the calendar's ends (the model keeps its
  // own value otherwise, and the rows differ).
  static bool zoned_date_holds(const std::string& model, const std::string& stored) {
    if (model == "1753-01-01 00:00:00") return stored == model;
    if (model == "4712-12-31 00:00:00") return stored.substr(0, 10) == "4712-12-31";
    return stored >= "1753-01-01 00:00:00" && stored <= "4712-12-31 23:59:59";
  }

  // The row near the case's holds empty texts ('', as another program
  // writes them) where the case draws them: in each text column but the note.
  static void empty_texts(const trip_case& c, trip_row* row) {
    if (!c.neighbour_empty) return;
    for (size_t i = 0; i < trip_columns().size(); ++i) {
      const trip_column& col = trip_columns()[i];
      if ((col.kind == trip_kind::text || col.kind == trip_kind::padded_text) && std::string(col.name) != "note" &&
          !c.type->is_key(col))
        (*row)[i] = "";
    }
  }

  // What the twins' steps ask of the run (agent_trip_twin_steps.h).
  RunResult poll_as(const trip_case& c) override { return run(c, "poll"); }
  std::string said() const override { return logs(); }
  std::string run_sql(const std::string& statements) override { return db_.sql(statements); }
  trip_rows& model(const trip_type& t) override { return model_[&t]; }
  long write_row(const trip_case& c, const std::vector<std::string>& keys, const std::string& note,
                 const std::vector<std::pair<const trip_column*, std::string>>& bytes) override;

  void expect_dates_read_as_sent(const trip_case& c, const json& read, long objid);
  void put_beside(const trip_case& c);
  long put_neighbour(const trip_case& c);
  // How the case's first run went: the setting refused (the case stops
  // there), the row near the case's read, or that row's read refused naming
  // bytes no text holds or its key's attribute (it is not sent back).
  enum class started { refused, read, unreadable };
  started start(const trip_case& c, long neighbour, json* read);
  bool names_no_text(const trip_case& c);
  bool refusable_neighbour_key(const trip_case& c, long neighbour);
  static bool names_key_attribute(const trip_case& c, const std::string& log);
  void send_back_neighbour(const trip_case& c, const json& near, long neighbour);
  void expect_form(const trip_case& c, bool date, bool* named);
  long create(const trip_case& c, json* answer);
  bool spoiled_refused(const trip_case& c, const json& values, const json& answer,
                       const std::vector<std::string>& refusable, bool met);
  json read(const trip_case& c, const std::string& verb, const json& values, long objid);
  void update(const trip_case& c, json values, const std::vector<std::pair<size_t, std::string>>& writes,
              long objid, const std::string& step, const std::vector<std::string>& refusable = {});
  void run_case(const trip_case& c);
  void poll_case(const trip_case& c, long objid, long neighbour);
  struct key_event;
  std::vector<key_event> key_events(const trip_case& c, long objid, long neighbour);
  bool expect_key_event(const trip_case& c, const key_event& e, const RunResult& polled, json* delivered);
  std::optional<json> keys_sent(const trip_case& c, long neighbour, long* row, bool* refusable);
  std::string keys_at(const trip_type& t, const std::string& objid);
  void probe_key_sent(const trip_case& c, long neighbour);
  bool row_refusable(const trip_case& c, long row, long neighbour);

  std::map<const trip_type*, trip_rows> model_;
  trip_forms forms_;  // the forms of the case's run, as its start took them
  const char* zone_ = "";  // the case's TZ ("": the server's)
  long next_beside_ = 90000;
  std::string start_err_;  // the log of the case's first run
};

// A date field the Create wrote reads as it was sent (at midnight when it
// was sent without a time), in every zone and form; one stored on the last
// day reads as that day's midnight whatever its time (under a zone ahead
// of the server's, a time early on the last day is stored the day before).
void AgentSeededTripDemo::expect_dates_read_as_sent(const trip_case& c, const json& read, long objid) {
  for (const auto& [col, d] : c.fields) {
    if (col->kind != trip_kind::date || !d.sent) continue;
    std::string sent = d.sent->size() < 19 ? *d.sent + " 00:00:00" : *d.sent;
    const std::string stored = model_[c.type][objid][column_index(col->name)];
    if (sent.substr(0, 10) == "12/31/4712" && stored.substr(0, 10) == "4712-12-31") sent = "12/31/4712 00:00:00";
    EXPECT_EQ(read.value(col->attribute, std::string("(none)")), sent_text(*col, sent))
        << "the Retrieve's " << col->attribute << " of the row made with " << sent_text(*col, *d.sent);
  }
}

// The row beside the key, written with plain SQL before the Create.
void AgentSeededTripDemo::put_beside(const trip_case& c) {
  const trip_type& t = *c.type;
  if (!c.beside || row_keyed(t, *c.beside) != 0) return;
  const long objid = ++next_beside_;
  const trip_row row = beside_row(t, *c.beside, "b" + std::to_string(c.index), "02/03/2001 04:05:06");
  db_.sql(trip_insert_sql(t, objid, row));
  model_[&t][objid] = row;
  expect_rows(t, "the row beside written with SQL");
}

// A row written with plain SQL beside the case's (beside the row near the
// case's: the key a read of that row's key could be mistaken for; a twin),
// its raw fields given holding the bytes given. Returns its objid, or that
// of the row holding the keys already.
long AgentSeededTripDemo::write_row(const trip_case& c, const std::vector<std::string>& keys, const std::string& note,
                                    const std::vector<std::pair<const trip_column*, std::string>>& bytes) {
  const trip_type& t = *c.type;
  if (const long held = row_keyed(t, keys)) return held;
  const long objid = ++next_beside_;
  trip_row row = beside_row(t, keys, note, "02/03/2001 04:05:06");
  for (const auto& [col, b] : bytes) row[column_index(col->name)] = b;
  db_.sql(trip_insert_sql(t, objid, row));
  model_[&t][objid] = row;
  expect_rows(t, "a row written with SQL beside the case's, keyed \"" + keys[0] + "\" (" + note + ")");
  return objid;
}

// A row near the case's, written with plain SQL: its key as the case draws
// it (agent_trip_edges.h) or of the case's kind (a date key the case's at
// the 30th second of its minute, or the next one free), its date field at
// a time with seconds, its raw fields holding the bytes the case draws.
// Returns its objid.
long AgentSeededTripDemo::put_neighbour(const trip_case& c) {
  const trip_type& t = *c.type;
  // The keys of the row, another one at each attempt (where a row holds
  // them already).
  const auto keys_at = [&](int attempt) {
    std::vector<std::string> keys;
    const std::string n = std::to_string(c.index * 100 + attempt);
    for (size_t k = 0; k < t.keys.size(); ++k) {
      const trip_column& col = trip_column_named(t.keys[k].column);
      switch (col.kind) {
        case trip_kind::whole: keys.push_back(std::to_string(1900000000 + c.index * 100 + attempt)); break;
        case trip_kind::real_float: keys.push_back(*trip_stored(col, n + ".75")); break;
        case trip_kind::real_double: keys.push_back(*trip_stored(col, n + ".125")); break;
        case trip_kind::decimal: keys.push_back(*trip_stored(col, "8" + n)); break;
        case trip_kind::date: {
          const std::optional<std::string> own = trip_stored(col, *c.keys[k].sent);
          keys.push_back((own ? own->substr(0, 17) : std::string("2001-02-03 04:05:")) + std::to_string(30 + attempt));
          break;
        }
        default: keys.push_back("n" + n);
      }
    }
    return keys;
  };
  if (c.neighbour_beside) write_row(c, *c.neighbour_beside, "nb" + std::to_string(c.index), {});
  int attempt = 0;
  while (row_keyed(t, keys_at(attempt)) != 0) ++attempt;
  const bool drawn = !c.neighbour_keys.empty() && row_keyed(t, c.neighbour_keys) == 0;
  const long objid = ++next_beside_;
  trip_row row = beside_row(t, drawn ? c.neighbour_keys : keys_at(attempt), "n" + std::to_string(c.index),
                            c.neighbour_time);
  empty_texts(c, &row);
  for (const auto& [col, bytes] : c.neighbour_bytes) row[column_index(col->name)] = bytes;
  db_.sql(trip_insert_sql(t, objid, row));
  model_[&t][objid] = row;
  expect_rows(t, "the row near the case's written with SQL");
  return objid;
}

// Whether the start named the case's date (or time) form as one it does
// not use, checked against what the reference says of the form; the forms
// the run uses follow.
void AgentSeededTripDemo::expect_form(const trip_case& c, bool date, bool* named) {
  const agent_test::trip_form& f = date ? c.setting.date : c.setting.time;
  *named = false;
  if (!*f.text) return;
  *named = agent_test::has_log_line(last_.err, "WARNING", trip_form_named(date, f.text));
  trip_form_rule rule = f.rule;
  // A 12-hour form where the locale the agent runs in writes no marks for
  // the day's halves cannot tell them apart.
  if (!date && std::string(f.text).find("%I") != std::string::npos && !trip_locale_has_day_halves(forms_.locale))
    rule = trip_form_rule::falls_back;
  if (rule == trip_form_rule::used) {
    EXPECT_FALSE(*named) << "the start names the form " << f.text << ", which the reference says is used\n" << logs();
  } else if (rule == trip_form_rule::falls_back) {
    EXPECT_TRUE(*named) << "the start does not name the form " << f.text << ", which cannot be used\n" << logs();
  }
  (date ? forms_.date : forms_.time) = *named ? (date ? "%m/%d/%Y" : "%H:%M:%S") : f.text;
}

// The case's first run: the row near the case's read by its note. The
// start names any form it does not use (the run then uses the default
// one); a start that refuses the setting names it, answers nothing and
// changes nothing: false.
AgentSeededTripDemo::started AgentSeededTripDemo::start(const trip_case& c, long neighbour, json* object) {
  const trip_type& t = *c.type;
  forms_ = trip_forms{};
  // Dates are written in the locale the agent runs in.
  forms_.locale = trip_running_locale(c.setting.locale);
  zone_ = c.setting.tz;
  json answer = request(c, "RetrieveByContent", json{{"Note", "n" + std::to_string(c.index)}});
  start_err_ = last_.err;
  bool date_named = false, time_named = false;
  expect_form(c, true, &date_named);
  expect_form(c, false, &time_named);
  expect_rows(t, "the first run of the case");
  // A read of that row may fail naming bytes it holds that no text holds,
  // or the attribute of a key the case draws for it that no read hands out.
  if (answer.value("status", 0) != 1 &&
      (names_no_text(c) || (refusable_neighbour_key(c, neighbour) && names_key_attribute(c, last_.err)))) {
    expect_rows(t, "the read of the row near the case's, refused");
    return started::unreadable;
  }
  const bool started_up = last_.err.find("init returned 0") != std::string::npos;
  // A key drawn for that row that a read cannot hand out is refused naming
  // its attribute: a read that fails otherwise (its key found no row) lost
  // a readable row.
  if (answer.value("status", 0) != 1 && refusable_neighbour_key(c, neighbour) && started_up) {
    ADD_FAILURE() << "the read of the row near the case's (row " << neighbour << ", key " << t.keys[0].attribute
                  << " = " << c.neighbour_keys[0] << ") by its note fails naming neither the attribute nor bytes no "
                  << "text holds: " << answer.dump() << "\n" << logs();
    return started::unreadable;
  }
  if (answer.value("status", 0) != 1) {
    const std::string date = c.setting.date.text, time = c.setting.time.text;
    const bool named = (!date.empty() && last_.err.find(date) != std::string::npos) ||
                       (!time.empty() && last_.err.find(time) != std::string::npos) ||
                       last_.err.find(c.setting.locale) != std::string::npos ||
                       (*c.setting.tz && last_.err.find(c.setting.tz) != std::string::npos);
    // A setting refused at the start: the agent does not start on it.
    EXPECT_EQ(last_.err.find("init returned 0"), std::string::npos)
        << "the read of the row near the case's by its note answers " << answer.dump() << " on a start that took "
        << "the setting\n" << logs();
    EXPECT_TRUE(named) << "the read of the row near the case's by its note answers " << answer.dump()
                       << " and names no setting it refuses (nor bytes no text holds, with their column and "
                          "table, nor the attribute of a key drawn for that row)\n"
                       << logs();
    return started::refused;
  }
  *object = answer.value("object", json::object());
  const json found = object->value("values", json::object());
  EXPECT_EQ(found.value("ObjId", std::string("(none)")), std::to_string(neighbour))
      << "the read of the row near the case's by its note: " << answer.dump();
  // Bytes no text holds may be handed out in another form, which sent back
  // writes the same bytes: sending the row back checks it.
  bool no_text_key = false;
  for (const auto& [col, bytes] : trip_neighbour_no_text(c)) no_text_key = no_text_key || t.is_key(*col);
  if (!no_text_key) expect_keys(t, found, neighbour, "the read of the row near the case's");
  return started::read;
}

// Whether a failed read names one of the bytes no text holds of the row
// near the case's in hexadecimal, with its column and table, on a line.
bool AgentSeededTripDemo::names_no_text(const trip_case& c) {
  static const char* const digit = "0123456789ABCDEF";
  const std::string table = std::string("table_") + c.type->crm;
  for (const auto& [col, value] : trip_neighbour_no_text(c)) {
    std::string hex;
    for (unsigned char ch : value) hex += std::string{digit[ch >> 4], digit[ch & 15]};
    std::istringstream lines(last_.err);
    for (std::string line; std::getline(lines, line);)
      if (line.find(hex) != std::string::npos && line.find(col->name) != std::string::npos &&
          line.find(table) != std::string::npos)
        return true;
  }
  return false;
}

// Whether the row near the case's holds the key the case draws for it
// (agent_trip_edges.h) that a read may refuse to hand out, or a write to
// take, naming its attribute: '' in a char(n) column, a number a float
// does not show, a time the zone writes as the text of a calendar's end.
bool AgentSeededTripDemo::refusable_neighbour_key(const trip_case& c, long neighbour) {
  const trip_type& t = *c.type;
  if (c.neighbour_keys.empty() || t.keys.size() != 1) return false;
  const trip_kind kind = trip_column_named(t.keys[0].column).kind;
  if (!c.neighbour_refusable && kind != trip_kind::padded_text && kind != trip_kind::real_float &&
      kind != trip_kind::date)
    return false;
  return model_[&t].count(neighbour) && model_[&t][neighbour][column_index(t.keys[0].column)] == c.neighbour_keys[0];
}

bool AgentSeededTripDemo::names_key_attribute(const trip_case& c, const std::string& log) {
  return log.find(std::string("attribute ") + c.type->keys[0].attribute + " ") != std::string::npos;
}

// The Create: a new row holding what the columns keep of the values sent,
// or, when a stored row holds the key the column keeps, that row as it was;
// nothing when a column cannot hold a key, or when it refuses a value its
// type code cannot read back (naming its attribute). Returns the row, 0
// when none.
long AgentSeededTripDemo::create(const trip_case& c, json* answer) {
  const trip_type& t = *c.type;
  json values = json::object();
  trip_row fresh = left_out_row();
  std::vector<std::string> keys;
  bool refused = false;
  std::vector<std::string> refusable;
  for (size_t k = 0; k < t.keys.size(); ++k) {
    const trip_column& col = trip_column_named(t.keys[k].column);
    values[t.keys[k].attribute] = sent_text(col, *c.keys[k].sent);
    std::optional<std::string> stored = trip_stored(col, *c.keys[k].sent);
    refused = refused || !stored;
    if (stored) fresh[column_index(t.keys[k].column)] = *stored, keys.push_back(*stored);
    if (c.keys[k].refusable) refusable.push_back(t.keys[k].attribute);
  }
  for (const auto& [col, d] : c.fields) {
    if (!d.sent) continue;
    values[col->attribute] = agent_test::trip_dressed(forms_, d, sent_text(*col, *d.sent));
    // A value no column holds is refused (spoiled_refused): nothing to keep.
    if (std::optional<std::string> kept = trip_stored(*col, *d.sent)) fresh[column_index(col->name)] = *kept;
    if (d.refusable) refusable.push_back(col->attribute);
  }
  const std::string note = "c" + std::to_string(c.index);
  values["Note"] = note;
  fresh[column_index("note")] = note;
  *answer = request(c, "Create", values);
  if (!refused && spoiled_refused(c, values, *answer, refusable, row_keyed(t, keys) != 0)) return 0;
  if (!refused && !refusable.empty() && answer->value("status", 0) == -1) {
    bool named = false;
    for (const std::string& a : refusable) named = named || logs().find("attribute " + a + " ") != std::string::npos;
    EXPECT_TRUE(named) << "the Create refuses " << values.dump() << " naming none of the attributes its type "
                       << "codes cannot read back\n" << logs();
    expect_rows(t, "the Create refused");
    return 0;
  }
  const long met = refused ? 0 : row_keyed(t, keys);
  EXPECT_EQ(answer->value("status", 0), refused ? -1 : 1) << "the Create of " << values.dump() << "\n" << logs();
  long objid = met;
  if (!refused && met == 0) {
    trip_rows read = trip_read_rows(db_, t);
    std::vector<long> added;
    for (const auto& [id, row] : read)
      if (!model_[&t].count(id)) added.push_back(id);
    objid = added.size() == 1 ? added[0] : 0;
    model_[&t][objid] = fresh;
    take_zoned_dates(t, read, objid);
  }
  expect_rows(t, "the Create");
  // A row made answers its keys as a Retrieve reads them; a row met may
  // answer them as sent (the Retrieve by the answer finds it either way).
  const json answered = (*answer)["object"].value("values", json::object());
  if (objid != 0 && answer->value("status", 0) == 1 && (met == 0 || keys_of(t, answered) != keys_of(t, values)))
    expect_keys(t, answered, objid, "the Create's answer");
  return objid;
}

// A Create sending a text no reader takes whole (a day half with dots, a
// lone letter, text or separators after a value) or a date no column holds
// (a year with leading zeros, before 1753) is refused, with a line naming
// the attribute and the text, and writes nothing: true when the case sends
// one. A value its type code cannot read back may be the one named. A
// Create whose key meets a stored row may answer 1, writing nothing.
bool AgentSeededTripDemo::spoiled_refused(const trip_case& c, const json& values, const json& answer,
                                          const std::vector<std::string>& refusable, bool met) {
  std::vector<std::string> named;
  for (const auto& [col, d] : c.fields)
    if (d.spoiled)
      named.push_back("attribute " + std::string(col->attribute) + " of " + c.type->name + ": the value \"" +
                      values.value(col->attribute, std::string()) + "\"");
  if (named.empty()) return false;
  // A Create whose key meets a stored row writes none of the fields sent
  // and answers 1 all the same (reference.md, "Creates").
  if (met && answer.value("status", 0) == 1) {
    expect_rows(*c.type, "the Create meeting a stored row, with a value no write takes");
    return true;
  }
  for (const std::string& a : refusable) named.push_back("attribute " + a + " ");
  EXPECT_EQ(answer.value("status", 0), -1) << "the Create of " << values.dump() << "\n" << logs();
  bool found = false;
  for (const std::string& n : named) found = found || logs().find(n) != std::string::npos;
  EXPECT_TRUE(found) << "the Create refuses " << values.dump() << " naming none of " << named.front() << "...\n"
                     << logs();
  expect_rows(*c.type, "the Create of a text no reader takes whole");
  return true;
}

// A read: it answers the row, its keys as the columns hold them, and
// changes no row.
json AgentSeededTripDemo::read(const trip_case& c, const std::string& verb, const json& values, long objid) {
  const trip_type& t = *c.type;
  const std::string step = "the " + verb + " by " + values.dump();
  json answer = request(c, verb, values);
  EXPECT_EQ(answer.value("status", 0), 1) << step << "\n" << logs();
  json object = answer.value("object", json::object());
  const json found = object.value("values", json::object());
  EXPECT_EQ(found.value("ObjId", std::string("(none)")), std::to_string(objid)) << step << ": " << answer.dump();
  expect_keys(t, found, objid, step);
  expect_rows(t, step);
  return object;
}

// An Update: the row takes the writes, the note among them, and no other
// row changes; or, sending a value of the `refusable` attributes (which
// their type codes cannot read back), it is refused naming one of them,
// nothing written.
void AgentSeededTripDemo::update(const trip_case& c, json values,
                                 const std::vector<std::pair<size_t, std::string>>& writes, long objid,
                                 const std::string& step, const std::vector<std::string>& refusable) {
  const trip_type& t = *c.type;
  json answer = request(c, "Update", values);
  if (!refusable.empty() && answer.value("status", 0) == -1) {
    bool named = false;
    for (const std::string& a : refusable) named = named || logs().find("attribute " + a + " ") != std::string::npos;
    EXPECT_TRUE(named) << step << " is refused naming none of the attributes its type codes cannot read back: "
                       << values.dump() << "\n" << logs();
    expect_rows(t, step + ", refused: " + values.dump());
    return;
  }
  EXPECT_EQ(answer.value("status", 0), 1) << step << ": " << values.dump() << "\n" << logs();
  if (model_[&t].count(objid))
    for (const auto& [i, v] : writes) model_[&t][objid][i] = v;
  take_zoned_dates(t, trip_read_rows(db_, t), objid);
  expect_rows(t, step + ": " + values.dump());
}

void AgentSeededTripDemo::run_case(const trip_case& c) {
  const trip_type& t = *c.type;
  put_beside(c);
  const long neighbour = put_neighbour(c);
  json near;
  const started first = start(c, neighbour, &near);
  if (first == started::refused) return;
  json made;
  const long objid = create(c, &made);
  if (objid != 0 && made.value("status", 0) == 1) {
    const json made_values = made["object"].value("values", json::object());
    std::vector<json> objects = {made["object"]};
    objects.push_back(read(c, "Retrieve", keys_of(t, made_values), objid));
    const json retrieved = objects.back().value("values", json::object());
    // A key of blanks alone may be answered as sent or as '' reads: each
    // finds the row (the Retrieve by the answer checks it).
    bool blank_key = false;
    for (size_t k = 0; k < t.keys.size(); ++k)
      blank_key = blank_key || trip_blank_key(trip_column_named(t.keys[k].column), *c.keys[k].sent);
    if (model_[&t].count(objid) && model_[&t][objid][column_index("note")] == "c" + std::to_string(c.index)) {
      expect_dates_read_as_sent(c, retrieved, objid);
      if (!blank_key) {
        // A decimal key answered in other digits of its number finds its
        // row as well (a Double over a column of 25 fraction digits).
        json expected = keys_of(t, retrieved);
        for (const trip_key_attr& k : t.keys)
          if (trip_column_named(k.column).kind == trip_kind::decimal &&
              agent_test::trip_same_decimal(made_values.value(k.attribute, std::string()),
                                            expected.value(k.attribute, std::string())))
            expected[k.attribute] = made_values.value(k.attribute, std::string());
        EXPECT_EQ(keys_of(t, made_values), expected)
            << "a Create answers the keys of the row it made as a Retrieve reads them";
      }
    }
    const std::string note = model_[&t].count(objid) ? model_[&t][objid][column_index("note")] : "";
    objects.push_back(read(c, "RetrieveByContent", json{{"Note", note}}, objid));
    objects.push_back(read(c, c.key_read, keys_of(t, retrieved), objid));

    // One of them sent back with its note edited: the Create's answer
    // writes its fields again (as the columns keep them), a read's none.
    json values = objects[static_cast<size_t>(c.update_from)].value("values", json::object());
    const std::string edited = "u" + std::to_string(c.index);
    values["Note"] = edited;
    std::vector<std::pair<size_t, std::string>> writes = {{column_index("note"), edited}};
    // The Create's answer sends its fields again: one its type code cannot
    // read back may be refused now (the Create met a stored row and wrote
    // none of them).
    std::vector<std::string> refusable;
    if (c.update_from == 0)
      for (const auto& [col, d] : c.fields)
        if (d.sent) {
          writes.emplace_back(column_index(col->name), *trip_stored(*col, *d.sent));
          if (d.refusable) refusable.push_back(col->attribute);
        }
    // A whole number through a whole-number code over a float or double
    // field: written as sent where the field holds it exactly, else refused
    // naming the attribute, nothing written (the model holds no value a
    // row could hold then).
    if (c.whole_write) {
      const auto& [col, d] = *c.whole_write;
      values[col->attribute] = *d.sent;
      const std::optional<std::string> held = agent_test::trip_whole_into_real(*col, *d.sent);
      writes.emplace_back(column_index(col->name),
                          held ? *held : "(refused: " + *d.sent + " is past the field's exact range)");
      refusable.push_back(col->attribute);
    }
    update(c, values, writes, objid, "the Update of the object read, its note edited", refusable);
  }
  poll_case(c, objid != 0 && made.value("status", 0) == 1 ? objid : 0, neighbour);
  probe_key_sent(c, neighbour);
  if (first == started::read) send_back_neighbour(c, near, neighbour);
  agent_test::trip_try_twins(*this, c, trip_seed());
}

// The row near the case's, read at the start, sent back now that the
// case's row is there: its key finds it, not the case's row nor the row
// beside it. A key the case draws for that row that a read may refuse to
// hand out (refusable_neighbour_key) may be refused where the read or the
// refusal says so on a line naming the attribute; nothing is written then.
void AgentSeededTripDemo::send_back_neighbour(const trip_case& c, const json& near, long neighbour) {
  const trip_type& t = *c.type;
  json values = near.value("values", json::object());
  const std::string edited = "m" + std::to_string(c.index);
  values["Note"] = edited;
  const std::string step = "the row near the case's read at the start sent back, its note edited";
  if (!refusable_neighbour_key(c, neighbour)) {
    update(c, values, {{column_index("note"), edited}}, neighbour, step);
    return;
  }
  json answer = request(c, "Update", values);
  if (answer.value("status", 0) == 1) {
    model_[&t][neighbour][column_index("note")] = edited;
  } else {
    EXPECT_TRUE(names_key_attribute(c, start_err_) || names_key_attribute(c, logs()))
        << step << ": refused, and neither the read nor the refusal names the attribute " << t.keys[0].attribute
        << "\nthe read:\n" << start_err_ << "\n" << logs();
  }
  expect_rows(t, step + ": " + values.dump());
}

// An event the poll is given: the texts of the keys its name holds, the
// row holding exactly that key (0: none), and whether a read may refuse to
// hand that row out, naming the attribute (then nothing is delivered).
struct AgentSeededTripDemo::key_event {
  std::string id;    // its event_id
  std::string what;  // which key it is
  std::vector<std::string> texts;
  long row = 0;
  bool refusable = false;
  const char* verb = "'Update'";
};

bool AgentSeededTripDemo::row_refusable(const trip_case& c, long row, long neighbour) {
  return row != 0 && row == neighbour &&
         (refusable_neighbour_key(c, neighbour) || !agent_test::trip_neighbour_no_text(c).empty());
}

// The keys as the case sends them (its Create did), the row holding
// exactly those keys (0: none) and whether a request by them may be
// refused: nothing where a date key is written under another zone.
std::optional<json> AgentSeededTripDemo::keys_sent(const trip_case& c, long neighbour, long* row, bool* refusable) {
  const trip_type& t = *c.type;
  json keys = json::object();
  std::vector<std::string> identity;
  *refusable = false;
  for (size_t k = 0; k < t.keys.size(); ++k) {
    const trip_column& col = trip_column_named(t.keys[k].column);
    if (!c.keys[k].sent || (*zone_ && col.kind == trip_kind::date)) return std::nullopt;
    keys[t.keys[k].attribute] = sent_text(col, *c.keys[k].sent);
    if (std::optional<std::string> id = agent_test::trip_key_identity(col, *c.keys[k].sent)) identity.push_back(*id);
    *refusable = *refusable || c.keys[k].refusable;
  }
  *row = identity.size() == t.keys.size() ? row_keyed(t, identity) : 0;
  *refusable = *refusable || row_refusable(c, *row, neighbour);
  return keys;
}

// The row's keys in the model, for a failure's line.
std::string AgentSeededTripDemo::keys_at(const trip_type& t, const std::string& objid) {
  std::string out = "row " + objid;
  const long id = std::atol(objid.c_str());
  if (!model_[&t].count(id)) return out + " (no row of the model)";
  for (const trip_key_attr& k : t.keys)
    out += std::string(" ") + k.attribute + "=\"" + model_[&t][id][column_index(k.column)] + "\"";
  return out;
}

// The events of a case's poll: its row's own (by its keys as the CRM writes
// them, when it has a row), and one by each other key it draws: as sent,
// the row near the case's, the rows beside. A key an event's item cannot
// hold is left out: a char(n) key held as '' (an item cannot tell it from
// none), bytes no text holds, a date under another zone.
std::vector<AgentSeededTripDemo::key_event> AgentSeededTripDemo::key_events(const trip_case& c, long objid,
                                                                             long neighbour) {
  const trip_type& t = *c.type;
  std::vector<key_event> out;
  // A stored date is written in the run's forms as the case's own key is;
  // another row's time may hold seconds or a year a form does not write:
  // its event is given in the default forms alone.
  const bool default_forms = forms_.date == trip_forms{}.date && forms_.time == trip_forms{}.time;
  const auto stored_texts = [&](long row, std::vector<std::string>* texts) {
    if (row == 0 || !model_[&t].count(row)) return false;
    for (const trip_key_attr& k : t.keys) {
      const trip_column& col = trip_column_named(k.column);
      const std::string& v = model_[&t][row][column_index(k.column)];
      const bool own = row == objid;
      if ((col.kind == trip_kind::padded_text && v.empty()) ||
          (col.kind == trip_kind::date && (*zone_ || (!own && !default_forms))) || !agent_test::trip_is_text(v))
        return false;
      texts->push_back(trip_event_text(col, v, forms_));
    }
    return true;
  };
  // A Float key's text names the float it is at its own digits, whose row
  // holds the float's shortest text: a row read as that float while its
  // column holds a longer number is not the row its text names.
  const trip_column& first_key = trip_column_named(t.keys[0].column);
  const auto named_row = [&](const std::vector<std::string>& texts, long row) {
    if (t.keys.size() != 1 || first_key.kind != trip_kind::real_float) return row;
    const std::optional<std::string> id = agent_test::trip_key_identity(first_key, texts[0]);
    return id ? row_keyed(t, {*id}) : 0L;
  };
  const auto add = [&](const std::string& what, const std::vector<std::string>& texts, long row, bool refusable) {
    for (const key_event& e : out)
      if (e.texts == texts) return;
    key_event e;
    e.id = std::to_string(1000 + c.index * 10 + static_cast<int>(out.size()));
    e.what = what;
    e.texts = texts;
    e.row = named_row(texts, row);
    e.refusable = refusable;
    out.push_back(e);
  };
  std::vector<std::string> texts;
  if (stored_texts(objid, &texts)) {
    add("the case's row", texts, objid, false);
    out.back().id = std::to_string(c.index + 1);
    out.back().verb = c.event_create ? "'Create'" : "'Update'";
  }
  long row = 0;
  bool refusable = false;
  if (const std::optional<json> keys = keys_sent(c, neighbour, &row, &refusable)) {
    texts.clear();
    bool blank = false;
    for (size_t k = 0; k < t.keys.size(); ++k) {
      texts.push_back(keys->value(t.keys[k].attribute, std::string()));
      blank = blank || agent_test::trip_blank_key(trip_column_named(t.keys[k].column), texts.back());
    }
    if (!blank) add("the case's key as sent", texts, row, refusable);
  }
  texts.clear();
  // That row's read fails naming bytes no text holds where it holds some.
  if (stored_texts(neighbour, &texts))
    add("the key of the row near the case's", texts, neighbour,
        refusable_neighbour_key(c, neighbour) || !agent_test::trip_neighbour_no_text(c).empty());
  texts.clear();
  if (c.beside && stored_texts(row_keyed(t, *c.beside), &texts))
    add("the key of the row beside the case's", texts, row_keyed(t, *c.beside), false);
  texts.clear();
  // The row beside the row near the case's is found by its own key, even
  // where the row near the case's (a twin the server's comparison answers
  // with it) holds bytes no text holds.
  if (c.neighbour_beside && stored_texts(row_keyed(t, *c.neighbour_beside), &texts))
    add("the key of the row beside the row near the case's", texts, row_keyed(t, *c.neighbour_beside), false);
  return out;
}

// An event of the poll: delivered, it is the row holding exactly its key,
// archived Success; else no row holds that key (or a read may refuse to
// hand it out, naming the attribute), and it is not archived Success.
// Returns whether it was delivered.
bool AgentSeededTripDemo::expect_key_event(const trip_case& c, const key_event& e, const RunResult& polled,
                                           json* delivered) {
  const std::string event = "Orbisan_" + e.id;
  std::string keys;
  for (size_t k = 0; k < e.texts.size(); ++k) keys += std::string(k ? " " : "") + c.type->keys[k].attribute + "=\"" + e.texts[k] + "\"";
  const std::string step = "the poll of event " + event + " by " + e.what + ", " + keys + " (" +
                           (e.row ? keys_at(*c.type, std::to_string(e.row)) + " holds it" : "no row holds it") + ")";
  for (const json& o : json_lines(polled.out))
    if (o["values"].value("ObjectEventId", "") == event) *delivered = o;
  const std::string archived = db_.sql("select event_status from table_orbisan_archive where event_id = " + e.id + ";");
  if (delivered->is_null()) {
    EXPECT_NE(archived, "Success\n") << step << " delivered nothing, and is archived Success\n" << polled.err;
    EXPECT_TRUE(e.row == 0 || e.refusable) << step << " delivered nothing, archived " << archived << polled.err;
    return false;
  }
  EXPECT_EQ(archived, "Success\n") << step << "\n" << polled.err;
  const json values = delivered->value("values", json::object());
  const std::string got = values.value("ObjId", std::string("(none)"));
  if (e.row == 0) {
    ADD_FAILURE() << step << " delivered " << keys_at(*c.type, got) << ": " << values.dump();
    return true;
  }
  EXPECT_EQ(got, std::to_string(e.row)) << step << " delivered " << keys_at(*c.type, got) << ": " << values.dump();
  expect_keys(*c.type, values, e.row, step);
  return true;
}

// The case's poll: its row's event (the delivered object answers its row
// with its keys, and sent back, an Update with its note edited, a Create
// as it came, changes that row's note alone, or nothing), and an event by
// each other key the case draws, each finding the row holding exactly its
// key or none.
void AgentSeededTripDemo::poll_case(const trip_case& c, long objid, long neighbour) {
  const std::vector<key_event> events = key_events(c, objid, neighbour);
  if (events.empty()) return;
  std::string sql;
  for (const key_event& e : events) sql += agent_test::trip_event_sql(*c.type, e.id, e.verb, e.texts);
  db_.sql(sql);
  const RunResult polled = run(c, "poll");
  json own;
  for (const key_event& e : events) {
    json delivered;
    if (expect_key_event(c, e, polled, &delivered) && e.id == std::to_string(c.index + 1)) own = delivered;
  }
  expect_rows(*c.type, "the poll");
  if (own.is_null()) return;
  json values = own.value("values", json::object());
  if (c.event_create) {
    json answer = request(c, "Create", values);
    EXPECT_EQ(answer.value("status", 0), 1) << "the polled Create sent back as it came\n" << logs();
    expect_rows(*c.type, "the polled Create sent back as it came: " + values.dump());
    return;
  }
  const std::string edited = "p" + std::to_string(c.index);
  values["Note"] = edited;
  update(c, values, {{column_index("note"), edited}}, objid, "the polled object sent back, its note edited");
}

// Requests by the case's key as sent, after its Create: a read (Retrieve
// or Exist) answers the row holding exactly that key, or none; an Update
// by it, its note edited, edits that row alone, or none. Where the key may
// be refused, or a read of its row may refuse to hand it out, a request
// may find nothing; none finds another row.
void AgentSeededTripDemo::probe_key_sent(const trip_case& c, long neighbour) {
  const trip_type& t = *c.type;
  long row = 0;
  bool refusable = false;
  const std::optional<json> keys = keys_sent(c, neighbour, &row, &refusable);
  if (!keys) return;
  const std::string holds = row ? keys_at(t, std::to_string(row)) + " holds it" : "no row holds it";
  const std::string step = std::string("the ") + c.probe_read + " by the key as sent " + keys->dump() + " (" + holds + ")";
  json answer = request(c, c.probe_read, *keys);
  if (answer.value("status", 0) == 1) {
    const std::string got = answer["object"]["values"].value("ObjId", std::string("(none)"));
    EXPECT_EQ(got, row ? std::to_string(row) : "(no row)") << step << " answers " << keys_at(t, got) << "\n" << logs();
  } else {
    EXPECT_TRUE(row == 0 || refusable) << step << " finds nothing: " << answer.dump() << "\n" << logs();
  }
  expect_rows(t, step);
  json values = *keys;
  const std::string edited = "k" + std::to_string(c.index);
  values["Note"] = edited;
  const std::string update_step = "the Update by the key as sent " + values.dump() + " (" + holds + ")";
  answer = request(c, "Update", values);
  const size_t note = column_index("note");
  bool edits_row = false;
  for (const auto& [id, r] : trip_read_rows(db_, t)) {
    if (r[note] != edited) continue;
    edits_row = edits_row || id == row;
    if (id != row) ADD_FAILURE() << update_step << " edits " << keys_at(t, std::to_string(id)) << "\n" << logs();
  }
  if (answer.value("status", 0) == 1) {
    EXPECT_TRUE(edits_row || row == 0) << update_step << " answers 1 and edits nothing\n" << logs();
    if (row != 0) model_[&t][row][note] = edited;
  } else {
    EXPECT_TRUE(row == 0 || refusable) << update_step << " finds nothing: " << answer.dump() << "\n" << logs();
  }
  expect_rows(t, update_step);
}

// A seeded run of cases, the types in turn; the seed is printed, and every
// failure names it with its case.
TEST_F(AgentSeededTripDemo, EveryKindOfKeyAndFieldKeepsItsRowThroughEveryVerbAndThePoll) {
  const unsigned long seed = trip_seed();
  const int count = trip_case_count();
  std::cout << "Round trip: ORBISAN_TRIP_SEED=" << seed << " ORBISAN_TRIP_CASES=" << count << std::endl;
  RecordProperty("trip_seed", std::to_string(seed));
  SCOPED_TRACE("ORBISAN_TRIP_SEED=" + std::to_string(seed) + " ORBISAN_TRIP_CASES=" + std::to_string(count));
  for (const trip_case& c : trip_draw_cases(seed, count)) {
    SCOPED_TRACE(c.describe());
    run_case(c);
  }
}

}  // namespace
