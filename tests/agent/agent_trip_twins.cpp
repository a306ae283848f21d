// The round trip's twins (see agent_trip_twins.h).
#include "agent_trip_twins.h"

#include <algorithm>

#include "agent_trip_cases.h"
#include "agent_trip_edges.h"
#include "agent_trip_roll.h"

namespace agent_test {

namespace {

using twin_pair = std::pair<std::string, std::string>;

std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// Keys that differ in case or accents alone, which any text column holds.
std::vector<twin_pair> letter_pairs(const std::string& w) {
  return {{w, upper(w)}, {upper(w), w}, {"e" + w, "é" + w}, {"é" + w, "e" + w}};
}

// Those a national comparison takes for one another besides: a dotless i,
// ß beside s, a full-width letter.
std::vector<twin_pair> national_pairs(const std::string& w) {
  return {{"i" + w, "ı" + w}, {"ı" + w, "i" + w}, {"ß" + w, "s" + w}, {"Ａ" + w, "A" + w}};
}

// Keys that differ in trailing blanks alone, and blanks alone beside ''
// or beside more blanks: two keys in a varying or a raw column.
std::vector<twin_pair> blank_pairs(const std::string& w) {
  return {{w, w + " "}, {w + " ", w}, {"", " "}, {" ", ""}, {" ", "   "}};
}

// The keys the case's other rows hold (its own, the row beside it, the
// stored row beside and the one beside that): twins are other rows, so a
// pair holding one of them is not drawn (blanks alone can be both).
std::vector<std::string> keys_taken(const trip_case& c) {
  std::vector<std::string> taken = c.neighbour_keys;
  if (c.neighbour_beside) taken.insert(taken.end(), c.neighbour_beside->begin(), c.neighbour_beside->end());
  for (const trip_draw& d : c.keys)
    for (const std::optional<std::string>& v : {d.sent, d.beside})
      if (v) taken.push_back(*v);
  return taken;
}

std::vector<twin_pair> pairs_for(const trip_case& c, const trip_column& key, const std::string& w) {
  std::vector<twin_pair> out = letter_pairs(w);
  if (trip_national(key)) {
    const std::vector<twin_pair> more = national_pairs(w);
    out.insert(out.end(), more.begin(), more.end());
  }
  if (key.kind != trip_kind::padded_text) {
    const std::vector<std::string> taken = keys_taken(c);
    const auto held = [&](const std::string& k) { return std::find(taken.begin(), taken.end(), k) != taken.end(); };
    for (const twin_pair& p : blank_pairs(w))
      if (!held(p.first) && !held(p.second)) out.push_back(p);
  }
  return out;
}

// What a search may look for: every key but the empty text (which holds no
// value to look for), each with trailing blanks where the column keeps none
// (the same key there).
std::vector<std::string> sought_for(const trip_column& key, const std::vector<std::string>& keys, trip_engine& rng) {
  std::vector<std::string> out;
  for (const std::string& k : keys) {
    if (k.empty()) continue;
    const bool blank_padded = key.kind == trip_kind::padded_text && k.find_first_not_of(' ') != std::string::npos;
    out.push_back(blank_padded && trip_roll(rng, 1) == 0 ? k + "  " : k);
  }
  return out;
}

// One twin holds bytes no text holds in a raw field that is not the key,
// where another twin is looked for: its read must not stop that one's.
void draw_unreadable(trip_twins& w, const trip_column& key, trip_engine& rng) {
  if (w.stored.size() < 2 || trip_roll(rng, 2) == 0) return;
  w.bytes_column = &trip_column_named(std::string(key.name) == "r6" ? "rw" : "r6");
  w.bytes = trip_no_text(rng);
  w.unreadable = static_cast<size_t>(trip_roll(rng, static_cast<int>(w.stored.size()) - 1));
  w.klass += ", \"" + w.stored[w.unreadable] + "\" holding bytes no text holds in " + w.bytes_column->name;
}

std::string quoted(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "\"" : " \"") + t + "\"";
  return out;
}

}  // namespace

bool trip_twin_type(const trip_type& t) {
  if (t.keys.size() != 1) return false;
  const trip_kind kind = trip_column_named(t.keys[0].column).kind;
  return kind == trip_kind::text || kind == trip_kind::padded_text || kind == trip_kind::raw;
}

