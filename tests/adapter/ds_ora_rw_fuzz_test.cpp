// The Oracle-dialect rewrites on generated statement lists, seeded so a
// failure repeats: every literal, quoted name and comment comes out byte for
// byte, in order, and every statement of the input is still a statement of
// the output (none swallowed by a comment or literal before it); and on
// generated outer joins, every condition stays outside comments and
// literals wherever the rule moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataservice/ora/ora_rw.h"

namespace {

// What the server sees in a text: its literals, quoted names and comments
// in order, the semicolons outside them and outside parentheses, and
// whether one of them is left open at the end.
struct lexed {
  std::vector<std::string> kept;
  int semicolons = 0;
  int statements = 0;  // stretches between those semicolons that hold more than blanks and comments
  bool open = false;
};

lexed lex(std::string_view s) {
  lexed out;
  int depth = 0;
  bool any = false;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    size_t end = i + 1;
    if (c == '-' && s.substr(i, 2) == "--") {
      end = s.find('\n', i);
      if (end == std::string_view::npos) end = s.size();
    } else if (c == '/' && s.substr(i, 2) == "/*") {
      end = s.find("*/", i + 2);
      out.open = out.open || end == std::string_view::npos;
      end = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '\'' || c == '"') {
      out.open = true;
      while (end < s.size()) {
        if (s[end] == c && end + 1 < s.size() && s[end + 1] == c) {
          end += 2;
        } else if (s[end++] == c) {
          out.open = false;
          break;
        }
      }
    } else {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ';' && depth <= 0) {
        ++out.semicolons;
        out.statements += any;
        any = false;
      } else if (!std::isspace(static_cast<unsigned char>(c))) {
        any = true;
      }
      i = end;
      continue;
    }
    any = any || (c != '-' && c != '/');
    out.kept.emplace_back(s.substr(i, end - i));
    i = end;
  }
  out.statements += any;
  return out;
}

// True when every entry of part comes in whole, in order, among all.
bool in_order(const std::vector<std::string>& part, const std::vector<std::string>& all) {
  size_t at = 0;
  for (const std::string& p : part) {
    while (at < all.size() && all[at] != p) ++at;
    if (at == all.size()) return false;
    ++at;
  }
  return true;
}

// Checks the rewrite of text against the oracle.
void check(const std::string& text) {
  SCOPED_TRACE(text);
  const ora_rw::result r = ora_rw::rewrite(text);
  const lexed in = lex(text), out = lex(r.sql);
  const int statements = in.statements;
  // An empty text is NULL: '' and N'' are the literals that do not stay.
  std::vector<std::string> lasting;
  for (const std::string& k : in.kept)
    if (k != "''") lasting.push_back(k);
  EXPECT_TRUE(in_order(lasting, out.kept)) << r.sql;
  // No comment comes out that the text did not hold (two tokens glued
  // into "--" or "/*").
  auto comments = [](const lexed& l) {
    std::vector<std::string> c;
    for (const std::string& k : l.kept)
      if (k.compare(0, 2, "--") == 0 || k.compare(0, 2, "/*") == 0) c.push_back(k);
    return c;
  };
  EXPECT_EQ(comments(out), comments(in)) << r.sql;
  if (in.open) {
    // Nothing can be ended after an open literal or comment: the text goes
    // as it came, for the server to refuse.
    EXPECT_EQ(out.open, true) << r.sql;
    EXPECT_EQ(out.semicolons, in.semicolons) << r.sql;
  } else if (statements > 1) {
    // "BEGIN s1; ...; sn; END;"
    EXPECT_FALSE(out.open) << r.sql;
    EXPECT_EQ(out.semicolons, statements + 1) << r.sql;
  } else {
    EXPECT_FALSE(out.open) << r.sql;
  }
}

