// Localising and delocalising number texts.
#include "core/loc/loc_num.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/loc/loc_num_int.h"
#include "core/loc/loc_reg.h"
#include "core/osl/osl_loc_region.h"
#include "core/osl/osl_print.h"

namespace {

// Static storage starts zeroed, so cached is false and the first loc_num_cache call fills it.
loc_ty_num_cache loc_num_syms;
// The OS layer's region change count when the symbols were cached.
unsigned long loc_num_region_changes = 0;
// Shared result buffer of localising and delocalising: each result overwrites the last one,
// whichever direction it came from. tmp_buf is only scratch room for rounding.
char loc_buf[LOC_NUM_BUF_SIZE];
char tmp_buf[LOC_NUM_BUF_SIZE];

// The 8 is the size of the symbol fields in loc_ty_num_cache, so longer symbols are cut to 7
// bytes. The length is taken from the stored field and so matches the cut text.
void set_sym(char* field, long* len, const char* text) {
  std::snprintf(field, 8, "%s", text);
  if (len != nullptr) *len = static_cast<long>(std::strlen(field));
}

// Copies text into a result buffer; false (and a message) when it does not
// fit.
bool fits(char* out, const std::string& text, const char* proc) {
  if (text.size() >= LOC_NUM_BUF_SIZE) {
    osl_print_mes("%s: number text too long (%zu bytes)\n", proc, text.size());
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

const char* str(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

// Only marks the cache stale; the next loc_num_cache call refills it.
long loc_st_num_cache_reset() {
  loc_num_syms.cached = false;
  return 0;
}

long loc_st_cache_numeric_syms() {
  loc_ty_num_cache& c = loc_num_syms;
  if (loc_reg_is_inited()) {
    const loc_ty_region* r = loc_reg_get_region();
    set_sym(c.dec_sym, &c.dec_len, r->dec_sym);
    set_sym(c.group_sym, &c.group_len, r->group_sym);
    set_sym(c.grouping, nullptr, r->grouping);
    set_sym(c.neg_sym, &c.neg_len, r->neg_sign);
    c.precision = r->precision;
    c.neg_format = r->neg_format;
    c.leading_zero = r->leading_zero;
  } else {
    // Defaults while no region record is ready. The empty grouping means no marks are written, yet
    // the comma is still dropped on the way back: "1,234" delocalises to "1234". Precision -1
    // keeps the fraction as given.
    set_sym(c.dec_sym, &c.dec_len, ".");
    set_sym(c.group_sym, &c.group_len, ",");
    set_sym(c.grouping, nullptr, "");
    set_sym(c.neg_sym, &c.neg_len, "-");
    c.precision = -1;
    c.neg_format = 1;
    c.leading_zero = 1;
  }
  c.cached = true;
  loc_num_region_changes = osl_loc_region_changes();
  return 0;
}

// Refills after a reset or when the OS layer's change count has moved, so callers should fetch the
// symbols here each time. The reference is to the one process-wide cache, whose content a later
// refill replaces.
const loc_ty_num_cache& loc_num_cache() {
  if (!loc_num_syms.cached || loc_num_region_changes != osl_loc_region_changes()) loc_st_cache_numeric_syms();
  return loc_num_syms;
}

// Works on the digits in place, without floating point. Needs a '.' at *point. Example: "9.96"
// with *point 1 and one decimal gives keep 3; the '6' there rounds up, the text is cut to "9.9",
// both nines turn to '0', and the carry left over makes "10.0" with *point 2.
long loc_st_round_numeric_string(char* text, long size, long* point, long decimals) {
  long len = static_cast<long>(std::strlen(text));
  if (decimals < 0 || *point < 0 || *point > len) return -1;
  long keep = *point + 1 + decimals;  // characters kept after the cut
  // The first test leaves room for the padding zeros and terminator, the second for the extra
  // digit a carry may add. Both come before the first write, so a refusal leaves the text
  // unchanged.
  if (len + decimals + 1 >= size || keep + 1 >= size) return -1;
  // Padding with decimals + 1 zeros makes sure there is a digit at keep to look at, even when
  // nothing follows the point.
  for (long i = 0; i < decimals + 1; ++i) text[len + i] = '0';
  text[len + decimals + 1] = '\0';
  bool up = text[keep] >= '5' && text[keep] <= '9';
  text[keep] = '\0';
  long i = keep - 1;
  while (up && i >= 0) {
    char& c = text[i];
    if (c == '.') {
      --i;
      continue;
    }
    if (c < '0' || c > '9') break;  // a sign in front: the carry stops here
    if (c == '9') {
      c = '0';
      --i;
    } else {
      ++c;
      up = false;
    }
  }
  // Here i is -1 or the index of a sign, so the new digit goes behind the sign. The keep - i bytes
  // moved include the terminator.
  if (up) {
    // A carry out of the first digit: a '1' in front of it.
    std::memmove(text + i + 2, text + i + 1, static_cast<size_t>(keep - i));
    text[i + 1] = '1';
    ++*point;
  }
  return 0;
}

const char* loc_st_localize_number(const char* text, const char* dec_sym, const char* group_sym,
                                   const char* grouping, const char* neg_sym, long neg_format,
                                   long leading_zero, long decimals) {
  loc_num_cache();
  const char* proc = "loc_st_localize_number";
  if (text == nullptr) return nullptr;
  // Works on a copy without the sign, so text may itself be an earlier result in loc_buf. The sign
  // returns at the end, in the form neg_format asks for.
  std::string t = text;
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.erase(0, 1);
  // Drops leading zeros: "0.5" becomes ".5" and "007" becomes "7", while a text of zeros alone
  // keeps one.
  if (leading_zero == 0) {
    size_t z = t.find_first_not_of('0');
    if (z == std::string::npos)
      t = t.empty() ? t : "0";
    else
      t.erase(0, z);
  }
  // Rounding needs a point to count from, so a whole number gets one first. The size test must
  // precede the strcpy into the fixed tmp_buf; its 3 spare bytes cover a carry digit and the
  // terminator.
  if (decimals > 0) {
    if (t.find('.') == std::string::npos) t += '.';
    if (t.size() + static_cast<size_t>(decimals) + 3 >= LOC_NUM_BUF_SIZE) {
      osl_print_mes("%s: number text too long (%zu bytes)\n", proc, t.size());
      return nullptr;
    }
    std::strcpy(tmp_buf, t.c_str());
    long point = static_cast<long>(t.find('.'));
    if (loc_st_round_numeric_string(tmp_buf, LOC_NUM_BUF_SIZE, &point, decimals) != 0) return nullptr;
    t = tmp_buf;
  } else if (decimals == 0) {
    // Cuts without rounding: "12.9" becomes "12".
    size_t p = t.find('.');
    if (p != std::string::npos) t.erase(p);
  }
  // Group marks: positions (counted from the left) before which the group
  // symbol goes.
  std::string out;
  size_t int_end = t.rfind('.');
  if (int_end == std::string::npos) int_end = t.size();
  // Marks are kept by index into t and written out later, so a group symbol of several bytes does
  // not shift the positions still to be found.
  std::string marks(t.size() + 1, '\0');
  const char* gs = str(group_sym);
  const char* g = str(grouping);
  if (*gs != '\0' && static_cast<signed char>(g[0]) > 0) {
    long pos = static_cast<long>(int_end);
    long size = 0;
    const char* gp = g;
    // Walks left from the point, taking one grouping byte as the size of each group; at the end of
    // the string the last size repeats, and 127 or a negative byte stops the grouping. Example:
    // sizes 3 then 2 on "1234567" set marks at 4 and 2, giving "12,34,567" with a comma.
    while (true) {
      if (*gp != '\0') {
        signed char b = static_cast<signed char>(*gp++);
        if (b == 127 || b < 0) break;
        if (b > 0) size = b;
        if (b == 0) --gp;  // repeat the previous size from now on
      }
      long start = pos - size;
      if (start <= 0) break;
      bool digits = true;
      for (long k = start; k < pos; ++k) digits = digits && t[k] >= '0' && t[k] <= '9';
      // A mark needs digits on both sides, so none is put at the front or beside other characters.
      if (!digits || t[start - 1] < '0' || t[start - 1] > '9') break;
      marks[start] = 1;
      pos = start;
    }
  }
  const char* ds = str(dec_sym);
  for (size_t i = 0; i < t.size(); ++i) {
    if (marks[i]) out += gs;
    // Just the last '.' is the decimal point; an earlier one is copied as it stands.
    if (t[i] == '.' && i == int_end)
      out += ds;
    else
      out += t[i];
  }
  if (negative) {
    const char* ns = str(neg_sym);
    switch (neg_format) {
      case 0: out = "(" + out + ")"; break;
      case 2: out = std::string(ns) + " " + out; break;
      case 3: out = out + ns; break;
      case 4: out = out + " " + ns; break;
      default: out = ns + out; break;
    }
  }
  // The limit applies to the finished text, so group marks and sign count towards it.
  return fits(loc_buf, out, proc) ? loc_buf : nullptr;
}

const char* loc_st_localize_decimal_prec(const char* text, long decimals) {
  const loc_ty_num_cache& c = loc_num_cache();
  return loc_st_localize_number(text, c.dec_sym, c.group_sym, c.grouping, c.neg_sym, c.neg_format,
                                c.leading_zero, decimals);
}

const char* loc_st_localize_decimal(const char* text) {
  return loc_st_localize_decimal_prec(text, loc_num_cache().precision);
}

// Zero decimals cuts the fraction and does not round it.
const char* loc_st_localize_long(const char* text) { return loc_st_localize_decimal_prec(text, 0); }

// Takes the region's decimal and group symbols but fixes the sign as a leading "-", which is what
// loc_st_delocalize_QBdecimal looks for.
const char* loc_st_localize_QBdecimal(const char* text) {
  const loc_ty_num_cache& c = loc_num_cache();
  return loc_st_localize_number(text, c.dec_sym, c.group_sym, c.grouping, "-", 1, 1, -1);
}

// Tries the grouped form first: with groups of three, "1234567" needs 9 characters, so a room of 8
// gets the plain 7. The text must not lie in the shared result buffer, because the first try
// overwrites it before the second reads it.
const char* loc_st_localize_QBdecimal_in(const char* text, long room) {
  const char* grouped = loc_st_localize_QBdecimal(text);
  if (grouped != nullptr && static_cast<long>(std::strlen(grouped)) <= room) return grouped;
  const loc_ty_num_cache& c = loc_num_cache();
  const char* plain = loc_st_localize_number(text, c.dec_sym, "", "", "-", 1, 1, -1);
  return plain != nullptr && static_cast<long>(std::strlen(plain)) <= room ? plain : nullptr;
}

const char* loc_st_delocalize_number(const char* text, const char* dec_sym, const char* group_sym,
                                     const char* neg_sym) {
  return loc_num_delocalize(text, dec_sym, group_sym, neg_sym, false);
}

const char* loc_st_delocalize_decimal(const char* text) {
  const loc_ty_num_cache& c = loc_num_cache();
  return loc_num_delocalize(text, c.dec_sym, c.group_sym, c.neg_sym, false);
}

const char* loc_st_delocalize_QBdecimal(const char* text) {
  const loc_ty_num_cache& c = loc_num_cache();
  return loc_num_delocalize(text, c.dec_sym, c.group_sym, "-", false);
}

const char* loc_st_delocalize_decimal_sybase(const char* text) {
  const loc_ty_num_cache& c = loc_num_cache();
  return loc_num_delocalize(text, c.dec_sym, c.group_sym, c.neg_sym, true);
}

// Turns the symbols into plain form in one pass: group marks, blanks and ')' vanish, the decimal
// symbol becomes '.', and a minus sign or '(' anywhere puts one '-' in front. With '.' for groups
// and ',' for decimals, "(1.234,5)" gives "-1234.5". Other characters are copied unchanged, so the
// result need not be a number.
const char* loc_num_delocalize(const char* text, const char* dec_sym, const char* group_sym,
                               const char* neg_sym, bool end_at_point) {
  loc_num_cache();
  if (text == nullptr) return nullptr;
  const char* ds = str(dec_sym);
  const char* gs = str(group_sym);
  const char* ns = str(neg_sym);
  size_t dl = std::strlen(ds), gl = std::strlen(gs), nl = std::strlen(ns);
  std::string out;
  bool minus = false, seen_dec = false;
  for (const char* p = text; *p != '\0';) {
    // Tested before the symbols, since '.' may itself be the group or decimal symbol and would
    // otherwise be consumed as one.
    if (end_at_point && seen_dec && *p == '.') break;
    // Comes before the decimal test, so a symbol set as both is dropped.
    if (gl > 0 && std::strncmp(p, gs, gl) == 0) {
      p += gl;
    } else if (dl > 0 && std::strncmp(p, ds, dl) == 0) {
      out += '.';
      seen_dec = true;
      p += dl;
    } else if (nl > 0 && std::strncmp(p, ns, nl) == 0) {
      minus = true;
      p += nl;
    } else if (*p == '-' || *p == '(') {
      minus = true;
      ++p;
    } else if (*p == ')' || *p == ' ') {
      ++p;
    } else {
      out += *p++;
    }
  }
  if (minus) out = "-" + out;
  return fits(loc_buf, out, "loc_st_delocalize_number") ? loc_buf : nullptr;
}

double loc_num_read_plain(const char* text) {
  if (text == nullptr) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  // from_chars accepts neither leading blanks nor a '+', so both are skipped first.
  if (*text == '+') ++text;
  double v = 0.0;
  const char* end = text + std::strlen(text);
  // Reads the longest number at the start, so "12abc" gives 12. A value out of double's range
  // counts as an error and gives 0.0.
  if (std::from_chars(text, end, v).ec != std::errc()) return 0.0;
  return v;
}

double loc_st_localize_dectof(const char* text) {
  const char* plain = loc_st_localize_number(text, ".", "", "", "-", 1, 1, -1);
  return plain != nullptr ? loc_num_read_plain(plain) : 0.0;
}

double loc_st_localize_atof(const char* text) {
  const char* plain = loc_st_delocalize_decimal(text);
  if (plain == nullptr) return 0.0;
  // plain points into loc_buf, where the next call puts its own result.
  std::string copy = plain;
  return loc_st_localize_dectof(copy.c_str());
}
