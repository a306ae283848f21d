// A decimal as its row holds it: counts from the text, and the form a
// column of a given scale gives back.
#include "store/dbs_dec.h"

#include <algorithm>
#include <cstring>

#include "core/cmn/cmn_val.h"
#include "schema/typ_rec.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kDecimalType = 766;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The plain number rounded to `scale` places and written with exactly that
// many, its whole part without leading zeros but one, into `out` (`size`
// bytes); false, `out` untouched, when it does not fit. No allocation: a
// commit settles its decimals after its rows are written, where nothing
// may fail.
bool column_text(const char* plain, long scale, char* out, size_t size) {
  char work[CMN_DEC_TEXT_SIZE + 2] = {};
  std::strncpy(work, plain, CMN_DEC_TEXT_SIZE);
  cmn_round(work, scale);
  const bool negative = work[0] == '-';
  const char* whole = work + (negative ? 1 : 0);
  const char* point = std::strchr(whole, '.');
  size_t whole_length = point != nullptr ? static_cast<size_t>(point - whole) : std::strlen(whole);
  while (whole_length > 1 && *whole == '0') ++whole, --whole_length;
  if (whole_length == 0) whole = "0", whole_length = 1;
  const char* fraction = point != nullptr ? point + 1 : "";
  const size_t places = static_cast<size_t>(scale);
  const size_t given = std::min(std::strlen(fraction), places);
  const bool zero = (whole_length == 1 && *whole == '0') && std::strspn(fraction, "0") >= given;
  const size_t sign = negative && !zero ? 1 : 0;
  const size_t length = sign + whole_length + (places > 0 ? 1 + places : 0);
  if (length >= size) return false;
  char* at = out;
  if (sign != 0) *at++ = '-';
  at = std::copy_n(whole, whole_length, at);
  if (places > 0) {
    *at++ = '.';
    at = std::copy_n(fraction, given, at);
    at = std::fill_n(at, places - given, '0');
  }
  *at = '\0';
  return true;
}

}  // namespace

bool dbs_dec_is_plain(const char* text) {
  const char* p = text + (*text == '-' ? 1 : 0);
  const size_t whole = std::strspn(p, "0123456789");
  p += whole;
  if (*p == '.') ++p;
  const size_t fraction = std::strspn(p, "0123456789");
  return whole + fraction > 0 && p[fraction] == '\0';
}

void dbs_dec_count(cmn_ty_decimal* d) {
  long digits = 0, scale = 0;
  bool after_point = false;
  for (const char* p = d->text; *p != '\0' && p < d->text + sizeof d->text; ++p) {
    if (is_digit(*p)) {
      ++digits;
      scale += after_point ? 1 : 0;
    } else if (*p == '.') {
      after_point = true;
    }
  }
  d->precision = digits;
  d->scale = scale;
}

void dbs_dec_as_column(cmn_ty_decimal* d, long scale) {
  if (std::memchr(d->text, '\0', sizeof d->text) == nullptr) return;
  if (d->text[0] == '\0') {
    std::strcpy(d->text, "0.0");
  } else if (!dbs_dec_is_plain(d->text)) {
    return;
  } else if (scale >= 0 && !column_text(d->text, scale, d->text, sizeof d->text)) {
    return;
  }
  dbs_dec_count(d);
}

void dbs_obj_settle_decimals(dbs_ty_lobj* o, bool inserted) {
  if (o == nullptr || o->schema == nullptr) return;
  const typ_sch_srec* s = o->schema;
  for (long i = 0; i < s->nfields; ++i) {
    const typ_sch_frec& f = s->fields[i];
    if (f.data_type != kDecimalType || (f.flags & TYP_FLD_INTEGER) || o->slots[i].p == nullptr) continue;
    if (!inserted && !(o->dirty[i] & 1)) continue;
    dbs_dec_as_column(static_cast<cmn_ty_decimal*>(o->slots[i].p), f.dec_scale);
  }
}
