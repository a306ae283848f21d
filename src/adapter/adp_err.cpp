// KAdpProcessError: error numbers to alerts, and the server log.
#include "adapter/adp_err.h"

#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_refused.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_rec.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_alrt_mark.h"
#include "core/osl/osl_sys_cfg.h"

using KCLASSIC::KErr;

// The schema's type names (the schema layer implements it).
ORB_API long typ_sch_id_to_name(long type_id, long field_id, const char** type_name, const char** field_name);

namespace {

// Turns an error thrown by a data service into alerts, an entry in the server log and one code for
// the caller. ProcessError is the way in: ProcessPPOMSError pushes an alert chosen by the
// service's own number, m_ErrorMap translates that number into an adapter code, and
// ProcessConvError may push a further alert and returns the final code. The log's name, its open
// file, the SQL hint flag and the set of started logs are shared by the whole process until Reset
// restores them.
struct err_pair {
  long number;
  long code;
};

// A number not listed also becomes ADP_DB_ERROR, so only the five entries with another code change
// the outcome of GetConvErrNo.
constexpr err_pair m_ErrorMap[16] = {
    {0x8B00138, ADP_DB_ERROR}, {0x8B0013B, DBS_SERVER_CONNECTION_FAIL},
    {0x8B00137, ADP_DB_ERROR}, {0x8B00140, ADP_DB_ERROR},
    {0x8B00141, ADP_DB_ERROR}, {0x8B00134, ADP_SQL_NEXTROW_FAIL},
    {0x8B0012D, ADP_SQL_NEXTROW_FAIL}, {0x8B00149, ADP_DB_ERROR},
    {0x8B00176, ADP_DB_ERROR}, {0x8B0014E, DBS_DEADLOCK},
    {0x8B0014F, DBS_NOT_UNIQUE}, {0x8B000CD, ADP_DB_ERROR},
    {0x8B000C9, ADP_DB_ERROR}, {0x8B000D8, ADP_DB_ERROR},
    {0x8B000CA, ADP_DB_ERROR}, {0x8B000D7, ADP_DB_ERROR},
};

constexpr const char* kDefaultLogName = "server.log";

std::string m_strServerLogFile = kDefaultLogName;
// Null while no log is kept open. AddToServerLog then opens the file for a single entry and closes
// it again.
FILE* m_fleServerLog = nullptr;
char m_bSqlHint = 0;
// The server logs this process has started, by absolute path.
std::set<std::string> m_setStartedLogs;

// A relative log name as the working folder makes it.
std::string absolute_log_name(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char here[4096];
  // If the working folder cannot be read, the relative name itself serves as the key.
  return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + name : name;
}

std::string server_name() {
  KAdpConnId* con = adp_db_get_conn();
  if (con == nullptr) return "";
  return static_cast<const char*>(con->GetConfig().GetPropertyStr(adp_cfg::kServer));
}

long log_line(const char* text) { return KAdpProcessError::AddToServerLog(nullptr, "%s", text); }

// Text after the first "'", cut at the next "'".
std::string quoted_name(const char* text) {
  // "Login failed for user 'bob'." gives bob. A text without a quote is returned whole, and one
  // without a closing quote from the first quote to its end.
  std::string s = text != nullptr ? text : "";
  size_t q = s.find('\'');
  if (q == std::string::npos) return s;
  s = s.substr(q + 1);
  size_t e = s.find('\'');
  return e == std::string::npos ? s : s.substr(0, e);
}

// The sequence name of a description: before the first ".", from the first
// blank on, without the leading characters of " sequence ".
std::string sequence_name(const char* text) {
  std::string s = text != nullptr ? text : "";
  size_t dot = s.find('.');
  if (dot != std::string::npos) s.resize(dot);
  size_t blank = s.find(' ');
  if (blank != std::string::npos) s = s.substr(blank);
  size_t start = s.find_first_not_of(" sequence ");
  return start == std::string::npos ? std::string() : s.substr(start);
}

// A server the data service could not reach: the server's own reason, then
// the login's failure naming the server in quotes.
long no_such_server(const char* opening, const char* reason) {
  // A result of 0 means that both alerts were pushed, which lets ProcessPPOMSError go on to the
  // log. The opening text ends with a quote, and the third argument of the second alert closes it
  // after the server's name.
  if (long rc = cmn_alrt_push(nullptr, nullptr, ADP_DB_ERROR, 2, "Database Error: ", reason != nullptr ? reason : ""))
    return rc;
  return cmn_alrt_push(nullptr, nullptr, ADP_NO_SUCH_SERVER, 3, opening, server_name().c_str(), "'");
}

// The words an error that carries no server's message says of itself: its
// texts and the operation that threw it ("GetFloat() requires database type
// as float. (KUtlRecord::GetFloat)"), else its number, so that no alert
// says "Database Error: " and nothing more.
std::string own_words(const KErr& err) {
  std::string words;
  for (int i = 0; i < err.GetParamCount(); ++i) {
    const char* p = err.GetParam(i);
    // Empty parameters are skipped, so the "; " stands only between texts that say something.
    if (p == nullptr || *p == '\0') continue;
    words += (words.empty() ? "" : "; ") + std::string(p);
  }
  const std::string method = static_cast<const char*>(err.GetMethodName());
  if (!method.empty()) words = words.empty() ? method : words + " (" + method + ")";
  if (!words.empty()) return words;
  char number[32];
  std::snprintf(number, sizeof number, "error 0x%lX", static_cast<unsigned long>(err.ErrorNum));
  return number;
}


// A new object's id number refused as a row's already: its type's counter
// is behind the rows its table holds (loaded with their own numbers). The
// alert under the refusal names the counter.
long adp_err_id_counter_behind(const char* type_name, const char* columns) {
  // columns must not be null, and ProcessConvError replaces a null with "" before it calls. Only a
  // key made of objid alone qualifies; for other columns the result is 0 and no alert is added.
  if (type_name == nullptr || strcasecmp(columns, "objid") != 0) return 0;
  const char* table = nullptr;
  if (adp_sch_tbl_name_make(type_name, &table) != 0 || table == nullptr) table = type_name;
  return cmn_alrt_push(nullptr, nullptr, ADP_ID_COUNTER_BEHIND, 2, type_name, table);
}

}  // namespace

