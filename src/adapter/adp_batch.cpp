// KAdpSqlBatch: life, building statements, binding values and literals.
#include "adapter/adp_batch.h"

#include <array>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_time.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_alrt.h"
#include "kclassic/kc_bstr.h"

using KCLASSIC::KPtrArray;
using KCLASSIC::KZString;

namespace {

// Used twice over: declare_columns gives them as column types, and value_text reports one for each
// value, which bind_value stores in column 3 of that variable's row.
constexpr long kSqlLong = 0, kSqlFloat = 3, kSqlDouble = 4, kSqlString = 6, kSqlClk = 9, kSqlDecimal = 11,
               kSqlRecord = 14, kSqlPointer = 15, kSqlBinary = 16;

// A whole number's decimal digits, ended by a NUL.
std::array<char, 24> number_text(long n) {
  std::array<char, 24> s{};
  // The last byte is kept from to_chars, so the zero fill always leaves an ending NUL. A 64-bit
  // long takes at most 20 characters with its sign, which fits the 23 offered.
  std::to_chars(s.data(), s.data() + s.size() - 1, n);
  return s;
}

// Whether the format holds only texts, %s, %d, %ld and %%.
bool plain_format(const char* format) {
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == 'l') ++p;
    // A lone % at the end of the format is refused here, on the NUL, before the loop could step
    // past it. Widths and precisions such as %5d or %.2f fail here too and go to the full
    // formatter.
    if (*p != 's' && *p != 'd' && !(*p == '%' && p[-1] == '%')) return false;
  }
  return true;
}

// The result of the alert push is dropped, so the caller gets ADP_BAD_VALUE_TYPE whatever the push
// returned.
long push_bad_type(long type) {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_BAD_VALUE_TYPE, 1, type);
  (void)rc;
  return ADP_BAD_VALUE_TYPE;
}

// A whole value of the form TO_DATE('...', '...') whose texts hold no quote.
bool is_to_date_call(const char* s) {
  const char* p = s;
  // The match is exact: lower case, or a blank before the parenthesis, makes the text an ordinary
  // string.
  if (std::strncmp(p, "TO_DATE(", 8) != 0) return false;
  p += 8;
  for (int part = 0; part < 2; ++part) {
    while (*p == ' ') ++p;
    if (*p++ != '\'') return false;
    while (*p != '\0' && *p != '\'') ++p;
    if (*p++ != '\'') return false;
    while (*p == ' ') ++p;
    if (part == 0 && *p++ != ',') return false;
  }
  // Nothing may follow the parenthesis: TO_DATE('a', 'b') passes, while TO_DATE('a', 'b') + 1 does
  // not and literal_text then quotes it whole.
  return *p == ')' && p[1] == '\0';
}

// A ready TO_DATE call (is_to_date_call) written piece by piece: each of
// its two quoted texts as a literal (%L), the blanks around them kept.
long to_date_call(const char* s, std::string& out) {
  // Call this only for a text that is_to_date_call has accepted: the loops below look for quotes
  // without testing for the end of the text.
  const char* p = s + 8;
  out = "TO_DATE(";
  auto blanks = [&]() {
    const char* start = p;
    while (*p == ' ') ++p;
    out.append(start, static_cast<size_t>(p - start));
  };
  for (int part = 0; part < 2; ++part) {
    blanks();
    // start stays on the opening quote and p ends just after the closing one, so the piece given
    // to %L includes both quotes.
    const char* start = p++;
    while (*p != '\'') ++p;
    ++p;
    std::string literal;
    if (long st = adp_sqlf(&literal, "%L", std::string(start, static_cast<size_t>(p - start)))) return st;
    out += literal;
    blanks();
    if (part == 0) {
      out += ',';
      ++p;
    }
  }
  out += ')';
  return 0;
}

// The double a number text stands for (what a number or double column
// takes from it).
double column_value(const char* begin, const char* end) {
  double v = 0;
  std::from_chars(begin, end, v);
  return v;
}

