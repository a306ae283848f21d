// Parsing the agent's JSON input files.
#include "agent_json.h"

#include "agent_error.h"

namespace {

// "line L, column C" of a byte offset (both from 1).
std::string line_and_column(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the first number token equal to `token`, or npos.
size_t find_number(const std::string& text, const std::string& token) {
  auto number_char = [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  };
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    bool starts = at == 0 || !number_char(text[at - 1]);
    bool ends = at + token.size() >= text.size() || !number_char(text[at + token.size()]);
    if (starts && ends) return at;
  }
  return std::string::npos;
}

// The quoted token of a message "... parsing 'TOKEN'".
std::string quoted_token(const std::string& what) {
  size_t end = what.rfind('\'');
  size_t begin = end == std::string::npos || end == 0 ? std::string::npos : what.rfind('\'', end - 1);
  return begin == std::string::npos ? "" : what.substr(begin + 1, end - begin - 1);
}

}  // namespace

nlohmann::ordered_json agent_parse_json(const std::string& text, const std::string& place) {
  try {
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    throw agent_bad_input(place, std::string("malformed JSON: ") + e.what());
  } catch (const nlohmann::ordered_json::out_of_range& e) {
    std::string token = quoted_token(e.what());
    size_t at = token.empty() ? std::string::npos : find_number(text, token);
    std::string where = at == std::string::npos ? "" : " at " + line_and_column(text, at);
    throw agent_bad_input(place, "malformed JSON: the number " + token + where + " is out of range");
  } catch (const nlohmann::ordered_json::exception& e) {
    throw agent_bad_input(place, std::string("malformed JSON: ") + e.what());
  }
}
