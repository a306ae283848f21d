// The cells of the Oracle-dialect service: a result as it is held until it
// is handed out (result_set), each cell in the service's form (dates
// "MM/DD/YYYY HH24:MI:SS", bytes in upper-case hexadecimal) and its value
// written into the adapter's record by the record's columns. A whole number
// is read by the services' one reader (ora_cnum::read_whole), a float by
// theirs (ora_cnum::read_float); a value its cell cannot hold stops the move
// naming the value and where it was read.
#pragma once

#include <mysql.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/adp_rec.h"

namespace ora_cell {

using KCLASSIC::KUtlRecord;

// The service's failure: a KErr of the number, from "OraDataSvc::<where>".
// `statement`, when given, is the statement the server refused: the KErr's
// first parameter, so that the adapter can name the table it writes.
[[noreturn]] void raise(long number, const std::string& where, const std::string& text1, const std::string& text2,
                        const std::string& statement = std::string());

// Raw slots of a record (a pointer cell has no typed reader).
struct rec_peek : KUtlRecord {
  static void* slot(const KUtlRecord& r, long row, long col) {
    if (row < 0 || row >= r.GetRows() || col < 0 || col >= r.GetColumns()) return nullptr;
    KCLASSIC::KPtrArray* KUtlRecord::*cells = &rec_peek::m_pCells;
    KCLASSIC::KPtrArray* a = r.*cells;
    long i = row * r.GetColumns() + col;
    if (a == nullptr || i >= a->GetSize()) return nullptr;
    return a->GetAt(static_cast<int>(i));
  }
};

// A result held in memory until MoveRowset hands it out.
struct column_info {
  std::string name;
  enum kind_t { integer, text, binary, date } kind = text;
  // Where the column comes from, for a message: "field F of table T", or
  // "column C" for one that is no table's field.
  std::string origin;
  // The session's character set when the column was read (ora_text.h):
  // a binary column's bytes handed out as text must be text in it.
  std::string charset;
  // How a value sought in the column is weighed against its cells (see
  // ora_keys.h), as the result describes the column: a varying text or any
  // binary column by every byte, a fixed text (char(n), nchar(n)) without
  // its trailing blanks, a number or a date not at all.
  enum weigh_t { not_weighed, by_bytes, by_bytes_unpadded } weigh = not_weighed;
  // The table's own name of the column (the name above may be an alias).
  std::string own_name;
};
// Rows are either copied (cell texts in the service's form) or, for the
// batch's queries, kept as the server sent them and read in place, or
// streamed: read one at a time as the server sends them (the row at hand in
// raw_rows[0]), not counted, the connection busy until the last has come.
// A batch's prepared query whose columns are all whole numbers keeps them as
// numbers, a row's values side by side (integers), without texts.
struct result_set {
  std::vector<column_info> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::vector<long long> integers;  // whole-number rows: one value a column
  std::vector<char> integer_nulls;  // the same places: 1 for NULL
  std::vector<char> integer_unsigned;  // a column's values are unsigned
  size_t integer_rows = 0;
  bool integers_only = false;
  bool cells_set = false;  // ReadNextRow set up its row places for this result
  std::shared_ptr<MYSQL_RES> raw;
  std::vector<MYSQL_ROW> raw_rows;
  std::vector<unsigned long> raw_lengths;  // row by row, a length per column
  bool has_rows = false;
  bool streamed = false;
  std::string sql;  // a streamed result's statement, for a failure on the way
  long affected = 0;

  size_t count() const {
    if (raw) return raw_rows.size();
    return integers_only ? integer_rows : rows.size();
  }
};

// A result column: its name, kind and origin, read in the session's
// character set `charset`.
column_info column_of(const MYSQL_FIELD& f, const std::string& charset);
// Bytes of a hexadecimal text (an optional "0x" first); stops at the first
// character that is no digit pair.
std::string from_hex(const char* text);
std::string upper_hex(const std::string& bytes);
// A cell's text as the server sent it, in the service's form.
std::string cell_text(const column_info& c, const char* data, unsigned long length);
// A row as the server sent it, copied into the result's rows.
void copy_row(result_set& rs, MYSQL_ROW row, const unsigned long* len);
// A cell of a row kept as the server sent it (its data, null for NULL, and
// its length) in the service's form: see cell_at.
const char* raw_cell(const column_info& c, const char* data, unsigned long length, std::string& scratch);
// A whole number's text, ending in NUL, written into text (24 bytes, its
// end first); where the text starts.
const char* integer_cell(long long v, bool is_unsigned, char* text);
std::string integer_text(long long v, bool is_unsigned);
// Cell (i, j) in the service's form as a text ending in NUL; null for NULL.
// The text lives in the result or in scratch until the next call.
const char* cell_at(const result_set& rs, size_t i, size_t j, std::string& scratch);
// An integer column the client library can give as a binary number.
bool binary_integer(const MYSQL_FIELD& f);
// The value of a long cell: a text that is no whole number ("2.75") or does
// not fit 32 bits stops the move, naming the value and where it was read.
long long_cell_value(const char* v, const column_info& column);
// A column whose cells the record holds as longs (a float is held by its bits).
bool long_column(const KAdpUtlRecord& rec, long col);
// The record leaves a whole-number column undeclared: declaring it needs
// every row (a value beyond 32 bits makes it a text column).
bool needs_every_row(const KAdpUtlRecord& rec, const result_set& rs);
// Declares the columns the record does not declare, by the result's types.
void declare_columns(KAdpUtlRecord& rec, const result_set& rs);
// The binary columns the record declares (a field of a type's schema over
// a varbinary or blob column, whatever its kind): their cells are the bytes
// themselves, not the hexadecimal text a binary cell is otherwise given, so
// that a value read and written back stays the same bytes. A column the
// record declares as fixed text is the batch's bytes column, which asks for
// the hexadecimal text (a schema's fixed-text field is declared as varying
// text: adp_rec_fill.cpp), as does one it leaves undeclared. Taken before
// declare_columns.
std::vector<char> bytes_as_text(const KAdpUtlRecord& rec, const result_set& rs);
// A cell's text (cell_at's, or raw_cell's) as the record takes it: a binary
// column the record reads as text (`as_text`, bytes_as_text's) gives its
// bytes, not their hexadecimal text (in scratch then); bytes that are no
// text in the column's character set (a zero byte, a broken sequence) stop
// the move, naming the value in hexadecimal and where it was read, never
// replaced. Every way a row is handed out (moved into the record, read in
// place) reads its cells through here.
const char* record_text(const char* v, const column_info& column, bool as_text, std::string& scratch);
// Writes result row i into record row `row` by the record's columns; a NULL
// leaves the cell empty (as a new cell). `as_text`: bytes_as_text's.
void put_row(KAdpUtlRecord& rec, long row, const result_set& rs, size_t i, std::string& scratch,
             const std::vector<char>& as_text);
// Writes the rows into the record: cells by its declared columns, columns it
// does not declare by the result's types.
void fill_record(KAdpUtlRecord& rec, const result_set& rs);

}  // namespace ora_cell
