// libOraDataSvc.so: the data service of the driver "oracle", running the
// adapter's Oracle-dialect SQL on MariaDB in its Oracle mode through
// MariaDB Connector/C.
//
// The server is configuration string 2: a socket path, or host:port. The
// database is configuration string 15; when that is empty, the process's
// configuration string "ORB_MARIADB_DATABASE" (so several CRM databases can
// share one server); else sa. When it is missing it is made and the set-up script (ora_setup.sql) creates the
// compatibility objects. Statements run through
// the rewrites of ora_rw.h; values are always bound. Outside
// BeginTransaction/EndTransaction the session autocommits; a block or a call
// runs all or nothing (its own transaction outside, a savepoint inside one).
// The connection speaks the client's code page (ora_charset.h) and the
// session is strict, so the server converts each text to its column's
// character set or refuses it.
#include <dlfcn.h>
#include <locale.h>
#include <mysql.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapter/adp_cfg.h"
#include "adapter/adp_dsvc.h"
#include "adapter/adp_rec.h"
#include "kclassic/kc_bstr.h"
#include "kclassic/kc_err.h"
#include "orb_api.h"
#include "core/cmn/cmn_fkind.h"
#include "platform/dataservice/ora/ora_cell.h"
#include "platform/dataservice/ora/ora_keys.h"
#include "platform/dataservice/ora/ora_charset.h"
#include "platform/dataservice/ora/ora_conn.h"
#include "platform/dataservice/ora/ora_err.h"
#include "platform/dataservice/ora/ora_lift.h"
#include "platform/dataservice/ora/ora_rw.h"
#include "platform/dataservice/ora/ora_sel.h"
#include "platform/dataservice/ora/ora_setup_sql.h"

#ifdef ORA_SVC_STATEMENT_HOOK
// The tests' copy of the service calls this before each statement it runs
// (defined by the tests, never in the shipped service).
void ora_svc_statement_hook(const std::string& text);
#endif

using KCLASSIC::KErr;
using KCLASSIC::KUtlRecord;
using KCLASSIC::KZString;

