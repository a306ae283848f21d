// The round trip's settings of the agent's environment, drawn a case at a
// time: the locale it runs in (each one the CI machines install), its time
// zone (the server's, or another), and the date and time forms of
// ORBISAN_DATE_FORMAT and ORBISAN_TIME_FORMAT the reference allows (with
// and without seconds, separators and blanks, a day's half with and
// without a blank before it, month names, two-digit years), each with what
// the reference says of it: used as it is, named at the start and left for
// the default, or either (used so that a read keeps its row, or named).
// Dates are drawn in the default form; this writes them in a case's form.
#pragma once

#include <random>
#include <string>

namespace agent_test {

// What the reference says of a form.
enum class trip_form_rule {
  used,       // read and written in this form, never named at the start
  falls_back, // named at the start (22126, 22127) and the default used
  either,     // used so that what it writes it reads back, or named
};

struct trip_form {
  const char* text = "";  // the form ("" leaves the variable unset: the default)
  trip_form_rule rule = trip_form_rule::used;
};

struct trip_setting {
  const char* locale = "C.UTF-8";  // LC_ALL
  const char* tz = "";             // TZ ("": unset, the server's zone)
  trip_form date;
  trip_form time;

  // The variables as shell lines.
  std::string exports() const;
  std::string describe() const;
  // The time form has no seconds: every time is drawn on a whole minute.
  bool whole_minutes() const;
};

// The locales a run draws from; the test fails where one is missing.
const char* const* trip_locales(size_t* count);

trip_setting trip_draw_setting(std::mt19937_64& rng);

// The forms a run uses after its start: the drawn ones, or the default
// where the start named a form it does not use.
struct trip_forms {
  std::string date = "%m/%d/%Y";
  std::string time = "%H:%M:%S";
  std::string locale = "C.UTF-8";
};

// A date in the default form ("MM/DD/YYYY" or "MM/DD/YYYY HH:MM:SS")
// written in `forms`: the text the agent reads as that date, and writes for
// it. A 12-hour form without a day's half writes one after a blank.
std::string trip_date_in(const trip_forms& forms, const std::string& mdy);

// "MM/DD/YYYY HH:MM:SS" with its seconds made 00.
std::string trip_whole_minute(const std::string& mdy);

// The line the start logs for a form it does not use ("22127: the time form
// "%H:%M" (ORBISAN_TIME_FORMAT) cannot be used"), as far as it names it.
std::string trip_form_named(bool date, const std::string& form);

// Whether the locale writes marks for the two halves of the day.
bool trip_locale_has_day_halves(const std::string& locale);

// The locale the agent runs in when the environment names `locale`: a
// UTF-8 one as it is; one of another character set as its language and
// territory in UTF-8 (ja_JP.eucJP as ja_JP.UTF-8), or C.UTF-8 where that is
// not installed, as are C and POSIX.
std::string trip_running_locale(const std::string& locale);

}  // namespace agent_test