long KAdpProcessError::GetConvErrNo(long number) {
  for (const err_pair& p : m_ErrorMap) {
    if (p.number == number) return p.code;
  }
  return ADP_DB_ERROR;
}

long KAdpProcessError::ProcessError(const char* context, const KErr* err) {
  // Without an error object the one-argument overload reports a memory exception under the given
  // context.
  if (err == nullptr) return ProcessError(context);
  // A class layer's own end of memory (a cell's text not copied, say) is
  // the memory alert, whatever layer it came through; nothing is logged,
  // which would need memory.
  for (const KErr* e = err; e != nullptr; e = e->GetNext())
    if (e->GetErrorNum() == KCLASSIC::KERR_MEMORY) return ProcessNoMemory();
  // A data service names the statement the server refused as the error's
  // first parameter.
  if (err->GetParamCount() > 0) adp_refused_note(err->GetParam(0));
  long number = ProcessPPOMSError(context, err);
  // ProcessConvError can return without pushing anything, as it does for many database errors. The
  // two counts tell whether a new alert is there, so that an older one is not marked by mistake.
  long before = 0, after = 0;
  cmn_alrt_num(nullptr, &before);
  // The texts change places here: the description, m_strText2, arrives as text1 and the server's
  // message, m_strText1, as text2.
  const long code = ProcessConvError(GetConvErrNo(number), err->m_strText2, err->m_strText1);
  cmn_alrt_num(nullptr, &after);
  // A service's refusal of a cell's value is the row's own failure: its
  // alert is marked where it is pushed.
  if (number == ADP_REC_SVC_REFUSED && after > before) cmn_alrt_mark(nullptr, code);
  return code;
}