// "%f" when its text stands for the same double as the value's shortest
// text, else that shortest text: a float's "%f" (123456.703125 for
// 123456.7f) is its binary value, which the column would keep in place of
// the float's own 123456.7. to_chars writes "." whatever the locale.
template <class T>
void real_text(T v, KZString& out) {
  char shortest[64];
  auto s = std::to_chars(shortest, shortest + sizeof shortest - 1, v);
  *s.ptr = '\0';
  // Room for the largest double: 309 digits, a point, 6 decimals and a sign make 317 characters.
  char fixed[512];
  auto f = std::to_chars(fixed, fixed + sizeof fixed - 1, v, std::chars_format::fixed, 6);
  // Both texts are read back as doubles and compared. 0.5 gives 0.500000, the same number, so the
  // fixed text is used; 1e-9 gives 0.000000, which reads back as 0, so its shortest text is kept.
  if (f.ec == std::errc() && column_value(fixed, f.ptr) == column_value(shortest, s.ptr)) {
    *f.ptr = '\0';
    out = fixed;
    return;
  }
  out = shortest;
}

}  // namespace

void adp_batch_float_text(float v, KZString& out) { real_text(v, out); }
void adp_batch_double_text(double v, KZString& out) { real_text(v, out); }

long KAdpBindParam::IsOCILargeString() const {
  if (m_nType != ADP_VT_STRING || m_Value == 0) return 0;
  // The limit itself still counts as small: 4000 bytes give 0, 4001 give 1. A null string gives 0
  // above.
  return std::strlen(reinterpret_cast<const char*>(m_Value)) > static_cast<size_t>(ADP_OCI_LARGE_STRING) ? 1 : 0;
}

KAdpSqlBatch::KAdpSqlBatch(KAdpConnId* cid) {
  Initialize();
  m_pCid = cid;
}

KAdpSqlBatch::~KAdpSqlBatch() {
  free_col_lists();
  for (int i = 0; i < m_BinCopies.GetSize(); ++i) KCLASSIC::KBinSysFreeString(static_cast<char*>(m_BinCopies[i]));
}

bool KAdpSqlBatch::is_mssql() const {
  // Without a connection the answer comes from the process-wide database setting; with one, its
  // own configuration decides.
  if (m_pCid == nullptr) return adp_db_is_db_mssql() != 0;
  KAdpConfig::db_type t{};
  m_pCid->GetConfig().GetDbType(t);
  return t == KAdpConfig::DB_OLEDB;
}

bool KAdpSqlBatch::is_oracle() const {
  if (m_pCid == nullptr) return adp_db_is_db_oracle() != 0;
  KAdpConfig::db_type t{};
  m_pCid->GetConfig().GetDbType(t);
  return t == KAdpConfig::DB_ORACLE;
}

namespace {

// The layout of a bind variable's row: 0 the marker name, 1 the pointer to the value, 2
// (COL_BV_BUFFER) the value as text, 3 the type code. bind_value fills the cells by these numbers,
// so a change here must be made there and in the count of 4 that declare_bind_columns tests.
long declare_columns(KAdpUtlRecord& vars) {
  if (long st = vars.SetColType(0, 0, nullptr, kSqlString)) return st;
  if (long st = vars.SetColType(1, 0, nullptr, kSqlPointer)) return st;
  if (long st = vars.SetColType(KAdpSqlBatch::COL_BV_BUFFER, 0, nullptr, kSqlString)) return st;
  return vars.SetColType(3, 0, nullptr, kSqlLong);
}

// An empty record of bind variables with its columns declared, whose
// declarations an empty record takes over in one copy.
const KAdpUtlRecord* declared_vars() {
  // Built on first use, once per process even with several threads, and kept until the process
  // ends. If the declaration fails, the null is kept as well and declare_bind_columns declares the
  // columns one by one.
  static const KAdpUtlRecord* vars = [] {
    auto* r = new KAdpUtlRecord;
    return declare_columns(*r) == 0 ? r : nullptr;
  }();
  return vars;
}

}  // namespace

