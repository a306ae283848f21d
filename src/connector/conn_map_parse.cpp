// Parsing application texts into attribute records, and the per-type parses
// kept for reuse.
#include "connector/conn_map_parse.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "core/cmn/cmn_cnum.h"
#include "kl_bo.h"

namespace {

// Copies src into a fixed name field; false (field left empty) when it does
// not fit.
bool conn_copy_name(char (&dst)[CONN_MAP_NAME_SIZE], std::string_view src) {
  // Emptied first, so a refusal leaves no earlier name behind. One byte is kept for the
  // terminator, so a name of exactly CONN_MAP_NAME_SIZE characters is refused.
  dst[0] = '\0';
  if (src.size() >= CONN_MAP_NAME_SIZE) return false;
  memcpy(dst, src.data(), src.size());
  dst[src.size()] = '\0';
  return true;
}

std::optional<std::string> conn_text_or_null(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

// Splits at the first `sep`: before, and after (absent without `sep`).
std::pair<std::string_view, std::optional<std::string_view>> conn_cut(std::string_view s,
                                                                      char sep) {
  // "T:" gives "T" and a present but empty rest, while "T" alone gives no rest; callers rely on
  // that difference. Both views point into s and copy nothing.
  size_t p = s.find(sep);
  if (p == std::string_view::npos) return {s, std::nullopt};
  return {s.substr(0, p), s.substr(p + 1)};
}

// The "name=value;..." section before '|'; false when a value does not fit.
bool conn_parse_pairs(std::string_view pairs, conn_ty_map_attr& r) {
  // A pair without '=' or with an unknown key is skipped, as is the empty pair after a closing
  // ';'. When a key is repeated, the later value overwrites the earlier one.
  while (true) {
    auto [pair, more] = conn_cut(pairs, ';');
    auto [key, value] = conn_cut(pair, '=');
    if (value) {
      bool fits = true;
      if (key == "SchemeName") {
        fits = conn_copy_name(r.scheme_name, *value);
        r.generate_number = fits;
      } else if (key == "RBC") {
        // A value without ':' is ignored. When the field does not fit, the view already copied is
        // cleared, so it does not stay without its field.
        auto [view, view_field] = conn_cut(*value, ':');
        if (view_field) {
          fits = conn_copy_name(r.view, view) && conn_copy_name(r.view_field, *view_field);
          if (!fits) r.view[0] = '\0';
        }
      } else if (key == "DT") {
        r.data_type = cmn_cnum_atoi(std::string(*value).c_str());
      } else if (key == "PP") {
        r.pre_processing = std::string(*value);
      }
      if (!fits) return false;
    }
    if (!more) return true;
    pairs = *more;
  }
}

// The relation part: "[lookup attribute]" or "first[,others]".
void conn_parse_relation(std::string_view part, conn_ty_map_attr& r) {
  // "A,B,C" gives first_relation "A" and other_relations "B,C". "[X]" gives only the lookup
  // attribute "X"; the closing bracket may be absent.
  if (part.empty()) return;
  if (part.front() == '[') {
    std::string_view inner = part.substr(1);
    if (!inner.empty() && inner.back() == ']') inner.remove_suffix(1);
    r.relation_lookup_attr = conn_text_or_null(inner);
    return;
  }
  auto [first, others] = conn_cut(part, ',');
  r.first_relation = conn_text_or_null(first);
  if (others) r.other_relations = conn_text_or_null(*others);
}

// Parses are kept per object type; a type's attributes are read again on
// every use to see that the parse still fits them.
std::mutex g_parsed_lock;
// Shared pointers let a caller go on using a parse after a fresh one has replaced it here.
std::map<const BusObjSpec*, std::shared_ptr<const conn_map_parsed>> g_parsed;

std::string_view conn_attr_text(BusinessObject* bo, int i) {
  BOAttrType* desc = bo->getAttrDesc(i);
  return desc && !desc->isObjectType() ? desc->getAppText() : "";
}

// The counts are compared first, so that each index below is valid in the kept vectors. Names and
// texts must match position by position, so reordered attributes also force a new parse.
bool conn_parse_fits(const conn_map_parsed& p, BusinessObject* bo) {
  const int n = bo->getAttrCount();
  if (static_cast<size_t>(n) != p.names.size()) return false;
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (conn_attr_text(bo, i) != p.texts[k] || p.names[k] != bo->getAttrName(i)) return false;
  }
  return true;
}

// The four vectors share the attribute's index. Refused attributes keep their outcome and partial
// record, so a reused parse reports them again.
std::shared_ptr<const conn_map_parsed> conn_parse_all(BusinessObject* bo) {
  auto p = std::make_shared<conn_map_parsed>();
  const size_t n = static_cast<size_t>(bo->getAttrCount());
  p->names.reserve(n);
  p->texts.reserve(n);
  p->records.resize(n);
  p->outcomes.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    const int i = static_cast<int>(k);
    p->names.emplace_back(bo->getAttrName(i));
    p->texts.emplace_back(conn_attr_text(bo, i));
    p->outcomes.push_back(conn_map_parse_text(p->texts[k], p->records[k]));
  }
  return p;
}

}  // namespace