void trip_draw_twins(trip_case& c, unsigned long seed) {
  if (!trip_twin_type(*c.type)) return;
  std::seed_seq seq{seed, static_cast<unsigned long>(c.index), 0x7477696eUL};
  trip_engine rng(seq);
  const trip_column& key = trip_column_named(c.type->keys[0].column);
  trip_twins twins;
  // A column that compares every character or byte (no national text) has
  // twins in one case in three, to keep the run short; every case tries
  // the empty key.
  if (!trip_national(key) && trip_roll(rng, 2) != 0) {
    c.twins = twins;
    return;
  }
  // Two letters and the case's number: no other draw keys a row so.
  std::string w;
  for (int i = 0; i < 2; ++i) w += static_cast<char>('a' + trip_roll(rng, 25));
  w += std::to_string(c.index) + "t";
  const twin_pair pair = trip_pick(rng, pairs_for(c, key, w));
  twins.stored = {pair.first, pair.second};
  // A third key: the first with a trailing blank, where that is a key of
  // its own.
  if (key.kind != trip_kind::padded_text && !pair.first.empty() && pair.first.back() != ' ' &&
      pair.second != pair.first + " " && trip_roll(rng, 1) == 0)
    twins.stored.push_back(pair.first + " ");
  twins.sought = sought_for(key, twins.stored, rng);
  twins.klass = "twins keyed " + quoted(twins.stored);
  // A twin no row holds: looked for, never written (its twins are).
  if (trip_roll(rng, 2) == 0 && !twins.stored.front().empty()) {
    twins.klass += ", \"" + twins.stored.front() + "\" looked for but not written";
    twins.stored.erase(twins.stored.begin());
  }
  // Two values looked for, to keep the run short.
  std::shuffle(twins.sought.begin(), twins.sought.end(), rng);
  if (twins.sought.size() > 2) twins.sought.resize(2);
  draw_unreadable(twins, key, rng);
  twins.lookup_updates = trip_roll(rng, 1) == 1;
  c.twins = twins;
}

const char* trip_twin_subsequent(const trip_type& t, unsigned long seed) {
  std::seed_seq seq{seed, static_cast<unsigned long>(t.type_id), 0x737562UL};
  trip_engine rng(seq);
  static const std::vector<const char*> texts = {"True", "False", ""};
  return trip_pick(rng, texts);
}

std::string trip_find_name(const trip_type& t) { return std::string(t.name) + "Find"; }
std::string trip_look_name(const trip_type& t) { return std::string(t.name) + "Look"; }

std::string trip_look_definition(const trip_type& t) {
  const std::string crm = t.crm, column = t.keys[0].column;
  return R"({"name": ")" + trip_look_name(t) + R"(", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "PP=)" + crm + ":objid:K:" + column + "|" + crm +
         R"(:objid::1"},
   {"name": "K", "type": "String", "appText": ")" + crm + ":" + column + R"("},
   {"name": "Note", "type": "String", "appText": ")" + crm + R"(:note"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]}
)";
}

std::string trip_clob_schema_sql() {
  return "insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, \"sql\") values(4790, 2, "
         "'tripcl', 'Round trip rows keyed on a clob', 'Trip', null);\n"
         "insert into adp_tbl_oid(type_id, obj_num) values(4790, 100);\n"
         "insert into adp_sch_info values(4790, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);\n"
         "insert into adp_sch_info values(4790, 'cl', 516, 8, 64000, -1, -1, 1, -1, 1, null, null);\n"
         "insert into adp_sch_info values(4790, 'note', 516, 7, 20, -1, -1, 1, -1, 2, null, null);\n"
         "create table table_tripcl(objid number not null, cl clob null, note varchar(20) null);\n"
         "create unique index idx_tripcl_objid on table_tripcl(objid);\n";
}

std::string trip_clob_definition() {
  return R"({"name": ")" + std::string(kTripClobType) + R"(", "appText": "",
 "verbs": {"Create": "", "Retrieve": ""},
 "attributes": [
   {"name": "K", "type": "String", "flags": ["key"], "appText": "tripcl:cl"},
   {"name": "Note", "type": "String", "appText": "tripcl:note"},
   {"name": "ObjId", "type": "String", "appText": "tripcl:objid::1"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]}
)";
}

}  // namespace agent_test