namespace {

using ora_cell::binary_integer;
using ora_cell::bytes_as_text;
using ora_cell::cell_at;
using ora_cell::cell_text;
using ora_cell::column_info;
using ora_cell::column_of;
using ora_cell::copy_row;
using ora_cell::declare_columns;
using ora_cell::fill_record;
using ora_cell::from_hex;
using ora_cell::integer_cell;
using ora_cell::integer_text;
using ora_cell::long_cell_value;
using ora_cell::long_column;
using ora_cell::needs_every_row;
using ora_cell::put_row;
using ora_cell::raise;
using ora_cell::raw_cell;
using ora_cell::record_text;
using ora_cell::rec_peek;
using ora_cell::result_set;
using ora_cell::upper_hex;

constexpr const char kDatabase[] = "sa";
constexpr const char kDatabaseSetting[] = "ORB_MARIADB_DATABASE";
constexpr unsigned kUnknownDatabase = 1049;  // ER_BAD_DB_ERROR
constexpr const char kTxnDropped[] =
    "the transaction was rolled back: its connection was dropped when memory ran out, and is made again once "
    "memory is back";

// A name as a quoted identifier: in backquotes, a backquote in it doubled.
std::string quoted_name(const std::string& name) {
  std::string q = "`";
  for (char c : name) q += c == '`' ? std::string("``") : std::string(1, c);
  return q + "`";
}
// A configuration string of the process that loaded the service (the
// client's environment file, then the environment), read through the
// client's own reader; the environment alone in a process without one.
std::string config_string(const char* name) {
  using reader = long (*)(const char*, char**);
  if (auto read = reinterpret_cast<reader>(dlsym(RTLD_DEFAULT, "osl_sys_get_config_string"))) {
    char* value = nullptr;
    return read(name, &value) == 0 && value != nullptr ? value : "";
  }
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

constexpr size_t kStatementCache = 64;
// Rewritten texts kept by the text as it came (after lifting its literals).
constexpr size_t kRewriteCache = 256;

// One bound value: text (or bytes), a number lifted from the text (a whole
// number, or a decimal in bytes), or NULL.
struct bind_value {
  bool null = true;
  bool binary = false;
  bool integer = false;
  bool decimal = false;
  long long number = 0;
  long sql_type = 6;
  std::string bytes;
};
using bind_map = std::map<long, bind_value>;

// The bind variables of one statement: rows of marker (col 0), pointer to
// the value (col 1), the batch's copy of the value text (col 2) and the
// value's record SQL type (col 3).
bind_map read_binds(const KUtlRecord& r) {
  bind_map out;
  if (r.GetColumns() < 3) return out;
  for (long i = 0; i < r.GetRows(); ++i) {
    bind_value v;
    const char* marker = r.GetColCellType(0) == KCLASSIC::UTL_CELL_STRING ? r.GetString(i, 0) : nullptr;
    long number = marker != nullptr ? ora_rw::marker_number(marker) : -1;
    if (number < 0) number = i;
    if (r.GetColumns() > 3 && r.GetColCellType(3) == KCLASSIC::UTL_CELL_LONG) v.sql_type = r.GetLongVal(i, 3);
    if (v.sql_type == KCLASSIC::UTL_DB_BSTR) {
      const char* bytes = static_cast<const char*>(rec_peek::slot(r, i, 1));
      v.binary = true;
      if (bytes != nullptr) {
        v.bytes.assign(bytes, KCLASSIC::KBinSysStringByteLen(bytes));
      } else if (r.GetColCellType(2) == KCLASSIC::UTL_CELL_STRING && r.GetString(i, 2) != nullptr) {
        v.bytes = from_hex(r.GetString(i, 2));  // only the hexadecimal text came
      }
    } else {
      const char* text = r.GetColCellType(2) == KCLASSIC::UTL_CELL_STRING ? r.GetString(i, 2) : nullptr;
      if (text == nullptr) text = static_cast<const char*>(rec_peek::slot(r, i, 1));
      if (text != nullptr) v.bytes = text;
    }
    // An empty text is NULL, as on Oracle.
    v.null = v.bytes.empty();
    out[number] = std::move(v);
  }
  return out;
}

// A text's rewrite and the form of it that reads its date items bare.
struct rewrite_entry {
  ora_rw::result rw;
  ora_rw::plain_dates dates;
};

// How a statement's rows are held.
enum class rows_as { copied, kept, streamed };

// Days since 30 December 1899 of a civil date.
long ole_day(long y, long m, long d) {
  y -= m <= 2 ? 1 : 0;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;
}

class OraDataSvc final : public KCLASSIC::tagPpmDataSvc {
 public:
  explicit OraDataSvc(KCLASSIC::tagLpmConfig* config)
      : m_trace(config), m_config(dynamic_cast<KAdpConfig*>(config)) {}
  ~OraDataSvc() override { disconnect(); }

  long Release(long) override {
    delete this;
    return 0;
  }

  long Connect(const char* login, const char* password, const char*) override {
    m_login = login != nullptr ? login : "";
    m_password = password != nullptr ? password : "";
    m_txn_dropped = false;
    connect_now();
    return 0;
  }

 private:
  // A connection made afresh for the login kept by Connect; the connection
  // is in step once it is made. One cut short by the end of memory (its
  // session not yet set, say) is made again at the next call.
  void connect_now() {
    try {
      connect_steps();
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }

  void connect_steps() {
    disconnect();
    std::string server = m_config ? static_cast<const char*>(m_config->GetPropertyStr(adp_cfg::kServer)) : "";
    const std::string charset = client_charset("Connect");
    m_db = mysql_init(nullptr);
    if (m_db == nullptr) out_of_memory();  // its one failure
    unsigned timeout = 10;
    mysql_optionsv(m_db, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // The character set's name is copied: without it the connection would
    // speak another one.
    if (mysql_optionsv(m_db, MYSQL_SET_CHARSET_NAME, charset.c_str()) != 0) out_of_memory();
    m_charset = charset;
    std::string host, socket;
    unsigned port = 0;
    size_t colon = server.rfind(':');
    if (!server.empty() && server[0] != '/' && colon != std::string::npos) {
      host = server.substr(0, colon);
      port = static_cast<unsigned>(std::strtoul(server.c_str() + colon + 1, nullptr, 10));
      unsigned protocol = MYSQL_PROTOCOL_TCP;
      mysql_optionsv(m_db, MYSQL_OPT_PROTOCOL, &protocol);
    } else if (!server.empty()) {
      socket = server;
      unsigned protocol = MYSQL_PROTOCOL_SOCKET;
      mysql_optionsv(m_db, MYSQL_OPT_PROTOCOL, &protocol);
    }
    const char* user = m_login.empty() ? nullptr : m_login.c_str();
    // An update's row count (SQL%ROWCOUNT too) is the rows it met, as
    // Oracle counts them, not only those whose values it changed: a write of
    // the values a row already holds met its row.
    if (mysql_real_connect(m_db, host.empty() ? nullptr : host.c_str(), user, m_password.c_str(), nullptr, port,
                           socket.empty() ? nullptr : socket.c_str(), CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS) ==
        nullptr) {
      fail("Connect", "connect to " + server);
    }
    const std::string database = database_name();
    if (mysql_select_db(m_db, database.c_str()) != 0) {
      if (mysql_errno(m_db) != kUnknownDatabase) fail_use(database);
      query("Connect", "CREATE DATABASE IF NOT EXISTS " + quoted_name(database) +
                           " CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin");
      if (mysql_select_db(m_db, database.c_str()) != 0) fail_use(database);
      run_setup();
    }
    // As on Oracle, a backslash in a literal is a plain character (a value
    // keeps it, and ESCAPE '\' names it). LIKE's own escape character, which
    // this mode leaves in place, the rewrite takes away (ora_rw.h, rule 22).
    query("Connect", "SET SESSION sql_mode = 'ORACLE,STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES', autocommit = 1");
    m_in_txn = false;
    m_begin_pending = false;
    m_broken = false;
    trace("Connect", server.c_str());
  }

 public:
  double GetServerTime() override {
    result_set rs = run_text("GetServerTime", "SELECT DATE_FORMAT(sysdate, '%Y %m %d %H %i %s') FROM dual");
    if (rs.rows.empty() || !rs.rows[0][0]) raise(ora_err::ORACLE, "GetServerTime", "no server time", "");
    long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(rs.rows[0][0]->c_str(), "%ld %ld %ld %ld %ld %ld", &y, &mo, &d, &h, &mi, &s);
    return static_cast<double>(ole_day(y, mo, d)) + (h * 3600 + mi * 60 + s) / 86400.0;
  }

  long StartBatch(KCLASSIC::KStringArray* statements, KAdpUtlRecord* binds, KCLASSIC::tagPpmStats*) override {
    m_statements.clear();
    m_binds.clear();
    m_next = 0;
    m_current = result_set{};
    long n = statements != nullptr ? statements->GetSize() : 0;
    for (long i = 0; i < n; ++i) m_statements.emplace_back(static_cast<const char*>((*statements)[static_cast<int>(i)]));
    m_binds.resize(m_statements.size());
    if (binds != nullptr && binds->GetColumns() > 0) {
      if (binds->GetColCellType(0) == KCLASSIC::UTL_CELL_RECORD) {
        for (long r = 0; r < binds->GetRows() && r < n; ++r) {
          KUtlRecord* one = binds->GetRecordPtr(r, 0);
          if (one != nullptr) m_binds[static_cast<size_t>(r)] = read_binds(*one);
        }
      } else if (n > 0) {
        m_binds[0] = read_binds(*binds);
      }
    }
    trace_batch();
    return 0;
  }

  // The batch's statements and bound values to the trace, put together only
  // when the trace is read (else its start alone, which ends a round trip
  // gathered before).
  void trace_batch() {
    if (m_trace == nullptr) return;
    if (!m_trace->Tracing()) {
      m_trace->Trace("SQL Batch started", "");
      return;
    }
    std::string all;
    for (const std::string& statement : m_statements) all.append(statement).append(1, '\n');
    trace("SQL Batch started", all.c_str());
    std::string line;  // one bind variable's line, its storage kept
    for (size_t i = 0; i < m_binds.size(); ++i) {
      for (const auto& [number, v] : m_binds[i]) {
        line.assign(":B").append(std::to_string(number)).append(" = ");
        if (v.null) {
          line += "NULL";
        } else if (v.binary) {
          line += upper_hex(v.bytes);
        } else {
          line += v.bytes;
        }
        trace("----BindVariables--", line.c_str());
      }
    }
  }

  long EndBatch() override {
    m_statements.clear();
    m_binds.clear();
    m_current = result_set{};
    return 0;
  }

  // The server's transaction starts with its first statement (as Oracle
  // starts one): a transaction begun and ended with nothing in it costs no
  // round trip.
  long BeginTransaction() override {
    m_txn_dropped = false;  // a transaction the caller did not end is over
    need_connection("BeginTransaction");
    m_in_txn = true;
    m_first_in_txn = true;
    m_begin_pending = true;
    trace("*** Begin Transaction ***", "");
    return 0;
  }

  long EndTransaction(char commit, char) override {
    m_in_txn = false;
    if (m_txn_dropped) {
      // The server rolled the transaction back with the connection dropped:
      // a rollback has nothing left to do, a commit is refused.
      m_txn_dropped = false;
      m_begin_pending = false;
      if (commit == 1) raise(ora_err::LOST, "EndTransaction", kTxnDropped, kTxnDropped);
      trace("*** Rollback Transaction ***", "");
      return 0;
    }
    if (m_begin_pending) {
      m_begin_pending = false;
      trace(commit == 1 ? "*** Commit Transaction ***" : "*** Rollback Transaction ***", "");
      return 0;
    }
    query("EndTransaction", commit == 1 ? "COMMIT" : "ROLLBACK");
    trace(commit == 1 ? "*** Commit Transaction ***" : "*** Rollback Transaction ***", "");
    return 0;
  }

  long SetBindInfo(KAdpUtlRecord&) override { return 0; }

  long FetchNextSet(char flag, long& rows) override {
    while (m_next < m_statements.size() && m_statements[m_next].find_first_not_of(" \t\r\n") == std::string::npos) {
      ++m_next;
    }
    if (m_next >= m_statements.size()) {
      rows = -1;
      m_current = result_set{};
      return 0;
    }
    size_t at = m_next++;
    trace("SQL Batch Execution", m_statements[at].c_str());
    m_current = result_set{};
    m_moved = 0;
    m_rows_as = flag == KCLASSIC::kPpmFetchRowByRow ? rows_as::streamed : rows_as::kept;
    try {
      m_current = run("FetchNextSet", m_statements[at], m_binds[at]);
    } catch (...) {
      m_rows_as = rows_as::copied;
      throw;
    }
    m_rows_as = rows_as::copied;
    rows = !m_current.has_rows ? m_current.affected
           : m_current.streamed ? -1
                                : static_cast<long>(m_current.count());
    return 0;
  }

  long MoveRowset(KAdpUtlRecord& record, long, long) override {
    settle();
    fill_record(record, m_current);
    m_current = result_set{};
    return 0;
  }

  long MoveNextRow(KAdpUtlRecord& record) override {
    const long row = next_row(record);
    if (row < 0) return 0;
    put_row(record, 0, m_current, static_cast<size_t>(row), m_scratch, m_as_text);
    return 1;
  }

  long ReadNextRow(KAdpUtlRecord& record, const KCLASSIC::tagPpmCell*& cells, long& count) override {
    cells = nullptr;
    count = 0;
    if (next_integer_row()) {
      cells = m_row.data();
      count = static_cast<long>(m_row.size());
      return 1;
    }
    const long at = next_row(record);
    if (at < 0) return 0;
    const size_t n = m_current.columns.size();
    if (!m_current.cells_set || m_long_cols.size() != n) {
      m_long_cols.assign(n, 0);
      for (size_t j = 0; j < n; ++j) m_long_cols[j] = long_column(record, static_cast<long>(j)) ? 1 : 0;
      // One scratch text per column: a row may hold several dates.
      m_row_texts.resize(n);
      m_row.resize(n);
      m_current.cells_set = true;
    }
    const auto row = static_cast<size_t>(at);
    // The row's places taken once: the cells written may alias any pointer.
    KCLASSIC::tagPpmCell* out = m_row.data();
    std::string* texts = m_row_texts.data();
    const column_info* columns = m_current.columns.data();
    const char* long_cols = m_long_cols.data();
    const bool in_place = m_current.raw != nullptr;
    const MYSQL_ROW data = in_place ? m_current.raw_rows[row] : nullptr;
    const unsigned long* lengths = in_place ? m_current.raw_lengths.data() + row * n : nullptr;
    if (m_current.integers_only) {
      if (m_row_numbers.size() != n) m_row_numbers.resize(n);
      read_integer_row(row, out, long_cols);
      cells = m_row.data();
      count = static_cast<long>(n);
      return 1;
    }
    const char* as_text = m_as_text.size() == n ? m_as_text.data() : nullptr;
    for (size_t j = 0; j < n; ++j) {
      KCLASSIC::tagPpmCell& c = out[j];
      c.text = in_place ? raw_cell(columns[j], data[j], lengths[j], texts[j]) : cell_at(m_current, row, j, texts[j]);
      c.text = record_text(c.text, columns[j], as_text != nullptr && as_text[j] != 0, texts[j]);
      c.number = c.text != nullptr && long_cols[j] != 0 ? long_cell_value(c.text, columns[j]) : 0;
    }
    cells = m_row.data();
    count = static_cast<long>(n);
    return 1;
  }

  // Past the first row of a result of whole numbers alone, whose row places
  // ReadNextRow set up: the next row's cells straight from its numbers
  // (false where there is none, or the result is not such: ReadNextRow's
  // own way then).
  bool next_integer_row() {
    const result_set& rs = m_current;
    if (!rs.integers_only || !rs.cells_set || m_moved >= rs.integer_rows ||
        m_row_numbers.size() != rs.columns.size())
      return false;
    read_integer_row(m_moved++, m_row.data(), m_long_cols.data());
    return true;
  }

  // ReadNextRow's cells of a whole-number row: the texts written, the longs
  // taken from the values as long_cell_value takes them from the texts.
  void read_integer_row(size_t row, KCLASSIC::tagPpmCell* out, const char* long_cols) {
    const size_t n = m_current.columns.size();
    for (size_t j = 0; j < n; ++j) {
      const size_t k = row * n + j;
      KCLASSIC::tagPpmCell& c = out[j];
      if (m_current.integer_nulls[k]) {
        c.text = nullptr;
        c.number = 0;
        continue;
      }
      const long long v = m_current.integers[k];
      const bool is_unsigned = m_current.integer_unsigned[j] != 0;
      c.text = integer_cell(v, is_unsigned, m_row_numbers[j].data());
      c.number = 0;
      if (long_cols[j] == 0) continue;
      const bool fits = is_unsigned ? static_cast<unsigned long long>(v) <= CMN_FKIND_LONG_MAX
                                    : v <= CMN_FKIND_LONG_MAX && v >= CMN_FKIND_LONG_MIN;
      if (!fits) long_cell_value(c.text, m_current.columns[j]);  // raises, as for the text
      c.number = static_cast<long>(v);
    }
  }

  long CloseRows() override {
    m_current = result_set{};
    return 0;
  }

  long ExecQuery(KCLASSIC::tagPpmStats*, const char* text, KAdpUtlRecord& record) override {
    std::string s = text != nullptr ? text : "";
    if (s.find_first_not_of(" \t\r\n") == std::string::npos) return 0;
    trace("SQL Query", s.c_str());
    fill_record(record, run("ExecQuery", s, bind_map{}));
    return 0;
  }

  long ExecStatement(KCLASSIC::tagPpmStats*, const char* text, long* rows) override {
    std::string s = text != nullptr ? text : "";
    long n = 0;
    if (s.find_first_not_of(" \t\r\n") != std::string::npos) {
      trace("SQL Statement", s.c_str());
      result_set rs = run("ExecStatement", s, bind_map{});
      n = rs.has_rows ? static_cast<long>(rs.count()) : rs.affected;
    }
    if (rows != nullptr) *rows = n;
    return 0;
  }

  long GenerateObjids(KAdpUtlRecord&) override {
    raise(ora_err::METHOD, "GenerateObjids", "not offered by the Oracle service", "object ids come from adp_tbl_oid");
  }

  // The batch's next statement (the adapter's procedure block) runs with its
  // bound values; the OUT values come back as texts, value k in row k of
  // column 0. Without a statement waiting: CALL name(?, ...) with row 0 of
  // the record as arguments, the OUT values back into the columns of the
  // same names (else the last columns).
  long ExecProc(KAdpUtlRecord& params, KZString name, long) override {
    if (m_next < m_statements.size()) return exec_block(params);
    std::string sql = std::string("CALL ") + static_cast<const char*>(name) + "(";
    bind_map values;
    for (long c = 0; c < params.GetColumns(); ++c) {
      sql += c == 0 ? "?" : ", ?";
      bind_value v;
      KZString text;
      if (params.GetRows() > 0) params.GetStringVal(0, c, text);
      v.bytes = static_cast<const char*>(text);
      v.null = v.bytes.empty();
      values[c] = std::move(v);
    }
    sql += ")";
    trace("SQL Procedure", sql.c_str());
    result_set rs = guarded("ExecProc", sql, [&] { return execute_prepared("ExecProc", sql, values, marker_list(values)); }, true);
    if (rs.rows.empty()) return 0;
    const auto& row = rs.rows[0];
    for (size_t j = 0; j < rs.columns.size(); ++j) {
      long col = params.GetFieldCol(rs.columns[j].name.c_str());
      if (col < 0) col = params.GetColumns() - static_cast<long>(rs.columns.size()) + static_cast<long>(j);
      if (col < 0 || col >= params.GetColumns()) continue;
      params.SetStringVal(0, col, row[j] ? row[j]->c_str() : "");
    }
    return 0;
  }

 private:
  long exec_block(KAdpUtlRecord& record) {
    size_t at = m_next++;
    trace("SQL Procedure", m_statements[at].c_str());
    result_set rs = run("ExecProc", m_statements[at], m_binds[at]);
    if (rs.rows.empty() || record.GetColumns() == 0) return 0;
    const auto& row = rs.rows[0];
    for (size_t k = 0; k < row.size(); ++k) {
      record.SetStringVal(static_cast<long>(k), 0, row[k] ? row[k]->c_str() : "");
    }
    return 0;
  }

  // The place in m_current of the next row to hand out (the record's columns
  // declared at the first), -1 when none is left. A streamed result fetches
  // it into its one slot, unless declaring the columns needs every row: then
  // the result is held whole first.
  // The next row the record's keys name (see ora_keys.h); -1 past the last.
  long next_row(KAdpUtlRecord& record) {
    if (m_current.streamed && m_moved == 0 && needs_every_row(record, m_current)) settle();
    for (;;) {
      if (m_current.streamed ? !stream_row() : m_moved >= m_current.count()) return -1;
      if (m_moved == 0) {
        m_as_text = bytes_as_text(record, m_current);
        declare_columns(record, m_current);
        m_keys = ora_keys::resolve(record, m_current);
      }
      const size_t at = m_current.streamed ? 0 : m_moved;
      ++m_moved;
      if (ora_keys::row_named(m_keys, m_current, at)) return static_cast<long>(at);
    }
  }

  // The streamed result's next row into its slot; false when the rows have
  // ended (the result is then empty and the connection free). The server's
  // failure on the way is thrown.
  bool stream_row() {
    result_set& rs = m_current;
    MYSQL_ROW row = mysql_fetch_row(rs.raw.get());
    if (row == nullptr) {
      end_stream();
      return false;
    }
    const unsigned long* len = mysql_fetch_lengths(rs.raw.get());
    rs.raw_rows.assign(1, row);
    rs.raw_lengths.assign(len, len + rs.columns.size());
    return true;
  }

  void end_stream() {
    const ora_conn::failure f = ora_conn::failure::of(m_db);
    // The rest of the rows stays unread: the connection is made again.
    if (ora_conn::no_memory(f.number)) out_of_memory();
    const std::string sql = std::move(m_current.sql);
    m_current.raw.reset();
    m_current.raw_rows.clear();
    m_current.raw_lengths.clear();
    m_current.streamed = false;
    if (f.number != 0) fail("FetchNextSet", sql, f.number, f.message, f.state);
    skip_more_results("FetchNextSet", sql);
  }

  // A streamed current result read to its end and held, so that the
  // connection can run another statement; the rows not yet handed out stay
  // to be read.
  void settle() {
    if (!m_current.streamed) return;
    // A row fetched but not held is lost to the stream: the connection is
    // made again.
    reading([this] {
      while (stream_row()) copy_row(m_current, m_current.raw_rows[0], m_current.raw_lengths.data());
    });
    m_moved = 0;
  }

  // An open stream goes before the connection does (the client library
  // reads its rest through the connection).
  void drop_stream() {
    if (m_current.streamed) m_current = result_set{};
  }

  static std::vector<long> marker_list(const bind_map& values) {
    std::vector<long> m;
    for (const auto& entry : values) m.push_back(entry.first);
    return m;
  }

  void trace(const char* event, const char* text) {
    if (m_trace != nullptr) m_trace->Trace(event, text);
  }

  void disconnect() {
    // A connection out of step is cut first: what it left unread is not
    // read by the closes below.
    if (m_broken) ora_conn::cut(m_db);
    drop_stream();
    for (auto& [sql, stmt] : m_cache) mysql_stmt_close(stmt);
    m_cache.clear();
    m_cache_order.clear();
    if (m_db != nullptr) mysql_close(m_db);
    m_db = nullptr;
  }

  // The connection, free for a statement: a streamed result still open is
  // held first.
  void need_connection(const std::string& where) {
    if (m_txn_dropped) raise(ora_err::LOST, where, kTxnDropped, kTxnDropped);
    if (m_broken) reconnect();
    if (m_db == nullptr) raise(ora_err::LOST, where, "not connected", "the connection to the server is lost");
    settle();
    follow_client_charset(where);
    if (m_begin_pending) {
      // The caller's transaction reaches the server with its first statement.
      m_begin_pending = false;
      query(where, "START TRANSACTION");
    }
  }

  // The client's code page: UTF-8 while the connection's UTF-8 flag is set,
  // else its user code page (the adapter takes it from the client's locale
  // at login; a locale chosen later changes it).
  long client_code_page() const {
    if (m_config == nullptr) return 0;
    return m_config->GetUTF8Flag() != 0 ? ora_charset::kUtf8CodePage : m_config->GetUserCodepageId();
  }

  // The connection's character set for the client's code page; Latin-1 when
  // none is known. A code page the server has no character set for is
  // refused: its texts would be stored as other characters.
  std::string client_charset(const std::string& where) const {
    const long cp = client_code_page();
    if (cp == 0) return "latin1";
    const char* charset = ora_charset::for_code_page(cp);
    if (charset == nullptr) {
      const std::string why = "the client's code page " + std::to_string(cp) + " has no character set on the server";
      raise(ora_err::ORACLE, where, why, why);
    }
    return charset;
  }

  // The server converts between the client's code page and each column's
  // character set: the connection follows a code page chosen after login.
  void follow_client_charset(const std::string& where) {
    const std::string charset = client_charset(where);
    if (charset == m_charset) return;
    if (mysql_set_character_set(m_db, charset.c_str()) != 0) {
      if (ora_conn::no_memory(mysql_errno(m_db))) out_of_memory();  // before the statement's text is made
      fail(where, "SET NAMES " + charset);
    }
    m_charset = charset;
  }

  // The client library (or the service's own work between a statement sent
  // and its rows read) ran out of memory: the connection may hold what the
  // server sent and no one read. It is dropped and made again at the next
  // call (not now: the allocation that failed is still refused), and the
  // caller's transaction, which the server rolls back with it, is over. The
  // failure goes to the caller as the end of memory; nothing here allocates.
  [[noreturn]] void out_of_memory() {
    m_broken = true;
    if (m_in_txn) m_txn_dropped = true;
    throw std::bad_alloc();
  }

  // A connection out of step, made again at the next call once memory is
  // back (connect_now); a failure to do so fails that call alone.
  void reconnect() {
    if (!ora_conn::room_for_connection()) throw std::bad_alloc();
    const bool in_txn = m_in_txn, begin_pending = m_begin_pending;
    disconnect();
    m_broken = false;  // the new connection's own statements go through
    try {
      connect_now();
    } catch (...) {
      m_broken = true;  // tried again at the next call
      throw;
    }
    m_in_txn = in_txn;
    m_begin_pending = begin_pending;
  }

  // Throws the connection's last error. The connection's state is settled
  // first, before any text is made: the end of memory goes as such, a
  // connection out of step is made again at the next call, a lost one is
  // dropped so the next Connect starts afresh.
  [[noreturn]] void fail(const std::string& where, const std::string& what, unsigned e = 0, const char* msg = nullptr,
                         const char* state = nullptr) {
    const ora_conn::failure f = e != 0 ? ora_conn::failure::of(e, msg, state) : ora_conn::failure::of(m_db);
    if (ora_conn::no_memory(f.number)) out_of_memory();
    const long number = ora_err::number(f.number);
    if (number == ora_err::LOST || where == "Connect") {
      disconnect();
      m_in_txn = false;
      m_begin_pending = false;
    } else if (ora_conn::out_of_step(f.number)) {
      m_broken = true;
      if (m_in_txn) m_txn_dropped = true;
    } else if (f.number == 1213 && m_in_txn) {
      // The server rolled the whole transaction back; a new one keeps what
      // follows from committing statement by statement until the caller
      // ends it.
      mysql_real_query(m_db, "START TRANSACTION", 17);
    }
    const std::string message = f.message;
    std::string owner = database_name();
    for (char& c : owner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string text1 = ora_err::text(f.number, message, owner);
    std::string text2 = f.number == 1062 || f.number == 1586
                            ? text1
                            : "MariaDB error " + std::to_string(f.number) + " (" + f.state + "): " + message +
                                  (what.empty() ? "" : " [" + what + "]");
    raise(number, where, text1, text2, ora_err::refused_statement(f.number, message, what));
  }

  // A result the client library did not hand over although the statement
  // has one: its failure (the end of memory as such).
  void fail_no_result(const std::string& where, const std::string& sql) {
    if (mysql_field_count(m_db) != 0 || ora_conn::no_memory(mysql_errno(m_db))) fail(where, sql);
  }

  // Runs `read`, the reading of what a statement sent brings back: the end
  // of memory on the way leaves the rest unread, and the connection is
  // made again.
  template <class Read>
  auto reading(Read read) -> decltype(read()) {
    try {
      return read();
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }

  void query(const std::string& where, const std::string& sql) {
    need_connection(where);
    if (mysql_real_query(m_db, sql.data(), sql.size()) != 0) fail(where, sql);
    MYSQL_RES* res = mysql_store_result(m_db);
    if (res != nullptr) mysql_free_result(res);
    else fail_no_result(where, sql);
    skip_more_results(where, sql);
  }

  // A block or call may leave further results (the call's status).
  void skip_more_results(const std::string& where, const std::string& sql) {
    while (mysql_more_results(m_db)) {
      if (mysql_next_result(m_db) > 0) fail(where, sql);
      MYSQL_RES* more = mysql_store_result(m_db);
      if (more != nullptr) mysql_free_result(more);
      else fail_no_result(where, sql);
    }
  }

  // The configured database, else the process's setting, else sa; *origin
  // (when given) says which, for an operator who reads the name.
  std::string database_name(std::string* origin = nullptr) const {
    std::string name = m_config ? static_cast<const char*>(m_config->GetPropertyStr(adp_cfg::kDatabase)) : "";
    if (!name.empty()) {
      if (origin) *origin = "the MariaDB database the connection names";
      return name;
    }
    name = config_string(kDatabaseSetting);
    if (!name.empty()) {
      if (origin) *origin = "the MariaDB database ORB_MARIADB_DATABASE names (orbisan.env or the environment)";
      return name;
    }
    if (origin)
      *origin = std::string("the MariaDB database taken when ORB_MARIADB_DATABASE is set neither in the working "
                            "folder's orbisan.env nor in the environment");
    return kDatabase;
  }

  // The database of the connection cannot be used: the server's words, then
  // what the name is and where it came from (the CRM's own name, property
  // DatabaseName, is another name).
  [[noreturn]] void fail_use(const std::string& database) {
    std::string origin;
    database_name(&origin);
    const std::string message = std::string(mysql_error(m_db)) + " (" + database + ": " + origin +
                                "; the property DatabaseName is the CRM's own name, not this one)";
    const std::string state = mysql_sqlstate(m_db);
    fail("Connect", "use " + database, mysql_errno(m_db), message.c_str(), state.c_str());
  }

  void run_setup() {
    std::string script = ora_setup_sql();
    size_t pos = 0;
    while (pos < script.size()) {
      size_t end = script.find("\n/\n", pos);
      std::string stmt = script.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? script.size() : end + 3;
      // Drop the comment lines at the head of a statement.
      while (stmt.rfind("--", 0) == 0) {
        size_t nl = stmt.find('\n');
        stmt = nl == std::string::npos ? "" : stmt.substr(nl + 1);
      }
      if (stmt.find_first_not_of(" \t\r\n/") == std::string::npos) continue;
      query("Connect", stmt);
    }
  }

  // A statement without markers through the text protocol; its rows held as
  // `how` says.
  result_set run_text(const std::string& where, const std::string& sql, rows_as how = rows_as::copied) {
    need_connection(where);
    if (mysql_real_query(m_db, sql.data(), sql.size()) != 0) fail(where, sql);
    return reading([&] { return read_text(where, sql, how); });
  }

  // The result of a statement sent through the text protocol.
  result_set read_text(const std::string& where, const std::string& sql, rows_as how) {
    result_set rs;
    const bool stream = how == rows_as::streamed;
    const bool raw = how != rows_as::copied;
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> held(stream ? mysql_use_result(m_db) : mysql_store_result(m_db),
                                                         mysql_free_result);
    MYSQL_RES* res = held.get();
    if (res == nullptr) {
      fail_no_result(where, sql);
      rs.affected = static_cast<long>(mysql_affected_rows(m_db));
    } else {
      unsigned n = mysql_num_fields(res);
      MYSQL_FIELD* f = mysql_fetch_fields(res);
      rs.has_rows = true;
      for (unsigned j = 0; j < n; ++j) rs.columns.push_back(column_of(f[j], m_charset));
      if (stream) {
        // The rest (rows, then any further result) is read as it is asked for.
        rs.sql = sql;
        rs.raw.reset(held.release(), mysql_free_result);
        rs.streamed = true;
        return rs;
      }
      const auto count = static_cast<size_t>(mysql_num_rows(res));
      if (raw) {
        rs.raw.reset(held.release(), mysql_free_result);
        rs.raw_rows.reserve(count);
        rs.raw_lengths.reserve(count * n);
      } else {
        rs.rows.reserve(count);
      }
      while (MYSQL_ROW row = mysql_fetch_row(res)) {
        unsigned long* len = mysql_fetch_lengths(res);
        if (raw) {
          rs.raw_rows.push_back(row);
          rs.raw_lengths.insert(rs.raw_lengths.end(), len, len + n);
          continue;
        }
        copy_row(rs, row, len);
      }
    }
    held.reset();
    skip_more_results(where, sql);
    return rs;
  }

  MYSQL_STMT* prepared(const std::string& where, const std::string& sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) return it->second;
    need_connection(where);
    MYSQL_STMT* stmt = mysql_stmt_init(m_db);
    if (stmt == nullptr) fail(where, sql);
    if (mysql_stmt_prepare(stmt, sql.data(), sql.size()) != 0) {
      const ora_conn::failure f = ora_conn::failure::of(stmt);
      mysql_stmt_close(stmt);
      // A prepare refused naming no error: the client library's end of
      // memory (its allocations there fail without a word).
      if (f.number == 0) out_of_memory();
      fail(where, sql, f.number, f.message, f.state);
    }
    my_bool update = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &update);
    if (m_cache.size() >= kStatementCache) {
      mysql_stmt_close(m_cache[m_cache_order.front()]);
      m_cache.erase(m_cache_order.front());
      m_cache_order.pop_front();
    }
    try {
      m_cache_order.push_back(sql);
      try {
        m_cache[sql] = stmt;
      } catch (...) {
        m_cache_order.pop_back();
        throw;
      }
    } catch (...) {
      mysql_stmt_close(stmt);  // not kept: not left open on the server
      throw;
    }
    return stmt;
  }

  // The statement's failure. At the end of memory its result is left as it
  // is (the connection is made again); else it is read to its end first.
  [[noreturn]] void fail_stmt(const std::string& where, const std::string& sql, MYSQL_STMT* stmt) {
    const ora_conn::failure f = ora_conn::failure::of(stmt);
    if (ora_conn::no_memory(f.number)) out_of_memory();
    mysql_stmt_free_result(stmt);
    fail(where, sql, f.number, f.message, f.state);
  }

  // integers: whole-number rows may be kept as numbers (a batch's query,
  // read only through cell_at and ReadNextRow).
  result_set execute_prepared(const std::string& where, const std::string& sql, const bind_map& values,
                              const std::vector<long>& markers, bool integers = false) {
    need_connection(where);
    MYSQL_STMT* stmt = prepared(where, sql);
    if (mysql_stmt_param_count(stmt) != markers.size()) {
      raise(ora_err::ORACLE, where, "bind variables do not match the markers",
            "statement has " + std::to_string(mysql_stmt_param_count(stmt)) + " markers: " + sql);
    }
    // The service's own places for the values, kept from one statement to
    // the next (they are read only while the statement executes).
    std::vector<MYSQL_BIND>& in = m_bind.in;
    std::vector<my_bool>& nulls = m_bind.nulls;
    std::vector<unsigned long>& lengths = m_bind.lengths;
    in.assign(markers.size(), MYSQL_BIND{});
    nulls.assign(markers.size(), 0);
    lengths.assign(markers.size(), 0);
    for (size_t i = 0; i < markers.size(); ++i) {
      auto it = values.find(markers[i]);
      MYSQL_BIND& b = in[i];
      std::memset(&b, 0, sizeof b);
      nulls[i] = it == values.end() || it->second.null;
      b.is_null = &nulls[i];
      b.buffer_type = MYSQL_TYPE_STRING;
      if (!nulls[i] && it->second.integer) {
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = const_cast<long long*>(&it->second.number);
      } else if (!nulls[i]) {
        b.buffer_type = it->second.binary    ? MYSQL_TYPE_BLOB
                        : it->second.decimal ? MYSQL_TYPE_NEWDECIMAL
                                             : MYSQL_TYPE_STRING;
        b.buffer = const_cast<char*>(it->second.bytes.data());
        lengths[i] = it->second.bytes.size();
        b.buffer_length = lengths[i];
        b.length = &lengths[i];
      }
    }
    if (!in.empty() && mysql_stmt_bind_param(stmt, in.data()) != 0) fail_stmt(where, sql, stmt);
    if (mysql_stmt_execute(stmt) != 0) fail_stmt(where, sql, stmt);
    return reading([&] {
      result_set rs;
      read_prepared(where, sql, stmt, rs, integers);
      // A CALL answers with its OUT values (if any), then its status.
      while (mysql_stmt_more_results(stmt)) {
        int next = mysql_stmt_next_result(stmt);
        if (next > 0) fail_stmt(where, sql, stmt);
        if (next < 0) break;
        result_set more;
        read_prepared(where, sql, stmt, more, integers);
        if (more.has_rows && !rs.has_rows) rs = std::move(more);
      }
      return rs;
    });
  }

  void read_prepared(const std::string& where, const std::string& sql, MYSQL_STMT* stmt, result_set& rs,
                     bool integers) {
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> held(mysql_stmt_result_metadata(stmt), mysql_free_result);
    MYSQL_RES* meta = held.get();
    if (meta == nullptr) {
      // No columns: no rows. Columns without their description: the client
      // library's end of memory, not an empty result.
      if (mysql_stmt_field_count(stmt) != 0 || ora_conn::no_memory(mysql_stmt_errno(stmt))) out_of_memory();
      rs.affected = static_cast<long>(mysql_stmt_affected_rows(stmt));
      return;
    }
    unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* f = mysql_fetch_fields(meta);
    // Rows of whole numbers alone are fetched as they come, all of them
    // here, before anything else runs on the connection: the client
    // library's copy of every row first would only be copied again.
    const bool whole_numbers =
        integers && n > 0 && std::all_of(f, f + n, [](const MYSQL_FIELD& x) { return binary_integer(x); });
    if (!whole_numbers && mysql_stmt_store_result(stmt) != 0) fail_stmt(where, sql, stmt);
    rs.has_rows = true;
    rs.rows.reserve(static_cast<size_t>(mysql_stmt_num_rows(stmt)));
    // The fetch places are the service's own, kept from one result to the
    // next (a result is read whole before the next one starts).
    std::vector<MYSQL_BIND>& out = m_fetch.out;
    std::vector<std::vector<char>>& buffers = m_fetch.buffers;
    std::vector<unsigned long>& lengths = m_fetch.lengths;
    std::vector<my_bool>& nulls = m_fetch.nulls;
    // Integer columns come as binary numbers (the client library's text
    // conversion of each is slow); their texts are written here.
    std::vector<long long>& numbers = m_fetch.numbers;
    std::vector<char>& binary = m_fetch.binary;
    out.assign(n, MYSQL_BIND{});
    if (buffers.size() < n) buffers.resize(n);
    lengths.assign(n, 0);
    nulls.assign(n, 0);
    numbers.assign(n, 0);
    binary.assign(n, 0);
    for (unsigned j = 0; j < n; ++j) {
      rs.columns.push_back(column_of(f[j], m_charset));
      std::memset(&out[j], 0, sizeof out[j]);
      binary[j] = binary_integer(f[j]);
      if (binary[j]) {
        out[j].buffer_type = MYSQL_TYPE_LONGLONG;
        out[j].is_unsigned = (f[j].flags & UNSIGNED_FLAG) != 0;
        out[j].buffer = &numbers[j];
        out[j].length = &lengths[j];
        out[j].is_null = &nulls[j];
        continue;
      }
      buffers[j].resize(std::max<unsigned long>(f[j].max_length, 64) + 1);
      out[j].buffer_type = MYSQL_TYPE_STRING;
      out[j].buffer = buffers[j].data();
      out[j].buffer_length = buffers[j].size();
      out[j].length = &lengths[j];
      out[j].is_null = &nulls[j];
    }
    held.reset();
    if (mysql_stmt_bind_result(stmt, out.data()) != 0) fail_stmt(where, sql, stmt);
    if (whole_numbers) {
      read_integer_rows(where, sql, stmt, rs, out, numbers, nulls);
      return;
    }
    for (;;) {
      int r = mysql_stmt_fetch(stmt);
      if (r == MYSQL_NO_DATA) break;
      if (r == 1) fail_stmt(where, sql, stmt);
      auto& row = rs.rows.emplace_back(n);
      for (unsigned j = 0; j < n; ++j) {
        if (nulls[j]) continue;
        if (binary[j]) {
          row[j] = integer_text(numbers[j], out[j].is_unsigned != 0);
        } else if (lengths[j] > buffers[j].size()) {
          // Longer than the buffer: fetch the column again in full.
          std::vector<char> whole(lengths[j] + 1);
          MYSQL_BIND b;
          std::memset(&b, 0, sizeof b);
          unsigned long len = 0;
          b.buffer_type = MYSQL_TYPE_STRING;
          b.buffer = whole.data();
          b.buffer_length = whole.size();
          b.length = &len;
          if (mysql_stmt_fetch_column(stmt, &b, j, 0) != 0) fail_stmt(where, sql, stmt);
          row[j] = cell_text(rs.columns[j], whole.data(), len);
        } else {
          row[j] = cell_text(rs.columns[j], buffers[j].data(), lengths[j]);
        }
      }
    }
    mysql_stmt_free_result(stmt);
  }

  // The rows of a result whose columns are all whole numbers, kept as the
  // numbers fetched.
  void read_integer_rows(const std::string& where, const std::string& sql, MYSQL_STMT* stmt, result_set& rs,
                         const std::vector<MYSQL_BIND>& out, const std::vector<long long>& numbers,
                         const std::vector<my_bool>& nulls) {
    const size_t n = out.size();
    rs.rows.clear();
    rs.integers_only = true;
    for (size_t j = 0; j < n; ++j) rs.integer_unsigned.push_back(out[j].is_unsigned != 0 ? 1 : 0);
    const auto rows = static_cast<size_t>(mysql_stmt_num_rows(stmt));
    rs.integers.reserve(rows * n);
    rs.integer_nulls.reserve(rows * n);
    for (;;) {
      int r = mysql_stmt_fetch(stmt);
      if (r == MYSQL_NO_DATA) break;
      if (r == 1) fail_stmt(where, sql, stmt);
      for (size_t j = 0; j < n; ++j) {
        rs.integer_nulls.push_back(nulls[j] != 0 ? 1 : 0);
        rs.integers.push_back(nulls[j] != 0 ? 0 : numbers[j]);
      }
      ++rs.integer_rows;
    }
    mysql_stmt_free_result(stmt);
  }

  // Runs body so that a failure leaves nothing behind: a block or call gets
  // its own transaction outside one and a savepoint inside one; a single
  // statement is already all or nothing on the server.
  // The first statement of the caller's transaction needs no savepoint: on
  // failure the whole transaction is rolled back and a new, empty one goes
  // on, which is where the savepoint would have left it.
  template <class Body>
  result_set guarded(const std::string& where, const std::string&, Body body, bool block) {
    if (!block) return body();
    const bool own = !m_in_txn;
    const bool first = !own && m_first_in_txn;
    if (own) {
      query(where, "START TRANSACTION");
    } else if (!first) {
      query(where, "SAVEPOINT orb_stmt");
    }
    try {
      result_set rs = body();
      if (own) query(where, "COMMIT");
      return rs;
    } catch (KErr*) {
      if (m_db != nullptr && !m_broken) undo_block(own || first);
      throw;
    } catch (const std::bad_alloc&) {
      // What the block began is not undone now, without memory: the
      // connection goes, and the server undoes it.
      out_of_memory();
    }
  }

  // Undoes what a failed block left open (all of it when `whole`). A COMMIT
  // inside the block has ended the caller's transaction with the savepoint:
  // then what the block did since goes, and the caller's transaction goes
  // on in a new one.
  void undo_block(bool whole) {
    const bool own = whole && !m_in_txn;
    auto send = [this](const char* text) { return mysql_real_query(m_db, text, std::strlen(text)) == 0; };
    if (whole || !send("ROLLBACK TO SAVEPOINT orb_stmt")) send("ROLLBACK");
    unsigned int status = 0;
    if (!own && mariadb_get_infov(m_db, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
        (status & SERVER_STATUS_IN_TRANS) == 0) {
      send("START TRANSACTION");
    }
  }

  // DDL (or a block's own COMMIT) ends the open transaction on the server;
  // as on Oracle, what follows belongs to a new one that the caller's
  // EndTransaction ends.
  void reopen_after_ddl(const std::string& where) {
    if (!m_in_txn || m_db == nullptr) return;
    unsigned int status = 0;
    if (mariadb_get_infov(m_db, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return;
    if ((status & SERVER_STATUS_IN_TRANS) == 0) query(where, "START TRANSACTION");
  }

  // A SELECT INTO of a block that found no row leaves warning 1329; as on
  // Oracle it fails the block (ORA-01403).
  void no_data_found(const std::string& where, const std::string& sql) {
    if (mysql_warning_count(m_db) == 0) return;
    result_set w = run_text(where, "SHOW WARNINGS");
    for (const auto& row : w.rows) {
      if (row.size() > 1 && row[1] && *row[1] == "1329") {
        fail(where, sql, 1329, row.size() > 2 && row[2] ? row[2]->c_str() : "", "02000");
      }
    }
  }

  // "ALTER TABLE t MODIFY (c NULL)" with each column's type and default
  // read from the catalogue: "ALTER TABLE t MODIFY c <type> [DEFAULT d] NULL".
  // Empty when a column is not found (the text then goes as it came, and the
  // server's error comes back).
  std::string restate_nulls(const std::string& where, const ora_rw::result& rw) {
    std::string table = rw.table.substr(rw.table.rfind('.') == std::string::npos ? 0 : rw.table.rfind('.') + 1);
    std::string sql = "ALTER TABLE " + rw.table;
    const char* lookup =
        "SELECT column_type, column_default FROM information_schema.columns "
        "WHERE table_schema = DATABASE() AND table_name = ? AND column_name = ?";
    for (size_t i = 0; i < rw.nulls.size(); ++i) {
      bind_map values;
      values[0].null = false;
      values[0].bytes = table;
      values[1].null = false;
      values[1].bytes = rw.nulls[i].first;
      result_set rs = execute_prepared(where, lookup, values, {0, 1});
      if (rs.rows.size() != 1 || !rs.rows[0][0]) return "";
      sql += (i == 0 ? " MODIFY " : ", MODIFY ") + rw.nulls[i].first + " " + *rs.rows[0][0];
      if (rs.rows[0][1] && *rs.rows[0][1] != "NULL") sql += " DEFAULT " + *rs.rows[0][1];
      sql += rw.nulls[i].second ? " NOT NULL" : " NULL";
    }
    return sql;
  }

  // The table the catalogue gives for an index, quoted for MariaDB; empty
  // when it has none or several.
  std::string table_of_index(const std::string& where, const std::string& index) {
    const char* lookup =
        "SELECT DISTINCT table_name FROM information_schema.statistics "
        "WHERE table_schema = DATABASE() AND UPPER(index_name) = UPPER(?)";
    bind_map values;
    values[0].null = false;
    values[0].bytes = index;
    result_set rs = execute_prepared(where, lookup, values, {0});
    if (rs.rows.size() != 1 || !rs.rows[0][0]) return "";
    return quoted_name(*rs.rows[0][0]);
  }

  // "DROP INDEX i ON t" with the index's table; empty when the catalogue
  // names none (the text then goes as it came).
  std::string restate_drop_index(const std::string& where, const ora_rw::result& rw) {
    const std::string table = table_of_index(where, rw.drop_index);
    return table.empty() ? "" : "DROP INDEX " + quoted_name(rw.drop_index) + " ON " + table;
  }

  // "ALTER TABLE t RENAME INDEX i TO j" with the index's table; empty when
  // the catalogue names none (the text then goes as it came, and the
  // server's error comes back).
  std::string restate_rename_index(const std::string& where, const ora_rw::result& rw) {
    const std::string table = table_of_index(where, rw.rename_index.first);
    if (table.empty()) return "";
    return "ALTER TABLE " + table + " RENAME INDEX " + quoted_name(rw.rename_index.first) + " TO " +
           quoted_name(rw.rename_index.second);
  }

  // The rewrite of a text, kept for the next statement of the same text.
  std::shared_ptr<const rewrite_entry> rewritten(const std::string& text) {
    auto it = m_rewrites.find(text);
    if (it != m_rewrites.end()) return it->second;
    auto rw = std::make_shared<rewrite_entry>();
    rw->rw = ora_rw::rewrite(text);
    if (!rw->rw.skip && !rw->rw.block && rw->rw.what == ora_rw::kind::plain && rw->rw.nulls.empty()) {
      rw->dates = ora_rw::plain_date_items(rw->rw.sql);
    }
    if (m_rewrites.size() >= kRewriteCache) {
      m_rewrites.erase(m_rewrite_order.front());
      m_rewrite_order.pop_front();
    }
    m_rewrites.emplace(text, rw);
    m_rewrite_order.push_back(text);
    return rw;
  }

  // One statement of the caller: the numbers of its INSERT values lifted into
  // markers, rewritten, then run with its values bound.
  result_set run(const std::string& where, const std::string& text, const bind_map& values) {
#ifdef ORA_SVC_STATEMENT_HOOK
    // Built into the tests' copy of the service only.
    ora_svc_statement_hook(text);
#endif
    // Cleared once the statement has run (or failed).
    struct first_of_txn {
      bool& flag;
      ~first_of_txn() { flag = false; }
    } clear{m_first_in_txn};
    ora_rw::lifted lift;
    if (!ora_rw::lift_insert_numbers(text, lift)) return run_entry(where, *rewritten(text), values);
    bind_map all = values;
    for (size_t k = 0; k < lift.numbers.size(); ++k) {
      bind_value& v = all[ora_rw::kLiftedMarker + static_cast<long>(k)];
      v.null = false;
      v.integer = lift.numbers[k].whole;
      v.decimal = !v.integer;
      v.number = lift.numbers[k].value;
      v.bytes = std::move(lift.numbers[k].text);
    }
    return run_entry(where, *rewritten(lift.text), all);
  }

  // A query whose date items go as bare columns when every one of them comes
  // back as a date (else the text runs as written).
  result_set run_entry(const std::string& where, const rewrite_entry& e, const bind_map& values) {
    if (e.dates.items.empty()) return run_rewritten(where, e.rw, values);
    ora_rw::result plain = e.rw;
    plain.sql = e.dates.sql;
    result_set rs = run_rewritten(where, plain, values);
    for (const auto& [position, name] : e.dates.items) {
      if (position >= rs.columns.size() || rs.columns[position].kind != column_info::date) {
        return run_rewritten(where, e.rw, values);
      }
      rs.columns[position].name = name;
    }
    return rs;
  }

  result_set run_rewritten(const std::string& where, const ora_rw::result& rw, const bind_map& values) {
    if (rw.skip || rw.sql.empty()) return result_set{};
    need_connection(where);
    // A restated DDL statement ends the open transaction as any DDL does.
    auto restated_ddl = [&](const std::string& restated) {
      result_set rs = run_text(where, restated);
      reopen_after_ddl(where);
      return rs;
    };
    if (!rw.nulls.empty()) {
      std::string restated = restate_nulls(where, rw);
      if (!restated.empty()) return restated_ddl(restated);
    }
    if (!rw.drop_index.empty()) {
      std::string restated = restate_drop_index(where, rw);
      if (!restated.empty()) return restated_ddl(restated);
    }
    if (!rw.rename_index.first.empty()) {
      std::string restated = restate_rename_index(where, rw);
      if (!restated.empty()) return restated_ddl(restated);
    }
    switch (rw.what) {
      case ora_rw::kind::commit:
      case ora_rw::kind::rollback:
        // A transaction with nothing in it yet is not started to be ended.
        m_in_txn = false;
        m_begin_pending = false;
        return run_text(where, rw.sql);
      case ora_rw::kind::savepoint:
        if (!m_in_txn) {
          query(where, "START TRANSACTION");
          m_in_txn = true;
        }
        return run_text(where, rw.sql);
      case ora_rw::kind::rollback_to:
        return run_text(where, rw.sql);
      default:
        break;
    }
    result_set rs = guarded(where, rw.sql, [&] {
      // A block's rows are all read before its end.
      const rows_as how = rw.block && m_rows_as == rows_as::streamed ? rows_as::kept : m_rows_as;
      result_set one = rw.markers.empty() && rw.what != ora_rw::kind::block_call
                           ? run_text(where, rw.sql, how)
                           : execute_prepared(where, rw.sql, values, rw.markers, how != rows_as::copied);
      if (rw.block) no_data_found(where, rw.sql);
      return one;
    }, rw.block);
    // A query is no DDL (and a streaming one keeps the connection busy).
    if (!rs.streamed) reopen_after_ddl(where);
    return rs;
  }

  KCLASSIC::tagLpmConfig* m_trace;
  KAdpConfig* m_config;
  MYSQL* m_db = nullptr;
  std::string m_login, m_password;  // Connect's, for a connection made again
  // The connection is out of step with the server (the end of memory met
  // while a statement's answer was read): made again at the next call.
  bool m_broken = false;
  // The caller's transaction went with a connection dropped: its
  // statements are refused until the caller ends it.
  bool m_txn_dropped = false;
  std::string m_charset;  // the connection's character set
  bool m_in_txn = false;
  bool m_first_in_txn = false;  // no statement of the caller yet in the open transaction
  bool m_begin_pending = false;  // the open transaction not yet started on the server
  std::map<std::string, MYSQL_STMT*> m_cache;
  std::list<std::string> m_cache_order;
  std::unordered_map<std::string, std::shared_ptr<const rewrite_entry>> m_rewrites;
  std::list<std::string> m_rewrite_order;
  std::vector<std::string> m_statements;
  std::vector<bind_map> m_binds;
  size_t m_next = 0;
  result_set m_current;
  size_t m_moved = 0;      // rows of m_current handed out one at a time since it came or was held
  rows_as m_rows_as = rows_as::copied;  // how the batch's query holds its rows
  std::string m_scratch;
  std::vector<char> m_as_text;  // bytes_as_text of m_current's record, at its first row
  // A statement's bound values while it executes (execute_prepared).
  struct bind_places {
    std::vector<MYSQL_BIND> in;
    std::vector<my_bool> nulls;
    std::vector<unsigned long> lengths;
  } m_bind;
  // A result's fetch places while it is read (read_prepared).
  struct fetch_places {
    std::vector<MYSQL_BIND> out;
    std::vector<std::vector<char>> buffers;  // one a text column, grown as needed
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<long long> numbers;
    std::vector<char> binary;  // 1: the column comes as a binary number
  } m_fetch;
  std::vector<KCLASSIC::tagPpmCell> m_row;  // the row ReadNextRow hands out
  std::vector<ora_keys::weighed_key> m_keys;  // the current result's, from its first row
  std::vector<std::string> m_row_texts;     // its converted cell texts
  std::vector<std::array<char, 24>> m_row_numbers;  // its whole numbers' texts
  std::vector<char> m_long_cols;            // the record's long columns (1)
};

}  // namespace

extern "C" ORB_API KCLASSIC::tagPpmDataSvc* ClassicCreateDataSvc(KCLASSIC::tagLpmConfig* config) {
  // The client library is set up once, before any thread makes a connection.
  static const int library = mysql_library_init(0, nullptr, nullptr);
  if (library != 0) raise(ora_err::ORACLE, "ClassicCreateDataSvc", "MariaDB client library failed", "");
  return new OraDataSvc(config);
}
