// The round trip's draws where a key's identity could be taken for another
// row's (see agent_trip_keys.h).
#include "agent_trip_keys.h"

#include "agent_trip_roll.h"

#include <charconv>
#include <cstdlib>

namespace agent_test {

namespace {

std::string word(trip_engine& rng) {
  std::string w;
  for (int i = 0; i < 2; ++i) w += static_cast<char>('a' + trip_roll(rng, 25));
  return w + std::to_string(trip_roll(rng, 9));
}

bool single_key_of(const trip_case& c, trip_kind kind) {
  return c.type->keys.size() == 1 && trip_column_named(c.type->keys[0].column).kind == kind;
}

// Numbers past +-9,999,999.99 that a float holds exactly.
const std::vector<std::string> kPastRange = {"10000000", "-10000000", "12345678", "-98765432", "16777216",
                                             "1e+10",    "-2.5e+09"};

// Whole numbers a float or a double field holds exactly, and numbers past
// its exact range (which it would round).
const std::vector<std::string> kFloatExact = {"0", "-1", "16777216", "-16777216", "16777218", "2147483648"};
const std::vector<std::string> kFloatPast = {"16777217", "2147483647", "-16777217", "33554431", "123456789"};
const std::vector<std::string> kDoubleExact = {"0", "-1", "9007199254740992", "-9007199254740992",
                                               "4611686018427387904"};
const std::vector<std::string> kDoublePast = {"9007199254740993", "-9007199254740993", "9223372036854775807",
                                              "123456789012345678"};

// A whole-number code over a float or double field: the Create sends a
// number the field holds exactly (or none); the Update of the object read
// may send one past its exact range, which a write refuses naming the
// attribute, or one at its edge that it holds.
void whole_fields(trip_case& c, unsigned long seed, trip_engine& rng) {
  for (auto& [col, d] : c.fields) {
    if (col->kind != trip_kind::real_float && col->kind != trip_kind::real_double) continue;
    if (std::string(trip_field_code(*c.type, *col, seed).code) != "1") continue;
    const bool single = col->kind == trip_kind::real_float;
    d = trip_roll(rng, 4) == 0 ? trip_draw{"left out", {}, {}}
                          : trip_draw{"a whole number the field holds", trip_pick(rng, single ? kFloatExact : kDoubleExact),
                                      {}};
    if (c.whole_write || trip_roll(rng, 1) == 0) continue;
    trip_draw w{"a whole number the field holds", trip_pick(rng, single ? kFloatExact : kDoubleExact), {}};
    if (trip_roll(rng, 3) != 0) {
      w = trip_draw{"a whole number past the field's exact range: refused", trip_pick(rng, single ? kFloatPast : kDoublePast),
                    {}};
      w.refusable = true;
    }
    c.whole_write.emplace(col, w);
  }
}

// The float foreign key of a type that maps one: past +-9,999,999.99 in
// one case in two.
void foreign_key(trip_case& c, trip_engine& rng) {
  if (c.type->foreign.empty() || trip_roll(rng, 1) == 0) return;
  for (auto& [col, d] : c.fields)
    if (c.type->foreign == col->name) d = trip_draw{"past +-9,999,999.99, a foreign key", trip_pick(rng, kPastRange), {}};
}

// A raw or varying text key: with trailing blanks beside the key without
// them, or a blank alone; the row near the case's likewise, where no other
// draw keys it.
void trailing_blanks(trip_case& c, trip_engine& rng) {
  if (!single_key_of(c, trip_kind::raw) && !single_key_of(c, trip_kind::text)) return;
  const trip_column& key = trip_column_named(c.type->keys[0].column);
  if (trip_national(key)) return;
  const std::string w = word(rng);
  const int r = trip_roll(rng, 5);
  if (r < 2) {
    c.keys[0] = trip_draw{"trailing blanks, beside the key without them", w + trip_pick<std::string>(rng, {" ", "  ", "   "}), w};
  } else if (r == 2) {
    c.keys[0] = trip_draw{"a blank alone, beside two", " ", std::string("  ")};
  }
  if (c.neighbour_keys.empty() && trip_roll(rng, 1) == 0) {
    const std::string n = word(rng);
    c.neighbour_keys = {n + " "};
    c.neighbour_beside = std::vector<std::string>{n};
    c.neighbour_class += "; keyed \"" + n + " \" beside a row keyed \"" + n + "\"";
  }
}

// The row near a national key's case: keyed beside a key the server's
// national comparison takes for it.
void national_neighbour(trip_case& c, trip_engine& rng) {
  if (c.type->keys.size() != 1 || !trip_national(trip_column_named(c.type->keys[0].column)) || trip_roll(rng, 2) == 0)
    return;
  const bool padded = trip_column_named(c.type->keys[0].column).kind == trip_kind::padded_text;
  const std::string w = word(rng);
  std::vector<std::pair<std::string, std::string>> pairs = {{"A" + w, "a" + w}, {"a" + w, "A" + w}, {"é" + w, "e" + w}};
  if (!padded) pairs.insert(pairs.end(), {{w + " ", w}, {" ", "   "}});
  const auto& [key, beside] = trip_pick(rng, pairs);
  c.neighbour_keys = {key};
  c.neighbour_beside = std::vector<std::string>{beside};
  c.neighbour_class += "; keyed \"" + key + "\" beside a row keyed \"" + beside + "\"";
}

// Numbers longer than a float holds.
const std::vector<std::string> kLongerFloats = {"0.1000000001", "2.5000001", "1234.56789012", "-7.00000001",
                                                "0.30000001"};

// The float's own number for a text: its shortest text.
std::string float_of(const std::string& text) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::strtof(text.c_str(), nullptr));
  return std::string(buf, r.ptr);
}

