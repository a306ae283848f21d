// The round trip's cases drawn from a seed (see agent_trip_cases.h).
#include "agent_trip_cases.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "agent_trip_dress.h"
#include "agent_trip_edges.h"
#include "agent_trip_keys.h"

namespace agent_test {

namespace {

// Each type once in a run of the default count: the run stays within two
// or three minutes under the sanitizers.
constexpr int kDefaultCount = 18;
// The suites' runs take one fixed seed, so that they fail only where the
// code changed; other seeds are drawn on request.
constexpr unsigned long kDefaultSeed = 28374;

std::string shown(const std::optional<std::string>& v) {
  if (!v) return "left out";
  std::string out = "\"";
  for (char ch : *v) out += ch == '\t' ? std::string("\\t") : std::string(1, ch);
  return out + "\"";
}

std::string one(const std::string& name, const trip_draw& d) {
  std::string s = name + "=" + shown(d.sent);
  if (d.sent) s += " (" + d.klass + (d.refusable ? ", may be refused" : "") + ")";
  return s;
}

// The pair's row beside shares one of its keys: the text with the other
// whole number, or the whole number with another text.
std::optional<std::vector<std::string>> pair_beside(const trip_type& t, const trip_case& c, std::mt19937_64& rng) {
  const std::optional<std::string> a = trip_stored(trip_column_named(t.keys[0].column), *c.keys[0].sent);
  const std::optional<std::string> b = trip_stored(trip_column_named(t.keys[1].column), *c.keys[1].sent);
  if (!a || !b || std::uniform_int_distribution<int>(0, 3)(rng) == 0) return std::nullopt;
  const long other = std::stol(*b) == 2147483647 ? std::stol(*b) - 1 : std::stol(*b) + 1;
  if (std::uniform_int_distribution<int>(0, 1)(rng)) return std::vector<std::string>{*a, std::to_string(other)};
  // Half the text, cut between two characters, never within one.
  size_t half = a->size() / 2;
  while (half > 0 && (static_cast<unsigned char>((*a)[half]) & 0xC0) == 0x80) --half;
  const std::string text = c.keys[0].beside ? *c.keys[0].beside : "x" + a->substr(0, half);
  std::optional<std::string> other_text = trip_stored(trip_column_named(t.keys[0].column), text);
  if (!other_text || *other_text == *a) return std::nullopt;
  return std::vector<std::string>{*other_text, *b};
}

// A float's or a double's row beside holds the number a read in fewer
// digits would name: none when those digits name the key's own number.
std::optional<std::vector<std::string>> single_beside(const trip_type& t, const trip_case& c) {
  if (!c.keys[0].beside) return std::nullopt;
  const trip_column& col = trip_column_named(t.keys[0].column);
  std::optional<std::string> stored = trip_stored(col, *c.keys[0].beside);
  if (!stored) return std::nullopt;
  // A float field's key beside the float's own number keeps that row: the
  // key names its own number, not the float's.
  const bool number = col.kind == trip_kind::real_float || col.kind == trip_kind::real_double;
  if (number && trip_key_identity(col, *c.keys[0].beside) == trip_key_identity(col, *c.keys[0].sent))
    return std::nullopt;
  return std::vector<std::string>{*stored};
}

void minute(trip_draw& d) {
  if (d.sent) d.sent = trip_whole_minute(*d.sent);
  if (d.beside) d.beside = trip_whole_minute(*d.beside);
}

// A stored time with its seconds, at or beside the turns of the day.
std::string neighbour_time(std::mt19937_64& rng) {
  const char* const times[] = {"00:00:00", "00:00:30", "12:00:00", "12:00:30", "23:59:59", "10:11:12", "18:30:45"};
  auto n = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  char day[16];
  std::snprintf(day, sizeof day, "%02d/%02d/%04d", n(1, 12), n(1, 28), n(1930, 2029));
  return std::string(day) + " " + times[n(0, 6)];
}

// The raw fields' values come from an engine of their own, so that the
// other values a seed draws stay what they were before raw columns came.
std::mt19937_64 raw_field_engine(unsigned long seed, int index) {
  std::seed_seq seq{seed, static_cast<unsigned long>(index), 0x7261775UL};
  return std::mt19937_64(seq);
}

// So do the fields of the columns that came after them (a varchar declared
// kind 6, the national texts, the decimal of scale 25).
std::mt19937_64 later_field_engine(unsigned long seed, int index) {
  std::seed_seq seq{seed, static_cast<unsigned long>(index), 0x6c61746572UL};
  return std::mt19937_64(seq);
}

bool later_column(const trip_column& c) {
  const std::string name = c.name;
  return name == "t6" || name == "nv" || name == "nc" || name == "dl";
}

// Under a zone other than the server's, the case's dates (its date key or
// its date field) and the date of the row near it are drawn on the
// calendar's first and last days: those the zone's difference may carry
// past the calendar's ends.
void zone_ends(trip_case& c, std::mt19937_64& rng) {
  const std::string zone = c.setting.tz;
  if (zone.empty() || zone == "UTC") return;
  for (size_t k = 0; k < c.type->keys.size(); ++k)
    if (trip_column_named(c.type->keys[k].column).kind == trip_kind::date) c.keys[k] = trip_draw_zone_end(rng);
  for (auto& [col, d] : c.fields)
    if (col->kind == trip_kind::date) d = trip_draw_zone_end(rng);
  c.neighbour_time = std::uniform_int_distribution<int>(0, 1)(rng) ? "12/31/4712 23:59:59" : "01/01/1753 00:00:01";
}

trip_case draw_case(const trip_type& t, int index, unsigned long seed, std::mt19937_64& rng) {
  trip_case c;
  c.index = index;
  c.type = &t;
  c.setting = trip_draw_setting(rng);
  for (const trip_key_attr& k : t.keys) {
    trip_draw d;
    // A pair's keys are never refused: the pair itself is what is tried.
    do d = trip_draw_value(trip_column_named(k.column), k.code, true, rng);
    while (t.keys.size() > 1 && !trip_stored(trip_column_named(k.column), *d.sent));
    c.keys.push_back(d);
  }
  std::mt19937_64 raw_fields = raw_field_engine(seed, index), later_fields = later_field_engine(seed, index);
  for (const trip_column& col : trip_columns())
    if (!t.is_key(col) && std::string(col.name) != "note")
      c.fields.emplace_back(&col, trip_draw_value(col, trip_field_code(t, col, seed).code, false,
                                                  later_column(col)               ? later_fields
                                                  : col.kind == trip_kind::raw ? raw_fields
                                                                               : rng));
  c.neighbour_time = neighbour_time(rng);
  zone_ends(c, rng);
  // A form without seconds cannot send them: its dates are drawn on a
  // whole minute (a stored row beside holds the seconds).
  if (c.setting.whole_minutes()) {
    for (size_t k = 0; k < t.keys.size(); ++k)
      if (trip_column_named(t.keys[k].column).kind == trip_kind::date) minute(c.keys[k]);
    for (auto& [col, d] : c.fields)
      if (col->kind == trip_kind::date) minute(d);
  }
  trip_draw_dressings(c, seed);
  trip_draw_edges(c, seed);
  trip_draw_key_edges(c, seed);
  trip_draw_twins(c, seed);
  c.neighbour_empty = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
  c.beside = t.keys.size() > 1 ? pair_beside(t, c, rng) : single_beside(t, c);
  c.event_create = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
  c.key_read = std::uniform_int_distribution<int>(0, 1)(rng) ? "RetrieveAll" : "Exist";
  c.update_from = std::uniform_int_distribution<int>(0, 3)(rng);
  return c;
}

}  // namespace

std::string trip_case::describe() const {
  std::string s = "case " + std::to_string(index) + ": " + type->name + " under " + setting.describe() + ";";
  for (size_t i = 0; i < keys.size(); ++i) s += " " + one(type->keys[i].attribute, keys[i]);
  if (beside) {
    s += ", beside a row keyed";
    for (const std::string& k : *beside) s += " " + shown(k);
  }
  s += "; a stored row beside at " + neighbour_time + (neighbour_empty ? " with empty texts" : "") + neighbour_class +
       "; fields";
  for (const auto& [col, d] : fields) s += " " + one(col->attribute, d);
  const std::string sources[] = {"the Create's answer", "the Retrieve", "the RetrieveByContent",
                                 std::string("the ") + key_read};
  s += std::string("; then the ") + key_read + "; the Update sends back " + sources[update_from];
  if (whole_write) s += " with " + one(whole_write->first->attribute, whole_write->second);
  s += std::string("; the poll's event is ") + (event_create ? "a Create" : "an Update") +
       ", beside events by each key drawn; then the " + probe_read + " and an Update by the key as sent";
  if (twins && !twins->sought.empty()) {
    s += "; then " + twins->klass;
    for (const std::string& v : twins->sought) s += ", \"" + v + "\" looked for by content";
    s += ", \"" + twins->sought.back() + "\" by a lookup's " + (twins->lookup_updates ? "Update" : "Retrieve") +
         ", an event by each";
  }
  if (twins) s += "; then a Create by the empty key";
  return s;
}

unsigned long trip_seed() {
  const char* set = std::getenv("ORBISAN_TRIP_SEED");
  if (set == nullptr || *set == '\0') return kDefaultSeed;
  const std::string text = set;
  if (text == "random") return std::random_device{}() % 1000000;
  // Digits alone, few enough for an unsigned long: "N" or "17x" copied
  // from a document is no seed, never seed 0 or 17.
  constexpr size_t kMostDigits = 18;
  if (text.size() > kMostDigits || text.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("ORBISAN_TRIP_SEED=\"" + text + "\" is no seed: give a whole number of at most " +
                                std::to_string(kMostDigits) + " digits (17), or random for one drawn and printed");
  return std::strtoul(set, nullptr, 10);
}

int trip_case_count() {
  const char* set = std::getenv("ORBISAN_TRIP_CASES");
  const int count = set != nullptr ? std::atoi(set) : 0;
  return count > 0 ? count : kDefaultCount;
}

std::vector<trip_case> trip_draw_cases(unsigned long seed, int count) {
  std::mt19937_64 rng(seed);
  std::vector<trip_case> cases;
  const std::vector<trip_type>& types = trip_types();
  for (int i = 0; i < count; ++i) cases.push_back(draw_case(types[static_cast<size_t>(i) % types.size()], i, seed, rng));
  return cases;
}

}  // namespace agent_test