long KAdpSqlBatch::declare_bind_columns() {
  // Declared once: a record holding variables keeps its columns (the
  // statement's row of m_StmtBindVars takes them along when the batch
  // starts).
  if (m_BindVars.GetColumns() == 4) return 0;
  const KAdpUtlRecord* declared = declared_vars();
  // The ready-made record is copied only into a record with neither columns nor rows; otherwise
  // the columns are declared in place.
  if (declared == nullptr || m_BindVars.GetColumns() != 0 || m_BindVars.GetRows() != 0) return declare_columns(m_BindVars);
  return adp_err_guard([&]() -> long {
    m_BindVars.FromUtlRecord(const_cast<KAdpUtlRecord*>(declared), 0);
    return 0L;
  });
}

long KAdpSqlBatch::Initialize() {
  m_nFlags = m_nCurStmt = m_nCurResult = m_nRowPos = m_nStatus = m_nRefused = 0;
  m_bRowFailed = false;
  // A new batch starts with one empty statement, so index 0 exists at once. Reset leaves no
  // statement at all, and append then creates the first one.
  m_Statements.Add(KZString());
  if (long st = m_StmtBindVars.SetColType(0, 0, nullptr, kSqlRecord)) return st;
  return declare_bind_columns();
}

long KAdpSqlBatch::SetCid() {
  m_pCid = adp_db_get_conn();
  return 0;
}

void KAdpSqlBatch::free_col_lists() {
  for (int i = 0; i < m_ColLists.GetSize(); ++i) {
    auto* list = static_cast<KPtrArray*>(m_ColLists[i]);
    // An entry is null for a statement that bound no result columns but comes before one that did.
    if (list == nullptr) continue;
    for (int j = 0; j < list->GetSize(); ++j) delete static_cast<KAdpBindCol*>((*list)[j]);
    delete list;
  }
  m_ColLists.RemoveAll();
}

// Returns the batch to building from statement 0 and clears a kept failure. The connection and the
// last SQL text stay as they were.
long KAdpSqlBatch::Reset() {
  return adp_err_guard([&]() -> long {
    m_StmtBindVars.Purge();
    m_BindVars.Purge();
    m_bVarsLent = false;
    declare_bind_columns();
    m_Result.Purge();
    m_nRowPos = m_nCurStmt = m_nCurResult = m_nStatus = m_nFlags = m_nRefused = 0;
    m_pCurCols = nullptr;
    m_bRowFailed = false;
    m_Statements.RemoveAll();
    free_col_lists();
    // The copies are freed after both variable records have been purged, because column 1 of their
    // rows holds the addresses of these bytes.
    for (int i = 0; i < m_BinCopies.GetSize(); ++i) KCLASSIC::KBinSysFreeString(static_cast<char*>(m_BinCopies[i]));
    m_BinCopies.RemoveAll();
    m_RowKeys.clear();
    return 0L;
  });
}

bool adp_batch_plain_format(std::string& out, const char* format, va_list ap) {
  // The whole format is checked before the first argument is read.
  if (!plain_format(format)) return false;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
    } else if (*p == 's') {
      const char* text = va_arg(ap, const char*);
      if (text == nullptr) return false;
      out += text;
    } else if (*p == 'd') {
      // The argument must be read with the type it was passed as: int for %d, long for %ld. A
      // mismatch would be undefined behaviour.
      out += number_text(va_arg(ap, int)).data();
    } else {
      ++p;
      out += number_text(va_arg(ap, long)).data();
    }
  }
  return true;
}

const char* KAdpSqlBatch::GetCurrentStmt() const { return GetStmt(m_nCurStmt); }

