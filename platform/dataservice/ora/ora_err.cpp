// Error numbers and texts of the Oracle-dialect service.
#include "platform/dataservice/ora/ora_err.h"

#include <cctype>

namespace ora_err {

long number(unsigned e) {
  switch (e) {
    case 1213: case 1205: return DEADLOCK;
    case 1062: case 1586: return NOT_UNIQUE;
    case 2006: case 2013: case 2055: return LOST;
    case 1045: return BAD_LOGIN;
    case 2002: case 2003: case 2005: case 1049: return NO_SERVER;
    default: return ORACLE;
  }
}

std::string text(unsigned e, const std::string& message, const std::string& owner) {
  if (e == 1329) return "ORA-01403: no data found";
  if (e == 1267 || e == 1270 || e == 1271) return std::string(CHARSET_MISMATCH) + " (" + message + ")";
  if (e != 1062 && e != 1586) return message;
  // The key's name is the last quoted name of the message; it may come
  // qualified by its table ("t.name").
  size_t end = message.rfind('\'');
  size_t begin = end == std::string::npos || end == 0 ? std::string::npos : message.rfind('\'', end - 1);
  std::string key = begin == std::string::npos ? "" : message.substr(begin + 1, end - begin - 1);
  size_t dot = key.rfind('.');
  if (dot != std::string::npos) key = key.substr(dot + 1);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "ORA-00001: unique constraint (" + owner + "." + key + ") violated";
}

namespace {

// The last name the server quoted in backquotes in a message (a doubled
// backquote inside stands for one), with its quotes; empty when there is
// none.
std::string last_quoted_name(const std::string& message) {
  const size_t close = message.rfind('`');
  if (close == std::string::npos) return "";
  size_t open = close;
  while (open > 0) {
    const size_t quote = message.rfind('`', open - 1);
    if (quote == std::string::npos) return "";
    if (quote == 0 || message[quote - 1] != '`') return message.substr(quote, close - quote + 1);
    open = quote - 1;  // a doubled backquote: part of the name
  }
  return "";
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `word` stands in text before `end` as a word of its own.
bool has_word(const std::string& text, const std::string& word, size_t end) {
  for (size_t at = text.find(word); at != std::string::npos && at + word.size() <= end;
       at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    if ((at == 0 || !word_char(text[at - 1])) && (after >= text.size() || !word_char(text[after]))) return true;
  }
  return false;
}

}  // namespace

// The server's message 1142 reads, in each of its languages, the command's
// name as the server spells it (upper-case) before the user ('u'@'h') and
// the table quoted in backquotes last ("DELETE command denied to user ...
// for table `db`.`t`", "DELETE Befehl nicht erlaubt für Benutzer ... auf
// Tabelle `db`.`t`", "La commande 'DELETE' est interdite ..."): no word of
// the message's language is read.
std::string refused_statement(unsigned e, const std::string& message, const std::string& sent) {
  if (e != 1142) return sent;
  const size_t at = message.find("'@'");
  const size_t user = at == std::string::npos || at == 0 ? std::string::npos : message.rfind('\'', at - 1);
  const std::string table = last_quoted_name(message);
  if (user == std::string::npos || table.empty() || message.rfind(table) < at) return sent;
  static const struct {
    const char* command;
    const char* statement;
  } writes[] = {{"DELETE", "DELETE FROM "}, {"UPDATE", "UPDATE "}, {"INSERT", "INSERT INTO "}};
  for (const auto& w : writes)
    if (has_word(message, w.command, user)) return w.statement + table;
  return sent;
}

}  // namespace ora_err
