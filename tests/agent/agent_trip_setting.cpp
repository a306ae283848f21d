// The round trip's settings (see agent_trip_setting.h).
#include "agent_trip_setting.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace agent_test {

namespace {

using engine = std::mt19937_64;

template <typename T>
const T& pick(engine& rng, const std::vector<T>& from) {
  // The distribution includes both ends, hence size() - 1. The list must not be empty, or that
  // wraps to a huge index. An entry listed twice is drawn twice as often: "" fills two of the six
  // places in kZones, so a third of the draws leave TZ unset.
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// Every locale the CI machines make (.ci/setup) and the C ones.
const char* const kLocales[] = {"C.UTF-8",          "POSIX",       "de_DE.UTF-8", "fr_FR.UTF-8",
                                "de_DE.ISO-8859-1", "ja_JP.eucJP"};

// The server's zone (unset), and zones east and west of it, one of them
// with summer time and one a half hour off.
const std::vector<const char*> kZones = {"", "", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC"};

using rule = trip_form_rule;

const std::vector<trip_form> kDateForms = {
    {"", rule::used},          {"%m/%d/%Y", rule::used}, {"%Y-%m-%d", rule::used},   {"%d.%m.%Y", rule::used},
    {"%d-%b-%Y", rule::used},  {"%y/%m/%d", rule::used}, {"%d %B %Y", rule::either}, {"%d/%m/%y", rule::used},
    {"%Y%m%d", rule::either},  {"%Y/%m", rule::falls_back},
};

// "%I:%M:%S" can be read back without a "%p" of its own because trip_date_in adds one.
const std::vector<trip_form> kTimeForms = {
    {"", rule::used},           {"%H:%M:%S", rule::used},   {"%H.%M.%S", rule::used},
    {"%I:%M:%S %p", rule::used}, {"%I:%M:%S", rule::used},  {"%I:%M:%S%p", rule::either},
    {"%H:%M", rule::either},     {"%I:%M %p", rule::either}, {"%I:%M", rule::either},
    {"%H%M%S", rule::either},    {"%H %M %S", rule::either}, {"%M", rule::falls_back},
};

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
// A year in four digits at least: one before 1000 with leading zeros.
std::string four(int v) {
  const std::string s = std::to_string(v);
  // The size is compared before subtracting since the difference is unsigned and would wrap for
  // five digits or more. 987 becomes "0987".
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// A text of the locale's character set in UTF-8, as a request holds it.
std::string utf8(const std::string& text, const std::string& codeset) {
  iconv_t cd = iconv_open("UTF-8", codeset.c_str());
  // Failures come back as bracketed text, so they show up in whatever the caller compares or
  // prints.
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no conversion from " + codeset + ")";
  // Four output bytes for each input byte, plus four so that an empty text still has a buffer.
  std::string in = text, out(text.size() * 4 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t left = in.size(), room = out.size();
  const size_t done = iconv(cd, &from, &left, &to, &room);
  iconv_close(cd);
  // Only -1 is a failure; any other result counts characters converted irreversibly. The
  // descriptor is already closed, so both returns release it.
  if (done == static_cast<size_t>(-1)) return "(not " + codeset + ": " + text + ")";
  // iconv lowers room by what it writes, so the difference is the length of the result.
  out.resize(out.size() - room);
  return out;
}

// The locale's text for a conversion of strftime (a month's name, a day's
// half).
std::string locale_text(const std::string& locale, const char* conversion, const std::tm& tm) {
  locale_t l = newlocale(LC_ALL_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return "(no locale " + locale + ")";
  char buf[128];
  // strftime_l returns 0 for an empty result, such as a day's half in a locale without one, and
  // the buffer is then unspecified. Building the string from n keeps that case empty.
  const size_t n = strftime_l(buf, sizeof buf, conversion, &tm, l);
  // Copied before freelocale, as the returned pointer may belong to the locale.
  const std::string codeset = nl_langinfo_l(CODESET, l);
  freelocale(l);
  return utf8(std::string(buf, n), codeset);
}

// Expands the form by hand: numbers come straight from tm, and only %b, %B and %p go through the
// locale. A lone "%" at the end is copied as it is.
std::string written(const std::string& form, const std::string& locale, const std::tm& tm) {
  std::string out;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '%' || i + 1 == form.size()) {
      out += form[i];
      continue;
    }
    const int year = tm.tm_year + 1900;
    switch (form[++i]) {
      case 'd': out += two(tm.tm_mday); break;
      case 'm': out += two(tm.tm_mon + 1); break;
      case 'Y': out += four(year); break;
      // Two digits from 1930 to 2029, as a two-digit year is read back.
      case 'y': out += year >= 1930 && year <= 2029 ? two(year % 100) : four(year); break;
      case 'b': out += locale_text(locale, "%b", tm); break;
      case 'B': out += locale_text(locale, "%B", tm); break;
      case 'H': out += two(tm.tm_hour); break;
      // Hours 0 and 12 both give 12, and 13 gives 01.
      case 'I': out += two(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12); break;
      case 'M': out += two(tm.tm_min); break;
      case 'S': out += two(tm.tm_sec); break;
      case 'p': out += locale_text(locale, "%p", tm); break;
      default: out += std::string("%") + form[i];
    }
  }
  return out;
}

}  // namespace

// Unset lines are written for empty values so that nothing inherited from the calling shell
// remains. Values are quoted but not escaped, so none may hold a single quote.
std::string trip_setting::exports() const {
  std::string out = std::string("export LC_ALL='") + locale + "'\n";
  out += *tz ? std::string("export TZ='") + tz + "'\n" : std::string("unset TZ\n");
  out += *date.text ? std::string("export ORBISAN_DATE_FORMAT='") + date.text + "'\n"
                    : std::string("unset ORBISAN_DATE_FORMAT\n");
  out += *time.text ? std::string("export ORBISAN_TIME_FORMAT='") + time.text + "'\n"
                    : std::string("unset ORBISAN_TIME_FORMAT\n");
  return out;
}

std::string trip_setting::describe() const {
  return std::string("LC_ALL=") + locale + " TZ=" + (*tz ? tz : "(the server's)") + " ORBISAN_DATE_FORMAT=\"" +
         date.text + "\" ORBISAN_TIME_FORMAT=\"" + time.text + "\"";
}

bool trip_setting::whole_minutes() const {
  const std::string t = time.text;
  // An empty form and one that falls back both mean the default, which has seconds. So "%I:%M"
  // gives true, while "" and "%M" give false.
  return !t.empty() && time.rule != rule::falls_back && t.find("%S") == std::string::npos;
}

const char* const* trip_locales(size_t* count) {
  *count = sizeof kLocales / sizeof kLocales[0];
  return kLocales;
}

trip_setting trip_draw_setting(engine& rng) {
  size_t n = 0;
  const char* const* locales = trip_locales(&n);
  // Braces evaluate their items left to right, so the four draws take the generator in a fixed
  // order. Reordering them changes the setting a seed gives.
  trip_setting s{locales[std::uniform_int_distribution<size_t>(0, n - 1)(rng)], pick(rng, kZones),
                 pick(rng, kDateForms), pick(rng, kTimeForms)};
  return s;
}

std::string trip_date_in(const trip_forms& forms, const std::string& mdy) {
  std::tm tm{};
  // Text too short for a date, the empty one included, is returned unchanged. Longer text must
  // have digits at the fixed positions, or stoi throws.
  if (mdy.size() < 10) return mdy;
  // tm counts months from 0 and years from 1900: "03/07/2024" gives 2, 7 and 124.
  tm.tm_mon = std::stoi(mdy.substr(0, 2)) - 1;
  tm.tm_mday = std::stoi(mdy.substr(3, 2));
  tm.tm_year = std::stoi(mdy.substr(6, 4)) - 1900;
  const std::string day = written(forms.date, forms.locale, tm);
  if (mdy.size() < 19) return day;
  tm.tm_hour = std::stoi(mdy.substr(11, 2));
  tm.tm_min = std::stoi(mdy.substr(14, 2));
  tm.tm_sec = std::stoi(mdy.substr(17, 2));
  std::string time = forms.time;
  // Without the half, 03:04:05 could be morning or afternoon; 15:04:05 is written "03:04:05 PM" in
  // C.UTF-8.
  if (time.find("%I") != std::string::npos && time.find("%p") == std::string::npos) time += " %p";
  return day + " " + written(time, forms.locale, tm);
}

std::string trip_whole_minute(const std::string& mdy) {
  // The first 17 characters end with the colon after the minutes. A date without a time is
  // returned unchanged.
  return mdy.size() < 19 ? mdy : mdy.substr(0, 17) + "00";
}

std::string trip_form_named(bool date, const std::string& form) {
  return std::string(date ? "22126: the date form \"" : "22127: the time form \"") + form + "\" (" +
         (date ? "ORBISAN_DATE_FORMAT" : "ORBISAN_TIME_FORMAT") + ") cannot be used";
}

bool trip_locale_has_day_halves(const std::string& locale) {
  locale_t l = newlocale(LC_ALL_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return false;
  // Both marks must be present, and they are read before the locale is freed.
  const bool has = *nl_langinfo_l(AM_STR, l) != '\0' && *nl_langinfo_l(PM_STR, l) != '\0';
  freelocale(l);
  return has;
}

std::string trip_running_locale(const std::string& locale) {
  const std::string utf8_c = "C.UTF-8";
  locale_t l = newlocale(LC_ALL_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return utf8_c;
  const bool utf8 = std::string(nl_langinfo_l(CODESET, l)) == "UTF-8";
  freelocale(l);
  if (utf8) return locale;
  const size_t at = locale.find('@');
  // npos is the largest size_t, so min picks whichever mark comes first, or the whole name when
  // there is neither.
  const std::string base = locale.substr(0, std::min(locale.find('.'), at));
  if (base.empty() || base == "C" || base == "POSIX") return utf8_c;
  // The modifier goes back after the character set: "de_DE@euro" becomes "de_DE.UTF-8@euro".
  const std::string variant = base + ".UTF-8" + (at == std::string::npos ? "" : locale.substr(at));
  // Opened only to learn whether the variant is installed.
  l = newlocale(LC_ALL_MASK, variant.c_str(), static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return utf8_c;
  freelocale(l);
  return variant;
}

}  // namespace agent_test
