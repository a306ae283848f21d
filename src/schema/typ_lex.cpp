// The schema language scanner: longest match over keywords, punctuation,
// signed integers and decimals, quoted strings, comments and words.
#include "schema/typ_lex.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cmn/cmn_cnum.h"

// Splits schema text into tokens for the parser. ddlex reads a character with ddinput, picks a
// scanning routine by it, and that routine reads on until a character does not fit, which it
// returns with ddunput. The token code is the result, and the value goes into ddlval, which the
// next token overwrites. A code of 0 means end of input and -1 a failed scan. Input stream,
// push-back buffer, line counter and value cell are global, so one input is scanned at a time, and
// typ_lex_set_input must come before a new one.
typ_lex_value ddlval;
long ddlineno = 1;
FILE* ddin = nullptr;
FILE* ddout = nullptr;

namespace {

char g_pushback[TYP_LEX_PUSHBACK];
// The push-back buffer is a stack: the character given back last is read first.
long g_npushback = 0;
// The buffer of long strings: grows, never shrinks, reused by the next one.
char* g_long_buf = nullptr;
size_t g_long_size = 0;

struct keyword {
  const char* text;
  int code;
};
// The codes must equal the TYP_TK_ values in the header. The order does not matter for OBJECT and
// OBJECT_END, because scan_word compares complete words.
const keyword kKeywords[] = {
    {"OBJECT_END", 260}, {"OBJECT", 261}, {"FIELDS", 262}, {"FIELDS_END", 263}, {"SUBJECT", 264},
    {"RELATIONS", 265}, {"RELATIONS_END", 266}, {"OTM", 267}, {"MTO", 268}, {"MTM", 269},
    {"OTOP", 270}, {"OTOF", 271}, {"MANDATORY", 272}, {"OPTIONAL", 273}, {"PREDEFINED", 274},
    {"USER_DEFINED", 275}, {"COMPUTED", 276}, {"CMN_DATA_TYPE", 277}, {"DB_DATA_TYPE", 278},
    {"GEN_FIELD_ID", 279}, {"ARRAY_SIZE", 280}, {"GEN_REL_ID", 281}, {"INV_REL", 282},
    {"VIEW", 283}, {"VIEW_END", 284}, {"JOINS", 285}, {"JOINS_END", 286}, {"FROM", 287},
    {"UNIQUE", 288}, {"SCHEMA_REVISION", 289}, {"LOCAL_SCHEMA_REVISION", 290},
    {"SUBOBJECT", 291}, {"SUBOBJECT_END", 292}, {"INDEXES", 293}, {"INDEXES_END", 294},
    {"FIELD", 295}, {"RELATION", 296}, {"ALIAS", 297}, {"DEFAULT", 298}, {"COMMENT", 299},
    {"OLD_NAME", 300}, {"SEARCHABLE", 301}, {"EXCLUSIVE", 302}, {"CHANGE_DATE", 303},
    {"CHANGE_FIELD", 304}, {"REQUIRED", 305}, {"TYPE_FIELD", 306}, {"OBJID_FIELD", 307},
    {"EXCLUSIVE_SET", 309}, {"EXCLUSIVE_SET_END", 310}, {"REOPEN_EXCLUSIVE_SET", 311},
    {"OUTER", 312}, {"DONT_DISTR_TO_CLIENT", 313}, {"DONT_DISTR_TO_SERVER", 314},
    {"ALLOW_NULL", 315}, {"CURRENCY", 316}, {"DEC_PRECISION", 317}, {"DEC_SCALE", 318},
    {"CACHEOBJIDS", 319}, {"ALLOW_FLEX", 320}, {"SQL", 321}, {"BASE_TABLE", 322},
};

FILE* out_stream() { return ddout ? ddout : stdout; }

// Copies a token's text into the value cell (cut at the cell's size).
void set_text(const std::string& text) {
  // Numbers can be longer than the cell. Their text is cut here, but the numeric value is worked
  // out from the full text.
  size_t n = text.size() < size_t(TYP_LEX_TEXT_MAX) ? text.size() : size_t(TYP_LEX_TEXT_MAX);
  memcpy(ddlval.text, text.data(), n);
  ddlval.text[n] = 0;
}

// A token longer than the scanner takes: reported, and the parse fails.
int too_long() {
  fprintf(out_stream(), "Input string too long, limit %d\n", int(TYP_LEX_TOKEN_MAX));
  return -1;
}

// The integer token's value, clamped to 32 bits; *wide tells that it was.
int32_t to_int32(const std::string& text, bool* wide) {
  // strtoll sets errno only on overflow, so an old value has to be cleared first. For 3000000000
  // the result is 2147483647 with *wide true.
  errno = 0;
  long long v = strtoll(text.c_str(), nullptr, 10);
  *wide = errno == ERANGE || v > INT32_MAX || v < INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// The character tests need a value from 0 to 255, which ddinput delivers by never returning a
// negative char.
bool is_word_start(int c) { return isalpha(c) || c == '_'; }
bool is_word_char(int c) { return isalnum(c) || c == '_'; }

// Skips a comment whose "/*" was read; false at end of input.
bool skip_comment() {
  int prev = 0;
  for (;;) {
    int c = ddinput();
    if (c == 0) return false;
    if (prev == '*' && c == '/') return true;
    prev = c;
  }
}

// first is a digit, or a sign that ddlex has seen to be followed by a digit, so the text holds at
// least one digit.
int scan_number(int first) {
  std::string text(1, char(first));
  int c;
  while (isdigit(c = ddinput())) {
    text += char(c);
    if (long(text.size()) > TYP_LEX_TOKEN_MAX) return too_long();
  }
  if (c != '.') {
    // A 0 marks the end of input and is no character to give back.
    if (c) ddunput(c);
    set_text(text);
    ddlval.ival = to_int32(text, &ddlval.wide);
    typ_lex_debug("integer");
    return TYP_TK_INTEGER;
  }
  // A point right after digits belongs to the number, even with no digits behind it: "12." is the
  // decimal 12. In "1.2.3" the second point ends the first number and becomes punctuation.
  text += '.';
  while (isdigit(c = ddinput())) {
    text += char(c);
    if (long(text.size()) > TYP_LEX_TOKEN_MAX) return too_long();
  }
  if (c) ddunput(c);
  set_text(text);
  ddlval.wide = false;
  ddlval.dval = cmn_cnum_strtod(text.c_str(), nullptr);  // the file's '.', whatever the locale
  typ_lex_debug("decimal");
  return TYP_TK_DECIMAL;
}

int scan_string() {
  std::string body;
  for (;;) {
    int c = ddinput();
    if (c == 0) return TYP_TK_BAD_CHAR;  // no closing quote
    if (c == '"') break;
    body += char(c);
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    // Both characters stay in body.
    if (c == '\\') {
      int d = ddinput();
      if (d == 0) return TYP_TK_BAD_CHAR;
      body += char(d);
    }
    if (long(body.size()) + 2 > TYP_LEX_TOKEN_MAX) return too_long();
  }
  // The two quotes count towards the limit, so up to 254 characters take this path, with
  // backslashes kept as written. The code is that of a plain word, so a quoted "FIELDS" is not
  // taken for the keyword.
  if (long(body.size()) + 2 <= TYP_LEX_TEXT_MAX) {
    set_text(body);
    typ_lex_debug("quoted string");
    return TYP_TK_WORD;
  }
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    // In long strings the backslash before a quote is dropped, and other backslashes stay.
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '"') continue;
    text += body[i];
  }
  // Sized by body, which is never shorter than text, so the copy and its closing zero fit.
  size_t need = body.size() + 2 + 1;
  if (need > g_long_size) {
    // The result goes into a separate pointer so that the old buffer and its size stay valid if
    // realloc fails.
    char* grown = static_cast<char*>(realloc(g_long_buf, need));
    if (!grown) {
      fprintf(out_stream(), "Cannot allocate %ld bytes for long token\n", long(need));
      return -1;
    }
    g_long_buf = grown;
    g_long_size = need;
  }
  memcpy(g_long_buf, text.c_str(), text.size() + 1);
  // The pointer is good only until the next long string, which overwrites or moves the buffer.
  ddlval.ptr = g_long_buf;
  ddlval.text[0] = 0;
  typ_lex_debug("long string");
  return TYP_TK_LONG_STRING;
}

