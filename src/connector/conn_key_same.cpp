// The rows a search by a value gave, weighed by the value's own rule (see
// conn_key_same.h).
#include "connector/conn_key_same.h"

#include <string_view>

#include "connector/conn_cond.h"
#include "core/cmn/cmn_fkind.h"

namespace {

std::string_view conn_key_without_blanks(std::string_view v) {
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Whether the object's field holds the value sought; true when the field is
// held as no text or cannot be read. Every character counts, but for a
// blank-padded char(n) column, which pads its text with blanks and keeps
// none of them as part of its value, where trailing blanks are left out of
// both. The column's kind is asked only of texts equal but for their
// trailing blanks, where it decides: an ordinary value costs no question.
bool conn_key_row_holds(void* object, const char* type, const char* field, const char* sought) {
  conn_field_slot slot{};
  if (cmn_fkind_of(conn_field_read(object, field, &slot)).kind != cmn_fkind::text) return true;
  const std::string_view stored(slot.s ? slot.s : "");
  const std::string_view value(sought);
  if (stored == value) return true;
  if (conn_key_without_blanks(stored) != conn_key_without_blanks(value)) return false;
  return conn_cond_field_blank_padded(type, field);
}

// Whether the object holds the value of every equality condition of the
// search.
bool conn_key_row_named(void* object, const cpi_ty_trav_map& level) {
  const char* type = level.type_name ? level.type_name : "";
  for (int c = 0; c < level.cond_count && level.conds != nullptr; ++c) {
    const cpi_ty_fcond& cond = level.conds[c];
    if (cond.op == CPI_OP_EQUAL && cond.field && cond.value && !conn_key_row_holds(object, type, cond.field, cond.value))
      return false;
  }
  return true;
}

}  // namespace

long conn_key_rows(const cpi_ty_trav_map& level, void** objects, long count) {
  long named = 0;
  for (long o = 0; o < count; ++o) {
    if (!conn_key_row_named(objects[o], level)) continue;
    void* kept = objects[o];
    for (long m = o; m > named; --m) objects[m] = objects[m - 1];
    objects[named++] = kept;
  }
  return named;
}
