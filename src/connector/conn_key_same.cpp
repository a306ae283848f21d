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

std::string_view conn_key_without_blanks(const char* text) {
  std::string_view v(text ? text : "");
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Whether the object's field holds the key sent; true when the field is
// held as no text or cannot be read.
bool conn_key_row_holds(void* object, const char* table, const char* field, const char* sent) {
  conn_field_slot slot{};
  if (cmn_fkind_of(conn_field_read(object, field, &slot)).kind != cmn_fkind::text) return true;
  return conn_key_same_text(slot.s, sent, conn_cond_field_blank_padded(table, field));
}

}  // namespace

bool conn_key_same_text(const char* stored, const char* sent, bool blank_padded) {
  if (blank_padded) return conn_key_without_blanks(stored) == conn_key_without_blanks(sent);
  return std::string_view(stored ? stored : "") == std::string_view(sent ? sent : "");
}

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