// A Float key: sent longer than a float, beside the float's row (a text
// that is not the float at its own digits may be refused naming the key,
// below); past +-9,999,999.99 (as may a search by
// it). The row near the case's: keyed past +-9,999,999.99, which no search
// takes: the second read of a RetrieveByContent and an event by it are
// refused naming the attribute.
void float_keys(trip_case& c, trip_engine& rng) {
  if (!single_key_of(c, trip_kind::real_float)) return;
  const int r = trip_roll(rng, 5);
  if (r == 0) {
    const std::string longer = trip_pick(rng, kLongerFloats);
    c.keys[0] = trip_draw{"longer than a float, beside the float's row", longer, float_of(longer)};
  } else if (r == 1) {
    c.keys[0] = trip_draw{"past +-9,999,999.99", trip_pick(rng, kPastRange), {}};
    c.keys[0].refusable = true;
  }
  if (trip_roll(rng, 2) == 0) {
    const std::string past = trip_pick(rng, kPastRange);
    c.neighbour_keys = {*trip_stored(trip_column_named("fl"), past)};
    c.neighbour_beside.reset();
    c.neighbour_refusable = true;
    // In place of the number a float does not show (agent_trip_edges.h).
    const size_t shown = c.neighbour_class.find("; keyed on ");
    if (shown != std::string::npos)
      c.neighbour_class.erase(shown, c.neighbour_class.find(';', shown + 1) - shown);
    c.neighbour_class += "; keyed " + past + ", past +-9,999,999.99: no search by it";
  }
}

// The row near a Double key's case over a double field whose column holds
// more fraction digits than a double: keyed on a number longer than a
// double, beside the row holding the double's rounding of it.
void long_decimal_neighbour(trip_case& c, trip_engine& rng) {
  if (!single_key_of(c, trip_kind::decimal)) return;
  const trip_column& key = trip_column_named(c.type->keys[0].column);
  if (key.scale <= 15 || std::string(c.type->keys[0].code) != "5" || trip_roll(rng, 2) == 0) return;
  std::string digits;
  const int count = 18 + trip_roll(rng, 7);
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + (i == 0 || i + 1 == count ? 1 + trip_roll(rng, 8) : trip_roll(rng, 9)));
  const std::string sent = "0." + digits;
  // The double's own digits (its shortest text): 17 digits of it may name
  // another number, which a double key does not name either.
  char buf[40];
  const auto end = std::to_chars(buf, buf + sizeof buf, std::strtod(sent.c_str(), nullptr));
  const std::string rounded(buf, end.ptr);
  c.neighbour_keys = {*trip_stored(key, sent)};
  c.neighbour_beside = std::vector<std::string>{*trip_stored(key, rounded)};
  c.neighbour_refusable = true;
  c.neighbour_class += "; keyed " + sent + " beside a row keyed " + rounded;
}

}  // namespace

void trip_draw_key_edges(trip_case& c, unsigned long seed) {
  std::seed_seq seq{seed, static_cast<unsigned long>(c.index), 0x6b657973UL};
  trip_engine rng(seq);
  whole_fields(c, seed, rng);
  foreign_key(c, rng);
  trailing_blanks(c, rng);
  national_neighbour(c, rng);
  float_keys(c, rng);
  long_decimal_neighbour(c, rng);
  c.probe_read = trip_roll(rng, 1) ? "Exist" : "Retrieve";
  // A Float key whose float is another number than the text's may be
  // refused naming it, as a key a float does not hold.
  for (size_t k = 0; k < c.keys.size(); ++k) {
    const trip_column& col = trip_column_named(c.type->keys[k].column);
    if (col.kind == trip_kind::real_float && c.keys[k].sent &&
        trip_key_identity(col, *c.keys[k].sent) != trip_stored(col, *c.keys[k].sent))
      c.keys[k].refusable = true;
  }
}

}  // namespace agent_test