long KAdpProcessError::ProcessError(const char* context) {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_DB_ERROR, 2, "Memory Exception", "_");
  if (rc != 0) return rc;
  std::string text = std::string("Memory CException : ") + (context != nullptr ? context : "") + " ";
  // The entry is written after the alert is pushed. When both succeed the result is still
  // ADP_DB_ERROR, so the caller never sees success.
  rc = AddToServerLogWithHint(text.c_str());
  return rc != 0 ? rc : ADP_DB_ERROR;
}

long KAdpProcessError::ProcessNoMemory() { return cmn_alrt_push_no_memory(0, "the database adapter"); }

long KAdpProcessError::ProcessPPOMSError(const char* /*context*/, const KErr* err) {
  long number = err->ErrorNum;
  const char* text1 = err->m_strText1;
  const char* text2 = err->m_strText2;
  long rc = 0;
  switch (number) {
    case 0x8B0017D:
    case 0x8B00180:
      rc = cmn_alrt_push(nullptr, nullptr, ADP_PASSWD_FAIL, 0);
      break;
    case 0x8B0017E:
      rc = no_such_server("Can not login to the database server, SQL Server '", text1);
      break;
    case 0x8B00181:
      rc = no_such_server("Can not login to the Oracle Server, '", text1);
      break;
    case 0x8B0017F:
      rc = cmn_alrt_push(nullptr, nullptr, ADP_LOGIN_NAME, 1, quoted_name(text1).c_str());
      break;
    case 0x8B00182:
      rc = cmn_alrt_push(nullptr, nullptr, ADP_SEQUENCE_NAME, 1, sequence_name(text2).c_str());
      break;
    case 0x8B00183:
      rc = cmn_alrt_push(nullptr, nullptr, ADP_SEQUENCE, 0);
      break;
    default: {
      // The error speaks for itself only when the service gave no server message; otherwise words
      // stays empty and text1 goes into the alert.
      const std::string words = text1 != nullptr && *text1 != '\0' ? std::string() : own_words(*err);
      rc = cmn_alrt_push(nullptr, nullptr, ADP_DB_ERROR, 2, "Database Error: ", words.empty() ? text1 : words.c_str());
      break;
    }
  }
  if (rc != 0) return rc;
  // The alert has to be pushed before this call: when text2 is null, the log entry takes its text
  // from the top alert, which is the one just pushed.
  if (long st = AddToServerLogWithHint(text2)) return st;
  // This is the service's number and not the alert's code, because ProcessError looks it up in
  // m_ErrorMap and compares it with ADP_REC_SVC_REFUSED.
  return number;
}

