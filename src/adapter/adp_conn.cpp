// KAdpConnId: construction, the service forwarders under the exception
// boundary, loading, reconnecting and the server time.
#include "adapter/adp_conn.h"

#include "adapter/adp_batch.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_refused.h"
#include "adapter/adp_time.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_fresh.h"
#include "core/osl/osl_sys_cfg.h"
#include "kclassic/kc_odt.h"
#include "kclassic/kc_sys.h"

using KCLASSIC::KErr;
using KCLASSIC::KZString;

namespace {

// Wraps a run-time loaded data service so that callers get status codes instead of exceptions.
// LoadDataService or ReConnect has to set the service pointer before the forwarders can do
// anything, and Release clears it again. Most operations hand a small lambda to forward, which
// rejects a missing service and runs the call under adp_err_guard. Statement calls also keep their
// text in m_lastSql, which is what gets noted when a statement or a later fetch fails. The dialect
// object is chosen once, in the constructor, and later supplies the layout for the server time.
void delete_batch(KAdpSqlBatch* batch) {
  if (batch == nullptr) return;
  batch->Reset();
  delete batch;
}

}  // namespace

void* KAdpConnId::operator new(std::size_t size) {
  // Throwing on failure keeps the constructor from running on a null address. The memory must go
  // back through osl_fresh_free, as the matching operator delete does.
  void* p = osl_fresh_alloc("KAdpConnId", static_cast<long>(size));
  if (!p) throw std::bad_alloc();
  return p;
}

void KAdpConnId::operator delete(void* p) { osl_fresh_free("KAdpConnId", p); }

KAdpConnId::KAdpConnId(const char* driver) : m_config(driver) {
  init_common();
  // The test asks the current connection first and the configured driver name only when none is
  // current, so the driver argument does not choose the dialect. With any other server type the
  // pointer stays null, and GetDbSvrTime answers with an alert.
  if (adp_db_is_db_mssql()) {
    m_pDbOperation = new KAdpMssqlOperation(this);
  } else if (adp_db_is_db_oracle()) {
    m_pDbOperation = new KAdpOraOperation(this);
  }
}

KAdpConnId::KAdpConnId() { init_common(); }

void KAdpConnId::init_common() {
  m_header = adp_db_dhead{};
}

KAdpConnId::~KAdpConnId() {
  // The batch and the dialect object are bound to this connection, so they go first, while its
  // members and its service still exist.
  delete_batch(m_pBatch);
  m_pBatch = nullptr;
  delete m_pDbOperation;
  m_pDbOperation = nullptr;
  // The names were made by strdup in SetLocale, hence free and not delete. Unused entries are
  // null, which free accepts.
  for (char*& name : m_localeNames) {
    std::free(name);
    name = nullptr;
  }
  for (char*& name : m_charsetNames) {
    std::free(name);
    name = nullptr;
  }
  // Only this connection stops being current, and it leaves the list.
  adp_db_clear_conn(this);
  adp_db_list_remove(this);
  // The qualified name states which Release runs: during destruction a virtual call would not
  // reach a derived class anyway.
  KAdpConnId::Release();
}

template <class F>
long KAdpConnId::forward(F&& call) {
  // Without a service the result is nonzero even if pushing the alert returns 0, so a caller can't
  // take the skipped call for a success.
  if (m_pDataSvc == nullptr) {
    long rc = cmn_alrt_push(nullptr, nullptr, DBS_SERVER_CONNECTION_FAIL, 0);
    return rc != 0 ? rc : DBS_SERVER_CONNECTION_FAIL;
  }
  return adp_err_guard([&]() -> long {
    call(*m_pDataSvc);
    // Reached only when the service call did not throw. The services report failure by exception,
    // and adp_err_guard turns that into the status returned here.
    return 0;
  });
}

long KAdpConnId::LoadDataService() {
  // Drops the former service first. If loading then throws, the pointer stays null and later calls
  // fail in forward instead of reaching a released object.
  Release();
  return adp_err_guard([&]() -> long {
    if (adp_db_is_db_mssql()) {
      char* value = nullptr;
      osl_sys_get_config_string("win_authentication", &value);
      if (value != nullptr && strcasecmp(value, "TRUE") == 0) {
        // Has to be set before LoadService, which works from this configuration. Only "TRUE", in
        // upper or lower case, sets the property; another value leaves it as it was.
        m_config.SetPropertyBool(adp_cfg::kWinAuthentication, 1);
      }
    }
    KZString library = m_config.GetPropertyStr(adp_cfg::kLibraryName);
    m_pDataSvc = m_config.LoadService(library, m_hLibrary);
    return 0;
  });
}

long KAdpConnId::Release() {
  if (m_pDataSvc != nullptr) {
    try {
      // An exception must not leave here, since the destructor calls this method. KErr is thrown
      // as a pointer, so the handler has to delete it. The service pointer is cleared in either
      // case, which makes a second call harmless.
      m_pDataSvc->Release(0);
    } catch (KErr* e) {
      delete e;
    } catch (...) {
    }
  }
  m_pDataSvc = nullptr;
  return 0;
}

long KAdpConnId::Connect(const char* login, const char* password, const char* third) {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.Connect(login, password, third); });
}

