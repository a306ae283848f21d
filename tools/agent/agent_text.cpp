// UTF-8 repair of the texts the agent prints.
#include "agent_text.h"

#include <langinfo.h>
#include <unistd.h>
#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "agent_host.h"
#include "agent_log.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kUtf8Locale[] = "C.UTF-8";

// True when a locale or code-set name names UTF-8 ("UTF-8", "utf8").
bool names_utf8(const char* name) {
  if (!name) return false;
  for (const char* p = name; *p; ++p)
    if (strncasecmp(p, "utf-8", 5) == 0 || strncasecmp(p, "utf8", 4) == 0) return true;
  return false;
}

// The code set of the environment's locale.
bool environment_is_utf8() {
  locale_t l = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (!l) return false;
  bool utf8 = names_utf8(nl_langinfo_l(CODESET, l));
  freelocale(l);
  return utf8;
}

// Whether a locale of these categories can be made.
bool locale_made(int mask, const char* name) {
  locale_t l = newlocale(mask, name, static_cast<locale_t>(nullptr));
  if (l) freelocale(l);
  return l != nullptr;
}

// The variable whose locale is not installed, and that locale, when the
// environment's locale cannot be made: LC_ALL, else a category's own
// variable, else LANG, as the C library looks.
bool missing_locale(std::string* variable, std::string* name) {
  static const struct {
    const char* variable;
    int mask;
  } kCategories[] = {{"LC_CTYPE", LC_CTYPE_MASK},     {"LC_NUMERIC", LC_NUMERIC_MASK},
                     {"LC_TIME", LC_TIME_MASK},       {"LC_COLLATE", LC_COLLATE_MASK},
                     {"LC_MONETARY", LC_MONETARY_MASK}, {"LC_MESSAGES", LC_MESSAGES_MASK}};
  if (locale_made(LC_ALL_MASK, "")) return false;
  auto named = [&](const char* var, int mask) {
    const char* value = std::getenv(var);
    if (!value || !*value || locale_made(mask, value)) return false;
    *variable = var;
    *name = value;
    return true;
  };
  if (const char* all = std::getenv("LC_ALL"); all && *all) return named("LC_ALL", LC_ALL_MASK);
  for (const auto& c : kCategories)
    if (named(c.variable, c.mask)) return true;
  return named("LANG", LC_ALL_MASK);
}

// The environment's locale in UTF-8: the locale LC_ALL, else LC_TIME, else
// LANG names, with its language, territory and modifier and the UTF-8 code
// set ("de_DE.ISO-8859-1" runs as "de_DE.UTF-8"), so that its month names
// and its marks of the day's halves (none in German) stay the ones asked
// for; C.UTF-8 when that is not installed.
std::string utf8_variant_of_environment() {
  const char* asked = nullptr;
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) {
      asked = value;
      break;
    }
  if (!asked) return kUtf8Locale;
  const std::string name = asked;
  const size_t at = name.find('@');
  const std::string modifier = at == std::string::npos ? std::string() : name.substr(at);
  const std::string base = name.substr(0, std::min(name.find('.'), at));
  if (base.empty() || base == "C" || base == "POSIX") return kUtf8Locale;
  const std::string variant = base + ".UTF-8" + modifier;
  return locale_made(LC_ALL_MASK, variant.c_str()) ? variant : std::string(kUtf8Locale);
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence at p (of n bytes), or 0; *part is
// the length of its longest well-formed prefix when it is ill-formed (at
// least 1), which is skipped as one replaced part.
size_t sequence_length(const unsigned char* p, size_t n, size_t* part) {
  *part = 1;
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;       // no overlong form
    else if (c == 0xED) hi = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;       // no overlong form
    else if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (n < 2 || p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    if (k >= n || !continuation(p[k])) {
      *part = k;
      return 0;
    }
  }
  return len;
}

}  // namespace

std::string agent_utf8_repair(std::string_view text, bool* repaired) {
  *repaired = false;
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    size_t part = 1;
    size_t len = sequence_length(p + i, n - i, &part);
    if (len > 0) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += kReplacement;
      *repaired = true;
      i += part;
    }
  }
  return out;
}

// The multibyte library's locale data, without which it knows no UTF-8:
// GC_LOCALEDIR when set; else "Locale/" beside the program or the installed
// library (../lib/Locale), where the library itself looks; else the build's
// generated "locale/" beside the program.
void find_locale_data() {
  if (std::getenv("GC_LOCALEDIR")) return;
  const std::string dir = agent_program_dir();
  if (!agent_find_beside({"Locale/control.nls", "../lib/Locale/control.nls"}).empty()) return;
  const std::string built = dir + "/locale";
  if (access((built + "/control.nls").c_str(), R_OK) == 0) {
    setenv("GC_LOCALEDIR", built.c_str(), 1);
    return;
  }
  agent_log("WARNING", "no locale data (GC_LOCALEDIR, or " + dir +
                           "/Locale): the connector knows ASCII only, other characters cross as their bytes");
}

void agent_use_utf8_locale() {
  find_locale_data();
  if (const char* gc = std::getenv("GC_LANG"); gc && !names_utf8(gc)) {
    agent_log("INFO", std::string("GC_LANG=") + gc + " is not a UTF-8 locale: the connector runs without it");
    unsetenv("GC_LANG");
  }
  if (std::getenv("GC_LANG") || environment_is_utf8()) return;
  std::string variable, name;
  const bool missing = missing_locale(&variable, &name);
  const std::string running = missing ? std::string(kUtf8Locale) : utf8_variant_of_environment();
  setenv("LC_ALL", running.c_str(), 1);
  if (missing)
    agent_log("WARNING", "the locale \"" + name + "\" (" + variable +
                             ") is not installed: the connector runs in the locale " + running);
  else
    agent_log("INFO", "the connector runs in the locale " + running);
}
