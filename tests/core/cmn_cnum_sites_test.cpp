// Every number conversion of the C library that follows the process locale,
// left in the sources: after login the process runs in the host's locale,
// so atof, strtod and printf's %f read and write a decimal comma under
// de_DE. Each call that is left is listed here with its reason; a new call
// fails the test until it is mended (cmn_cnum.h) or listed, and a listed one
// that has gone leaves the list too.
//
// What is found, in src/, platform/ and tools/agent (comments skipped):
// - the calls of the C library's number readers (atof, atoi, atol, strtod,
//   strtof, strtol and their ll/ul/ld siblings, sscanf), keyed by name;
// - every string literal that holds a %f, %e or %g conversion (any flags,
//   width, precision and length), wherever it stands: a format handed to
//   snprintf or fprintf, to the project's own printf-style formatters that
//   hand their format on to the C library (ksprintf, KZString::Format,
//   osl_print_mes, the alert formatter, the statement interface's printf
//   forms...) or kept in a table for one of them; keyed by its text as the
//   source spells it. A literal of strftime is a date pattern, not a number,
//   and one handed to cmn_cnum_format, cmn_cnum_vformat or cmn_cnum_snprintf
//   is written in the C locale.
#include <gtest/gtest.h>

#include "lib/cpp_source_scan.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The number readers of the C library whose calls are listed. The _l forms
// name their locale and are not looked for.
const std::set<std::string> kReaders = {"atof",   "atoi",    "atol",     "atoll",  "strtod",
                                        "strtof", "strtold", "strtol",   "strtoll", "strtoul",
                                        "strtoull", "sscanf"};
// Calls whose literals are not looked at: date patterns ("%e" is the day of
// the month), and the C-locale writers of cmn_cnum.h.
const std::set<std::string> kSkippedCalls = {"strftime", "wcsftime", "cmn_cnum_snprintf", "cmn_cnum_format",
                                             "cmn_cnum_vformat"};
// Where the sources are, under the source directory.
const char* const kScanned[] = {"src", "platform", "tools/agent"};

struct found_site {
  int line;
  std::string text;    // a reader's name, or a literal as the source spells it
  std::string callee;  // the call the literal is an argument of ("" for none)
  bool reader;         // a reader's call (else a literal with a conversion)
};

// The reader calls and string literals of a C or C++ source.
std::vector<found_site> scan_sites(const std::string& source) {
  std::vector<found_site> out;
  for (const cpp_token& t : cpp_scan_tokens(source)) {
    if (t.kind == cpp_token_kind::word && t.call && !t.member && kReaders.count(t.text) != 0)
      out.push_back({t.line, t.text, t.text, true});
    if (t.kind == cpp_token_kind::text && kSkippedCalls.count(t.callee) == 0)
      out.push_back({t.line, t.text, t.callee, false});
  }
  return out;
}

// Whether a literal holds a %e, %f or %g conversion (either case; flags,
// a position, width, precision and length allowed; "%%" is no conversion).
bool has_float_conversion(const std::string& text) {
  return cpp_format_conversions(text).find_first_of("eEfFgG") != std::string::npos;
}

// Whether a source may hold a site at all: a reader's call spells its
// name, and a conversion in a literal its '%' (escapes are kept as
// spelled). About half of the sources hold neither and need no tokens.
bool may_hold_sites(const std::string& source) {
  if (source.find('%') != std::string::npos) return true;
  for (const std::string& r : kReaders)
    if (source.find(r) != std::string::npos) return true;
  return false;
}

// The sites of one source that this guard is about.
std::vector<found_site> sites_of(const std::string& source) {
  std::vector<found_site> out;
  if (!may_hold_sites(source)) return out;
  for (const found_site& f : scan_sites(source))
    if (f.reader || has_float_conversion(f.text)) out.push_back(f);
  return out;
}