const char* KAdpSqlBatch::GetStmt(long i) const {
  // An index outside the statements gives an empty text, not null, so callers may print or compare
  // the result directly.
  if (i < 0 || i >= m_Statements.GetSize()) return "";
  return m_Statements[static_cast<int>(i)];
}

KPtrArray* KAdpSqlBatch::col_list(long stmt) const {
  if (stmt < 0 || stmt >= m_ColLists.GetSize()) return nullptr;
  return static_cast<KPtrArray*>(m_ColLists[static_cast<int>(stmt)]);
}

long KAdpSqlBatch::append(const char* text) {
  return piece(adp_err_guard([&]() -> long {
    // The current index equals the number of statements only after Reset; the first text then
    // creates the statement. A null text counts as empty.
    if (m_nCurStmt < m_Statements.GetSize()) {
      m_Statements[static_cast<int>(m_nCurStmt)] += text != nullptr ? text : "";
    } else {
      m_Statements.InsertAt(static_cast<int>(m_nCurStmt), KZString(text != nullptr ? text : ""));
    }
    return 0L;
  }));
}

long KAdpSqlBatch::piece(long status) {
  // Success changes nothing, so a later good piece does not clear an earlier failure; Reset does.
  if (status != 0) m_nStatus = m_nRefused = status;
  return status;
}

long KAdpSqlBatch::AppendSql(const char* text) { return append(text); }

long KAdpSqlBatch::AppendSqlFormat(const char* format, ...) {
  va_list ap, again;
  va_start(ap, format);
  // The plain formatter may use up arguments before it gives up, for instance at a null text, so
  // the full formatter needs its own untouched copy of the list.
  va_copy(again, ap);
  std::string direct;
  const bool done = adp_batch_plain_format(direct, format, ap);
  va_end(ap);
  KZString s;
  const long st = done ? 0 : piece(adp_err_guard([&]() -> long {
    s.FormatV(format, again);
    return 0L;
  }));
  va_end(again);
  if (st != 0) return st;
  return append(done ? direct.c_str() : static_cast<const char*>(s));
}

KAdpSqlBatch& KAdpSqlBatch::operator<<(const char* text) {
  // After a failure the streamed pieces are skipped, so a long chain of << needs just one look at
  // GetStatus at its end.
  if (m_nStatus != 0) return *this;
  append(text);
  return *this;
}

// Gives the value's text and its type code, for bind_value and literal alike. Integers sit in
// m_Value itself; for the other types it is an address, which must be valid for a float, double,
// money or decimal. A null string is taken as empty.
long KAdpSqlBatch::value_text(const KAdpBindParam& v, KZString& out, long& sql_type) {
  switch (v.m_nType) {
    case ADP_VT_LONG:
    case ADP_VT_SHORT:
      out = number_text(static_cast<long>(v.m_Value)).data();
      sql_type = kSqlLong;
      return 0;
    case ADP_VT_FLOAT:
      adp_batch_float_text(*reinterpret_cast<const float*>(v.m_Value), out);
      sql_type = kSqlFloat;
      return 0;
    case ADP_VT_DOUBLE:
    case ADP_VT_MONEY:
      adp_batch_double_text(*reinterpret_cast<const double*>(v.m_Value), out);
      sql_type = kSqlDouble;
      return 0;
    case ADP_VT_STRING: {
      char* s = reinterpret_cast<char*>(v.m_Value);
      if (s == nullptr) s = const_cast<char*>("");
      if (v.m_bUpper == 1) {
        // The conversion redirects the local pointer and leaves the parameter alone. Its copy
        // lasts until the next conversion, so the text is taken into out at once.
        if (long st = adp_qry_str_conv(&s)) return st;
      }
      out = s;
      sql_type = kSqlString;
      return 0;
    }
    case ADP_VT_CLK: {
      char text[CLK_TEXT_SIZE];
      if (long st = adp_time_clk_to_str(reinterpret_cast<const clktime*>(v.m_Value), text)) return st;
      out = text;
      sql_type = kSqlClk;
      return 0;
    }
    case ADP_VT_DECIMAL:
      out = reinterpret_cast<const cmn_ty_decimal*>(v.m_Value)->text;
      sql_type = kSqlDecimal;
      return 0;
    case ADP_VT_BINARY:
      convert_BStr_to_hex(reinterpret_cast<const char*>(v.m_Value), out);
      sql_type = kSqlBinary;
      return 0;
    default:
      return push_bad_type(v.m_nType);
  }
}

