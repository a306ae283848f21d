// The adapter's sources keep to the one SQL formatter: no string literal
// puts a "%s" inside a quoted SQL literal or opens a literal that "+" then
// fills (the formatter's %Q, %N and %q do that, with the quotes doubled),
// the statement interface's printf forms take numbers only, and no code
// outside the formatter and the statement interface's escape call doubles
// or appends quotes itself; no name of the schema model is joined by "+"
// into a text, and the sources that build statements from names put every
// text in through the formatter.
// Messages (texts for the log and the console) may quote their arguments,
// and so may the dialects' phrase tables, whose SQL phrases their readers
// turn into formats with adp_sqlf_of_printf.
#include <gtest/gtest.h>

#include "lib/cpp_source_scan.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Calls whose texts are messages, never SQL.
const std::set<std::string> kMessageWriters = {"osl_print_mes", "fprintf", "printf", "adp_sce_refuse",
                                               "adp_db_log_msg", "to_log", "AddToServerLog"};
// The statement interface's printf forms: their formats may take numbers,
// never a text (%s), which only adp_sqlf writes into SQL.
const std::set<std::string> kPrintfWriters = {
    "AppendSqlFormat",       "adp_sql_sprintf",     "adp_sql_exec_query",        "adp_sql_parse_now",
    "adp_sql_parse_ddl_now", "adp_sql_dbfcmd",      "adp_sql_exec_and_fetch_now", "adp_sql_flsprintf",
    "adp_sql_exec_opt_now",  "adp_sql_parse_ddl_opt_now", "adp_sql_exec_bind",     "ExecDdlFormat",
    "adp_pwr_sprintf_append", "ora_number_append"};
// Where those forms are defined, and the formatter that hands them its texts.
const std::set<std::string> kPrintfHomes = {"adp_sqlf.cpp", "adp_sql.cpp", "adp_sql.h", "adp_sql_sel.cpp",
                                            "adp_batch.cpp", "adp_batch.h", "adp_batch_run.cpp"};
// Tables of texts kept for later use: the dialects' phrases and the
// adapter's message texts.
const std::set<std::string> kTextTables = {"adp_dbop_phrase", "known_text"};
// The bcp command line's shell words are quoted for the shell, not for SQL.
const std::set<std::string> kShellQuoting = {"adp_dbop_bcp.cpp"};
// The formatter and the statement interface's escape call (adp_sql_escape_str,
// declared in adp_sql.h).
const std::set<std::string> kQuoteWriters = {"adp_sqlf.cpp", "adp_sql.cpp", "adp_sql.h"};

// Sources that build statements out of the schema's names (the power-query
// text, link tables, index heads, temporary defaults, column lists): every
// text with a "%s" there is a format of the formatter or a message.
const std::set<std::string> kNameBuilders = {
    "adp_pwr_build.cpp", "adp_pwr_cond.cpp",    "adp_pwr_date.cpp",      "adp_pwr_text.cpp",
    "adp_dbop_pwr.cpp",  "adp_sch_ddl.cpp",     "adp_sch_write.cpp",     "adp_dbop_bcp.cpp",
    "adp_dbop_ind_build.cpp", "adp_ind_rebuild.cpp", "adp_qry_cond.cpp"};
// The formatter's calls (besides adp_sqlf and its adp_sqlf_* forms): the
// batch's, the power-query writer's, the index phrases' and the DDL
// script's.
const std::set<std::string> kFormatterCalls = {"adp_pwr_sqlf_append", "putf", "adp_ind_phrase", "adp_ind_vfmt",
                                               "AppendSqlf", "script_line"};
// Texts joined with the schema's names that are not SQL: the change rows'
// detail values (they enter SQL as %Q literals), and the name mapper and
// the type cache, which make the names the formatter then checks, and the
// record's refusal of a stored value, which names its field and table.
const std::set<std::string> kNameJoinsNotSql = {"adp_obj_del.cpp",    "adp_rel_sql.cpp", "adp_obj_batch.cpp",
                                                "adp_obj_detail.cpp", "adp_obj_put.cpp", "adp_name.cpp",
                                                "adp_sch_cache.cpp",  "adp_rec_fill.cpp"};

struct found_literal {
  int line;
  std::string text;    // the adjacent literals joined, escapes kept
  std::string callee;  // the call it is an argument of ("" for none)
  std::vector<std::string> head;  // identifiers since the statement began
  bool joined = false;            // a "+" before or after it
};

// Every string literal of a C++ source with its context; preprocessor
// lines skipped.
class literal_scanner {
 public:
  explicit literal_scanner(const std::string& text) : tokens_(cpp_scan_tokens(text)) {}

