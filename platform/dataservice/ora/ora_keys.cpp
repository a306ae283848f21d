// The row keys weighed in each row's own cells (see ora_keys.h).
#include "platform/dataservice/ora/ora_keys.h"

#include <cctype>
#include <string_view>

#include "adapter/adp_rec.h"

namespace ora_keys {

namespace {

using ora_cell::column_info;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The one column of the result the key names (by the table's name of the
// column, else by the result's); false when none or several do.
bool column_named(const ora_cell::result_set& rs, const std::string& name, size_t& out) {
  size_t found = 0;
  for (size_t j = 0; j < rs.columns.size(); ++j) {
    const column_info& c = rs.columns[j];
    if (!same_name(c.own_name.empty() ? c.name : c.own_name, name)) continue;
    out = j;
    ++found;
  }
  return found == 1;
}

std::string_view without_trailing_blanks(std::string_view v) {
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Cell (i, j) as the server sent it, or as the result copied it (a binary
// cell as its hexadecimal text then); false for NULL.
bool cell_bytes(const ora_cell::result_set& rs, size_t i, size_t j, std::string_view& out) {
  if (!rs.raw) {
    const auto& v = rs.rows[i][j];
    if (!v) return false;
    out = *v;
    return true;
  }
  const char* data = rs.raw_rows[i][j];
  if (data == nullptr) return false;
  out = std::string_view(data, rs.raw_lengths[i * rs.columns.size() + j]);
  return true;
}

}  // namespace

std::vector<weighed_key> resolve(const KAdpUtlRecord& rec, const ora_cell::result_set& rs) {
  std::vector<weighed_key> keys;
  if (rs.integers_only) return keys;
  for (const adp_row_key& key : rec.RowKeys()) {
    size_t j = 0;
    if (!column_named(rs, key.column, j) || rs.columns[j].weigh == column_info::not_weighed) continue;
    weighed_key k;
    k.column = j;
    k.weigh = rs.columns[j].weigh;
    const bool copied_hex = !rs.raw && rs.columns[j].kind == column_info::binary;
    k.value = copied_hex ? ora_cell::upper_hex(key.value) : key.value;
    keys.push_back(std::move(k));
  }
  return keys;
}

bool row_named(const std::vector<weighed_key>& keys, const ora_cell::result_set& rs, size_t i) {
  for (const weighed_key& k : keys) {
    std::string_view cell;
    if (!cell_bytes(rs, i, k.column, cell)) return false;
    if (k.weigh == column_info::by_bytes_unpadded) {
      if (without_trailing_blanks(cell) != without_trailing_blanks(k.value)) return false;
    } else if (cell != k.value) {
      return false;
    }
  }
  return true;
}

}  // namespace ora_keys