KAdpSqlBatch& KAdpSqlBatch::operator<<(const KAdpBindParam& v) {
  char binding = m_pCid != nullptr ? m_pCid->GetConfig().GetPropertyBool(adp_cfg::kBindParams) : 1;
  // With binding switched off values become literals, except a string over the limit on a database
  // other than SQL Server: 4001 characters are still bound on Oracle but written inline on SQL
  // Server. Without a connection binding is on.
  if (binding == 0 && (is_mssql() || v.IsOCILargeString() == 0)) return BuildSqlWithNoParamBind(v);
  if (m_nStatus != 0) return *this;
  piece(adp_err_guard([&] { return bind_value(v); }));
  return *this;
}

long KAdpSqlBatch::bind_value(const KAdpBindParam& v) {
  // Must come before the rows are counted: if the variables have already been stored with the
  // statement, the new one would otherwise be numbered from 0 again.
  if (long st = take_back_vars()) return st;
  // The row number is also the marker number. Without a connection the first value of a statement
  // is :B0 and the second :B1; the next statement starts again at :B0.
  long n = m_BindVars.GetRows();
  // The configured marker text, then the variable's number, in one string.
  KZString marker = m_pCid != nullptr ? m_pCid->GetConfig().GetPropertyStr(adp_cfg::kBindMarker) : KZString(":B");
  marker += number_text(n).data();
  KZString text;
  long sql_type = 0;
  // The value is converted before anything is appended, so a refused type leaves neither a marker
  // in the text nor a row behind.
  if (long st = value_text(v, text, sql_type)) return st;
  // On Oracle a time is bound as its text, and the statement converts it around the marker, as in
  // TO_DATE( :B0, '...').
  if (v.m_nType == ADP_VT_CLK && is_oracle()) {
    std::string piece;
    if (long st = adp_sqlf(&piece, " TO_DATE( %s, %Q) ", static_cast<const char*>(marker), oracle_date_format())) {
      return st;
    }
    if (long st = append(piece.c_str())) return st;
  } else {
    if (long st = append(marker)) return st;
  }
  if (v.m_nType == ADP_VT_BINARY) {
    // Only the name in the variable's row gets the b, as in b:B0; the statement's text keeps the
    // plain marker :B0.
    const KZString name = is_oracle() ? KZString("b") + marker : marker;
    if (long st = m_BindVars.SetString(n, 0, name)) return st;
    const char* src = reinterpret_cast<const char*>(v.m_Value);
    char* copy = KCLASSIC::KBinSysAllocStringByteLen(src, src != nullptr ? KCLASSIC::KBinSysStringByteLen(src) : 0);
    // Registered before the row refers to it, so that Reset or the destructor frees the copy even
    // if a later step fails.
    m_BinCopies.Add(copy);
    if (long st = m_BindVars.SetVoidPtr(n, 1, copy)) return st;
    if (long st = m_BindVars.SetString(n, COL_BV_BUFFER, text)) return st;
    return m_BindVars.SetLong(n, 3, kSqlBinary);
  }
  if (long st = m_BindVars.SetString(n, 0, marker)) return st;
  if (long st = m_BindVars.SetString(n, COL_BV_BUFFER, text)) return st;
  const char* value = nullptr;
  // A by-reference string is bound at the caller's own address and must stay alive and unchanged
  // until the batch has run. An upper-cased one cannot be, as its bound text differs from the
  // caller's. Other values point at the text in column 2 of their own row, which is why that cell
  // is set first.
  if (v.m_nType == ADP_VT_STRING && v.m_bByRef == 1 && v.m_bUpper != 1 && v.m_Value != 0) {
    value = reinterpret_cast<const char*>(v.m_Value);
  } else if (long st = m_BindVars.GetStringPtr(n, COL_BV_BUFFER, value)) {
    return st;
  }
  if (long st = m_BindVars.SetVoidPtr(n, 1, const_cast<char*>(value != nullptr ? value : ""))) return st;
  return m_BindVars.SetLong(n, 3, sql_type);
}