  std::vector<found_literal> scan() {
    for (const cpp_token& t : tokens_) {
      if (t.directive) continue;
      if (t.kind == cpp_token_kind::text) {
        literal(t);
        continue;
      }
      const bool after_literal = in_literal_;
      in_literal_ = false;
      if (t.kind == cpp_token_kind::punct) punctuation(t.text, after_literal);
      if (t.kind == cpp_token_kind::word) head_.push_back(t.text);
      last_ = t.kind == cpp_token_kind::character ? "'" : t.text;
    }
    return out_;
  }

 private:
  // Adjacent literals make one text.
  void literal(const cpp_token& t) {
    if (!in_literal_) out_.push_back({t.line, "", t.callee, head_, last_ == "+"});
    out_.back().text += t.text;
    in_literal_ = true;
  }

  void punctuation(const std::string& p, bool after_literal) {
    if (p == "+" && after_literal) out_.back().joined = true;
    if (p == "{") {
      // An initializer's braces belong to their statement; a block's open
      // a new one.
      const bool init = last_ == "=" || last_ == "," || last_ == "{" || last_ == "(" || last_ == "return";
      braces_.push_back(init);
      if (!init) head_.clear();
    } else if (p == "}") {
      const bool init = !braces_.empty() && braces_.back();
      if (!braces_.empty()) braces_.pop_back();
      if (!init) head_.clear();
    } else if (p == ";" && (braces_.empty() || !braces_.back())) {
      head_.clear();
    }
  }

  std::vector<cpp_token> tokens_;
  bool in_literal_ = false;
  std::string last_;  // the last token before the literals being read
  std::vector<bool> braces_;  // true: an initializer's
  std::vector<std::string> head_;
  std::vector<found_literal> out_;
};

// Whether a "%s" conversion (flags, width and precision allowed) stands
// inside a single-quoted part of the text.
bool quotes_a_text_conversion(const std::string& text) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0123456789.*", text[j]) != nullptr) ++j;
    if (j < text.size() && text[j] == 's' && quoted) return true;
  }
  return false;
}

bool allowed(const found_literal& f) {
  if (kMessageWriters.count(f.callee) != 0) return true;
  for (const std::string& word : f.head)
    if (kTextTables.count(word) != 0) return true;
  return false;
}

// Whether the text holds a "%s" conversion anywhere.
bool has_text_conversion(const std::string& text) {
  return cpp_format_conversions(text).find('s') != std::string::npos;
}

// Whether the text leaves a quoted SQL literal open (an odd number of
// single quotes): joined to other texts by "+", it builds a literal by hand.
bool opens_a_literal(const std::string& text) {
  long quotes = 0;
  for (char c : text) quotes += c == '\'' ? 1 : 0;
  return quotes % 2 != 0;
}

// The places in a source that write a quote character themselves.
std::vector<int> quote_writes(const std::string& text) {
  const char* patterns[] = {"+= '\\''", "push_back('\\'')", "+= \"'\"", "adp_sql_escape_str("};
  std::vector<int> lines;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const size_t comment = line.find("//");
    const std::string code = line.substr(0, comment);
    for (const char* p : patterns)
      if (code.find(p) != std::string::npos) lines.push_back(n);
  }
  return lines;
}

bool formatter_call(const std::string& callee) {
  return callee.rfind("adp_sqlf", 0) == 0 || kFormatterCalls.count(callee) != 0;
}

// The lines of a source where a name of the schema model (a field's,
// relation's or type's name, a link table, a key or type column) is
// joined by "+" into a text, streamed into a statement or appended to one.
std::vector<int> name_joins(const std::string& text) {
  static const std::regex member(R"((->|\.)(name|mtm_table|pname|fname|phys_name|focus_field)\b)");
  static const std::regex joined_after(
      R"((->|\.)(name|mtm_table|pname|fname|phys_name|focus_field)\b\)?\s*\+[^+=])");
  static const std::regex joined_before(
      R"((^|[^+])\+\s*[A-Za-z_][A-Za-z_0-9]*(\[[^\]]*\])?(->|\.)(info->)?(name|mtm_table|pname|fname|phys_name|focus_field)\b)");
  static const std::regex type_name_joined(R"(name_of\([^)]*\)\)?\s*\+[^+=])");
  // Streamed into a statement or appended to a text.
  static const std::regex streamed(
      R"((<<|append\()\s*[A-Za-z_][A-Za-z_0-9]*(\[[^\]]*\])?((->|\.)[A-Za-z_][A-Za-z_0-9]*)*(->|\.)(name|mtm_table|pname|fname|phys_name|focus_field)\b)");
  std::vector<int> lines;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string code = line.substr(0, line.find("//"));
    if (std::regex_search(code, type_name_joined) || std::regex_search(code, streamed) ||
        (std::regex_search(code, member) &&
         (std::regex_search(code, joined_after) || std::regex_search(code, joined_before))))
      lines.push_back(n);
  }
  return lines;
}