// Pieces of statements, chosen for the rules they meet and the texts that
// have broken the wrapping of statement lists.
// (Parentheses stay balanced: the server refuses a statement that leaves
// one open, and a ';' inside one separates nothing.)
const struct {
  const char* head;
  const char* close;
} kHeads[] = {{"SELECT a FROM t WHERE b = ", ""},
              {"UPDATE t SET c = ", ""},
              {"DELETE t WHERE d = ", ""},
              {"INSERT INTO t VALUES (", ")"}};
const char* const kPieces[] = {
    "'a;b'",   "''",        "N''",      "n'x'",       "'x''y'",   "\"a\"",      "\"sql\"",  "sql",
    "sysdate", "-(5)",      "+1",       ":B1",        ":B22",     "1",          "NULL",     ", ",
    " ",       "-- c; x\n", "/* ; */",  "(1)",        "(';')",    "\"a\"SQL",   "''x",      "sysdate-(2)x",
    "e",       "'--'",      "'/*'",     "\"q;\"",     " AND ",    "=",          "-- ''\n",  "/**/",
    "-",       "/",         "*",        " PCTFREE 10", "STORAGE(x 1)", "INITRANS", "\n MAXTRANS 2", "-- s\n",
};
const char* const kTails[] = {"", " -- done", " -- a; b", " /* end */", "-- x", "\n-- y\n"};
const char* const kOpen[] = {" 'open", " \"open", " /* open", " 'it''"};

std::string statement(std::mt19937& rng) {
  const auto& head = kHeads[rng() % std::size(kHeads)];
  std::string s = head.head;
  for (int n = static_cast<int>(rng() % 6); n > 0; --n) s += kPieces[rng() % std::size(kPieces)];
  // A line comment last among the pieces would take the closing parenthesis.
  if (*head.close) s += "\n";
  return s + head.close + kTails[rng() % std::size(kTails)];
}

}  // namespace

TEST(OraRewriteOracle, FoundTextsKeepEveryStatementAndLiteral) {
  const struct {
    const char* text;
    int statements;
  } found[] = {
      {"DELETE a -- first\n; DELETE b", 2},
      {"DELETE a; DELETE b -- last", 2},
      {"UPDATE t SET a = 1 -- one; two\n; UPDATE t SET b = 2 -- three\n; DELETE c", 3},
      {"DELETE a; -- only a comment\n; DELETE b", 2},
      {"DELETE a; SELECT 'open", 2},
      {"DELETE a; SELECT 1 FROM t /* open", 2},
      {"SELECT \"a\"SQL FROM t; DELETE b", 2},
      {"UPDATE t SET a = N''; UPDATE t SET b = n''", 2},
      {"CREATE TABLE x (a int) --c\n PCTFREE 10;SELECT 'x' FROM t", 2},
      {"UPDATE t SET a = 1-PCTFREE-1;SELECT 'x' FROM t", 2},
      {"UPDATE t SET a = 1/*x*/-STORAGE (y 1)-1 -- z\n INITRANS 2;DELETE b", 2},
  };
  for (const auto& c : found) {
    EXPECT_EQ(lex(c.text).statements, c.statements) << c.text;
    check(c.text);
  }
}

TEST(OraRewriteOracle, GeneratedStatementLists) {
  std::mt19937 rng(20261211);
  for (int round = 0; round < 3000; ++round) {
    const int statements = 1 + static_cast<int>(rng() % 4);
    std::string text;
    for (int i = 0; i < statements; ++i) text += (i ? ";" : "") + statement(rng);
    if (rng() % 8 == 0) text += kOpen[rng() % std::size(kOpen)];
    SCOPED_TRACE(round);
    check(text);
  }
}

