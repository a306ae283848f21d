// The source lexer the guard tests read the project's sources with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/cpp_source_scan.h"

namespace {

// Has no default case, so a compiler that checks switches can point out a new kind; the '?' after
// it catches a value outside the list.
char kind_letter(cpp_token_kind k) {
  switch (k) {
    case cpp_token_kind::word: return 'w';
    case cpp_token_kind::number: return 'n';
    case cpp_token_kind::text: return 't';
    case cpp_token_kind::character: return 'c';
    case cpp_token_kind::punct: return 'p';
  }
  return '?';
}

// The tokens as "kind:text" joined by blanks.
std::string kinds(const std::string& source) {
  std::string out;
  for (const cpp_token& t : cpp_scan_tokens(source))
    out += (out.empty() ? "" : " ") + std::string(1, kind_letter(t.kind)) + ":" + t.text;
  return out;
}

// The tokens as "text@line", with "#" after those on a preprocessor line.
std::string lines(const std::string& source) {
  std::string out;
  for (const cpp_token& t : cpp_scan_tokens(source))
    out += (out.empty() ? "" : " ") + t.text + "@" + std::to_string(t.line) + (t.directive ? "#" : "");
  return out;
}

// The words and texts as "text" with "<callee>", "." for a member and "("
// for a call.
std::string calls(const std::string& source) {
  std::string out;
  for (const cpp_token& t : cpp_scan_tokens(source)) {
    // Numbers and punctuation are left out, so a row shows only the tokens whose call matters.
    if (t.kind != cpp_token_kind::word && t.kind != cpp_token_kind::text) continue;
    out += (out.empty() ? "" : " ") + std::string(t.member ? "." : "") + t.text + (t.call ? "(" : "") + "<" +
           t.callee + ">";
  }
  return out;
}

// Texts lose their quotes and prefix but keep escapes as written, and character literals come out
// empty. In the raw string, )c does not end the text because the delimiter is d. The sign in 1e+5
// belongs to the number, and u8 or L without a quote after it is a plain word.
TEST(CppSourceScan, TellsTokensApart) {
  const struct {
    const char* source;
    const char* tokens;
  } rows[] = {
      {"a = \"x\\\"y\" + 'q';", "w:a p:= t:x\\\"y p:+ c: p:;"},
      {"char c = '\"'; s = \"'\";", "w:char w:c p:= c: p:; w:s p:= t:' p:;"},
      {"x = R\"d(a \"b\" )c)d\";", "w:x p:= t:a \"b\" )c p:;"},
      {"L\"w\" u8\"v\" u8R\"(r)\" L'\\'' u'x'", "t:w t:v t:r c: c:"},
      {"n = 1'000'000 + 0x1Fu - 1e+5 * .5f;", "w:n p:= n:1'000'000 p:+ n:0x1Fu p:- n:1e+5 p:* n:.5f p:;"},
      {"a /* \"no\" */ b // 'no' \"no\"\nc", "w:a w:b w:c"},
      {"p->q.r", "w:p p:-> w:q p:. w:r"},
      {"u8 + L", "w:u8 p:+ w:L"},
  };
  for (const auto& r : rows) EXPECT_EQ(kinds(r.source), r.tokens) << r.source;
}

TEST(CppSourceScan, CountsLinesAndMarksPreprocessorLines) {
  const struct {
    const char* source;
    const char* lines;
  } rows[] = {
      {"a\n/* one\ntwo */ b\n\nc", "a@1 b@3 c@5"},
      {"#define X \"%s\" \\\n  \"more\"\ny", "#@1# define@1# X@1# %s@1# more@2# y@3"},
      {"  # if A\nb # c", "#@1# if@1# A@1# b@2 #@2 c@2"},
      {"/* c */ #x\nz", "#@1# x@1# z@2"},
      {"s = \"a\\\nb\"; t", "s@1 =@1 a\\\nb@1 ;@2 t@2"},
      {"R\"(x\ny)\" z", "x\ny@1 z@2"},
  };
  for (const auto& r : rows) EXPECT_EQ(lines(r.source), r.lines) << r.source;
}

// The callee is the innermost open call, so after g(...) closes, "y" belongs to f again.
// Parentheses that only group have no callee, which leaves "v" without one, while if counts as a
// call like any name before a parenthesis.
TEST(CppSourceScan, NamesTheCallOfEachArgument) {
  const struct {
    const char* source;
    const char* calls;
  } rows[] = {
      {"f(a, g(\"x\"), \"y\")", "f(<> a<f> g(<f> x<g> y<f>"},
      {"o.b (\"z\"); p -> q(\"w\")", "o<> .b(<> z<b> p<> .q(<> w<q>"},
      {"std::atof(t) + ((\"v\"))", "std<> atof(<> t<atof> v<>"},
      {"if (x) { h(\"u\"); } \"e\"", "if(<> x<if> h(<> u<h> e<>"},
      {"#define M(a) printf(\"%f\", a)", "define<> M(<> a<M> printf(<> %f<printf> a<printf>"},
  };
  for (const auto& r : rows) EXPECT_EQ(calls(r.source), r.calls) << r.source;
}

// Flags, widths, positions and length modifiers are skipped, so %-8.2lf gives f. A doubled percent
// sign yields nothing and the s after it is plain text. An L with no conversion after it is
// reported itself, and a lone percent sign gives nothing.
TEST(CppSourceScan, ReadsTheConversionsOfAFormat) {
  const struct {
    const char* format;
    const char* conversions;
  } rows[] = {
      {"%-8.2lf and %s", "fs"}, {"100%% of %lld", "d"}, {"%1$*.*Lg|%'d", "gd"}, {"a = %I.%L", "IL"},
      {"%L%s", "Ls"},           {"50%%s", ""},          {"%", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(cpp_format_conversions(r.format), r.conversions) << r.format;
}

}  // namespace