std::vector<fs::path> adapter_sources() {
  const char* root = std::getenv("ORBISAN_SOURCE_DIR");
  EXPECT_NE(root, nullptr) << "ORBISAN_SOURCE_DIR is not set";
  std::vector<fs::path> files;
  if (root == nullptr) return files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(root) / "src" / "adapter")) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
  }
  return files;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AdpSqlfSites, ScannerFindsQuotedConversionsAndTheirCalls) {
  const std::string source =
      "// a comment with '%s'\n"
      "#define X \"'%s'\"\n"
      "void f() {\n"
      "  b->AppendSqlFormat(\" and %s = '%s'\\n\", a, b);\n"
      "  osl_print_mes(\"Cannot drop '%s'.\\n\"\n"
      "                \"  again\", n);\n"
      "  adp_sqlf(&out, \"x = %Q and y = '%q' and n = '%ld' and p = '100%%s'\", a, b, 1L);\n"
      "  char q = '\"';\n"
      "}\n"
      "const adp_dbop_phrase kPhrases[] = {{3, \"x\"}, {4, \"where name = '%s'\"}};\n"
      "const char* k = \"select '%.22s'\";\n"
      "std::string d = \"TO_DATE('\" + t + \"', 'fmt')\";\n";
  const std::vector<found_literal> found = literal_scanner(source).scan();
  ASSERT_EQ(found.size(), 8U);
  EXPECT_EQ(found[0].callee, "AppendSqlFormat");
  EXPECT_EQ(found[0].line, 4);
  EXPECT_TRUE(quotes_a_text_conversion(found[0].text));
  EXPECT_FALSE(allowed(found[0]));
  EXPECT_EQ(found[1].callee, "osl_print_mes");
  EXPECT_EQ(found[1].text, "Cannot drop '%s'.\\n  again");
  EXPECT_TRUE(allowed(found[1]));
  EXPECT_EQ(found[2].callee, "adp_sqlf");
  EXPECT_FALSE(quotes_a_text_conversion(found[2].text));
  EXPECT_TRUE(quotes_a_text_conversion(found[4].text));
  EXPECT_TRUE(allowed(found[4]));
  EXPECT_EQ(found[5].callee, "");
  EXPECT_TRUE(quotes_a_text_conversion(found[5].text));
  EXPECT_FALSE(allowed(found[5]));
  EXPECT_FALSE(found[5].joined);
  EXPECT_TRUE(found[6].joined);
  EXPECT_TRUE(opens_a_literal(found[6].text));
  EXPECT_TRUE(found[7].joined);
  EXPECT_TRUE(opens_a_literal(found[7].text));
  EXPECT_FALSE(opens_a_literal(found[2].text));
  EXPECT_TRUE(has_text_conversion(found[0].text));
  EXPECT_TRUE(has_text_conversion(found[5].text));
  EXPECT_FALSE(has_text_conversion("where n = %ld and p like 'a%%s'"));
  EXPECT_EQ(quote_writes("a += '\\'';\nb;\n  s += \"'\"; // x += '\\''\nadp_sql_escape_str(t, &o);\n"),
            (std::vector<int>{1, 3, 4}));
}

TEST(AdpSqlfSites, NameJoinsAreFound) {
  const struct {
    const char* code;
    bool found;
  } rows[] = {
      {"put(\", \" + e.rel->mtm_table + hint);", true},
      {"text = pq + \".\" + pid->name + \" = \";", true},
      {"src = std::string(name_of(s)) + \"_\" + number(n);", true},
      {"text += (i == 0 ? \"\" : \", \") + a + dot + f.name;", true},
      {"buffer = \"CREATE TABLE \" + r->info->name + \" (\";", true},
      {"putf(\"%s.%I\", q, f->name);", false},
      {"failed += r->name;", false},
      {"++i; x = f->name; // + y->name", false},
      {"n = e.flags + 1;", false},
      {"*b << and_text << p.rel->focus_field << \" = \";", true},
      {"list.append(\" \").append(f.name);", true},
      {"*b << KAdpBindParam(f.name) << \",\";", false},
  };
  for (const auto& r : rows) EXPECT_EQ(!name_joins(r.code).empty(), r.found) << r.code;
}

TEST(AdpSqlfSites, SchemaNamesAreNeverJoinedIntoText) {
  const std::vector<fs::path> files = adapter_sources();
  ASSERT_FALSE(files.empty());
  for (const fs::path& p : files) {
    if (kNameJoinsNotSql.count(p.filename().string()) != 0) continue;
    for (int line : name_joins(read_all(p)))
      ADD_FAILURE() << p.filename().string() << ":" << line << ": a name joined into text: use %I or %P of adp_sqlf";
  }
}

