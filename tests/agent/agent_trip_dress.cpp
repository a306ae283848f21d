// The round trip's dressings of a value as sent (see agent_trip_dress.h).
#include "agent_trip_dress.h"

#include <random>

namespace agent_test {

namespace {

// The dressings: a day half in small letters, in mixed case, glued to the
// seconds, after a blank (each read as the plain text); a half with dots,
// a lone letter, three texts after the value, and the form's separators
// after it (each refused).
enum dress : int {
  kPlain,
  kSmall,
  kMixed,
  kGlued,
  kBlank,
  kDots,
  kLone,
  kAfterGlued,
  kAfterWord,
  kAfterNumber,
  kAfterSeparators
};
const char* const kAfter[] = {"x", " xyz", " 1x"};
const char* const kNames[] = {"",
                              "its day half in small letters",
                              "its day half in mixed case",
                              "its day half glued to the time",
                              "its day half after a blank",
                              "its day half with dots",
                              "its day half a lone letter",
                              "text after it",
                              "a word after it",
                              "a number and a letter after it",
                              "separators after it"};

// The first separator of a form (a character between its conversions), or
// `otherwise` when it has none.
char separator(const std::string& form, char otherwise) {
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '%') {
      ++i;
      continue;
    }
    if (form[i] != ' ') return form[i];
  }
  return otherwise;
}

// The form's separators after a value: a date separator glued to it, a
// blank and two time separators, or a blank and two date separators.
std::string separators_after(const trip_forms& forms, int variant) {
  const char date = separator(forms.date, '/'), time = separator(forms.time, ':');
  switch (variant % 3) {
    case 0: return std::string(1, date);
    case 1: return std::string(" ") + time + time;
    default: return std::string(" ") + date + date;
  }
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A time's text without its day half, and the half.
struct half_text {
  std::string body;
  bool afternoon = false;
  bool blank = true;  // the form writes a blank before the half
};

// The text split before its half: a 12-hour form's English mark that ends
// it, or the default form's time rewritten in 12 hours. False when the text
// has neither (no time, a form of its own).
bool split_half(const trip_forms& forms, const std::string& text, half_text* out) {
  const size_t n = text.size();
  if (n > 2 && (text.compare(n - 2, 2, "AM") == 0 || text.compare(n - 2, 2, "PM") == 0)) {
    out->afternoon = text[n - 2] == 'P';
    out->body = text.substr(0, n - 2);
    out->blank = out->body.back() == ' ';
    if (out->blank) out->body.pop_back();
    return true;
  }
  if (forms.time != "%H:%M:%S" || n < 19 || text[n - 3] != ':' || text[n - 6] != ':') return false;
  const int hour = std::stoi(text.substr(n - 8, 2));
  out->afternoon = hour >= 12;
  out->body = text.substr(0, n - 8) + two(hour % 12 == 0 ? 12 : hour % 12) + text.substr(n - 6);
  return true;
}

// The half's mark as the dressing writes it.
std::string mark(int how, bool afternoon) {
  const char* const marks[][2] = {{"", ""},   {"am", "pm"},     {"Am", "pM"}, {"am", "pm"},
                                  {"aM", "Pm"}, {"a.m.", "p.m."}, {"a", "p"}};
  return marks[how][afternoon ? 1 : 0];
}

}  // namespace

void trip_draw_dressings(trip_case& c, unsigned long seed) {
  std::mt19937_64 rng(seed * 7919 + static_cast<unsigned long>(c.index));
  auto roll = [&rng](int high) { return std::uniform_int_distribution<int>(0, high)(rng); };
  for (auto& [col, d] : c.fields) {
    if (!d.sent) continue;
    if (col->kind == trip_kind::date) {
      const int r = roll(15);
      if (r < 4) d.dress = kSmall + r;
      else if (r == 4) d.dress = kDots + roll(kAfterNumber - kDots);
      else if (r == 5 || r == 6) d.dress = kAfterSeparators;
    } else if (col->kind == trip_kind::whole && roll(23) == 0) {
      d.dress = kAfterGlued + roll(1);
    }
    if (d.dress == kPlain) continue;
    d.spoiled = d.dress >= kDots;
    d.klass += std::string(", ") + kNames[d.dress] + (d.spoiled ? ": refused" : "");
  }
}

std::string trip_dressed(const trip_forms& forms, const trip_draw& d, const std::string& plain) {
  half_text h;
  if (d.dress == kPlain) return plain;
  if (d.dress == kAfterSeparators) return plain + separators_after(forms, static_cast<int>(plain.size()));
  if (d.dress >= kAfterGlued) return plain + kAfter[d.dress - kAfterGlued];
  // A text with no half to dress is sent plain, or, where it must be
  // refused, with text after it.
  if (!split_half(forms, plain, &h)) return d.spoiled ? plain + kAfter[0] : plain;
  const bool glued = d.dress == kGlued || d.dress == kLone || (d.dress != kBlank && d.dress != kDots && !h.blank);
  return h.body + (glued ? "" : " ") + mark(d.dress, h.afternoon);
}

}  // namespace agent_test
