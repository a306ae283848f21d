// KUtlRecord: typed access through language-neutral text, and the dump.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "kclassic/kc_err.h"
#include "kclassic/kc_ln.h"
#include "kclassic/kc_mb.h"
#include "kclassic/kc_rec.h"
#include "kclassic/kc_rec_int.h"

namespace KCLASSIC {

namespace {

constexpr const char* kNotLong = "Cell data can not be converted to long";
constexpr const char* kNotString = "Cell data can not be converted to string";

// Reads the 32 bits of a long cell as a float without converting the number: 1065353216
// (0x3F800000) gives 1.0.
float floatOfBits(long v) {
  uint32_t bits = static_cast<uint32_t>(v);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The reverse of floatOfBits. Going through int32_t extends the sign, so the result has the same
// form as a value from RecCellLong: -2.0 gives -1073741824.
long bitsOfFloat(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// An optional '-', any spaces, then only digits; false for anything else
// or for a number beyond 32 bits.
bool parseLong(const char* s, long& out) {
  bool negative = false;
  if (*s == '-') {
    negative = true;
    ++s;
  }
  while (*s == ' ') ++s;
  // With no digits at all the value stays 0 and the text is accepted, so an empty text and a lone
  // '-' both read as 0.
  int64_t value = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    value = value * 10 + (*s - '0');
    // Stopping here keeps the 64-bit sum from overflowing on a long run of digits. The limit is
    // one above the largest positive long because the sign is applied later.
    if (value > int64_t(0x80000000)) return false;
  }
  if (negative) value = -value;
  // Only a positive 2147483648 is caught here; with the '-' it is the lowest 32-bit value and
  // passes.
  if (value > 0x7FFFFFFF) return false;
  out = static_cast<long>(value);
  return true;
}

} // namespace

// Indexes the column without a range check, so callers must have checked col first.
void KUtlRecord::RequireLetter(long col, char letter, const char* method, const char* text) const {
  if (m_pColumns[col].Letter() != letter) RaiseError(KERR_RECORD_ACCESS, method, text);
}

// Ignores the column's letter: a long cell of a 'D' column comes back as the float's raw bits,
// which GetFloat depends on. A text cell is parsed strictly, and a NULL text reads as 0.
long KUtlRecord::GetLongVal(long row, long col) const {
  constexpr const char* kMethod = "KUtlRecord::GetLongVal";
  long cell = ReadIndex(row, col, kMethod);
  const void* v = Cell(cell);
  switch (m_pColumns[col].m_nCellType) {
    case UTL_CELL_LONG:
      return RecCellLong(v);
    case UTL_CELL_STRING: {
      if (!v) return 0;
      long out = 0;
      if (!parseLong(static_cast<const char*>(v), out)) RaiseError(KERR_RECORD_ACCESS, kMethod, kNotLong);
      return out;
    }
    default:
      RaiseError(KERR_RECORD_ACCESS, kMethod, kNotLong);
  }
}

void KUtlRecord::GetStringVal(long row, long col, KZString& out) const {
  constexpr const char* kMethod = "KUtlRecord::GetStringVal";
  long cell = ReadIndex(row, col, kMethod);
  const void* v = Cell(cell);
  const KUtlColumn& c = m_pColumns[col];
  switch (c.m_nCellType) {
    case UTL_CELL_LONG:
      // A 'D' column keeps a float's bits in its long cell, so they must be turned back into a
      // float before they are written as text; printed as a long, 1.0 would read 1065353216.
      out = c.Letter() == 'D' ? UtlDoubleToLnString(floatOfBits(RecCellLong(v))) : UtlLongToLnString(RecCellLong(v));
      return;
    case UTL_CELL_STRING:
      out = v ? static_cast<const char*>(v) : "";
      return;
    default:
      RaiseError(KERR_RECORD_ACCESS, kMethod, kNotString);
  }
}

void KUtlRecord::SetStringVal(long row, long col, const char* text) {
  constexpr const char* kMethod = "KUtlRecord::SetStringVal";
  // The column is needed to choose the conversion, so it is checked before m_pColumns is indexed.
  // The row is left to the setter called below.
  if (col < 0 || col >= m_nColumns) WriteIndex(row, col, kMethod); // throws
  const KUtlColumn& c = m_pColumns[col];
  switch (c.m_nCellType) {
    case UTL_CELL_LONG: {
      // A NULL text stores 0, which is also the bit pattern of 0.0 in a 'D' column.
      long value = 0;
      // For a 'D' column the number is narrowed to float and its bits are stored: 1.5 goes in as
      // 1069547520. SetLongVal then needs no knowledge of floats.
      if (text) value = c.Letter() == 'D' ? bitsOfFloat(static_cast<float>(UtlLnStringToDouble(text)))
                                          : UtlLnStringToLong(text);
      SetLongVal(row, col, value);
      return;
    }
    case UTL_CELL_STRING:
      SetString(row, col, text);
      return;
    default:
      RaiseError(KERR_RECORD_ACCESS, kMethod, kNotString);
  }
}

float KUtlRecord::GetFloat(long row, long col) const {
  constexpr const char* kMethod = "KUtlRecord::GetFloat";
  // Called for its check alone; RequireLetter must not see a column out of range.
  ReadIndex(row, col, kMethod);
  RequireLetter(col, 'D', kMethod, "GetFloat() requires database type as float.");
  return floatOfBits(GetLongVal(row, col));
}

// Only the column is checked before the letter is looked up; the row goes on to SetLongVal with
// the float's bits.
void KUtlRecord::SetFloat(long row, long col, float value) {
  constexpr const char* kMethod = "KUtlRecord::SetFloat";
  if (col < 0 || col >= m_nColumns) WriteIndex(row, col, kMethod); // throws
  RequireLetter(col, 'D', kMethod, "SetFloat() requires database type as float.");
  SetLongVal(row, col, bitsOfFloat(value));
}

// The typed text cells: the column's letter and a text cell are required;
// the value is read from or written as language-neutral text.
namespace {
// What one accessor demands and reports: the column letter, and the method name and text for the
// error. It lets typedText and setTypedText serve all the accessors below.
struct TextTyped {
  char letter;
  const char* method;
  const char* error;
};
constexpr TextTyped kGetDouble{'E', "KUtlRecord::GetDouble", "Getdouble() requires database type as double."};
constexpr TextTyped kSetDouble{'E', "KUtlRecord::SetDouble", "SetDouble() requires database type as double."};
constexpr TextTyped kGetCurrency{'M', "KUtlRecord::GetCurrency", "GetCurrency() requires database type as Currency."};
constexpr TextTyped kSetCurrency{'M', "KUtlRecord::SetCurrency", "SetCurrency() requires database type as currency."};
constexpr TextTyped kGetDecimal{'L', "KUtlRecord::GetDecimal", "GetDecimal() requires database type as Decimal."};
constexpr TextTyped kSetDecimal{'L', "KUtlRecord::SetDecimal", "SetDecimal() requires database type as Decimal."};
constexpr TextTyped kGetDate{'J', "KUtlRecord::GetDate", "GetDate() requires database type as Date."};
constexpr TextTyped kSetDate{'J', "KUtlRecord::SetDate", "SetDate() requires database type as Date."};

// A column out of range skips the type test and is left to GetString, so the type error is raised
// only for a column that exists. A NULL cell becomes an empty text, so the conversions are never
// handed a null pointer.
const char* typedText(const KUtlRecord& rec, long row, long col, const TextTyped& t) {
  if (col >= 0 && col < rec.GetColumns() &&
      (rec.GetColLetter(col) != t.letter || rec.GetColCellType(col) != UTL_CELL_STRING))
    RaiseError(KERR_RECORD_ACCESS, t.method, t.error);
  const char* s = rec.GetString(row, col);
  return s ? s : "";
}

// Makes the same test as typedText and leaves a column out of range to SetString. The caller has
// already converted the value, so a refused column costs a conversion but leaves the cell as it
// was.
void setTypedText(KUtlRecord& rec, long row, long col, const TextTyped& t, const KZString& text) {
  if (col >= 0 && col < rec.GetColumns() &&
      (rec.GetColLetter(col) != t.letter || rec.GetColCellType(col) != UTL_CELL_STRING))
    RaiseError(KERR_RECORD_ACCESS, t.method, t.error);
  rec.SetString(row, col, text);
}
} // namespace

// Unlike a float, which sits as bits in a long cell, a double is kept as text and converted at
// each read.
double KUtlRecord::GetDouble(long row, long col) const {
  return UtlLnStringToDouble(typedText(*this, row, col, kGetDouble));
}
void KUtlRecord::SetDouble(long row, long col, double value) {
  setTypedText(*this, row, col, kSetDouble, UtlDoubleToLnString(value));
}
tagKCY KUtlRecord::GetCurrency(long row, long col) const {
  return UtlLnStringToCurrency(typedText(*this, row, col, kGetCurrency));
}
void KUtlRecord::SetCurrency(long row, long col, tagKCY value) {
  setTypedText(*this, row, col, kSetCurrency, UtlCurrencyToLnString(value));
}
tagKDEC KUtlRecord::GetDecimal(long row, long col) const {
  return UtlLnStringToDecimal(typedText(*this, row, col, kGetDecimal));
}
void KUtlRecord::SetDecimal(long row, long col, tagKDEC value) {
  setTypedText(*this, row, col, kSetDecimal, UtlDecimalToLnString(value));
}
// A date is a double to the caller but has its own text form in the cell, so it goes through the
// date conversions and not those of GetDouble.
double KUtlRecord::GetDate(long row, long col) const {
  return UtlLnStringToDate(typedText(*this, row, col, kGetDate));
}
void KUtlRecord::SetDate(long row, long col, double value) {
  setTypedText(*this, row, col, kSetDate, UtlDateToLnString(value));
}

// Writes the name and type name, then a line of column type names, then the rows, each begun by a
// line break, so the text does not end with one.
KZString KUtlRecord::Print() {
  KZString head;
  head.Format("%s, %s \r\n", m_szName, m_szTypeName);
  // Every row takes at least its line break and separators: a text that
  // could not be held is refused before it is begun.
  constexpr long kLongestText = 0x7FFFFFFF;
  // Two characters for the line break and two for each ", ": three columns give 2 + 2 * 2 = 6. It
  // is at least 2 even without columns, so the division below never divides by zero.
  const long leastPerRow = 2 + (m_nColumns > 1 ? 2 * (m_nColumns - 1) : 0);
  if (m_nRows > (kLongestText - head.GetLength()) / leastPerRow) KAfxThrowMemoryException();
  // Gathered where an append grows the store by a factor (a KZString grows
  // by what is appended, which would copy the whole text at every row) and
  // handed over whole.
  std::string out;
  try {
    out.assign(static_cast<const char*>(head), size_t(head.GetLength()));
    for (long c = 0; c < m_nColumns; ++c) {
      if (c) out += ", ";
      out += m_pColumns[c].m_szTypeName;
    }
    for (long r = 0; r < m_nRows; ++r) {
      out += "\r\n";
      for (long c = 0; c < m_nColumns; ++c) {
        if (c) out += ", ";
        long cell = r * m_nColumns + c;
        // A cell beyond the stored ones counts as null: a text column then adds nothing and a long
        // column prints 0.
        const void* v = cell < m_pCells->GetSize() ? Cell(cell) : nullptr;
        const KUtlColumn& col = m_pColumns[c];
        // The longest text put here is a float in "%f" form: a sign, 39 digits, the point and 6
        // decimals, 47 characters in all.
        char buf[512];
        switch (col.m_nCellType) {
          case UTL_CELL_STRING:
            if (v) out += static_cast<const char*>(v);
            break;
          case UTL_CELL_LONG:
            if (col.Letter() == 'D') ksprintf(buf, "%f", double(floatOfBits(RecCellLong(v))));
            else kitoa(RecCellLong(v), buf, 10);
            out += buf;
            break;
          default:
            out += "<...>";
            break;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Growing the std::string throws std::bad_alloc; callers get the library's own memory
    // exception instead, as for the two length checks.
    KAfxThrowMemoryException();
  }
  // The check before the loop counted only line breaks and separators; the cell texts can still
  // take the whole beyond the limit.
  if (out.size() > size_t(kLongestText)) KAfxThrowMemoryException();
  return KZString(out.data(), long(out.size()));
}

} // namespace KCLASSIC
