// The rows a lookup by key gave, weighed by the key's own rule (see
// conn_key_same.h).
#include "connector/conn_key_same.h"

#include <cstring>
#include <string_view>

#include "connector/conn_cond.h"
#include "connector/conn_map.h"
#include "connector/conn_steps.h"
#include "core/cmn/cmn_fkind.h"

namespace {

std::string_view conn_key_without_blanks(std::string_view v) {
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Whether the object's field holds the key sent; true when the field is
// held as no text or cannot be read. Every character counts, but for a
// blank-padded char(n) column, which pads its text with blanks and keeps
// none of them as part of its value, where trailing blanks are left out of
// both. The column's kind is asked only of texts equal but for their
// trailing blanks, where it decides: an ordinary key costs no question.
bool conn_key_row_holds(void* object, const char* table, const char* field, const char* sent) {
  conn_field_slot slot{};
  if (cmn_fkind_of(conn_field_read(object, field, &slot)).kind != cmn_fkind::text) return true;
  const std::string_view stored(slot.s ? slot.s : "");
  const std::string_view key(sent);
  if (stored == key) return true;
  if (conn_key_without_blanks(stored) != conn_key_without_blanks(key)) return false;
  return conn_cond_field_blank_padded(table, field);
}

}  // namespace

std::vector<int> conn_key_found_by(Map* map, int count) {
  std::vector<int> attrs;
  for (int i = 0; i < count; ++i)
    if (map->getIsFoundBy(i)) attrs.push_back(i);
  return attrs;
}

long conn_key_exact_rows(Map* map, BusinessObject& bo, const char* table, const std::vector<int>& attrs,
                         void** objects, long count) {
  long exact = 0;
  for (long o = 0; o < count; ++o) {
    bool holds = true;
    for (int i : attrs) {
      const char* sent = conn_step_value(bo.getAttrValue(i));
      if (sent && strcmp(map->getTable(i), table) == 0 && !conn_key_row_holds(objects[o], table, map->getField(i), sent))
        holds = false;
    }
    if (!holds) continue;
    void* kept = objects[o];
    for (long m = o; m > exact; --m) objects[m] = objects[m - 1];
    objects[exact++] = kept;
  }
  return exact;
}