// Writes the value inline whatever the binding switch says.
KAdpSqlBatch& KAdpSqlBatch::BuildSqlWithNoParamBind(const KAdpBindParam& v) {
  if (m_nStatus != 0) return *this;
  piece(adp_err_guard([&] { return literal(v); }));
  return *this;
}

long KAdpSqlBatch::literal(const KAdpBindParam& v) {
  KZString text;
  long sql_type = 0;
  if (long st = value_text(v, text, sql_type)) return st;
  std::string lit;
  if (long st = literal_text(v.m_nType, text, lit)) return st;
  return append(lit.c_str());
}

// A value's text as the dialect writes it in a statement: texts, times and
// decimals quoted (N'...' for SQL Server's texts and times when the database
// is Unicode-enabled), Oracle's times through TO_DATE and raw bytes through
// HEXTORAW, numbers as they stand.
const char* KAdpSqlBatch::oracle_date_format() const {
  KAdpDbOperation* op = m_pCid != nullptr ? m_pCid->GetDbOperation() : nullptr;
  return op != nullptr ? op->GetDbSpecificStr(adp_phrase::kDateFormat) : "";
}

long KAdpSqlBatch::literal_text(long type, const char* text, std::string& out) {
  const bool national = m_pCid != nullptr && (m_pCid->GetHeader()->flags & ADP_HEAD_UNICODE) != 0;
  const char* quoted = is_mssql() && national ? "N%Q" : "%Q";
  switch (type) {
    case ADP_VT_STRING:
      // A ready TO_DATE call (its texts hold no quote) is an Oracle date.
      if (!is_mssql() && is_to_date_call(text)) return to_date_call(text, out);
      return adp_sqlf(&out, quoted, text);
    case ADP_VT_CLK:
      if (is_mssql()) return adp_sqlf(&out, quoted, text);
      return adp_sqlf(&out, " TO_DATE( %Q, %Q) ", text, oracle_date_format());
    case ADP_VT_DECIMAL: return adp_sqlf(&out, "%Q", text);
    case ADP_VT_BINARY:
      // Oracle reads a raw value from its hexadecimal text (after "0x").
      if (is_oracle()) return adp_sqlf(&out, "HEXTORAW(%Q)", text + 2);
      // Other databases get the hexadecimal text unquoted, with its 0x.
      return adp_sqlf(&out, "%s", text);
    default: return adp_sqlf(&out, "%s", text);
  }
}

KAdpSqlBatch& KAdpSqlBatch::operator<<(const KAdpBindCol& col) {
  if (m_nStatus != 0) return *this;
  long st = adp_err_guard([&]() -> long {
    KPtrArray* list = col_list(m_nCurStmt);
    if (list == nullptr) {
      list = new KPtrArray;
      // If statement 2 is the first to bind columns, the array grows to three entries and those
      // for 0 and 1 stay null.
      if (m_nCurStmt >= m_ColLists.GetSize()) {
        m_ColLists.SetAtGrow(static_cast<int>(m_nCurStmt), list);
      } else {
        m_ColLists[static_cast<int>(m_nCurStmt)] = list;
      }
    }
    // The batch owns this copy of the description, but the destination it points to belongs to the
    // caller and must live until the rows are fetched. The list keeps the order of streaming.
    list->Add(new KAdpBindCol(col));
    return 0L;
  });
  piece(st);
  return *this;
}

