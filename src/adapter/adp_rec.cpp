// KAdpUtlRecord: the record's non-throwing layer and the hexadecimal helpers.
#include "adapter/adp_rec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_err.h"
#include "adapter/adp_time.h"
#include "core/cmn/cmn_alrt_mark.h"
#include "core/cmn/cmn_cnum.h"
#include "kclassic/kc_bstr.h"

using KCLASSIC::KUtlRecord;
using KCLASSIC::KZString;

KAdpUtlRecord::~KAdpUtlRecord() = default;

long KAdpUtlRecord::GetCount(long& rows) const {
  rows = GetRows();
  return 0;
}

long KAdpUtlRecord::GetColCount(long& columns) const {
  columns = GetColumns();
  return 0;
}

long KAdpUtlRecord::GetSqlDataType(long col, long& type) const {
  type = col >= 0 && col < GetColumns() ? GetColLetter(col) - 'A' : 0;
  return 0;
}

long KAdpUtlRecord::SetColType(long col, long cell_type, const char* name, long sql_type, const char* extra) {
  return adp_err_guard([&] {
    KUtlRecord::SetColType(col, cell_type, name, sql_type, extra);
    return 0L;
  });
}

long KAdpUtlRecord::SetString(long row, long col, const char* text) {
  return adp_err_guard([&] {
    KUtlRecord::SetString(row, col, text);
    return 0L;
  });
}

long KAdpUtlRecord::SetLong(long row, long col, long value) {
  return adp_err_guard([&] {
    KUtlRecord::SetLongVal(row, col, value);
    return 0L;
  });
}

namespace {

// The cells of any record: a pointer to the protected member, formed through
// this class, reaches them on a record of the base class too.
struct record_cells : KUtlRecord {
  static KCLASSIC::KPtrArray* of(const KUtlRecord& r) { return r.*(&record_cells::m_pCells); }
};

}  // namespace

long KAdpUtlRecord::SetVoidPtr(long row, long col, void* p) { return SetVoidPtrOf(*this, row, col, p); }

long KAdpUtlRecord::SetVoidPtrOf(KUtlRecord& record, long row, long col, void* p) {
  return adp_err_guard([&] {
    // Only an untyped column takes a raw pointer: any other would later
    // release it as its own text, byte string or record.
    if (col >= 0 && col < record.GetColumns() && record.GetColCellType(col) != KCLASSIC::UTL_CELL_EMPTY) {
      throw new KCLASSIC::KErr(KCLASSIC::KERR_RECORD_ACCESS, "KAdpUtlRecord::SetVoidPtr", "Cell is not untyped");
    }
    const long cell = record.GetCellIndex(row, col, KCLASSIC::UTL_CELL_EMPTY, 1);
    record_cells::of(record)->ElementAt(static_cast<int>(cell)) = p;
    return 0L;
  });
}

void* KAdpUtlRecord::VoidPtrOf(const KUtlRecord& record, long row, long col) {
  if (row < 0 || row >= record.GetRows() || col < 0 || col >= record.GetColumns()) return nullptr;
  if (record.GetColCellType(col) != KCLASSIC::UTL_CELL_EMPTY) return nullptr;
  const KCLASSIC::KPtrArray* cells = record_cells::of(record);
  const long cell = row * record.GetColumns() + col;
  if (cells == nullptr || cell >= cells->GetSize()) return nullptr;
  return cells->GetAt(static_cast<int>(cell));
}

long KAdpUtlRecord::SetBstr(long row, long col, char* bytes) {
  return adp_err_guard([&] {
    SetKBstr(row, col, bytes, 1);
    return 0L;
  });
}

long KAdpUtlRecord::SetRecord(long row, long col, KUtlRecord& src, char flag) {
  return adp_err_guard([&] {
    KUtlRecord::SetRecord(row, col, src, GetBool(flag));
    return 0L;
  });
}

long KAdpUtlRecord::GetRecord(long row, long col, KUtlRecord& out, char flag) {
  return adp_err_guard([&] {
    out.FromUtlRecord(GetRecordPtr(row, col), GetBool(flag));
    return 0L;
  });
}

