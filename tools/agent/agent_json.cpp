// Parsing the agent's JSON input files.
#include "agent_json.h"

#include <set>
#include <utility>
#include <vector>

#include "agent_error.h"

namespace {

using json = nlohmann::ordered_json;

// Builds the value as the library's own parser does, refusing a key given
// twice in one object (the library would keep the last silently), and
// notes where in it each number with a fraction or an exponent stands and
// how it was written.
class checked_sax : public nlohmann::detail::json_sax_dom_parser<json> {
  using base = nlohmann::detail::json_sax_dom_parser<json>;

 public:
  using found_list = std::vector<std::pair<json::json_pointer, std::string>>;
  checked_sax(json& root, found_list* found, const std::string& place)
      : base(root, true), found_(found), place_(place) {}

  bool null() { return value() && base::null(); }
  bool boolean(bool v) { return value() && base::boolean(v); }
  bool number_integer(number_integer_t v) { return value() && base::number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return value() && base::number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& written) {
    value();
    if (found_) found_->emplace_back(pointer(), written);
    return base::number_float(v, written);
  }
  bool string(string_t& v) { return value() && base::string(v); }
  bool binary(binary_t& v) { return value() && base::binary(v); }
  bool start_object(std::size_t n) {
    value();
    levels_.push_back(level{true, {}, 0, {}});
    return base::start_object(n);
  }
  bool key(string_t& k) {
    if (!levels_.back().keys.insert(k).second) {
      std::string where = levels_.size() > 1 ? " in " + pointer_above().to_string() : "";
      throw agent_bad_input(place_, "key \"" + k + "\" is given twice" + where);
    }
    levels_.back().key = k;
    return base::key(k);
  }
  bool end_object() {
    levels_.pop_back();
    return base::end_object();
  }
  bool start_array(std::size_t n) {
    value();
    levels_.push_back(level{false, {}, 0, {}});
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
    std::set<std::string> keys;  // of an object: the keys read so far
  };

  // A value begins: in an array, it is the next element.
  bool value() {
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().count;
    return true;
  }

  json::json_pointer pointer() const { return pointer_to(levels_.size()); }
  // The object being read, as a pointer from the root.
  json::json_pointer pointer_above() const { return pointer_to(levels_.size() - 1); }
  json::json_pointer pointer_to(size_t depth) const {
    json::json_pointer p;
    for (size_t i = 0; i < depth; ++i) p /= levels_[i].object ? levels_[i].key : std::to_string(levels_[i].count - 1);
    return p;
  }

  found_list* found_;
  std::string place_;
  std::vector<level> levels_;
};

json parse_checked(const std::string& text, const std::string& place, agent_json_numbers* numbers) {
  json root;
  checked_sax::found_list found;
  checked_sax sax(root, numbers ? &found : nullptr, place);
  json::sax_parse(text, &sax);
  if (!numbers) return root;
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
    return parse_checked(text, place, numbers);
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