long KAdpConnId::GenerateObjidValues(KAdpUtlRecord& record) {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.GenerateObjids(record); });
}

long KAdpConnId::ExecProc(KAdpUtlRecord& params, KZString name, long flag) {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.ExecProc(params, KZString(name), flag); });
}

long KAdpConnId::ReConnect() {
  // An existing service counts as connected; the link to the server is not tested. To force a new
  // login, call Release first.
  if (m_pDataSvc != nullptr) return 0;
  long rc = adp_err_guard([&]() -> long {
    m_pDataSvc = m_config.CreateDataService();
    return 0;
  });
  if (rc != 0 || m_pDataSvc == nullptr) return rc;
  // Both texts are held in locals so that they stay alive until Connect returns.
  KZString login = m_config.GetPropertyStr(adp_cfg::kLogin);
  KZString password = m_config.GetPropertyStr(adp_cfg::kPassword);
  return Connect(login, password, nullptr);
}

long KAdpConnId::StartBatch(KCLASSIC::KStringArray* statements, KAdpUtlRecord* binds,
                            KCLASSIC::tagPpmStats* stats) {
  // Remembers the last statement of the batch as the hint: with three statements that is index 2.
  // FetchNextSet notes this text when a fetch fails, whichever statement was running.
  if (statements != nullptr && statements->GetSize() > 0) m_lastSql = (*statements)[statements->GetSize() - 1];
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.StartBatch(statements, binds, stats); });
}

long KAdpConnId::EndBatch() {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.EndBatch(); });
}

long KAdpConnId::BeginTransaction() {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.BeginTransaction(); });
}

long KAdpConnId::EndTransaction(char commit, char second) {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.EndTransaction(commit, second); });
}

long KAdpConnId::ExecSelectStmt(KCLASSIC::tagPpmStats* stats, const char* text, KAdpUtlRecord& record) {
  m_lastSql = text != nullptr ? text : "";
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.ExecQuery(stats, text, record); });
}

long KAdpConnId::ExecDmlStmt(KCLASSIC::tagPpmStats* stats, const char* text, long* rows) {
  m_lastSql = text != nullptr ? text : "";
  const long st = forward([&](KCLASSIC::tagPpmDataSvc& s) { s.ExecStatement(stats, text, rows); });
  // Any nonzero status is noted, including the one forward returns when there is no service.
  if (st != 0) adp_refused_note(m_lastSql);
  return st;
}

long KAdpConnId::SetBindInfo(KAdpUtlRecord& record) {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.SetBindInfo(record); });
}

long KAdpConnId::FetchNextSet(char flag, long& rows) {
  // A batch's statement runs here: one the server refuses is noted.
  const long st = forward([&](KCLASSIC::tagPpmDataSvc& s) { s.FetchNextSet(flag, rows); });
  if (st != 0) adp_refused_note(m_lastSql);
  return st;
}

long KAdpConnId::MoveRowset(KAdpUtlRecord& record, long first, long /*second*/) {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.MoveRowset(record, first, 0); });
}

long KAdpConnId::MoveNextRow(KAdpUtlRecord& record, long& moved) {
  // Set before the call, so moved is -1 if the service throws or is missing. As -1 can also be a
  // regular answer, callers have to check the status first.
  moved = -1;
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { moved = s.MoveNextRow(record); });
}

long KAdpConnId::CloseRows() {
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { s.CloseRows(); });
}

long KAdpConnId::ReadNextRow(KAdpUtlRecord& record, const KCLASSIC::tagPpmCell*& cells, long& count, long& moved) {
  moved = -1;
  return forward([&](KCLASSIC::tagPpmDataSvc& s) { moved = s.ReadNextRow(record, cells, count); });
}

long KAdpConnId::GetDbSvrTime(clktime* out) {
  if (m_pDbOperation == nullptr) {
    long rc = cmn_alrt_push(nullptr, nullptr, ADP_DB_ERROR, 2, "No SQL dialect for the server time: ",
                            "GetDbSvrTime");
    return rc != 0 ? rc : ADP_DB_ERROR;
  }
  std::string text;
  long rc = forward([&](KCLASSIC::tagPpmDataSvc& s) {
    const char* format = m_pDbOperation->GetDbSpecificStr(adp_phrase::kServerTimeLayout);
    KCLASSIC::KOleDateTime when;
    when = s.GetServerTime();
    // Copies the characters into the std::string, because the text returned by Format is a
    // temporary that ends with this statement.
    text = static_cast<const char*>(when.Format(format));
  });
  if (rc != 0) return rc;
  // The time goes through text: the dialect's layout has to produce a form that
  // adp_time_str_to_clk can read.
  return adp_time_str_to_clk(text.data(), out);
}

long KAdpConnId::ProcessError(KErr* err) {
  if (err == nullptr) return 0;
  KZString text;
  // The casts are needed because variable arguments are not converted to fit %s and %d. The error
  // object is only read here and is not deleted.
  text.Format("ADP Exception in Function %s , Error Number : %d ", static_cast<const char*>(err->m_strText2),
              static_cast<int>(err->ErrorNum));
  KCLASSIC::KMessageBox(nullptr, text, "ADP Exception", 0);
  return err->ErrorNum;
}
