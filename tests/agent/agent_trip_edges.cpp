// The round trip's draws at the edges (see agent_trip_edges.h).
#include "agent_trip_edges.h"

#include "agent_trip_roll.h"

namespace agent_test {

namespace {

// Bytes no UTF-8 text holds (a byte no sequence starts with, a start
// without its follower, a follower alone, a sequence cut at the end), and
// the bytes a reader that replaces them writes (U+FFFD, EF BF BD).
struct no_text {
  const char* bytes;
  const char* replaced;
};
const std::vector<no_text> kNoText = {{"\xC3(", "\xEF\xBF\xBD("},
                                      {"\xFF", "\xEF\xBF\xBD"},
                                      {"ab\x80", "ab\xEF\xBF\xBD"},
                                      {"x\xE6\x97", "x\xEF\xBF\xBD"}};

// Stored times (the server's) that a zone's difference reads as the
// open-ended date's midnight (12/31/4712 00:00:00) or the unknown date
// (01/01/1753 00:00:00), with the end itself: in winter, and for 1753 in
// the zone's local mean time as well.
struct zone_end {
  const char* zone;
  const char* stored;
  const char* end;
};
const std::vector<zone_end> kZoneEnds = {
    {"Europe/Berlin", "4712-12-30 23:00:00", "4712-12-31 00:00:00"},
    {"Asia/Kolkata", "4712-12-30 18:30:00", "4712-12-31 00:00:00"},
    {"America/New_York", "1753-01-01 05:00:00", "1753-01-01 00:00:00"},
    {"America/New_York", "1753-01-01 04:56:02", "1753-01-01 00:00:00"},
};

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// "YYYY-MM-DD HH:MM:SS" as "MM/DD/YYYY HH:MM:SS".
std::string mdy(const std::string& stored) {
  return stored.substr(5, 2) + "/" + stored.substr(8, 2) + "/" + stored.substr(0, 4) + stored.substr(10);
}

// A stored time within a day of an end that the zone reads as that end
// (three in four), or another time of that day; and the end.
struct near_end_draw {
  std::string stored, end;
};
std::optional<near_end_draw> near_end(const std::string& zone, trip_engine& rng) {
  std::vector<zone_end> ends;
  for (const zone_end& e : kZoneEnds)
    if (zone == e.zone) ends.push_back(e);
  if (ends.empty()) return std::nullopt;
  const zone_end& e = trip_pick(rng, ends);
  near_end_draw d{e.stored, e.end};
  if (trip_roll(rng, 3) == 0)
    d.stored = d.stored.substr(0, 11) + two(trip_roll(rng, 23)) + ":" + two(trip_roll(rng, 59)) + ":" + two(trip_roll(rng, 59));
  return d;
}

// A date whose year is written in four digits with leading zeros: a year
// before the calendar's first, which no write takes (nor as a two-digit
// year).
std::string leading_zero_year(trip_engine& rng) {
  const std::string year = trip_pick<std::string>(rng, {"0001", "0000", "0099", "0030", "0175", "0999"});
  const std::string day = trip_pick<std::string>(rng, {"01/01/", "12/31/", "06/15/"});
  return day + year + trip_pick<std::string>(rng, {"", " 00:00:00", " 10:11:12"});
}

// Numbers a float field's column may hold, written by another program,
// that a float does not show: the float's own number is beside them.
const std::vector<std::string> kLongerNumbers = {"0.1000000001", "2.5000001", "1.401298464324817e-45",
                                                 "1234.56789012", "-7.00000001"};

void raw_edges(trip_case& c, trip_engine& rng) {
  const trip_type& t = *c.type;
  const trip_column& key = trip_column_named(t.keys[0].column);
  if (t.keys.size() == 1 && key.kind == trip_kind::raw && trip_roll(rng, 1) == 0) {
    const no_text& n = trip_pick(rng, kNoText);
    c.neighbour_keys = {n.bytes};
    c.neighbour_beside = std::vector<std::string>{n.replaced};
    c.neighbour_class += "; keyed on bytes no text holds, beside a row keyed on them replaced";
  }
  for (const trip_column& col : trip_columns())
    if (col.kind == trip_kind::raw && !t.is_key(col) && trip_roll(rng, 4) == 0) {
      c.neighbour_bytes.emplace_back(&col, trip_pick(rng, kNoText).bytes);
      c.neighbour_class += std::string("; ") + col.name + " holding bytes no text holds";
    }
}

void date_edges(trip_case& c, trip_engine& rng) {
  const trip_type& t = *c.type;
  const bool date_key = t.keys.size() == 1 && trip_column_named(t.keys[0].column).kind == trip_kind::date;
  if (std::optional<near_end_draw> e = near_end(c.setting.tz, rng)) {
    if (date_key) {
      c.neighbour_keys = {e->stored};
      c.neighbour_beside = std::vector<std::string>{e->end};
      c.neighbour_class += "; keyed at " + e->stored + " beside a row at " + e->end;
    } else if (trip_roll(rng, 1) == 0) {
      c.neighbour_time = mdy(e->stored);
    }
  }
  if (date_key && trip_roll(rng, 4) == 0) {
    c.keys[0] = trip_draw{"a year with leading zeros", leading_zero_year(rng), {}};
    return;
  }
  for (auto& [col, d] : c.fields)
    if (col->kind == trip_kind::date && trip_roll(rng, 11) == 0) {
      d = trip_draw{"a year with leading zeros: refused", leading_zero_year(rng), {}};
      d.refusable = true;
      d.spoiled = true;
    }
}

void float_edges(trip_case& c, trip_engine& rng) {
  const trip_type& t = *c.type;
  const trip_column& key = trip_column_named(t.keys[0].column);
  if (t.keys.size() != 1 || key.kind != trip_kind::real_float) return;
  const std::string longer = trip_pick(rng, kLongerNumbers);
  // The column holds a double: the number as a double field keeps it.
  const std::string stored = *trip_stored(trip_column_named("db"), longer);
  c.neighbour_keys = {stored};
  c.neighbour_beside = std::vector<std::string>{*trip_stored(key, longer)};
  c.neighbour_class += "; keyed on " + longer + " beside a row keyed on the float's number";
}

void blank_edges(trip_case& c, trip_engine& rng) {
  const trip_type& t = *c.type;
  const trip_column& key = trip_column_named(t.keys[0].column);
  if (t.keys.size() != 1 || key.kind != trip_kind::padded_text) return;
  if (trip_roll(rng, 1) == 0) {
    c.keys[0] = trip_draw{"blanks alone", trip_pick<std::string>(rng, {" ", "   ", "          "}), {}};
    c.keys[0].refusable = true;
    // A field a write may refuse would refuse the Create before its key is
    // tried.
    for (auto& [col, d] : c.fields)
      if (d.spoiled || d.refusable) d = trip_draw{"left out", {}, {}};
  }
  if (trip_roll(rng, 1) == 0) {
    c.neighbour_keys = {""};
    c.neighbour_class += "; keyed ''";
  }
}

}  // namespace

bool trip_is_text(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || (n == 2 && b < 0xC2) || i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::vector<std::pair<const trip_column*, std::string>> trip_neighbour_no_text(const trip_case& c) {
  std::vector<std::pair<const trip_column*, std::string>> out;
  for (size_t k = 0; k < c.neighbour_keys.size() && k < c.type->keys.size(); ++k)
    if (!trip_is_text(c.neighbour_keys[k]))
      out.emplace_back(&trip_column_named(c.type->keys[k].column), c.neighbour_keys[k]);
  for (const auto& [col, bytes] : c.neighbour_bytes)
    if (!trip_is_text(bytes)) out.emplace_back(col, bytes);
  return out;
}

std::string trip_no_text(trip_engine& rng) { return trip_pick(rng, kNoText).bytes; }

bool trip_blank_key(const trip_column& c, const std::string& sent) {
  return c.kind == trip_kind::padded_text && !sent.empty() && sent.find_first_not_of(' ') == std::string::npos;
}

void trip_draw_edges(trip_case& c, unsigned long seed) {
  std::seed_seq seq{seed, static_cast<unsigned long>(c.index), 0x65646765UL};
  trip_engine rng(seq);
  raw_edges(c, rng);
  date_edges(c, rng);
  float_edges(c, rng);
  blank_edges(c, rng);
}

}  // namespace agent_test
