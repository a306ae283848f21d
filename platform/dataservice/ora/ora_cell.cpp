// The cells of the Oracle-dialect service (see ora_cell.h).
#include "platform/dataservice/ora/ora_cell.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/cmn/cmn_fkind.h"
#include "kclassic/kc_bstr.h"
#include "kclassic/kc_err.h"
#include "platform/dataservice/ora/ora_cnum.h"
#include "platform/dataservice/ora/ora_keys.h"
#include "platform/dataservice/ora/ora_text.h"

namespace ora_cell {

using KCLASSIC::KErr;

[[noreturn]] void raise(long number, const std::string& where, const std::string& text1, const std::string& text2,
                        const std::string& statement) {
  auto* e = new KErr(number, ("OraDataSvc::" + where).c_str(), statement.empty() ? nullptr : statement.c_str());
  e->m_strText1 = text1.c_str();
  e->m_strText2 = text2.c_str();
  throw e;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string from_hex(const char* text) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  std::string out;
  for (; text[0] != '\0' && text[1] != '\0'; text += 2) {
    int hi = hex_digit(text[0]), lo = hex_digit(text[1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

namespace {

column_info::kind_t kind_of(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
      return column_info::integer;
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
      // NUMBER(n): whole numbers read as longs (when they fit).
      return f.decimals == 0 ? column_info::integer : column_info::text;
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP: case MYSQL_TYPE_NEWDATE:
      return column_info::date;
    case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB: case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_STRING: case MYSQL_TYPE_VARCHAR:
      return f.charsetnr == 63 ? column_info::binary : column_info::text;
    default:
      return column_info::text;
  }
}

column_info::weigh_t weigh_of(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_STRING:
      return f.charsetnr == 63 ? column_info::by_bytes : column_info::by_bytes_unpadded;
    case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB: case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_VARCHAR:
      return column_info::by_bytes;
    default:
      return column_info::not_weighed;
  }
}

}  // namespace

// A result column: its name, kind and origin.
column_info column_of(const MYSQL_FIELD& f, const std::string& charset) {
  column_info c{std::string(f.name, f.name_length), kind_of(f), {}, charset, weigh_of(f), {}};
  c.own_name.assign(f.org_name != nullptr ? f.org_name : "", f.org_name != nullptr ? f.org_name_length : 0);
  if (f.org_table_length > 0 && f.org_name_length > 0) {
    c.origin = "field " + std::string(f.org_name, f.org_name_length) + " of " +
               std::string(f.org_table, f.org_table_length);
  } else {
    c.origin = "column " + c.name;
  }
  return c;
}

namespace {

// "YYYY-MM-DD[ HH:MI:SS[.f]]" as "MM/DD/YYYY HH24:MI:SS".
constexpr size_t kDateText = 10, kDateTimeText = 19;
void oracle_date(const char* s, size_t n, std::string& text) {
  if (n < kDateText) {
    text.assign(s, n);
    return;
  }
  // Written in place: a scratch text kept between rows keeps its storage.
  text.resize(kDateTimeText);
  char* out = text.data();
  std::memcpy(out, s + 5, 2);
  out[2] = '/';
  std::memcpy(out + 3, s + 8, 2);
  out[5] = '/';
  std::memcpy(out + 6, s, 4);
  out[10] = ' ';
  std::memcpy(out + 11, n >= kDateTimeText ? s + 11 : "00:00:00", 8);
}

std::string oracle_date(const char* s, size_t n) {
  std::string text;
  oracle_date(s, n, text);
  return text;
}

}  // namespace

std::string upper_hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
  return s;
}

std::string cell_text(const column_info& c, const char* data, unsigned long length) {
  if (c.kind == column_info::date) return oracle_date(data, length);
  if (c.kind == column_info::binary) return upper_hex(std::string(data, length));
  return std::string(data, length);
}

// A row as the server sent it, copied into the result's rows.
void copy_row(result_set& rs, MYSQL_ROW row, const unsigned long* len) {
  auto& out = rs.rows.emplace_back(rs.columns.size());
  for (size_t j = 0; j < rs.columns.size(); ++j) {
    if (row[j] != nullptr) out[j] = cell_text(rs.columns[j], row[j], len[j]);
  }
}

// A cell of a row kept as the server sent it (its data, null for NULL, and
// its length) in the service's form: see cell_at.
const char* raw_cell(const column_info& c, const char* data, unsigned long length, std::string& scratch) {
  if (data == nullptr) return nullptr;
  // Texts and whole numbers are read in place when the client library ended
  // them (as it does for the rows it keeps).
  if ((c.kind == column_info::text || c.kind == column_info::integer) && data[length] == '\0') return data;
  // A date is written into scratch in place, keeping its storage.
  if (c.kind == column_info::date)
    oracle_date(data, length, scratch);
  else
    scratch = cell_text(c, data, length);
  return scratch.c_str();
}

namespace {

// The decimal digits of v written back from end, two at a time; where the
// first of them is.
char* digits_before(unsigned long long v, char* end) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

}  // namespace

// A whole number's text, ending in NUL, written into text (24 bytes, its
// end first); where the text starts.
const char* integer_cell(long long v, bool is_unsigned, char* text) {
  char* end = text + 23;
  *end = '\0';
  if (is_unsigned || v >= 0) return digits_before(static_cast<unsigned long long>(v), end);
  char* first = digits_before(0ULL - static_cast<unsigned long long>(v), end);
  *--first = '-';
  return first;
}

namespace {

// The same text, kept in scratch.
const char* integer_into(long long v, bool is_unsigned, std::string& scratch) {
  char text[24];
  scratch = integer_cell(v, is_unsigned, text);
  return scratch.c_str();
}

}  // namespace

// Cell (i, j) in the service's form (dates "MM/DD/YYYY HH24:MI:SS", bytes
// in upper-case hexadecimal) as a text ending in NUL; null for NULL. The text
// lives in the result or in scratch until the next call.
const char* cell_at(const result_set& rs, size_t i, size_t j, std::string& scratch) {
  if (rs.integers_only) {
    const size_t k = i * rs.columns.size() + j;
    return rs.integer_nulls[k] ? nullptr : integer_into(rs.integers[k], rs.integer_unsigned[j] != 0, scratch);
  }
  if (!rs.raw) {
    const std::optional<std::string>& v = rs.rows[i][j];
    return v ? v->c_str() : nullptr;
  }
  return raw_cell(rs.columns[j], rs.raw_rows[i][j], rs.raw_lengths[i * rs.columns.size() + j], scratch);
}

// An integer column the client library can give as a binary number.
bool binary_integer(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
      return true;
    default:
      return false;
  }
}

std::string integer_text(long long v, bool is_unsigned) {
  char text[24];
  return integer_cell(v, is_unsigned, text);
}

namespace {

// An integer column holds a value beyond 32 bits.
bool wide_column(const result_set& rs, size_t j) {
  if (rs.columns[j].kind != column_info::integer) return false;
  std::string scratch;
  for (size_t i = 0; i < rs.count(); ++i) {
    const char* text = cell_at(rs, i, j, scratch);
    long v = 0;
    if (text != nullptr && ora_cnum::read_whole(text, &v) == cmn_whole_fault::out_of_range) return true;
  }
  return false;
}

}  // namespace

// The value of a long cell by the services' one whole-number reader: a value
// that is no whole number ("2.75") or does not fit 32 bits stops the move,
// naming the value and where it was read; never a part of it.
long long_cell_value(const char* v, const column_info& column) {
  long whole = 0;
  const cmn_whole_fault fault = ora_cnum::read_whole(v, &whole);
  if (fault == cmn_whole_fault::out_of_range) {
    raise(ADP_REC_SVC_REFUSED, "MoveRowset", std::string("value does not fit a long: ") + v + " (" + column.origin + ")",
          "column " + column.name);
  }
  if (fault != cmn_whole_fault::none) {
    raise(ADP_REC_SVC_REFUSED, "MoveRowset",
          std::string("value ") + cmn_cnum_whole_fault_text(fault) + ": " + v + " (" + column.origin + ")",
          "column " + column.name);
  }
  return whole;
}

namespace {

// The value of a float cell, read in the C locale by the services' one rule
// (ora_cnum::read_float): a text that is no number or beyond a float's range
// stops the move (it would read as another number).
float float_cell_value(const char* v, const column_info& column) {
  float f = 0.0f;
  if (!ora_cnum::read_float(v, &f))
    raise(ADP_REC_SVC_REFUSED, "MoveRowset", std::string("value does not fit a float: ") + v + " (" + column.origin + ")",
          "column " + column.name);
  return f;
}

}  // namespace

// A column whose cells the record holds as longs (a float is held by its bits).
bool long_column(const KAdpUtlRecord& rec, long col) {
  return rec.GetColLetter(col) != 'A' + KCLASSIC::UTL_DB_FLOAT && rec.GetColCellType(col) == KCLASSIC::UTL_CELL_LONG;
}

// The record leaves a whole-number column undeclared: declaring it needs
// every row (a value beyond 32 bits makes it a text column).
bool needs_every_row(const KAdpUtlRecord& rec, const result_set& rs) {
  for (size_t j = 0; j < rs.columns.size(); ++j) {
    const long col = static_cast<long>(j);
    const bool declared = col < rec.GetColumns() && rec.GetColCellType(col) != KCLASSIC::UTL_CELL_EMPTY;
    if (!declared && rs.columns[j].kind == column_info::integer) return true;
  }
  return false;
}

// Declares the columns the record does not declare, by the result's types.
void declare_columns(KAdpUtlRecord& rec, const result_set& rs) {
  for (size_t j = 0; j < rs.columns.size(); ++j) {
    long col = static_cast<long>(j);
    if (col < rec.GetColumns() && rec.GetColCellType(col) != KCLASSIC::UTL_CELL_EMPTY) continue;
    const bool wide = wide_column(rs, j);
    long sql = rs.columns[j].kind == column_info::integer && !wide ? KCLASSIC::UTL_DB_LONG : KCLASSIC::UTL_DB_VARSTR;
    rec.KUtlRecord::SetColType(col, 0, rs.columns[j].name.c_str(), sql);
  }
}

// The binary columns the record declares, of any kind but fixed text,
// whose cells it holds as texts or numbers: their cells are the bytes
// themselves, not the hexadecimal text a binary cell is otherwise given, so
// that a value read and written back stays the same bytes. Fixed text is
// how a batch asks for a bytes column's hexadecimal text. Taken before
// declare_columns.
std::vector<char> bytes_as_text(const KAdpUtlRecord& rec, const result_set& rs) {
  std::vector<char> out(rs.columns.size(), 0);
  for (size_t j = 0; j < rs.columns.size(); ++j) {
    const long col = static_cast<long>(j);
    if (rs.columns[j].kind != column_info::binary || col >= rec.GetColumns()) continue;
    const long cell = rec.GetColCellType(col);
    out[j] = (cell == KCLASSIC::UTL_CELL_STRING || cell == KCLASSIC::UTL_CELL_LONG) &&
             rec.GetColLetter(col) != 'A' + KCLASSIC::UTL_DB_FIXSTR;
  }
  return out;
}

namespace {

// A value's hexadecimal text (`hex`, of `n` bytes) as a message names it:
// whole up to kNamedBytes bytes; a longer one by its first kNamedBytes, its
// length and the bytes from `at` on.
constexpr size_t kNamedBytes = 64, kNamedFrom = 8;
std::string named_hex(const char* hex, size_t n, size_t at) {
  if (n <= kNamedBytes) return std::string("0x") + hex;
  return "0x" + std::string(hex, 2 * kNamedBytes) + "... (" + std::to_string(n) + " bytes; from byte " +
         std::to_string(at + 1) + ": 0x" + std::string(hex + 2 * at, 2 * std::min(kNamedFrom, n - at)) + ")";
}

// A binary cell's bytes (given as hexadecimal) as a text field's text; bytes
// that are no text in the session's character set (a NUL, a broken or cut
// sequence) stop the move, naming the value and where it was read, rather
// than be cut or replaced.
std::string binary_text(const char* hex, const column_info& column) {
  std::string bytes = from_hex(hex);
  const size_t at = ora_text::first_not_text(bytes, column.charset);
  if (at != std::string::npos)
    raise(ADP_REC_SVC_REFUSED, "MoveRowset",
          "binary value is no text: " + named_hex(hex, bytes.size(), at) + " (" + column.origin + ")",
          "column " + column.name);
  return bytes;
}

// A text cell's new text: written over the cell's block when it fits (the
// rest of the block cleared), as a row read row by row mostly does; else a
// new block.
void set_text_cell(KAdpUtlRecord& rec, long row, long col, const char* v) {
  auto* block = static_cast<char*>(rec_peek::slot(rec, row, col));
  const size_t n = std::strlen(v);
  if (block != nullptr) {
    const size_t room = KCLASSIC::KBinSysStringByteLen(block);
    if (n + 2 <= room) {
      std::memcpy(block, v, n);
      std::memset(block + n, 0, room - n);
      return;
    }
  }
  rec.KUtlRecord::SetString(row, col, v);
}

}  // namespace

// A cell's text (cell_at's, or raw_cell's) as the record takes it: a binary
// column the record reads as text (`as_text`) gives its bytes, not their
// hexadecimal text; in scratch then. Every way a row is handed out reads its
// cells through here.
const char* record_text(const char* v, const column_info& column, bool as_text, std::string& scratch) {
  if (v == nullptr || !as_text) return v;
  scratch = binary_text(v, column);
  return scratch.c_str();
}

// Writes result row i into record row `row` by the record's columns; a NULL
// leaves the cell empty (as a new cell). `as_text`: bytes_as_text's.
void put_row(KAdpUtlRecord& rec, long row, const result_set& rs, size_t i, std::string& scratch,
             const std::vector<char>& as_text) {
  for (size_t j = 0; j < rs.columns.size(); ++j) {
    long col = static_cast<long>(j);
    const char* v = record_text(cell_at(rs, i, j, scratch), rs.columns[j], j < as_text.size() && as_text[j], scratch);
    long type = rec.GetColCellType(col);
    if (v == nullptr) {
      rec.ReleaseCell(rec.GetCellIndex(row, col, 0, 1));
    } else if (rec.GetColLetter(col) == 'A' + KCLASSIC::UTL_DB_FLOAT) {
      rec.SetFloat(row, col, float_cell_value(v, rs.columns[j]));
    } else if (type == KCLASSIC::UTL_CELL_LONG) {
      rec.SetLongVal(row, col, long_cell_value(v, rs.columns[j]));
    } else if (type == KCLASSIC::UTL_CELL_BSTR) {
      rec.SetKBstr(row, col, KCLASSIC::KBinSysAllocStringByteLen(v, static_cast<unsigned>(std::strlen(v))), 0);
    } else if (type == KCLASSIC::UTL_CELL_STRING) {
      set_text_cell(rec, row, col, v);
    } else {
      rec.ReleaseCell(rec.GetCellIndex(row, col, 0, 1));
    }
  }
}

// Writes the rows into the record: cells by its declared columns, columns it
// does not declare by the result's types.
void fill_record(KAdpUtlRecord& rec, const result_set& rs) {
  const std::vector<char> as_text = bytes_as_text(rec, rs);
  declare_columns(rec, rs);
  const std::vector<ora_keys::weighed_key> keys = ora_keys::resolve(rec, rs);
  std::string scratch;
  long row = 0;
  for (size_t i = 0; i < rs.count(); ++i)
    if (ora_keys::row_named(keys, rs, i)) put_row(rec, row++, rs, i, scratch, as_text);
}

}  // namespace ora_cell
