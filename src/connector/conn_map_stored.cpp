// Map: writing a request's values into a new object, and an Update's into a
// stored one. Two attributes of one field never both write it: a new
// object takes their value only when it is one. A stored object's values
// are each weighed against the stored field before anything is written, so
// that a value sent as it was read changes nothing, whatever other
// attribute names the same field.
#include <cstring>
#include <string>
#include <vector>

#include "connector/conn_map.h"
#include "connector/conn_map_log.h"
#include "connector/conn_msg.h"
#include "connector/conn_number.h"

namespace {

// The status of a write refused for two changes of one field.
constexpr long CONN_MAP_TWO_CHANGES = -1;

// What the line of two different changes advises, for a stored object and
// for a new one.
constexpr const char* CONN_MAP_ADVICE_STORED = "send one of them changed, the other as it was read";
constexpr const char* CONN_MAP_ADVICE_NEW = "send one value in both, or one of them alone";

// Whether two texts sent for one field store the same value.
bool conn_same_change(const char* a, const char* b) {
  return std::strcmp(a, b) == 0 || conn_num_same_decimal(a, b);
}

}  // namespace

long Map::write_obj_new(void* object, const char* table, const char* /*ignored*/) {
  const int n = bo_->getAttrCount();
  for (int i = 0; i < n; ++i) {
    const char* a = writtenText(i, table);
    for (int j = i + 1; a && j < n; ++j) {
      const char* b = writtenText(j, table);
      if (!b || std::strcmp(rec(i)->field, rec(j)->field) != 0 || conn_same_change(a, b)) continue;
      conn_map_log(CONN_MSG_TWO_CHANGES, bo_->getName(), bo_->getAttrName(i), bo_->getAttrName(j), rec(i)->field, a,
                   b, CONN_MAP_ADVICE_NEW);
      return CONN_MAP_TWO_CHANGES;
    }
  }
  return write_fields(object, table, nullptr);
}

long Map::write_obj_stored(void* object, const char* table) {
  const int n = bo_->getAttrCount();
  std::vector<const char*> texts;
  std::vector<conn_sent> sent;
  for (int i = 0; i < n; ++i) {
    texts.push_back(writtenText(i, table));
    sent.push_back(texts.back() ? sentAgainst(object, i, texts.back()) : conn_sent::changed);
  }
  // A rounded read sent back is left out; so is a value sent as read when
  // another attribute of its field carries a change, and the key the object
  // was found by: its column found it equal (a case-blind column finds
  // "CaseKey" by "CASEKEY"), and the stored key stays as it is.
  std::vector<char> skip(texts.size(), 0);
  for (int i = 0; i < n; ++i) {
    if (!texts[i]) continue;
    skip[i] = sent[i] == conn_sent::as_rounded_read || (getIsFoundBy(i) && std::strcmp(table, getTable(0)) == 0);
    for (int j = 0; j < n; ++j) {
      if (j == i || !texts[j] || sent[j] != conn_sent::changed || std::strcmp(rec(i)->field, rec(j)->field) != 0)
        continue;
      if (sent[i] != conn_sent::changed) {
        skip[i] = 1;
      } else if (j > i && !conn_same_change(texts[i], texts[j])) {
        conn_map_log(CONN_MSG_TWO_CHANGES, bo_->getName(), bo_->getAttrName(i), bo_->getAttrName(j), rec(i)->field,
                     texts[i], texts[j], CONN_MAP_ADVICE_STORED);
        return CONN_MAP_TWO_CHANGES;
      }
    }
  }
  return write_fields(object, table, &skip);
}