TEST(CmnCnumSites, ScannerFindsReaderCallsAndFloatConversions) {
  const std::string source =
      "// atof(\"x\") and \"%f\" in a comment\n"
      "/* strtod(p, 0); \"%g\" */\n"
      "double a = std::atof(text);\n"
      "long b = strtol (t, &end, 10) + x.atoi(t) + p->atol(t);\n"
      "double c = strtod_l(t, nullptr, loc) + cnum_strtod(t);\n"
      "snprintf(buf, sizeof buf, \"%-8.3Lf|%%f|%s\", v, s);\n"
      "out.Format(\"%10.*e\", w, v);\n"
      "const char* k[] = {\"%ld\", \"a %1$g b\"};\n"
      "strftime(buf, n, \"%e %B\", t); cmn_cnum_format(\"%f\", v);\n"
      "char q = '\"'; long m = 1'000'000;\n"
      "f(R\"x(%f\n)x\", sscanf(s, \"%lf\", &d));\n"
      "fn(\"%%e %s %d\");\n";
  const std::vector<found_site> found = sites_of(source);
  ASSERT_EQ(found.size(), 8U);
  const struct {
    int line;
    const char* text;
    const char* callee;
    bool reader;
  } want[] = {
      {3, "atof", "atof", true},
      {4, "strtol", "strtol", true},
      {6, "%-8.3Lf|%%f|%s", "snprintf", false},
      {7, "%10.*e", "Format", false},
      {8, "a %1$g b", "", false},
      {11, "%f\n", "f", false},
      {12, "sscanf", "sscanf", true},
      {12, "%lf", "sscanf", false},
  };
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].line, want[i].line) << i;
    EXPECT_EQ(found[i].text, want[i].text) << i;
    EXPECT_EQ(found[i].callee, want[i].callee) << i;
    EXPECT_EQ(found[i].reader, want[i].reader) << i;
  }
}

// The quick look that spares a source its tokens passes every source with a
// site: a reader's call without any '%', a conversion without any reader.
TEST(CmnCnumSites, OnlySourcesWithoutAnySiteAreLeftUnscanned) {
  const struct {
    const char* source;
    bool looked_at;
    size_t sites;
  } rows[] = {
      {"long n = strtoul(t, &end, 10);\n", true, 1},
      {"double d = atof(t);\n", true, 1},
      {"log(\"%g\", v);\n", true, 1},
      {"int r = a % b;\n", true, 0},
      {"// strtod is named in a comment only\n", true, 0},
      {"int n = from_chars(b, e, v).ec == errc{};\n", false, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(may_hold_sites(r.source), r.looked_at) << r.source;
    EXPECT_EQ(sites_of(r.source).size(), r.sites) << r.source;
  }
}

TEST(CmnCnumSites, FloatConversionsAreToldFromOthers) {
  const struct {
    const char* text;
    bool found;
  } rows[] = {
      {"%f", true},     {"%.2f", true},   {"%lf", true},   {"x=%+08.3E", true}, {"%.*g", true},
      {"%#G", true},    {"%Lg", true},    {"%'.2f", true}, {"%s", false},       {"%ld", false},
      {"100%%", false}, {"%%f", false},   {"%c", false},   {"%-20s%d", false},  {"%", false},
      {"%1$s %2$e", true},
  };
  for (const auto& r : rows) EXPECT_EQ(has_float_conversion(r.text), r.found) << r.text;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every C and C++ source of the scanned folders, by its path from the
// source directory.
std::map<std::string, fs::path> scanned_sources() {
  std::map<std::string, fs::path> files;
  const char* root = std::getenv("ORBISAN_SOURCE_DIR");
  EXPECT_NE(root, nullptr) << "ORBISAN_SOURCE_DIR is not set";
  if (root == nullptr) return files;
  for (const char* dir : kScanned) {
    const fs::path top = fs::path(root) / dir;
    EXPECT_TRUE(fs::is_directory(top)) << top;
    if (!fs::is_directory(top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".cc"))
        files[fs::relative(e.path(), root).generic_string()] = e.path();
    }
  }
  return files;
}

}  // namespace

