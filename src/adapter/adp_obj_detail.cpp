// Object SQL: the change-row detail texts (TX_DETAIL), the increment's
// detail expression, server date texts and texts read back into fields.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_time.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_cnum.h"
#include "core/utl/utl_pl.h"
#include "schema/typ_rec.h"

namespace {

// Turns field values into the texts of change rows and server dates, and stores read values back
// into object slots. adp_obj_detail_value gives the plain text of a value; the two detail writers
// add it to a head of names and lengths and to a run of values, which the caller keeps side by
// side. An increment is different: its new value is known only to the server, so
// adp_obj_set_tx_detail2 returns an SQL expression instead. kFirstDay stands in for a date that is
// empty or cannot be written.
constexpr clktime kFirstDay{-53690, 0};  // 1 January 1753 00:00:00

// A real number in the detail's six-place form, with a '.' and every digit
// (1e300 is 301 digits before the point).
long printed(double v, std::string* out) { return cmn_cnum_format(out, "%f", v); }

const char* date_format() {
  KAdpConnId* con = adp_db_get_conn();
  KAdpDbOperation* op = con != nullptr ? con->GetDbOperation() : nullptr;
  return op != nullptr ? op->GetDbSpecificStr(adp_phrase::kDateFormat) : "";
}

}  // namespace

// Integers sit in the slot itself, while the other types are read through slot->p, which may be
// null for a string alone. A double 2.5 becomes "2.500000".
long adp_obj_detail_value(const typ_sch_frec* f, const dbs_ty_slot* slot, std::string* out) {
  char buf[64];
  switch (f->data_type) {
    case ADP_VT_LONG:
    case ADP_VT_SHORT: std::snprintf(buf, sizeof buf, "%ld", slot->l); *out = buf; return 0;
    case ADP_VT_FLOAT: return printed(*static_cast<const float*>(slot->p), out);
    case ADP_VT_DOUBLE:
    case ADP_VT_MONEY: return printed(*static_cast<const double*>(slot->p), out);
    case ADP_VT_STRING: *out = slot->p != nullptr ? static_cast<const char*>(slot->p) : ""; return 0;
    case ADP_VT_DECIMAL: *out = static_cast<const cmn_ty_decimal*>(slot->p)->text; return 0;
    case ADP_VT_CLK: {
      clk_ty_cmp c{};
      if (long st = clk_time_to_cmp_adj(0, static_cast<const clktime*>(slot->p), &c)) return st;
      // The month counts from 0 in the parts, hence the + 1: month 0 is printed as 01.
      std::snprintf(buf, sizeof buf, "%.4ld-%.2ld-%.2ld %.2ld:%.2ld:%.2ld", c.year, c.month + 1, c.day, c.hour,
                    c.minute, c.second);
      *out = buf;
      return 0;
    }
    default: return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, f->data_type);
  }
}

// A field qty with value 15 adds " qty 2" to head and "15" to values. The lengths are what
// separates the joined values, so both strings must grow in the same order.
long adp_obj_field_set_tx_detail(const typ_sch_frec* f, unsigned char, const dbs_ty_slot* slot, long,
                                 std::string* head, std::string* values) {
  std::string v;
  if (long st = adp_obj_detail_value(f, slot, &v)) return st;
  *head += " " + std::string(f->name) + " " + std::to_string(v.size());
  *values += v;
  return 0;
}

long adp_obj_set_tx_detail(const typ_sch_frec* f, const dbs_ty_slot* slot, unsigned char flag, std::string* head,
                           std::string* values) {
  static char search = -1;
  // The header is asked on the first call and the answer kept for the life of the process.
  if (search < 0) {
    search = 0;
    adp_db_is_header_flags_set(adp_db_get_head_addr(), ADP_HDR_SEARCH, &search);
  }
  std::string v;
  if (long st = adp_obj_detail_value(f, slot, &v)) return st;
  (void)flag;
  *head += " " + std::string(f->name) + " " + std::to_string(v.size());
  *values += v;
  // A searchable field adds a second entry for its s_ column, so one call can add two to the
  // number of columns in the detail.
  if (search && (f->flags & ADP_FLD_SEARCHABLE)) {
    *head += " s_" + std::string(f->name) + " " + std::to_string(v.size());
    *values += v;
  }
  return 0;
}

