// The values a query's rows must hold, weighed in each row's own cells
// before the row is read: the adapter names them on the record (its row
// keys: a column and the value an equality of the query sought in it), and
// a row whose cell does not hold the value, as the result describes its
// column, is passed over unread. So a row the server's comparison answered
// for another value (a text differing in case, accents or trailing blanks)
// never reaches the reader, and its other cells are never converted: bytes
// in them that are no text stop nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/dataservice/ora/ora_cell.h"

class KAdpUtlRecord;

namespace ora_keys {

struct weighed_key {
  size_t column = 0;
  ora_cell::column_info::weigh_t weigh = ora_cell::column_info::not_weighed;
  std::string value;  // as the cell holds it: a binary column's copied cells as hexadecimal text
};

// The record's row keys over the result's columns. A key whose column the
// result does not name exactly once, or describes as a number or a date,
// is left out: the server's comparison stands for it.
std::vector<weighed_key> resolve(const KAdpUtlRecord& rec, const ora_cell::result_set& rs);

// Whether row i of the result (0 for a streamed one) holds every key.
bool row_named(const std::vector<weighed_key>& keys, const ora_cell::result_set& rs, size_t i);

}  // namespace ora_keys
