// Parsing the agent's JSON input files.
#include "agent_json.h"

#include <utility>
#include <vector>

#include "agent_error.h"

namespace {

using json = nlohmann::ordered_json;

// Builds the value as the library's own parser does, and notes where in it
// each number with a fraction or an exponent stands and how it was written.
class number_texts_sax : public nlohmann::detail::json_sax_dom_parser<json> {
  using base = nlohmann::detail::json_sax_dom_parser<json>;

 public:
  using found_list = std::vector<std::pair<json::json_pointer, std::string>>;
  number_texts_sax(json& root, found_list* found) : base(root, true), found_(found) {}

  bool null() { return value() && base::null(); }
  bool boolean(bool v) { return value() && base::boolean(v); }
  bool number_integer(number_integer_t v) { return value() && base::number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return value() && base::number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& written) {
    value();
    found_->emplace_back(pointer(), written);
    return base::number_float(v, written);
  }
  bool string(string_t& v) { return value() && base::string(v); }
  bool binary(binary_t& v) { return value() && base::binary(v); }
  bool start_object(std::size_t n) {
    value();
    levels_.push_back(level{true, {}, 0});
    return base::start_object(n);
  }
  bool key(string_t& k) {
    levels_.back().key = k;
    return base::key(k);
  }
  bool end_object() {
    levels_.pop_back();
    return base::end_object();
  }
  bool start_array(std::size_t n) {
    value();
    levels_.push_back(level{false, {}, 0});
    return base::start_array(n);
  }
  bool end_array() {
    levels_.pop_back();
    return base::end_array();
  }

 private:
  struct level {
    bool object;
    std::string key;  // of an object: the key of the value being read
    size_t count;     // of an array: the values begun so far
  };

  // A value begins: in an array, it is the next element.
  bool value() {
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().count;
    return true;
  }

  json::json_pointer pointer() const {
    json::json_pointer p;
    for (const level& l : levels_) p /= l.object ? l.key : std::to_string(l.count - 1);
    return p;
  }

  found_list* found_;
  std::vector<level> levels_;
};

json parse_noting_numbers(const std::string& text, agent_json_numbers* numbers) {
  json root;
  number_texts_sax::found_list found;
  number_texts_sax sax(root, &found);
  json::sax_parse(text, &sax);
  for (const auto& [where, written] : found)
    if (root.contains(where)) (*numbers)[&root.at(where)] = written;
  return root;
}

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

nlohmann::ordered_json agent_parse_json(const std::string& text, const std::string& place,
                                        agent_json_numbers* numbers) {
  try {
    if (numbers) return parse_noting_numbers(text, numbers);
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