TEST(AdpSqlfSites, NameBuildersPutTextsInOnlyThroughTheFormatter) {
  const std::vector<fs::path> files = adapter_sources();
  ASSERT_FALSE(files.empty());
  size_t seen = 0;
  for (const fs::path& p : files) {
    if (kNameBuilders.count(p.filename().string()) == 0) continue;
    ++seen;
    for (const found_literal& f : literal_scanner(read_all(p)).scan()) {
      // A lone "%s" copies a text or looks for the conversion itself.
      if (allowed(f) || !has_text_conversion(f.text) || formatter_call(f.callee) || f.text == "%s") continue;
      ADD_FAILURE() << p.filename().string() << ":" << f.line << ": \"" << f.text << "\" (in "
                    << (f.callee.empty() ? "no call" : f.callee) << "): a text goes into SQL through adp_sqlf";
    }
  }
  // Every file of the list is there (a renamed one is not left unchecked).
  EXPECT_EQ(seen, kNameBuilders.size());
}

TEST(AdpSqlfSites, NoLiteralQuotesATextOutsideMessagesAndPhraseTables) {
  const std::vector<fs::path> files = adapter_sources();
  ASSERT_FALSE(files.empty());
  for (const fs::path& p : files) {
    for (const found_literal& f : literal_scanner(read_all(p)).scan()) {
      if (allowed(f)) continue;
      if (quotes_a_text_conversion(f.text)) {
        ADD_FAILURE() << p.filename().string() << ":" << f.line << ": \"" << f.text << "\" (in "
                      << (f.callee.empty() ? "no call" : f.callee) << "): use %Q, %N or %q of adp_sqlf";
      } else if (f.joined && opens_a_literal(f.text) && kShellQuoting.count(p.filename().string()) == 0) {
        ADD_FAILURE() << p.filename().string() << ":" << f.line << ": \"" << f.text
                      << "\" joined by \"+\" into a quoted literal: use %Q, %N or %q of adp_sqlf";
      }
    }
  }
}

TEST(AdpSqlfSites, PrintfFormsOfTheStatementInterfaceTakeNoText) {
  const std::vector<fs::path> files = adapter_sources();
  ASSERT_FALSE(files.empty());
  for (const fs::path& p : files) {
    if (kPrintfHomes.count(p.filename().string()) != 0) continue;
    for (const found_literal& f : literal_scanner(read_all(p)).scan()) {
      if (kPrintfWriters.count(f.callee) == 0 || !has_text_conversion(f.text)) continue;
      ADD_FAILURE() << p.filename().string() << ":" << f.line << ": \"" << f.text << "\" in " << f.callee
                    << ": a text goes into SQL through adp_sqlf";
    }
  }
}

TEST(AdpSqlfSites, OnlyTheFormatterWritesQuotes) {
  const std::vector<fs::path> files = adapter_sources();
  ASSERT_FALSE(files.empty());
  for (const fs::path& p : files) {
    if (kQuoteWriters.count(p.filename().string()) != 0) continue;
    for (int line : quote_writes(read_all(p)))
      ADD_FAILURE() << p.filename().string() << ":" << line << ": quotes written outside adp_sqlf";
  }
}

}  // namespace