long KAdpProcessError::ProcessConvError(long code, const char* text1, const char* text2) {
  switch (code) {
    case DBS_NOT_UNIQUE: {
      // The text that names the violated key differs by server: on SQL Server it is the server's
      // message, elsewhere the description.
      const char* source = adp_db_is_db_mssql() ? text2 : text1;
      // A copy, since the parser takes a writable buffer. It stays in scope until the alerts are
      // pushed, in case columns and table point into it.
      std::string message = source != nullptr ? source : "";
      long type_id = -1;
      char* columns = nullptr;
      char* table = nullptr;
      if (long st = adp_obj_not_unique_by_msg(message.data(), &type_id, &columns, &table)) return st;
      if (columns == nullptr) columns = const_cast<char*>("");
      if (table == nullptr) table = const_cast<char*>("");
      // With no type found for the key, the alert names the columns and the table instead. The
      // returned code is still DBS_NOT_UNIQUE, so callers have one code to test for a duplicate.
      if (type_id == -1) {
        if (long st = cmn_alrt_push(nullptr, nullptr, ADP_NOT_UNIQUE, 2, columns, table)) return st;
        if (long st = log_line("\n-------------\nADP Error: ERR_ADP_NOT_UNIQUE\n")) return st;
        return DBS_NOT_UNIQUE;
      }
      const char* type_name = nullptr;
      if (long st = typ_sch_id_to_name(type_id, -1, &type_name, nullptr)) return st;
      // The refused statement may be a block of several writes: the key's
      // type's table is the one it refused.
      const char* type_table = nullptr;
      if (type_name != nullptr && adp_sch_tbl_name_make(type_name, &type_table) == 0) adp_refused_table_note(type_table);
      if (long st = cmn_alrt_push(nullptr, nullptr, DBS_NOT_UNIQUE, 2, type_name != nullptr ? type_name : "",
                                  columns)) {
        return st;
      }
      if (long st = adp_err_id_counter_behind(type_name, columns)) return st;
      if (long st = log_line("\n-------------\nADP Error: ERR_DBS_NOT_UNIQUE\n")) return st;
      return DBS_NOT_UNIQUE;
    }
    case DBS_SERVER_CONNECTION_FAIL:
    case ADP_SQL_NEXTROW_FAIL:
    case DBS_DEADLOCK: {
      const char* name = code == DBS_SERVER_CONNECTION_FAIL ? "ERR_DBS_SERVER_CONNECTION_FAIL"
                         : code == ADP_SQL_NEXTROW_FAIL     ? "ERR_ADP_SQL_NEXTROW_FAIL"
                                                            : "ERR_DBS_DEADLOCK";
      if (long st = cmn_alrt_push(nullptr, nullptr, code, 0)) return st;
      if (long st = AddToServerLog(nullptr, "\n-------------\nADP Error: %s\n", name)) return st;
      return code;
    }
    case ADP_DB_ERROR: {
      // No alert is pushed here, because ProcessPPOMSError has already pushed one. A refused
      // password, 0x8B0017D, also arrives here through the default of GetConvErrNo and keeps its
      // single alert.
      if (!adp_db_is_db_mssql() || text1 == nullptr) return ADP_DB_ERROR;
      // The codes are searched for anywhere in the description. A hit in this list is reported as
      // a password failure, a hit in the next as an unknown server, and the returned code changes
      // to match.
      for (const char* n : {"SQL1046N", "SQL1403N", "SQL1003N"}) {
        if (std::strstr(text1, n) == nullptr) continue;
        if (long st = cmn_alrt_push(nullptr, nullptr, ADP_PASSWD_FAIL, 0)) return st;
        if (long st = log_line("\n-------------\nADP Error: ERR_ADP_PASSWD_FAIL\n")) return st;
        return ADP_PASSWD_FAIL;
      }
      for (const char* n : {"SQL1000N", "SQL1001N", "SQL1013N", "SQL1005N"}) {
        if (std::strstr(text1, n) == nullptr) continue;
        std::string server = server_name();
        if (long st = cmn_alrt_push(nullptr, nullptr, ADP_NO_SUCH_SERVER, 3, "db alias", server.c_str(), "")) return st;
        if (long st = AddToServerLog(nullptr, "\n-------------\nADP Error: ERR_ADP_NO_SUCH_SERVER %s %s\n", "db alias",
                                     server.c_str())) {
          return st;
        }
        return ADP_NO_SUCH_SERVER;
      }
      return ADP_DB_ERROR;
    }
    // None of the codes in m_ErrorMap leads here; this branch serves callers that pass a code of
    // their own.
    default:
      if (text1 != nullptr) {
        if (long st = cmn_alrt_push(nullptr, nullptr, code, 1, text1)) return st;
        if (long st = AddToServerLog(nullptr, "\n-------------\nError: No: %ld Description: %s\n", code, text1)) {
          return st;
        }
      } else {
        if (long st = cmn_alrt_push(nullptr, nullptr, code, 0)) return st;
        if (long st = AddToServerLog(nullptr, "\n-------------\nError: No: %ld \n", code)) return st;
      }
      return code;
  }
}

long KAdpProcessError::SetSqlHint(char flag) {
  m_bSqlHint = flag;
  return 0;
}

long KAdpProcessError::SetServerLogFileName(const char* name) {
  // A log that is already open goes on under its old file; the new name counts from the next
  // opening.
  m_strServerLogFile = name != nullptr ? name : "";
  return 0;
}

long KAdpProcessError::GetServerLogFileName(char* out, long size) {
  if (out == nullptr || size <= 0) return 0;
  // A name that does not fit is cut to size - 1 characters and still terminated.
  std::snprintf(out, static_cast<size_t>(size), "%s", m_strServerLogFile.c_str());
  return 0;
}