namespace {

// Why a call that follows the process locale may stay as it is.
enum class why_kept {
  whole_number,    // reads a whole number: digits and signs read alike in every
                   // locale, and the value is checked, saturates (the strto*
                   // family) or is bounded by what writes it
  c_writer,        // a format kept in a table and handed to a C-locale
                   // writer of cmn_cnum.h (cmn_cnum_vformat), a call the scan
                   // cannot tie the literal to
  region_form,     // the CRM region's own form: a text handed to or taken from
                   // the region, which reads and writes it in its locale
  for_a_person,    // a debug, dump or print line read by a person
  measure_only,    // measures a text's length and keeps nothing of it
  text_library,    // the multibyte text library's own number formatting and
                   // reading, in its own C-locale scope (gcfmtCLocale; the
                   // process locale only when no C locale can be made)
  not_a_number,    // a date pattern that only looks like a conversion
};

struct number_site {
  const char* file;  // from the source directory
  const char* text;  // a reader's name, or the literal as the source spells it
  int count;         // how many times the file holds it
  why_kept why;
};

// clang-format off
const number_site kNumberSites[] = {
    {"platform/bohost/bohost_config.cpp", "strtoll", 1, why_kept::whole_number},
    {"platform/dataservice/ora/ora_rw.cpp", "strtol", 1, why_kept::whole_number},
    {"platform/dataservice/ora/ora_svc.cpp", "sscanf", 1, why_kept::whole_number},  // the server's own date
    {"platform/dataservice/ora/ora_svc.cpp", "strtoul", 1, why_kept::whole_number},
    {"src/adapter/adp_obj_ids.cpp", "strtol", 1, why_kept::whole_number},
    {"src/adapter/adp_pwr_date.cpp", " < ((sysdate + %f) -((sysdate + %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) + %f))", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", " < ((sysdate + %f) -((sysdate + %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) +%f ))", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", " < ((sysdate + %f) -((sysdate + %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) +%f))", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", " <= (sysdate + %f))", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", "((sysdate+%f) -((sysdate+ %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY'))) + %f) and (", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", "((sysdate+%f) -((sysdate+ %f)-(to_date(to_char((sysdate + %f),'DD/MM/YYYY'),'DD/MM/YYYY')))+%f) and (", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", "((sysdate+%f)-((sysdate+%f)-(to_date(to_char((sysdate+%f),'DD/MM/YYYY'),'DD/MM/YYYY')))+ %f) and (", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_date.cpp", "TO_DATE(TO_CHAR((sysdate - (%f)), 'DD/MON/YYYYHH24:MI'), 'DD/MON/YYYYHH24:MI')and (", 1, why_kept::c_writer},
    {"src/adapter/adp_pwr_text.cpp", "strtol", 1, why_kept::whole_number},
    {"src/adapter/adp_time.cpp", "strtol", 3, why_kept::whole_number},  // the clock's own text
    {"src/adapter/dialects/adp_dbop_ids.cpp", "strtoll", 1, why_kept::whole_number},
    {"src/adapter/dialects/adp_dbop_ind.cpp", "strtol", 1, why_kept::whole_number},
    {"src/adapter/dialects/adp_dbop_proc_ora.cpp", "strtol", 1, why_kept::whole_number},
    {"src/bo/bo_session_text.cpp", "sscanf", 1, why_kept::whole_number},  // %8x fields
    {"src/bo/bo_session_text.cpp", "strtoll", 1, why_kept::whole_number},
    {"src/client/ost/ost_comm_step.cpp", "strtol", 1, why_kept::whole_number},
    {"src/connector/conn_number.cpp", "strtol", 1, why_kept::whole_number},
    {"src/core/clk/clk_text_write.cpp", "strtol", 1, why_kept::whole_number},
    {"src/core/clk/clk_type.cpp", "strtol", 2, why_kept::whole_number},
    {"src/core/cmn/cmn_cnum.cpp", "strtol", 1, why_kept::whole_number},  // cmn_cnum_atol itself
    {"src/core/cmn/cmn_dyn_print.cpp", "%*.*s%s @ %ld=%f (Double)\\n", 1, why_kept::for_a_person},
    {"src/core/cmn/cmn_dyn_print.cpp", "%*.*s%s @ %ld=%f (Single)\\n", 1, why_kept::for_a_person},
    {"src/core/cmn/cmn_dyn_val.cpp", "strtod", 1, why_kept::region_form},  // checked by loc_st_isreal
    {"src/core/cmn/cmn_meth_access.cpp", "%.2f", 1, why_kept::region_form},  // a cell as text; set back through cmn_typ_convert
    {"src/core/cmn/cmn_meth_access.cpp", "%f", 1, why_kept::region_form},
    {"src/core/cmn/cmn_meth_access.cpp", "strtol", 2, why_kept::whole_number},
    {"src/core/cmn/cmn_meth_print.cpp", "%*.*sCurrency = %f\\n", 1, why_kept::for_a_person},
    {"src/core/cmn/cmn_meth_print.cpp", "%*.*sDouble = %f\\n", 1, why_kept::for_a_person},
    {"src/core/cmn/cmn_meth_print.cpp", "%*.*sSingle = %f\\n", 1, why_kept::for_a_person},
    {"src/core/cmn/cmn_meth_print.cpp", "%f", 3, why_kept::for_a_person},
    {"src/core/cmn/cmn_typ_conv_dec.cpp", "strtol", 1, why_kept::whole_number},
    {"src/core/cmn/cmn_typ_conv_text.cpp", "strtol", 1, why_kept::whole_number},
    {"src/core/loc/loc_st_ctype.cpp", "atof", 1, why_kept::region_form},
    {"src/core/loc/loc_st_ctype.cpp", "strtol", 2, why_kept::region_form},
    {"src/core/osl/osl_loc.cpp", "%e %B, %Y", 1, why_kept::not_a_number},
    {"src/core/osl/osl_loc_info.cpp", "strtol", 1, why_kept::whole_number},
    {"src/kclassic/kc_rec_typed.cpp", "%f", 1, why_kept::for_a_person},  // KUtlRecord::Print
    {"src/kclassic/kc_var.cpp", "%f", 2, why_kept::region_form},
    {"src/kclassic/kc_zstr_fmt.cpp", "%*.*f", 1, why_kept::measure_only},
    {"src/mbtext/gc_fmt_out.cpp", "strtod", 1, why_kept::text_library},
    {"src/mbtext/gc_fp.cpp", "%.40Le", 1, why_kept::text_library},
    {"src/mbtext/gc_fp.cpp", "%.40Lf", 1, why_kept::text_library},
    {"src/mbtext/gc_fp.cpp", "strtol", 1, why_kept::text_library},
    {"src/mbtext/gc_num.cpp", "%.*f", 1, why_kept::text_library},
    {"src/mbtext/gc_num.cpp", "%f", 1, why_kept::text_library},
    {"src/mbtext/gc_strto.cpp", "strtod", 1, why_kept::text_library},
    {"src/schema/typ_lex.cpp", "strtoll", 1, why_kept::whole_number},
    {"tools/agent/agent_props.cpp", "strtol", 1, why_kept::whole_number},
};
// clang-format on

TEST(CmnCnumSites, EveryLocaleDependentCallLeftIsListed) {
  const std::map<std::string, fs::path> files = scanned_sources();
  ASSERT_FALSE(files.empty());
  std::map<std::pair<std::string, std::string>, int> listed;
  for (const number_site& s : kNumberSites) listed[{s.file, s.text}] += s.count;
  std::map<std::pair<std::string, std::string>, int> seen;
  for (const auto& [file, path] : files) {
    for (const found_site& f : sites_of(read_all(path))) {
      if (++seen[{file, f.text}] <= listed[{file, f.text}]) continue;
      ADD_FAILURE() << file << ":" << f.line << ": " << (f.reader ? "a call of " : "the format ") << "\"" << f.text
                    << "\"" << (f.reader || f.callee.empty() ? "" : " (in " + f.callee + ")")
                    << " follows the process locale: read and write numbers with cmn_cnum.h, from_chars or "
                       "to_chars, or list it:\n    {\""
                    << file << "\", \"" << f.text << "\", 1, why_kept::?},";
    }
  }
  // A listed site that is gone leaves the list too.
  for (const auto& [site, count] : listed)
    if (seen[site] < count)
      ADD_FAILURE() << site.first << ": \"" << site.second << "\" is listed " << count << " times, found "
                    << seen[site];
}

}  // namespace