const char* KAdpUtlRecord::cell_text(long row, long col) {
  if (row < 0 || row >= GetRows() || col < 0 || col >= GetColumns()) return nullptr;
  long type = GetColCellType(col);
  if (type != KCLASSIC::UTL_CELL_STRING && type != KCLASSIC::UTL_CELL_BSTR) return nullptr;
  return KUtlRecord::GetString(row, col);
}

long KAdpUtlRecord::GetStringPtr(long row, long col, const char*& text) {
  return adp_err_guard([&] {
    text = cell_text(row, col);
    return 0L;
  });
}

long KAdpUtlRecord::RemoveAll(const char* name, const char* defs) {
  return adp_err_guard([&] {
    KUtlRecord::RemoveAll(name, defs);
    return 0L;
  });
}

long KAdpUtlRecord::Clear() {
  return adp_err_guard([&] {
    KUtlRecord::Clear();
    return 0L;
  });
}

long KAdpUtlRecord::Purge() {
  return adp_err_guard([&] {
    if (GetRows() > 0) {
      KUtlRecord::Clear();
      while (GetRows() > 0) DeleteRow(GetRows() - 1);
    }
    return 0L;
  });
}

long KAdpUtlRecord::GetDataValue(long row, long col, char* buffer, char* null) {
  return GetDataValue(row, col, buffer, -1L, null);
}

long KAdpUtlRecord::GetDataValue(long row, long col, char* buffer, long size, char* null) {
  return adp_err_guard([&] {
    const char* t = cell_text(row, col);
    if (null != nullptr) *null = (t == nullptr || *t == '\0') ? 1 : 0;
    if (t == nullptr) t = "";
    size_t n = std::strlen(t);
    if (size >= 0 && n >= static_cast<size_t>(size)) {
      if (size > 0) buffer[0] = '\0';
      const std::string said = "value does not fit " + std::to_string(size - 1) + " bytes: " + t;
      return adp_rec_refuse(ADP_REC_NO_FIT, said.c_str());
    }
    std::memcpy(buffer, t, n + 1);
    return 0L;
  });
}

long KAdpUtlRecord::GetDataValue(long row, long col, const char** text, char* null) {
  return adp_err_guard([&] {
    const char* t = cell_text(row, col);
    if (null != nullptr) *null = (t == nullptr || *t == '\0') ? 1 : 0;
    *text = t != nullptr ? t : "";
    return 0L;
  });
}

long KAdpUtlRecord::GetDataValue(long row, long col, clktime& out, char* null) {
  const char* t = nullptr;
  if (long st = GetStringPtr(row, col, t)) return st;
  return adp_rec_text_to_clk(t, out, null);
}

long adp_rec_text_to_clk(const char* t, clktime& out, char* null) {
  bool empty = t == nullptr || *t == '\0';
  if (null != nullptr) *null = empty ? 1 : 0;
  // An empty cell is the unknown date on every server (the Oracle reader
  // refuses a missing text).
  if (empty) {
    out = clktime{CLK_NULL_DAY, 0};
    return 0;
  }
  // The reader's own alert says the text is no date: the row's value.
  const long st = adp_time_str_to_clk(t, &out);
  if (st != 0) cmn_alrt_mark(nullptr, st);
  return st;
}

long KAdpUtlRecord::GetDataValue(long row, long col, long& out) {
  return adp_err_guard([&] {
    out = GetLongVal(row, col);
    return 0L;
  });
}

long KAdpUtlRecord::GetDataValue(long row, long col, float& out) {
  return adp_err_guard([&] {
    out = GetFloat(row, col);
    return 0L;
  });
}

long KAdpUtlRecord::GetDataValue(long row, long col, double& out) {
  // A double column's text is read by the C locale's one rule, so that a
  // text that is no number is refused; any other column as the record reads
  // it (its own refusal of the column).
  const bool double_text = col >= 0 && col < GetColumns() && GetColLetter(col) == 'A' + KCLASSIC::UTL_DB_DOUBLE &&
                           GetColCellType(col) == KCLASSIC::UTL_CELL_STRING;
  if (!double_text) {
    return adp_err_guard([&] {
      out = GetDouble(row, col);
      return 0L;
    });
  }
  return adp_rec_text_to_double(cell_text(row, col), out);
}