// The pointer belongs to the stored name and must not be used after that name is changed or Reset.
const char* KAdpProcessError::GetServerLogFileName() { return m_strServerLogFile.c_str(); }

long KAdpProcessError::OpenServerLogFile() {
  // Mode "w" empties an existing file, unlike AppendServerLogFile. A failed opening still returns
  // 0; IsServerLogOpen shows whether there is a file.
  if (m_fleServerLog == nullptr) m_fleServerLog = std::fopen(m_strServerLogFile.c_str(), "w");
  return 0;
}

long KAdpProcessError::AppendServerLogFile() {
  if (m_fleServerLog == nullptr) m_fleServerLog = std::fopen(m_strServerLogFile.c_str(), "a");
  return 0;
}

long KAdpProcessError::StartServerLogFile() {
  if (m_fleServerLog != nullptr) return 0;
  // The first start of a log in this process empties the file and later starts append, so closing
  // and starting again keeps the earlier entries. The absolute path is the key because the same
  // relative name in another working folder is another file.
  const bool first = m_setStartedLogs.insert(absolute_log_name(m_strServerLogFile)).second;
  return first ? OpenServerLogFile() : AppendServerLogFile();
}

long KAdpProcessError::CloseServerLogFile() {
  if (m_fleServerLog != nullptr) std::fclose(m_fleServerLog);
  m_fleServerLog = nullptr;
  return 0;
}

bool KAdpProcessError::IsServerLogOpen() { return m_fleServerLog != nullptr; }

// An entry goes to one place: the named file, the open server log, or the server log opened just
// for this entry. The branches exclude each other, so args is read no more than once.
long KAdpProcessError::AddToServerLog(const char* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (file != nullptr) {
    if (FILE* f = std::fopen(file, "a")) {
      std::vfprintf(f, format, args);
      std::fclose(f);
    }
  } else if (m_fleServerLog != nullptr) {
    std::vfprintf(m_fleServerLog, format, args);
    // Flushed after each entry, so that what was logged is not left in the buffer if the process
    // ends abruptly.
    std::fflush(m_fleServerLog);
  } else {
    char* cache = nullptr;
    if (osl_sys_get_config_string("dbcache", &cache) == 0 && cache != nullptr && *cache != '\0') {
      // The setting is joined without a separator: "/db/" gives "/db/server.log". The name stays
      // set for later calls.
      SetServerLogFileName((std::string(cache) + kDefaultLogName).c_str());
    }
    AppendServerLogFile();
    if (m_fleServerLog != nullptr) {
      std::vfprintf(m_fleServerLog, format, args);
      CloseServerLogFile();
    }
  }
  va_end(args);
  return 0;
}

long KAdpProcessError::AddToServerLogWithHint(const char* text) {
  if (text == nullptr) {
    long code = 0;
    // The top alert supplies the text when none is given; a failure to get it is returned before
    // anything is written.
    if (long st = cmn_alrt_top(nullptr, &code, &text)) return st;
  }
  if (long st = AddToServerLog(nullptr, "\n--------------\n Error Message:\n %s", adp_sql_log_masked(text).c_str())) {
    return st;
  }
  KAdpConnId* con = adp_db_get_conn();
  // The last SQL is added only to a log that was kept open. If AddToServerLog had to open the file
  // for the entry, it has closed it again, m_fleServerLog is null and the hint is left out.
  if (m_bSqlHint && con != nullptr && m_fleServerLog != nullptr) {
    std::fprintf(m_fleServerLog, "\n SQL Hint : \n");
    std::fprintf(m_fleServerLog, "%s \n", adp_sql_log_masked(con->GetLastSql()).c_str());
    std::fflush(m_fleServerLog);
  }
  return 0;
}

long KAdpProcessError::Reset() {
  CloseServerLogFile();
  m_strServerLogFile = kDefaultLogName;
  m_bSqlHint = 0;
  // With the set emptied, the next StartServerLogFile counts as the first again and empties the
  // file it opens.
  m_setStartedLogs.clear();
  return 0;
}