// "SchemeName=S|T:F,G:[X]:4" gives scheme_name "S", table "T", field "F", other_fields "G",
// relation_lookup_attr "X" and type_code 4. Fields the text does not mention keep what r held on
// entry.
conn_map_outcome conn_map_parse_text(std::string_view text, conn_ty_map_attr& r) {
  if (text.empty()) return conn_map_outcome::no_text;
  if (text.size() > CONN_MAP_TEXT_MAX) return conn_map_outcome::too_long;
  std::string_view rest = text;
  // The pairs are taken off before the split at ':', since an RBC value contains a ':' of its own.
  if (size_t bar = text.find('|'); bar != std::string_view::npos) {
    if (!conn_parse_pairs(text.substr(0, bar), r)) return conn_map_outcome::too_long;
    rest = text.substr(bar + 1);
  }
  std::string_view seg[8];
  bool present[8] = {};
  // Whatever follows an eighth ':' is dropped. Segments not reached stay empty views, which the
  // code below treats like empty ones, except for the field part.
  for (int k = 0; k < 8; ++k) {
    auto [part, more] = conn_cut(rest, ':');
    seg[k] = part;
    present[k] = true;
    if (!more) break;
    rest = *more;
  }
  if (seg[0].empty()) return conn_map_outcome::empty_table;
  if (!conn_copy_name(r.table, seg[0])) return conn_map_outcome::too_long;
  // "T" alone is accepted and leaves the field untouched, but "T:" and "T:,G" are refused as
  // empty_field.
  if (present[1]) {
    auto [field, others] = conn_cut(seg[1], ',');
    if (field.empty()) return conn_map_outcome::empty_field;
    if (!conn_copy_name(r.field, field)) return conn_map_outcome::too_long;
    if (others) r.other_fields = conn_text_or_null(*others);
  }
  conn_parse_relation(seg[2], r);
  // The number is converted only when there is text, so an empty segment leaves the record's value
  // alone. The copy supplies the terminator that a view lacks.
  if (!seg[3].empty()) r.type_code = cmn_cnum_atoi(std::string(seg[3]).c_str());
  if (!seg[4].empty()) r.parent_ind = cmn_cnum_atoi(std::string(seg[4]).c_str());
  r.rel_to_obj_attr = conn_text_or_null(seg[5]);
  r.val_from_attr = conn_text_or_null(seg[6]);
  r.val_from_field = conn_text_or_null(seg[7]);
  return conn_map_outcome::parsed;
}

std::shared_ptr<const conn_map_parsed> conn_map_parsed_of(BusinessObject* bo) {
  const BusObjSpec* spec = bo->getSpecFor();
  {
    // The lock covers the lookup and comparison but not the parsing. Two threads may therefore
    // both parse one type; each returns its own result, and the one stored last is kept.
    std::lock_guard<std::mutex> hold(g_parsed_lock);
    auto it = g_parsed.find(spec);
    if (it != g_parsed.end() && conn_parse_fits(*it->second, bo)) return it->second;
  }
  std::shared_ptr<const conn_map_parsed> fresh = conn_parse_all(bo);
  std::lock_guard<std::mutex> hold(g_parsed_lock);
  g_parsed[spec] = fresh;
  return fresh;
}