namespace {

// Every "%s" left in the adapter's texts (messages and the dialects' phrase
// tables aside): the file, the text as the source spells it, and why a text
// goes in as it stands there. A new "%s" fails the test until it is listed.
// A name that comes from the schema (a file the user writes) or from a
// caller is never the adapter's own text, whatever checks it passed.
enum class why_as_is {
  made_here,       // composed from the adapter's own constants only: a
                   // keyword, a phrase of the dialect, a join word, a
                   // separator, a column type, a number it wrote
  checked_name,    // a name of the schema or a caller, or a piece of SQL
                   // holding such names, each written through %I or %P
                   // (or checked as a plain name) before it goes in, or
                   // composed into a longer name that is checked so
  checked_text,    // a caller's text that is no name (a password), checked
                   // here so that it cannot leave its quotes
  caller_sql,      // SQL by its own definition: see the formatter's header
  not_sql,         // a text that never reaches SQL (a key, a log line)
};

struct text_site {
  const char* file;
  const char* text;  // as the source spells it, escapes kept
  int count;         // how many times the file holds it
  why_as_is why;
};

// clang-format off
const text_site kTextSites[] = {
    // The alias of a join side, written through %I by the file (or "").
    {"adp_tjoin.cpp", "%I %s INNER JOIN %I %s ON %I.%I = %I.%I %s\\n", 1, why_as_is::checked_name},
    {"adp_tjoin.cpp", " INNER JOIN %I %s ON %I.%I = %I.%I %s\\n", 2, why_as_is::checked_name},
    {"adp_tjoin.cpp", " , %I %s INNER JOIN %I %s ON %I.%I = %I.%I %s\\n", 1, why_as_is::checked_name},
    {"adp_tjoin.cpp", "%I %s LEFT OUTER JOIN %I %s ON %I.%I = %I.%I %s\\n", 1, why_as_is::checked_name},
    {"adp_tjoin.cpp", " LEFT OUTER JOIN %I %s ON %I.%I = %I.%I %s\\n", 3, why_as_is::checked_name},
    {"adp_tjoin.cpp", " RIGHT OUTER JOIN %I %s ON %I.%I = %I.%I %s\\n", 3, why_as_is::checked_name},
    {"adp_tjoin.cpp", " , %I %s LEFT OUTER JOIN %I %s ON %I.%I = %I.%I %s\\n", 1, why_as_is::checked_name},
    {"adp_tjoin.cpp", "%I %s RIGHT OUTER JOIN %I %s ON %I.%I = %I.%I %s\\n", 1, why_as_is::checked_name},
    {"adp_tjoin.cpp", " , %I %s RIGHT OUTER JOIN %I %s ON %I.%I = %I.%I %s\\n", 1, why_as_is::checked_name},
    // The view builders: line breaks and separators; the SQL of a view
    // defined by it and the storage table's clause.
    {"adp_dbop_view.cpp", "%s%I%s", 1, why_as_is::made_here},
    {"adp_dbop_view.cpp", ")\\n AS \\n%s\\n", 1, why_as_is::caller_sql},
    {"adp_dbop_view_ora.cpp", ",%s %I", 2, why_as_is::made_here},
    {"adp_dbop_view_ora.cpp", ",%s %I.%I", 1, why_as_is::made_here},
    {"adp_dbop_view_ora.cpp", "%s ", 1, why_as_is::caller_sql},
    {"adp_dbop_tabdef.cpp", ",%s %I number null", 3, why_as_is::made_here},
    {"adp_dbop_tabdef.cpp", ",%s %I INTEGER NULL", 2, why_as_is::made_here},
    {"adp_dbop_tabdef.cpp", ",%s %I integer null", 1, why_as_is::made_here},
    {"adp_conn.cpp", "ADP Exception in Function %s , Error Number : %d ", 1, why_as_is::not_sql},
    {"adp_dbop_ind.cpp", "select substr(lower(index_name),%ld), uniqueness \\t\\tfrom %s_indexes where \\n\\t\\ttable_name = upper('%q') and index_name not like 'S\\\\_%%' ESCAPE '\\\\'\\n", 1, why_as_is::made_here},
    {"adp_dbop_ind.cpp", "select lower(column_name) from %s_ind_columns where \\t\\t\\t\\t\\t\\t\\t\\tindex_name = upper('%q_%q')", 1, why_as_is::made_here},
    {"adp_dbop_rel.cpp", "rl_%.27s", 1, why_as_is::checked_name},
    {"adp_dbop_ind_add.cpp", "%s%I", 2, why_as_is::made_here},
    {"adp_dbop_ind_add.cpp", "%s%I, %I", 1, why_as_is::made_here},
    {"adp_dbop_ind_add.cpp", "%s%s", 1, why_as_is::not_sql},
    {"adp_dbop_ind_add.cpp", "%s_%s", 1, why_as_is::not_sql},
    {"adp_dbop_stp_get.cpp", "csp_get_%.22s", 1, why_as_is::checked_name},
    {"adp_dbop_stp_get.cpp", "sp_%I out %s,\\n", 1, why_as_is::made_here},
    {"adp_dbop_stp_get.cpp", "sp_%I out %s) as\\nbegin\\nselect ", 1, why_as_is::made_here},
    {"adp_dbop_proc_mssql.cpp", "declare @o%ld %s\\n", 1, why_as_is::made_here},
    {"adp_dbop.cpp", "UPDATE %s SET dev = dev + 1, ", 1, why_as_is::checked_name},
    {"adp_dbop.cpp", "UPDATE %s SET dev = dev + %d, ", 1, why_as_is::checked_name},
    {"adp_dbop_stp.cpp", "%s", 1, why_as_is::made_here},
    {"adp_dbop_ids.cpp", "%s", 1, why_as_is::made_here},
    {"adp_dbop_uniq.cpp", "%s", 1, why_as_is::made_here},
    {"adp_dbop_cat.cpp", "SELECT COLUMN_NAME, DATA_LENGTH, DATA_TYPE, \\t\\t\\t\\t\\t\\t\\t\\tCOLUMN_ID, NULLABLE FROM %s_TAB_COLUMNS WHERE TABLE_NAME = UPPER('%q') AND \\t\\t\\t\\t\\t\\t\\t\\tCOLUMN_NAME = UPPER('%q')", 1, why_as_is::made_here},
    {"adp_dbop_cat.cpp", "SELECT COLUMN_NAME, DATA_LENGTH, DATA_TYPE, \\t\\t\\t\\t\\t\\t\\t\\t\\tCOLUMN_ID, NULLABLE FROM %s_TAB_COLUMNS WHERE TABLE_NAME = UPPER('%q')", 1, why_as_is::made_here},
    {"adp_dbop_bcp.cpp", "%s", 1, why_as_is::made_here},
    {"adp_dbop_db.cpp", "%s", 1, why_as_is::made_here},
    {"adp_dbop_db.cpp", "DROP %s %I", 1, why_as_is::made_here},
    {"adp_sch_write.cpp", "create unique %s index %I on %I (%I)", 1, why_as_is::made_here},
    {"adp_sch_write.cpp", "create unique %s index %I on %I (subobj_to_obj, parent_type, seq_num)\\n", 1, why_as_is::made_here},
    {"adp_sce_cols.cpp", "update %I set\\n%s\\n", 1, why_as_is::checked_name},
    {"adp_sce_cols.cpp", " %I %s null", 1, why_as_is::made_here},
    {"adp_sce_cols.cpp", ",\\n  %I %s null", 1, why_as_is::made_here},
    {"adp_sce_cols.cpp", ",\\n %I %s null", 1, why_as_is::made_here},
    {"adp_sce_cols.cpp", "UPDATE %I set%s", 1, why_as_is::checked_name},
    {"adp_usr_login.cpp", "grant connect to %I identified by \\\"%s\\\"", 1, why_as_is::checked_text},
    {"adp_usr_login.cpp", "grant %s to %I", 1, why_as_is::made_here},
    {"adp_qry_order.cpp", "S_%I%s", 1, why_as_is::made_here},
    {"adp_qry_order.cpp", "%I%s", 1, why_as_is::made_here},
    // The relate procedure's name, which its text writes through %I; the
    // GET procedure's name is only handed to callers (the dialect's own
    // GET procedure makes and checks its copy).
    {"adp_stp_rel.cpp", "rl_%.27s", 1, why_as_is::checked_name},
    {"adp_stp_rel.cpp", "csp_get_%.22s", 1, why_as_is::not_sql},
    {"adp_stp_rel.cpp", "%s", 1, why_as_is::made_here},
    {"adp_sch_view.cpp", "select view_spec_field_id, from_obj_type, from_field_id, alias from adp_view_field_info where view_type_id=%ld%s", 1, why_as_is::made_here},
    {"adp_sch_view.cpp", "select obj_type_id, obj_spec_rel_id, palias, falias, %scomments%s from adp_view_join_info where view_type_id=%ld and flags=%ld", 1, why_as_is::made_here},
    {"adp_qry_cond.cpp", " %s %I IS NOT NULL", 1, why_as_is::made_here},
    {"adp_qry_cond.cpp", " %s (1 = 0)", 1, why_as_is::made_here},
    {"adp_qry_cond.cpp", "%s (", 1, why_as_is::made_here},
    {"adp_qry_cond.cpp", " %s ", 1, why_as_is::made_here},
    {"adp_qry_cond.cpp", " %s(mod(%s%s,%ld) %s %ld)", 1, why_as_is::checked_name},
    {"adp_sql_texts.cpp", "%s", 1, why_as_is::made_here},
    {"adp_sch_probe.cpp", "select column_name from %s_tab_columns \\t\\t\\t\\t\\t\\t\\t\\twhere table_name = upper(%Q) \\t\\t\\t\\t\\t\\t\\t\\tand column_name = upper(%Q)", 1, why_as_is::made_here},
    {"adp_qry_build.cpp", "%s", 1, why_as_is::made_here},
    {"adp_qry_build.cpp", "min(%s)", 1, why_as_is::checked_name},
    {"adp_qry_build.cpp", "max(%s)", 1, why_as_is::checked_name},
    {"adp_qry_build.cpp", "avg(%s)", 1, why_as_is::checked_name},
    {"adp_qry_build.cpp", "sum(%s)", 1, why_as_is::checked_name},
    {"adp_qry_build.cpp", "count(%s)", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "%s.%I = %I.%I AND %I.%I = %s.%I", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "%s.%I = %s.%I", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "%s.%I = %s.%I AND %s.%I = %d", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", ", %I%s", 1, why_as_is::made_here},
    {"adp_pwr_build.cpp", ", %s %s%s", 2, why_as_is::checked_name},
    {"adp_pwr_build.cpp", ", %s%s", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "%s", 1, why_as_is::not_sql},
    {"adp_pwr_build.cpp", "%s desc", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "%s asc", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "select %s.%I from ", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "select DISTINCT %s.%I from ", 1, why_as_is::checked_name},
    {"adp_pwr_build.cpp", "%s %s%s", 1, why_as_is::checked_name},
    {"adp_ind_row.cpp", "%s", 2, why_as_is::made_here},
    {"adp_stp.cpp", "%s", 1, why_as_is::made_here},
    {"adp_usr_grant.cpp", "grant %s on %I to %s %I", 1, why_as_is::made_here},
    {"adp_usr_grant.cpp", "grant %s on %I to %I", 1, why_as_is::made_here},
    {"adp_usr_grant.cpp", "grant %s to %I", 1, why_as_is::made_here},
    {"adp_usr_grant.cpp", "GRANT %s ON adp_db_header TO %I", 1, why_as_is::made_here},
    {"adp_sce_run.cpp", "%s", 1, why_as_is::made_here},
    {"adp_sess.cpp", " set dateformat %s", 1, why_as_is::made_here},
    {"adp_sess.cpp", "%s%s", 1, why_as_is::made_here},
    {"adp_sess.cpp", "%s", 1, why_as_is::made_here},
    {"adp_sce_upg.cpp", "DECLARE temp_cur  CURSOR  LOCAL READ_ONLY FORWARD_ONLY FOR\\n             \\tSELECT %s, objid FROM %s WHERE %s is NOT NULL\\n             DECLARE @count INT, @fkey  INT, @oid INT\\n             SET @count = 0\\n             OPEN temp_cur\\n             begin transaction\\n             FETCH NEXT FROM temp_cur INTO @fkey, @oid\\n             WHILE @@FETCH_STATUS = 0\\n             BEGIN\\n\\n                UPDATE %s\\n\\t              SET %s = @fkey, %s = %ld\\n                  where objid = @oid \\n                if ((@count%%1000) = 0 )\\n                BEGIN\\n                   commit transaction\\n                   begin transaction\\n                END\\n                SET @count = (@count+1)\\n                FETCH NEXT FROM temp_cur INTO @fkey, @oid\\n            END\\n            commit transaction\\n", 1, why_as_is::checked_name},
    {"adp_sce_upg.cpp", "DECLARE\\n\\t\\t\\t\\tCURSOR temp_cursor IS SELECT %s, objid FROM %s WHERE %s is NOT NULL;\\n\\t\\t\\t\\tcounter number default 0;\\n\\t\\t\\t\\tfrom_rec %s%%ROWTYPE;\\nBEGIN\\n\\t\\t\\t\\tdbms_transaction.begin_discrete_transaction;\\n\\t\\t\\t\\t\\tFOR temp_rec IN temp_cursor LOOP\\n\\t\\t\\t\\t\\t\\tUPDATE %s\\n\\t\\t\\t\\t\\t\\tSET %s = temp_rec.%s, %s = %ld\\n\\t\\t\\t\\t\\t\\twhere objid = temp_rec.objid;\\n\\n\\t\\t\\t\\t\\t\\tif mod(counter, 1000) = 0 then \\n\\t\\t\\t\\t\\t\\tcommit;\\n\\t\\t\\t\\t\\t\\tend if;\\n\\t\\t\\t\\t\\t\\tcounter := counter+1;\\n\\t\\t\\t\\t\\tEND LOOP;\\n\\t\\t\\t\\tcommit;\\nEND;\\n", 1, why_as_is::checked_name},
    {"adp_time.cpp", "%s", 1, why_as_is::not_sql},
    {"adp_time.cpp", "%.3s", 1, why_as_is::not_sql},
    {"adp_time.cpp", " %ld-%3s-%ld", 1, why_as_is::not_sql},
    {"adp_ind_rebuild.cpp", "%s", 1, why_as_is::made_here},
    {"adp_pwr_text.cpp", " OR %s.v_%P ", 1, why_as_is::checked_name},
    {"adp_dbhdr.cpp", "%s", 3, why_as_is::made_here},
    {"adp_dbhdr.cpp", "sp_dboption %I, %Q, %s", 1, why_as_is::made_here},
    {"adp_err.cpp", "%s", 1, why_as_is::not_sql},
    {"adp_sch_del_type.cpp", "SEQ_%.26s", 1, why_as_is::checked_name},
    {"adp_sch_del_type.cpp", "%s", 1, why_as_is::made_here},
    {"adp_qry_rel.cpp", " (%s)\\n AND ", 1, why_as_is::caller_sql},
    {"adp_sce_delcol.cpp", " %I %s", 1, why_as_is::made_here},
    {"adp_sce_delcol.cpp", ", %I %s", 1, why_as_is::made_here},
    {"adp_sce_delcol.cpp", "CREATE TABLE %I (%s)\\n", 1, why_as_is::checked_name},
    {"adp_sce_delcol.cpp", "INSERT INTO %I (%s) select %s from %I", 1, why_as_is::checked_name},
    {"adp_sce_delcol.cpp", "insert %I (%s) select %s from %I", 1, why_as_is::checked_name},
    {"adp_batch.cpp", " TO_DATE( %s, %Q) ", 1, why_as_is::made_here},
    {"adp_batch.cpp", "%s", 2, why_as_is::made_here},
    {"adp_sch_col.cpp", "%s", 3, why_as_is::made_here},
    {"adp_sch_col.cpp", "%s(%ld, %ld)", 2, why_as_is::made_here},
    {"adp_sch_col.cpp", "%s(%ld)", 3, why_as_is::made_here},
    // The caller's alias with its dot, written through %I.
    {"adp_sch_col.cpp", "%s%s%I", 1, why_as_is::checked_name},
    {"adp_sch_col.cpp", ", %ss_%P", 1, why_as_is::checked_name},
    {"adp_rel_sql.cpp", "update %I set %I = %s where %I = %ld", 2, why_as_is::made_here},
    {"adp_pwr_date.cpp", "(timestamp(date(current timestamp + %ld seconds), '00.00.00')) + %ld seconds \\n                    AND (%s < (timestamp(date(current timestamp + %ld seconds), '00.00.00')) + %ld seconds)", 1, why_as_is::checked_name},
    {"adp_pwr_date.cpp", "(current timestamp - %ld %s) and (%s < current timestamp)", 1, why_as_is::checked_name},
    {"adp_obj_ids.cpp", "%s", 1, why_as_is::made_here},
    {"adp_name.cpp", "table_%.256s_array_%.1ld", 1, why_as_is::checked_name},
    {"adp_sch_ddl.cpp", "%s%s %I %s", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", ", %I %s ", 2, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "%s%I %s", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "CREATE TABLE %I (%I %s NOT NULL, %I %s NOT NULL)", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "CREATE TABLE %I (objid %s NULL, dev %s NULL, %I %s NOT NULL, %I %s NOT NULL)", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", " , %I %s%s", 2, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "%I %s%s", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "create unique %s index %I ON %I (%I)", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "create unique %s index %P_objindexx on %I (", 1, why_as_is::made_here},
    {"adp_sch_ddl.cpp", "alter table %I add %I %s NULL", 1, why_as_is::made_here},
    {"adp_sch_cache.cpp", "%s", 2, why_as_is::not_sql},
    {"adp_obj_detail.cpp", "%I-%s", 1, why_as_is::made_here},
    {"adp_obj_detail.cpp", "%I+%s", 1, why_as_is::made_here},
    {"adp_sql_sel.cpp", "%s", 1, why_as_is::made_here},
    {"adp_sch_exist.cpp", "select table_name from %s_tables where table_name= UPPER(%Q)", 1, why_as_is::made_here},
    {"adp_pwr_cond.cpp", " NOT EXISTS (select * from %I %s where %s.%I = %s.%I)", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", " EXISTS (select * from %I %s where %s.%I = %s.%I)", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", " NOT EXISTS (select * from %I %s where %s.%I = %s.%I", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", " EXISTS (select * from %I %s where %s.%I = %s.%I", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", " AND %s.%I = %s", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", " %I %s", 1, why_as_is::made_here},
    {"adp_pwr_cond.cpp", " AND %I = %s", 1, why_as_is::made_here},
    {"adp_pwr_cond.cpp", "%s ", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", "%s.%I", 1, why_as_is::checked_name},
    {"adp_pwr_cond.cpp", "%s.%s%P", 1, why_as_is::checked_name},
    {"adp_obj_put.cpp", " and %s", 1, why_as_is::made_here},
    {"adp_obj_put.cpp", "update %s \\n set ", 1, why_as_is::checked_name},
    {"adp_obj_put.cpp", "%I = %s", 1, why_as_is::made_here},
    {"adp_obj_put.cpp", " update %s\\n set ", 1, why_as_is::checked_name},
    {"adp_obj_put.cpp", " update %s \\n set ", 1, why_as_is::checked_name},
    {"adp_rel_batch.cpp", " NOT doing DUPL %s rel_id=%ld, pk=%ld, fk=%ld", 1, why_as_is::not_sql},
    {"adp_rel_unrelate.cpp", "%s%I = ", 1, why_as_is::made_here},
    {"adp_qry_simple.cpp", "%s (%s) ", 2, why_as_is::caller_sql},
};
// clang-format on

TEST(AdpSqlfSites, EveryTextConversionLeftIsListed) {
  const std::vector<fs::path> files = adapter_sources();
  ASSERT_FALSE(files.empty());
  std::map<std::pair<std::string, std::string>, int> listed;
  for (const text_site& s : kTextSites) listed[{s.file, s.text}] += s.count;
  std::map<std::pair<std::string, std::string>, int> seen;
  for (const fs::path& p : files) {
    const std::string file = p.filename().string();
    if (kQuoteWriters.count(file) != 0) continue;  // the formatter and the statement interface
    for (const found_literal& f : literal_scanner(read_all(p)).scan()) {
      if (allowed(f) || !has_text_conversion(f.text)) continue;
      if (++seen[{file, f.text}] > listed[{file, f.text}])
        ADD_FAILURE() << file << ":" << f.line << ": \"" << f.text << "\" (in "
                      << (f.callee.empty() ? "no call" : f.callee)
                      << "): a text in SQL goes through %Q, %I, %L or the like; list a \"%s\" that must stay";
    }
  }
  // A listed text that is gone leaves the list too.
  for (const auto& [site, count] : listed)
    if (seen[site] < count)
      ADD_FAILURE() << site.first << ": \"" << site.second << "\" is listed " << count << " times, found "
                    << seen[site];
}

}  // namespace