namespace {

// The words of a text outside its literals, quoted names and comments
// (runs of letters, digits and "_"), keywords the outer-join rule may
// spend or add left out.
std::multiset<std::string> code_words(std::string_view s) {
  static const std::set<std::string> kSpent = {"SELECT", "FROM", "WHERE", "AND", "LEFT", "JOIN", "ON", "CROSS"};
  std::multiset<std::string> words;
  const auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  for (size_t i = 0; i < s.size();) {
    if (s.substr(i, 2) == "--") {
      i = s.find('\n', i);
    } else if (s.substr(i, 2) == "/*") {
      i = s.find("*/", i + 2);
      if (i != std::string_view::npos) i += 2;
    } else if (s[i] == '\'' || s[i] == '"') {
      i = s.find(s[i], i + 1);
      if (i != std::string_view::npos) ++i;
    } else if (word_char(s[i])) {
      size_t j = i;
      while (j < s.size() && word_char(s[j])) ++j;
      const std::string w(s.substr(i, j - i));
      if (kSpent.count(w) == 0) words.insert(w);
      i = j;
    } else {
      ++i;
    }
    if (i == std::string_view::npos) break;
  }
  return words;
}

// The literals and quoted names of a text, in order.
std::vector<std::string> literals(std::string_view s) {
  std::vector<std::string> out;
  for (const std::string& k : lex(s).kept)
    if (k.compare(0, 2, "--") != 0 && k.compare(0, 2, "/*") != 0) out.push_back(k);
  return out;
}

// A condition of the generated joins: its text before and after the place
// of its mark.
const struct {
  const char* before;
  const char* after;
} kConditions[] = {{"c.x = b.y", ""},      {"b.y", " = c.x"}, {"c.n = 0", ""},  {"c.n = '--'", ""},
                   {"b.t", " = 5"},        {"c.m", " = '/*'"}, {"c.k = b.k", ""}, {"b.s", " = 'x''y'"}};
const char* const kBeforeMark[] = {" ", "", " --c\n", "--c\n ", " /*c*/ ", "\n", " --(+)\n"};
const char* const kJoints[] = {" AND ", " --x\n AND ", "\n AND ", " /* y */ AND "};
const char* const kEnds[] = {"", " --end", " 'open", " /* open", " \"open", " ORDER BY c.k", "\n"};

std::string outer_join_statement(std::mt19937& rng) {
  std::string s = "SELECT c.k, b.k FROM c, b WHERE ";
  const int n = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < n; ++i) {
    const auto& c = kConditions[rng() % std::size(kConditions)];
    if (i != 0) s += kJoints[rng() % std::size(kJoints)];
    s += c.before;
    if (rng() % 3 != 0) s += std::string(kBeforeMark[rng() % std::size(kBeforeMark)]) + "(+)";
    s += c.after;
  }
  return s + kEnds[rng() % std::size(kEnds)];
}

}  // namespace

// The outer-join rule moves conditions into ON clauses: no condition may
// end up inside a comment or literal on the way (every word of the text
// outside them stays outside them), every literal comes out whole, and a
// text that ends inside a literal, quoted name or comment goes as it came.
TEST(OraRewriteOracle, GeneratedOuterJoinsKeepEveryCondition) {
  std::mt19937 rng(20261213);
  int rewritten = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = outer_join_statement(rng);
    SCOPED_TRACE(text);
    const ora_rw::result r = ora_rw::rewrite(text);
    const lexed in = lex(text);
    if (in.open) {
      EXPECT_EQ(r.sql, text);
      continue;
    }
    rewritten += r.sql.find("LEFT JOIN") != std::string::npos;
    std::multiset<std::string> lost = code_words(text);
    for (const std::string& w : code_words(r.sql)) {
      auto at = lost.find(w);
      if (at != lost.end()) lost.erase(at);
    }
    EXPECT_TRUE(lost.empty()) << r.sql;
    std::vector<std::string> a = literals(text), b = literals(r.sql);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << r.sql;
    EXPECT_FALSE(lex(r.sql).open) << r.sql;
  }
  // The generator reaches the rule, not only its refusals.
  EXPECT_GT(rewritten, 600);
}