// The current statement's variables move to its row of the statements'
// variables (cells and all, the value pointers still pointing at their
// texts and at the batch's copies of bytes, which live until Reset); a
// variable bound to the statement afterwards takes them back first.
long KAdpSqlBatch::store_bind_vars() {
  // A second call does nothing until the variables have been taken back, so the statement's row is
  // not overwritten by the emptied record.
  if (m_bVarsLent) return 0;
  if (long st = m_StmtBindVars.SetRecord(m_nCurStmt, 0, m_BindVars, 1)) return st;
  m_bVarsLent = true;
  return 0;
}

long KAdpSqlBatch::take_back_vars() {
  if (!m_bVarsLent) return 0;
  m_bVarsLent = false;
  return m_StmtBindVars.GetRecord(m_nCurStmt, 0, m_BindVars, 1);
}

KAdpUtlRecord& KAdpSqlBatch::GetBindVars() {
  // Taking the variables back empties the statement's row, so they have to be stored again before
  // that row is used.
  take_back_vars();
  return m_BindVars;
}

KAdpSqlBatch& KAdpSqlBatch::operator<<(BatchType) {
  if (m_nStatus != 0) return *this;
  // After Reset there is no statement until a text arrives, so an end mark on its own is ignored.
  if (m_nCurStmt >= m_Statements.GetSize()) return *this;
  long st = adp_err_guard([&]() -> long {
    // The variables must be stored before the purge below, while m_nCurStmt still names the
    // statement they belong to.
    if (long s = store_bind_vars()) return s;
    m_bVarsLent = false;  // the next statement's variables start afresh
    m_BindVars.Purge();
    if (long s = declare_bind_columns()) return s;
    // An empty statement is opened straight away: after two ended statements GetStmtCount is 3 and
    // the last text is empty.
    m_Statements.Add(KZString());
    ++m_nCurStmt;
    return 0L;
  });
  piece(st);
  return *this;
}

long KAdpSqlBatch::BuildOidQuery(const char* column, const char* table, const char* key_column, long key,
                                 long lock, long exists) {
  return adp_err_guard([&]() -> long {
    // A lock takes precedence: with both lock and exists set, the row itself is selected. Names
    // are written as given and only the key is a value. A piece that fails shows in GetStatus, not
    // in the return value.
    if (lock == 0 && exists != 0) {
      *this << (is_oracle() ? "SELECT 1 FROM dual WHERE EXISTS \n (SELECT " : "SELECT 1 WHERE EXISTS \n (SELECT ")
            << column << " FROM " << table << " WHERE " << key_column << " = " << KAdpBindParam(key) << ")";
    } else {
      *this << "SELECT " << column << " FROM " << table;
      // SQL Server takes its lock hint right after the table name, Oracle its clause at the end of
      // the statement. Other databases get no lock text.
      if (lock != 0 && is_mssql()) *this << " with (updlock) ";
      *this << " WHERE " << key_column << " = " << KAdpBindParam(key);
      if (lock != 0 && is_oracle()) *this << " FOR UPDATE ";
    }
    *this << kEndStmt;
    return 0L;
  });
}

void KAdpSqlBatch::Print(FILE* f) const {
  // Includes the statement still being built, so a batch whose last statement was ended prints a
  // blank line at the end.
  for (long i = 0; i <= m_nCurStmt && i < m_Statements.GetSize(); ++i) {
    std::fprintf(f, "%s\n", static_cast<const char*>(m_Statements[static_cast<int>(i)]));
  }
}

FILE& operator<<(FILE& f, KAdpSqlBatch* b) {
  if (b != nullptr) b->Print(&f);
  return f;
}