// Builds the whole detail, its count of 1 included. For qty plus 5 on a stored 10, the server
// joins '1 qty ', the length 2, a space and 15 into "1 qty 2 15". The expression reads the column
// itself, so evaluated after the update it would count the step twice.
long adp_obj_set_tx_detail2(const typ_sch_frec* f, unsigned char flag, const dbs_ty_slot* slot, long,
                            std::string* out) {
  std::string amount;
  if (f->data_type == ADP_VT_LONG || f->data_type == ADP_VT_SHORT) {
    amount = std::to_string(slot->l);
  } else if (f->data_type == ADP_VT_FLOAT) {
    if (long st = printed(*static_cast<const float*>(slot->p), &amount)) return st;
  } else {
    return adp_obj_push(ADP_BAD_VALUE_TYPE, 1, f->data_type);
  }
  std::string step;
  if (long st = adp_sqlf(&step, (flag & ADP_OBJ_DECR) ? "%I-%s" : "%I+%s", f->name, amount)) return st;
  std::string text;
  if (long st = adp_sqlf(&text, "%Q", "1 " + std::string(f->name) + " ")) return st;
  if (adp_db_is_db_oracle()) {
    text = "CONCAT(" + text + ", TO_CHAR(LENGTH(TO_CHAR(" + step + "))))";
    text = "CONCAT(" + text + ", ' ')";
    text = "CONCAT(" + text + ", TO_CHAR(" + step + "))";
  } else {
    text += " + convert(varchar, LEN(convert(varchar, " + step + ")))";
    text += " + ' '";
    text += " + convert(varchar, " + step + ")";
  }
  *out = text;
  return 0;
}

long adp_obj_gen_svr_clk_str(const clktime* time, long mode, char* out) {
  char text[CLK_TEXT_SIZE] = {};
  if (long st = clk_time_clk_to_sstr_conv(time, text, sizeof text)) return st;
  // A leading '?' marks a time the conversion could not write; the first day, 1/1/1753 00:00:00,
  // takes its place.
  if (text[0] == '?') {
    clk_ty_cmp c{};
    clk_time_to_cmp_adj(0, &kFirstDay, &c);
    std::snprintf(text, sizeof text, "%ld/%ld/%ld %.2ld:%.2ld:%.2ld", c.month + 1, c.day, c.year, c.hour, c.minute,
                  c.second);
  }
  std::string sql = text;
  if (mode == 1) {
    if (long st = adp_sqlf(&sql, "TO_DATE(%Q, %Q)", text, date_format())) return st;
  }
  // At most ADP_OBJ_SVR_CLK_SIZE bytes are written with the terminator, so out must have that much
  // room.
  const std::size_t n = std::min(sql.size(), static_cast<std::size_t>(ADP_OBJ_SVR_CLK_SIZE - 1));
  std::memcpy(out, sql.data(), n);
  out[n] = '\0';
  return 0;
}

// For the numeric types text is not characters but the raw bytes of the value, copied into storage
// slot->p already points to. A string is copied into the object's pool.
long adp_obj_copy_field(dbs_ty_lobj* object, const typ_sch_frec* f, const char* text, dbs_ty_slot* slot) {
  switch (f->data_type) {
    case ADP_VT_DOUBLE:
    case ADP_VT_MONEY: std::memcpy(slot->p, text, sizeof(double)); return 0;
    case ADP_VT_DECIMAL: std::memcpy(slot->p, text, sizeof(cmn_ty_decimal)); return 0;
    case ADP_VT_FLOAT: std::memcpy(slot->p, text, sizeof(float)); return 0;
    case ADP_VT_STRING: {
      char* copy = nullptr;
      if (long st = utl_pl_alloc_string(object->pool, text, &copy)) return st;
      slot->p = copy;
      return 0;
    }
    case ADP_VT_CLK: {
      auto* t = static_cast<clktime*>(slot->p);
      if (text == nullptr || *text == '\0') {
        *t = kFirstDay;
        return 0;
      }
      return adp_time_str_to_clk(text, t);
    }
    // The pointer itself is stored here and nothing is copied.
    default: slot->p = const_cast<char*>(text); return 0;
  }
}

long adp_obj_has_long(const typ_sch_srec* schema) {
  for (long i = 0; i < schema->nfields; ++i) {
    if (schema->fields[i].db_type == ADP_KIND_LONG_TEXT) return 1;
  }
  return 0;
}

const char* adp_obj_default_string() { return "''"; }

// The text is static and rewritten by each call, so a returned pointer should be used before the
// next one.
const char* adp_obj_default_datetime() {
  static std::string text;
  char date[CLK_TEXT_SIZE] = {};
  adp_time_clk_to_str(&kFirstDay, date);
  if (adp_sqlf(&text, "%Q", date) != 0) text = "''";
  return text.c_str();
}
