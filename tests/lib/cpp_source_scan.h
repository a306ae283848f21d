// The tokens of a C or C++ source, for the tests that look through the
// project's sources for call sites of a kind: comments dropped, each token
// with its line, whether it stands on a preprocessor line, and the call it
// is an argument of. Header only: any suite's tests include it.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

enum class cpp_token_kind {
  word,       // an identifier or keyword
  number,     // a number as spelled (1'000, 0x1fUL, 1e+5)
  text,       // a string literal: what stands between its quotes (escapes
              // kept, a raw literal's body as it is), prefix dropped
  character,  // a character literal (its text is not kept)
  punct,      // one character of punctuation, or "->"
};

struct cpp_token {
  cpp_token_kind kind;
  std::string text;
  int line;                // where it starts
  std::string callee;      // the word before the innermost open "(" ("" for none)
  bool member = false;     // a word after "." or "->"
  bool call = false;       // a word that "(" follows
  bool directive = false;  // on a preprocessor line (continued lines too)
};

namespace cpp_scan_detail {

inline bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

class lexer {
 public:
  explicit lexer(const std::string& source) : s_(source) {}

  std::vector<cpp_token> run() {
    while (i_ < s_.size()) step();
    return std::move(out_);
  }

 private:
  void step() {
    const char c = s_[i_];
    if (c == '\n') {
      new_line();
    } else if (c == '\\' && at(i_ + 1) == '\n') {
      ++i_;  // a continued line: a directive goes on
      ++line_;
      ++i_;
    } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i_;
    } else if (s_.compare(i_, 2, "//") == 0) {
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
    } else if (s_.compare(i_, 2, "/*") == 0) {
      block_comment();
    } else if (c == '"') {
      quoted(cpp_token_kind::text, '"', line_);
    } else if (c == '\'') {
      quoted(cpp_token_kind::character, '\'', line_);
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
               (c == '.' && std::isdigit(static_cast<unsigned char>(at(i_ + 1))) != 0)) {
      number();
    } else if (word_char(c)) {
      word();
    } else {
      punct(c);
    }
  }

  char at(size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

  void new_line() {
    ++line_;
    ++i_;
    line_start_ = true;
    directive_ = false;
  }

  void block_comment() {
    const size_t end = s_.find("*/", i_ + 2);
    const size_t stop = end == std::string::npos ? s_.size() : end + 2;
    for (; i_ < stop; ++i_)
      if (s_[i_] == '\n') ++line_;
  }

  // A string or character literal from its opening quote at i_.
  void quoted(cpp_token_kind kind, char quote, int at_line) {
    std::string text;
    for (++i_; i_ < s_.size() && s_[i_] != quote; ++i_) {
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) text += s_[i_++];
      if (s_[i_] == '\n') ++line_;
      text += s_[i_];
    }
    ++i_;
    add(kind, kind == cpp_token_kind::text ? text : "", at_line);
  }

  // R"delim( ... )delim" from its opening quote at i_.
  void raw(int at_line) {
    const size_t open = s_.find('(', i_);
    if (open == std::string::npos) {
      i_ = s_.size();
      return;
    }
    const std::string close = ")" + s_.substr(i_ + 1, open - i_ - 1) + "\"";
    const size_t end = s_.find(close, open);
    const size_t stop = end == std::string::npos ? s_.size() : end;
    const std::string text = s_.substr(open + 1, stop - open - 1);
    for (char ch : text) line_ += ch == '\n' ? 1 : 0;
    i_ = end == std::string::npos ? s_.size() : end + close.size();
    add(cpp_token_kind::text, text, at_line);
  }

  // Digits, letters, dots, digit separators and an exponent's sign.
  void number() {
    const size_t from = i_;
    for (++i_; i_ < s_.size(); ++i_) {
      const char c = s_[i_];
      const char before = s_[i_ - 1];
      const bool sign = (c == '+' || c == '-') && std::strchr("eEpP", before) != nullptr;
      const bool separator = c == '\'' && word_char(at(i_ + 1));
      if (!word_char(c) && c != '.' && !sign && !separator) break;
    }
    add(cpp_token_kind::number, s_.substr(from, i_ - from), line_);
  }

  // A word, or the prefix of the literal right after it.
  void word() {
    const size_t from = i_;
    while (i_ < s_.size() && word_char(s_[i_])) ++i_;
    const std::string w = s_.substr(from, i_ - from);
    const bool encoding = w == "L" || w == "u" || w == "U" || w == "u8";
    const bool raw_prefix = w == "R" || w == "LR" || w == "uR" || w == "UR" || w == "u8R";
    if (raw_prefix && at(i_) == '"') return raw(line_);
    if (encoding && at(i_) == '"') return quoted(cpp_token_kind::text, '"', line_);
    if (encoding && at(i_) == '\'') return quoted(cpp_token_kind::character, '\'', line_);
    const bool member = !out_.empty() && out_.back().kind == cpp_token_kind::punct &&
                        (out_.back().text == "." || out_.back().text == "->");
    add(cpp_token_kind::word, w, line_);
    out_.back().member = member;
  }

  void punct(char c) {
    if (c == '#' && line_start_) directive_ = true;
    const bool arrow = c == '-' && at(i_ + 1) == '>';
    const std::string p = arrow ? "->" : std::string(1, c);
    i_ += p.size();
    if (c == '(') {
      const bool after_word = !out_.empty() && out_.back().kind == cpp_token_kind::word;
      if (after_word) out_.back().call = true;
      add(cpp_token_kind::punct, p, line_);
      calls_.push_back(after_word ? out_[out_.size() - 2].text : "");
      return;
    }
    if (c == ')' && !calls_.empty()) calls_.pop_back();
    add(cpp_token_kind::punct, p, line_);
  }

  void add(cpp_token_kind kind, std::string text, int at_line) {
    line_start_ = false;
    cpp_token t{kind, std::move(text), at_line, calls_.empty() ? "" : calls_.back()};
    t.directive = directive_;
    out_.push_back(std::move(t));
  }

  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
  bool line_start_ = true;
  bool directive_ = false;
  std::vector<std::string> calls_;
  std::vector<cpp_token> out_;
};

}  // namespace cpp_scan_detail

// The tokens of `source` in order; comments are dropped.
inline std::vector<cpp_token> cpp_scan_tokens(const std::string& source) {
  return cpp_scan_detail::lexer(source).run();
}

// The conversion letters of a printf-style format, in order: for "%-8.2lf
// and %s", "fs". Flags, a position ("%1$"), a width, a precision and a
// length are passed over; "%%" is no conversion.
inline std::string cpp_format_conversions(const std::string& text) {
  auto digits = [&](size_t j) {
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) != 0 || text[j] == '*')) ++j;
    return j;
  };
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    if (text[j] == '%') {
      i = j;
      continue;
    }
    size_t k = j;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) != 0) ++k;
    if (k < text.size() && text[k] == '$') j = k + 1;
    while (j < text.size() && std::strchr("-+ #0'", text[j]) != nullptr) ++j;
    j = digits(j);
    if (j < text.size() && text[j] == '.') j = digits(j + 1);
    // A length only where a letter follows: "%L" alone is a conversion of
    // its own (the adapter's literal).
    while (j + 1 < text.size() && std::strchr("hlLqjzt", text[j]) != nullptr &&
           std::isalpha(static_cast<unsigned char>(text[j + 1])) != 0)
      ++j;
    if (j < text.size()) out += text[j];
    i = j;
  }
  return out;
}
