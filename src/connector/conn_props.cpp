// OrbisanGlobals: the numeric connector properties. A value of no use
// (not a whole number, or out of the property's range) is not taken: the
// property's default is, and the first start says so in a WARNING.
#include <cctype>
#include <charconv>
#include <climits>
#include <string>

#include "connector/conn_globals.h"
#include "connector/conn_msg.h"

// Reads connector settings as whole numbers or a one-character delimiter, and warns about unusable
// values. numberProp has conn_prop_whole parse a property's text and falls back to the caller's
// default; batchSize goes through it. The two check methods only warn and change no setting.
// Warnings stop once logsChecked_ is set.
bool conn_prop_whole(const std::string& text, int low, int* out) {
  int n = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, n);
  // The number must fill the text: "12x" stops early, "+5" does not parse, and overflow sets ec.
  // On failure *out stays untouched.
  if (text.empty() || ec != std::errc() || stop != end || n < low) return false;
  *out = n;
  return true;
}

int OrbisanGlobals::numberProp(const char* name, int size, int low, int otherwise, const char* must,
                               const std::string& taken) {
  std::string text = readProp(name, size);
  int n = 0;
  if (text.empty()) return otherwise;
  if (conn_prop_whole(text, low, &n)) return n;
  if (!logsChecked_) logWarning(CONN_MSG_BAD_NUMBER, 4, name, text.c_str(), must, taken.c_str());
  return otherwise;
}

int OrbisanGlobals::batchSize() {
  // A PollQuantity that is set but unusable, such as "abc", gives the default; MaxEvents is not
  // tried.
  const char* name = readProp("PollQuantity", 40).empty() ? "MaxEvents" : "PollQuantity";
  return numberProp(name, 40, 1, CONN_DEFAULT_BATCH, "a whole number above 0", std::to_string(CONN_DEFAULT_BATCH));
}

char conn_poll_delimiter_of(const std::string& text) {
  constexpr char kDefault = ':';
  if (text.size() != 1) return kDefault;
  // isgraph is undefined for a negative char, hence the cast.
  const unsigned char c = static_cast<unsigned char>(text[0]);
  return std::isgraph(c) && c != '=' ? text[0] : kDefault;
}

void OrbisanGlobals::checkPollDelimiter() {
  const std::string text = readProp("PollAttributeDelimiter", CONN_DELIMITER_SIZE);
  // "=" maps to ':' and so differs from itself, which warns; ":" maps to itself and passes.
  if (logsChecked_ || text.empty() || (text.size() == 1 && conn_poll_delimiter_of(text) == text[0])) return;
  logWarning(CONN_MSG_BAD_NUMBER, 4, "PollAttributeDelimiter", text.c_str(),
             "one mark, other than a blank or '=', to put between an event's items", "\":\"");
}

void OrbisanGlobals::checkPollFrequency() {
  int n = 0;
  // n is scratch: only whether the text parses matters here.
  if (logsChecked_ || pollFrequency.empty() || pollFrequency == CONN_NO_RESET || conn_prop_whole(pollFrequency, 1, &n))
    return;
  logWarning(CONN_MSG_BAD_NUMBER, 4, "PollFrequency", pollFrequency.c_str(),
             "a whole number of milliseconds above 0, or \"no\"",
             "not set: events left in progress are handed back at the start, and poll --follow refuses it");
}
