// The data-service interface: what a run-time loaded data-service library
// gives the adapter (tagPpmDataSvc, made by its factory ClassicCreateDataSvc)
// and what the adapter gives it (tagLpmConfig, the connection's settings and
// trace sink).
//
// A service holds no copy of the class library or the adapter: KErr,
// KZString, KStringArray and KAdpUtlRecord are resolved from the process that
// loads it, so the KErr* it throws is caught by type on the adapter's side.
// Every failure of a service is a KErr thrown by pointer carrying the
// service's error number (ErrorNum), the server's message (m_strText1) and
// the detailed description (m_strText2). Return values are never read.
#pragma once

#include "kclassic/kc_array.h"
#include "kclassic/kc_zstr.h"
#include "orb_api.h"

class KAdpUtlRecord;

namespace KCLASSIC {

class tagPpmDataSvc;

// One cell of a row read in place (ReadNextRow): its text as MoveNextRow
// writes it into the record (the service's form; a binary column the record
// declares as varying text, its bytes), null for NULL; number holds the
// value of a non-null cell of a column the record declares as a long (not a
// float).
struct tagPpmCell {
  const char* text = nullptr;
  long number = 0;
};

// FetchNextSet's flag for a result read one row at a time (ReadNextRow,
// MoveNextRow): the service may hand each row out as the server sends it,
// and then answers rows -1 (not counted). Any other call the service takes
// meanwhile holds the rows not yet read, which stay to be read.
constexpr char kPpmFetchRowByRow = 1;

// Three counters the adapter zeroes before a call and does not read.
struct tagPpmStats {
  long n0 = 0;
  long n1 = 0;
  long n2 = 0;
};

// The settings object handed to the factory (the adapter's KAdpConfig).
class ORB_API tagLpmConfig {
 public:
  // Trace events of the service: "SQL Batch started", "----BindVariables--",
  // "SQL Batch Execution", "*** Begin Transaction ***", "*** Commit
  // Transaction ***", "*** Rollback Transaction ***", any other name.
  virtual void Trace(const char* event, const char* text);
  // Does nothing here; the adapter's configuration adds an overload that throws.
  virtual void Throw(long code, const char* where, const char* detail, long number, int flag);
  // Loads a service library; only the adapter's configuration implements it.
  virtual tagPpmDataSvc* LoadService(const char* library, void*& handle);
  // Whether Trace writes anywhere (here: an SQL log is open), so that a
  // service puts a trace text together only when it is read.
  virtual bool Tracing() const;

 protected:
  tagLpmConfig() = default;
  tagLpmConfig(const tagLpmConfig&) = default;
  tagLpmConfig& operator=(const tagLpmConfig&) = default;
  ~tagLpmConfig() = default;
};

// The service object. Slot order is fixed: the destructor, then the
// operations in the order below.
class tagPpmDataSvc {
 public:
  virtual ~tagPpmDataSvc() = default;
  // Finishes the service object (it deletes itself); the adapter forgets it.
  virtual long Release(long flag) = 0;
  // Logs in to the server named by configuration string 2.
  virtual long Connect(const char* login, const char* password, const char* third) = 0;
  // The server's current time as an OLE Automation date.
  virtual double GetServerTime() = 0;
  // Stores the statements and bind values; nothing runs until FetchNextSet.
  virtual long StartBatch(KStringArray* statements, KAdpUtlRecord* binds, tagPpmStats* stats) = 0;
  virtual long EndBatch() = 0;
  virtual long BeginTransaction() = 0;
  virtual long EndTransaction(char commit, char second) = 0;
  // Result columns are bound to the record's declared columns.
  virtual long SetBindInfo(KAdpUtlRecord& record) = 0;
  // Runs the next non-empty statement of the batch; rows receives its row
  // count (or the rows affected; -1 for rows handed out as they come, see
  // kPpmFetchRowByRow). A failure is thrown here, or for rows handed out as
  // they come, where it reaches the service.
  virtual long FetchNextSet(char flag, long& rows) = 0;
  // Gives all rows of the current result into the record.
  virtual long MoveRowset(KAdpUtlRecord& record, long first, long second) = 0;
  virtual long ExecQuery(tagPpmStats* stats, const char* text, KAdpUtlRecord& record) = 0;
  virtual long ExecStatement(tagPpmStats* stats, const char* text, long* rows) = 0;
  // Never called by the adapter.
  virtual long Reserved1() { return 0; }
  virtual long Reserved2() { return 0; }
  // Fills the record's id columns.
  virtual long GenerateObjids(KAdpUtlRecord& record) = 0;
  // Runs a procedure; output parameters come back in the record.
  virtual long ExecProc(KAdpUtlRecord& params, KZString name, long flag) = 0;
  // Moves the next row of the current result into row 0 of the record (its
  // columns declared as MoveRowset declares them): 1 when a row was moved, 0
  // when none is left. A service that hands out whole rowsets only answers
  // -1 (MoveRowset is used instead).
  virtual long MoveNextRow(KAdpUtlRecord& record) {
    (void)record;
    return -1;
  }
  // The next row of the current result in place, without writing it into
  // the record: cells receives count cells (one per result column), valid
  // until the next call. The record's columns are declared and its long
  // columns checked as MoveNextRow does (a failure is thrown, and the row
  // counts as read). 1 when a row came, 0 when none is left, -1 when the
  // service does not offer it.
  virtual long ReadNextRow(KAdpUtlRecord& record, const tagPpmCell*& cells, long& count) {
    (void)record;
    cells = nullptr;
    count = 0;
    return -1;
  }
  // The caller is done with the current result, read or not: rows still
  // coming are let go at once (a server kept waiting on them drops the
  // connection after its write timeout).
  virtual long CloseRows() { return 0; }
};

}  // namespace KCLASSIC

// The factory every service library exports.
using ClassicCreateDataSvcProc = KCLASSIC::tagPpmDataSvc* (*)(KCLASSIC::tagLpmConfig* config);
extern "C" KCLASSIC::tagPpmDataSvc* ClassicCreateDataSvc(KCLASSIC::tagLpmConfig* config);