long adp_rec_text_to_double(const char* t, double& out) {
  if (t == nullptr || *t == '\0') {
    out = 0;
    return 0;
  }
  if (cmn_cnum_read_double(t, &out)) return 0;
  return adp_rec_refuse(ADP_REC_NO_FIT, (std::string("value is no number a double holds: ") + t).c_str());
}

long KAdpUtlRecord::GetDataValue(long row, long col, char /*ignored*/, char** bytes) {
  const char* t = nullptr;
  if (long st = GetStringPtr(row, col, t)) return st;
  return adp_rec_hex_to_bytes(t, bytes);
}

namespace {

bool adp_rec_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

long adp_rec_hex_to_bytes(const char* t, char** bytes) {
  const char* digits = t != nullptr ? t : "";
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits += 2;
  const size_t n = std::strlen(digits);
  bool hex = n % 2 == 0;
  for (size_t i = 0; hex && i < n; ++i) hex = adp_rec_hex_digit(digits[i]);
  if (!hex) return adp_rec_refuse(ADP_REC_NO_FIT, (std::string("value is no hexadecimal bytes: ") + t).c_str());
  char* out = nullptr;
  convert_hex_to_BStr(KZString(digits), out);
  *bytes = out;
  return 0;
}

long adp_rec_refuse(long code, const char* said) {
  long before = 0, after = 0;
  cmn_alrt_num(nullptr, &before);
  cmn_alrt_push_msg(nullptr, code, said);
  cmn_alrt_num(nullptr, &after);
  // Marked only when pushed (a suspended stack drops it).
  if (after > before) cmn_alrt_mark(nullptr, code);
  return code;
}

long KAdpUtlRecord::GetDataValue(long row, long col, cmn_ty_decimal& out, char* null) {
  const char* t = nullptr;
  if (long st = GetStringPtr(row, col, t)) return st;
  return adp_rec_text_to_decimal(t, out, null);
}

namespace {

// The most digits a power of ten may shift a number's point by: beyond, its
// digits written out fit no decimal's text anyway.
constexpr long kMostShift = 1000;

// A number the server writes with a power of ten ("1e21", "-1.2345678e-20",
// as it writes a double of 1e15 and more, or of very few digits after the
// point) written out as plain digits, moved textually, never through a
// double: "1.5e3" is "1500", "-2.5e-3" "-0.0025", "1e0" "1". 0 for a text
// that is no such number (it is read as it stands), -1 for a power too
// large for any decimal's text, 1 with the digits in *plain.
int adp_rec_plain_number(const char* t, std::string* plain) {
  const char* p = t;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::string whole, fraction;
  while (*p >= '0' && *p <= '9') whole += *p++;
  if (*p == '.')
    while (*++p >= '0' && *p <= '9') fraction += *p;
  if ((whole.empty() && fraction.empty()) || (*p != 'e' && *p != 'E')) return 0;
  ++p;
  const bool down = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return 0;
  long shift = 0;
  bool huge = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    shift = shift * 10 + (*p - '0');
    huge = huge || shift > kMostShift;
    if (huge) shift = kMostShift;
  }
  if (*p != '\0') return 0;
  if (huge) return -1;
  // The digits, and where the point stands among them.
  std::string digits = whole + fraction;
  long point = static_cast<long>(whole.size()) + (down ? -shift : shift);
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  if (point > static_cast<long>(digits.size())) digits.append(static_cast<size_t>(point) - digits.size(), '0');
  std::string before = digits.substr(0, static_cast<size_t>(point));
  std::string after = digits.substr(static_cast<size_t>(point));
  before.erase(0, std::min(before.find_first_not_of('0'), before.size() - 1));
  while (!after.empty() && after.back() == '0') after.pop_back();
  const bool zero = before == "0" && after.empty();
  *plain = (negative && !zero ? "-" : "") + before + (after.empty() ? "" : "." + after);
  return 1;
}

}  // namespace