// The whole word is read before the table is searched, so FIELDS_END is never split. Case counts:
// "fields" is an ordinary word.
int scan_word(int first) {
  std::string text(1, char(first));
  int c;
  while (is_word_char(c = ddinput())) {
    text += char(c);
    if (long(text.size()) > TYP_LEX_TOKEN_MAX) return too_long();
  }
  if (c) ddunput(c);
  for (const keyword& k : kKeywords) {
    if (text == k.text) {
      set_text(text);
      typ_lex_debug("keyword");
      return k.code;
    }
  }
  // The text is emptied instead of cut, so a shortened name cannot pass for a real one.
  if (long(text.size()) > TYP_LEX_TEXT_MAX) {
    ddlval.text[0] = 0;
    return TYP_TK_OVERLONG;
  }
  set_text(text);
  typ_lex_debug("word");
  return TYP_TK_WORD;
}

}  // namespace

// End of file becomes 0, so a zero byte in the input also reads as the end.
int ddinput() {
  int c;
  if (g_npushback > 0) {
    c = static_cast<unsigned char>(g_pushback[--g_npushback]);
  } else {
    int r = fgetc(ddin ? ddin : stdin);
    c = r == EOF ? 0 : r;
  }
  if (c == '\n') ++ddlineno;
  return c;
}

void ddunput(int ch) {
  if (g_npushback >= TYP_LEX_PUSHBACK) return;  // full: the character is dropped
  g_pushback[g_npushback++] = char(ch);
  // Takes back the count made when the newline was read, since reading it again will count it once
  // more.
  if (ch == '\n') --ddlineno;
}

void ddoutput(int ch) { fputc(ch, out_stream()); }

int ddwrap() { return 1; }

long typ_bld_return_lineno() { return ddlineno; }

// Prints nothing and ignores its arguments, so the calls in the scanning routines do not affect
// the tokens.
int typ_lex_debug(const char*, ...) { return 0; }

// Characters pushed back from the previous input would otherwise be read ahead of the new one. The
// previous stream is not closed here.
void typ_lex_set_input(FILE* in) {
  ddin = in;
  g_npushback = 0;
  ddlineno = 1;
}

const char* typ_lex_keyword(int code) {
  for (const keyword& k : kKeywords)
    if (k.code == code) return k.text;
  return nullptr;
}

int ddlex() {
  for (;;) {
    int c = ddinput();
    if (c == 0) return ddwrap() ? 0 : 0;
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c == '/') {
      int d = ddinput();
      if (d == '*') {
        if (skip_comment()) continue;
        return TYP_TK_BAD_CHAR;  // comment never closed
      }
      if (d) ddunput(d);
      ddlval.text[0] = '/';
      ddlval.text[1] = 0;
      return TYP_TK_BAD_CHAR;
    }
    // A leading point is punctuation: ".5" gives '.' and then the integer 5.
    if (c == ',' || c == '.' || c == ';' || c == '=') {
      ddlval.text[0] = char(c);
      ddlval.text[1] = 0;
      typ_lex_debug("punctuation");
      return c;
    }
    // A sign counts only directly before a digit. For "-5" the 5 is given back and scan_number
    // starts with '-', while "- 5" yields TYP_TK_BAD_CHAR.
    if (c == '+' || c == '-') {
      int d = ddinput();
      if (isdigit(d)) {
        ddunput(d);
        return scan_number(c);
      }
      if (d) ddunput(d);
      ddlval.text[0] = char(c);
      ddlval.text[1] = 0;
      return TYP_TK_BAD_CHAR;
    }
    if (isdigit(c)) return scan_number(c);
    if (c == '"') return scan_string();
    if (is_word_start(c)) return scan_word(c);
    ddlval.text[0] = char(c);
    ddlval.text[1] = 0;
    return TYP_TK_BAD_CHAR;
  }
}

// The token names the parser uses are the codes of the keyword table.
static_assert(TYP_TK_UNIQUE == 288 && TYP_TK_FIELD == 295 && TYP_TK_SEARCHABLE == 301 && TYP_TK_OBJID_FIELD == 307);
// The checks lie on both sides of the gap at 308, so a name slipped into the header's running
// codes ahead of a checked one stops the build.
static_assert(TYP_TK_OUTER == 312 && TYP_TK_CACHEOBJIDS == 319 && TYP_TK_BASE_TABLE == 322);