long adp_rec_text_to_decimal(const char* t, cmn_ty_decimal& out, char* null) {
  bool empty = t == nullptr || *t == '\0';
  if (null != nullptr) *null = empty ? 1 : 0;
  if (empty) {
    std::strcpy(out.text, "0.0");
    out.precision = 2;
    out.scale = 1;
    return 0;
  }
  // The decimal takes the number's digits written out: a power of ten is
  // no part of a decimal's text.
  const char* cell = t;
  std::string plain;
  const int written = adp_rec_plain_number(t, &plain);
  if (written > 0) t = plain.c_str();
  if (written < 0) {
    const std::string said = "value does not fit a decimal of " + std::to_string(sizeof out.text - 1) + " characters: " + cell;
    return adp_rec_refuse(ADP_REC_NO_FIT, said.c_str());
  }
  // Precision and scale follow the digits read, so the value is not rounded
  // away by a reader that honours the scale. The text is measured and its
  // digits counted in one pass; the value is written only when it fits.
  long digits = 0, scale = 0;
  bool after_point = false;
  size_t n = 0;
  for (char c = t[0]; c != '\0'; c = t[++n]) {
    if (n + 1 >= sizeof out.text) {
      const std::string said =
          "value does not fit a decimal of " + std::to_string(sizeof out.text - 1) + " characters: " + cell;
      return adp_rec_refuse(ADP_REC_NO_FIT, said.c_str());
    }
    if (static_cast<unsigned char>(c - '0') <= 9) {
      ++digits;
      scale += after_point ? 1 : 0;
    } else if (c == '.') {
      after_point = true;
    }
  }
  std::memcpy(out.text, t, n + 1);
  out.precision = digits;
  out.scale = scale;
  return 0;
}

long KAdpUtlRecord::GetDataValue(long row, long col, long type, long sql_type, void* out, char* null, long size) {
  switch (sql_type) {
    case 6:
    case 8:
      if (type == 609) return GetDataValue(row, col, *static_cast<clktime*>(out), null);
      if (type == 766) return GetDataValue(row, col, *static_cast<cmn_ty_decimal*>(out), null);
      if (type == 1) return GetDataValue(row, col, static_cast<const char**>(out), null);
      return GetDataValue(row, col, static_cast<char*>(out), size, null);
    case 0: return GetDataValue(row, col, *static_cast<long*>(out));
    case 3: return GetDataValue(row, col, *static_cast<float*>(out));
    case 4: return GetDataValue(row, col, *static_cast<double*>(out));
    case 16: return GetDataValue(row, col, static_cast<char>(0), static_cast<char**>(out));
    default: return ADP_REC_BAD_SQL_TYPE;
  }
}

void convert_BStr_to_hex(const char* bytes, KZString& out) {
  std::string s = "0x";
  if (bytes != nullptr) {
    unsigned n = KCLASSIC::KBinSysStringByteLen(bytes);
    for (unsigned i = 0; i < n; ++i) s += static_cast<const char*>(get_hex_value(bytes[i]));
  }
  out = s.c_str();
}

KZString get_hex_value(char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  auto b = static_cast<unsigned char>(byte);
  const char two[3] = {kDigits[b >> 4], kDigits[b & 0xF], '\0'};
  return KZString(two);
}

void set_byte_from_hex(char& out, const char* two) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 55;
  };
  out = static_cast<char>(value(two[0]) * 16 + value(two[1]));
}

void convert_hex_to_BStr(const KZString& text, char*& out) {
  const char* t = text;
  // The database gives bare digits; a "0x" prefix (our own text form) is skipped.
  if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t += 2;
  size_t n = std::strlen(t) / 2;
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) set_byte_from_hex(bytes[i], t + 2 * i);
  out = KCLASSIC::KBinSysAllocStringByteLen(bytes.data(), static_cast<unsigned>(n));
}
