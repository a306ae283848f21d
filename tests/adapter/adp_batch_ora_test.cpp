// The SQL batch and the statement interface end to end: a connection on the
// Oracle-dialect service on the shared MariaDB server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_time.h"
#include "adapter/adp_trn.h"
#include "adapter/ds_ora_fixture.h"
#include "core/cmn/cmn_cnum.h"
#include "kclassic/kc_bstr.h"

namespace {

// Connects an adapter connection to the real Oracle-dialect library and gives every test a fresh
// table v with one column for each kind of value.
class AdpBatchOra : public ds_ora_test {
 protected:
  void SetUp() override {
    ds_ora_test::SetUp();
    adp_db_set_db_driver("oracle");
    con_ = new KAdpConnId("oracle");
    conns_.push_back(con_);
    KAdpConfig& cfg = con_->GetConfig();
    // The library's path and the server's address are set before LoadDataService and Connect,
    // which need them.
    cfg.SetPOrbDllName(cfg.GetPropertyLong(adp_cfg::kLibraryId), ds_ora_dll().c_str());
    point_at(cfg, socket_);
    adp_db_list_add(con_);
    adp_db_set_conn(con_);
    ASSERT_EQ(con_->LoadDataService(), 0);
    ASSERT_EQ(con_->Connect("root", "", nullptr), 0);
    // The server is shared and keeps its tables, so one left by an earlier test has to go before
    // the create.
    exec("DROP TABLE IF EXISTS v");
    exec("CREATE TABLE v (objid NUMBER(10) NOT NULL, s SMALLINT, name VARCHAR2(80), d DATE, dbl FLOAT, "
         "f FLOAT, amount NUMBER(12,2), b BLOB, CONSTRAINT v_pk PRIMARY KEY (objid))");
  }
  void binding(char on) { con_->GetConfig().SetPropertyBool(adp_cfg::kBindParams, on); }

  // Inserts one row of every type and reads it back through the batch.
  void round_trip(long id) {
    clktime when{};
    ASSERT_EQ(adp_time_str_to_clk("07/08/2005 09:10:11", &when), 0);
    double dbl = 2.5;
    float f = 0.25f;
    cmn_ty_decimal dec{"1234.50", 6, 2};
    // The zero byte in front would make a text copy empty, and FF tests a byte with its top bit
    // set.
    const char raw[] = {0x00, 0x7F, static_cast<char>(0xFF)};
    // The length is given, because a length taken from the text would stop at the first byte.
    char* bytes = KCLASSIC::KBinSysAllocStringByteLen(raw, 3);
    const char* cbytes = bytes;
    KAdpSqlBatch* b = con_->GetSqlBatch(1);
    *b << "INSERT INTO v (objid, s, name, d, dbl, f, amount, b) VALUES (" << KAdpBindParam(id) << ", "
       << KAdpBindParam(short{-3}) << ", " << KAdpBindParam("O'Brien") << ", " << KAdpBindParam(when) << ", "
       << KAdpBindParam(dbl) << ", " << KAdpBindParam(f) << ", " << KAdpBindParam(dec) << ", "
       << KAdpBindParam(&cbytes) << ")" << KAdpSqlBatch::kEndStmt;
    ASSERT_EQ(b->GetStatus(), 0);
    // Kept before the batch runs, to check which way the values were written.
    const std::string insert = b->GetStmt(0);
    bool bound = con_->GetConfig().GetPropertyBool(adp_cfg::kBindParams) != 0;
    // Eight values are added, so bound markers run from :B0 to :B7; :B2 is the name and :B7 the
    // bytes. The same checks serve both modes by comparing with bound.
    for (const char* piece : {":B2", ":B7"}) EXPECT_EQ(insert.find(piece) != std::string::npos, bound) << insert;
    // As literals the quote in the name is doubled, the bytes become hexadecimal text and the
    // decimal keeps its own digits.
    for (const char* piece : {"'O''Brien'", "HEXTORAW('007FFF')", "'1234.50'"}) {
      EXPECT_EQ(insert.find(piece) != std::string::npos, !bound) << insert;
    }
    ASSERT_EQ(b->ExecuteDMLBatch(), 0) << b->GetLastSqlStmt();
    // The parameter refers to the caller's bytes, so they are freed after the batch has run.
    KCLASSIC::KBinSysFreeString(bytes);

    long got_id = 0, got_s = 0;
    char name[32] = "";
    clktime got_when{};
    double got_dbl = 0;
    float got_f = 0;
    cmn_ty_decimal got_dec{};
    char* got_bytes = nullptr;
    // The date is selected through TO_CHAR, since a clktime destination reads its column as text.
    b = con_->GetSqlBatch(1);
    *b << "SELECT objid, s, name, TO_CHAR(d, 'MM/DD/YYYY HH24:MI:SS'), dbl, f, amount, b FROM v WHERE objid = "
       << KAdpBindParam(id) << KAdpBindCol(got_id) << KAdpBindCol(got_s) << KAdpBindCol(name, sizeof name)
       << KAdpBindCol(got_when) << KAdpBindCol(got_dbl) << KAdpBindCol(got_f) << KAdpBindCol(got_dec)
       << KAdpBindCol('x', &got_bytes) << KAdpSqlBatch::kEndStmt;
    ASSERT_EQ(b->GetNextResult(nullptr), 0);
    ASSERT_EQ(b->GetNextRow(), 1) << b->GetStatus();
    EXPECT_EQ(got_id, id);
    EXPECT_EQ(got_s, -3);
    EXPECT_STREQ(name, "O'Brien");
    EXPECT_EQ(got_when.day, when.day);
    EXPECT_EQ(got_when.ticks, when.ticks);
    EXPECT_EQ(got_dbl, 2.5);
    EXPECT_EQ(got_f, 0.25f);
    // Compared as a number, because the server may write the amount with or without the closing
    // zero.
    EXPECT_EQ(cmn_cnum_strtod(got_dec.text, nullptr), 1234.5);
    ASSERT_NE(got_bytes, nullptr);
    EXPECT_EQ(std::string(got_bytes, KCLASSIC::KBinSysStringByteLen(got_bytes)), std::string(raw, 3));
    // The row hands over a byte string of its own, which the caller has to free.
    KCLASSIC::KBinSysFreeString(got_bytes);
    // A single row was written, so the next call reports the end of the rows.
    EXPECT_EQ(b->GetNextRow(), -1);
  }

  KAdpConnId* con_ = nullptr;
};

// Leaves the binding setting as the connection has it; the literal run below turns it off.
TEST_F(AdpBatchOra, EveryValueTypeBoundWrittenAndReadBack) { round_trip(1); }

TEST_F(AdpBatchOra, EveryValueTypeAsLiterals) {
  // Binary literals are HEXTORAW('..'): the set-up script provides it.
  binding(0);
  round_trip(2);
}

TEST_F(AdpBatchOra, AFailingSecondStatementLeavesNothing) {
  // Both inserts use key 10, so the second breaks the primary key. The count of 0 shows that the
  // first, which had succeeded, was rolled back with it.
  KAdpSqlBatch* b = con_->GetSqlBatch(1);
  *b << "INSERT INTO v (objid, name) VALUES (" << KAdpBindParam(10L) << ", 'a')" << KAdpSqlBatch::kEndStmt
     << "INSERT INTO v (objid, name) VALUES (" << KAdpBindParam(10L) << ", 'b')" << KAdpSqlBatch::kEndStmt;
  EXPECT_NE(b->ExecuteDMLBatch(), 0);
  auto r = query("SELECT COUNT(*) FROM v");
  EXPECT_EQ(cell(*r, 0, 0), "0");
  long level = -1;
  adp_trn_appl_level(&level);
  EXPECT_EQ(level, 0);
}

TEST_F(AdpBatchOra, ALockingIdQueryFindsItsRow) {
  exec("INSERT INTO v (objid, name) VALUES (5, 'x')");
  // The lock lasts as long as its transaction, so one must be open before the query runs.
  ASSERT_EQ(adp_trn_begin(con_), 0);
  KAdpSqlBatch* b = con_->GetSqlBatch(1);
  ASSERT_EQ(b->BuildOidQuery("objid", "v", "objid", 5, 1, 0), 0);
  EXPECT_STREQ(b->GetStmt(0), "SELECT objid FROM v WHERE objid = :B0 FOR UPDATE ");
  long rows = -1;
  ASSERT_EQ(b->GetNextResult(&rows), 0);
  EXPECT_EQ(rows, 1);
  // Another connection cannot take the row while the lock is held.
  KCLASSIC::tagPpmDataSvc* other = open_connected();
  ASSERT_NE(other, nullptr);
  // Without a short limit the blocked update would wait for the server's normal time before it
  // failed.
  exec("SET SESSION innodb_lock_wait_timeout = 1", other);
  ds_error e = error_of([&] { exec("UPDATE v SET name = 'y' WHERE objid = 5", other); });
  EXPECT_NE(e.number, 0);
  EXPECT_EQ(adp_trn_commit(con_), 0);
  // Once the commit has released the lock, the same update changes its one row.
  EXPECT_EQ(exec("UPDATE v SET name = 'y' WHERE objid = 5", other), 1);
}

TEST_F(AdpBatchOra, PingNeedsAHeaderRow) {
  exec("DROP TABLE IF EXISTS adp_db_header");
  exec("CREATE TABLE adp_db_header (site_id NUMBER(10))");
  // Three states are told apart: a table without rows gives its own code, one row gives 0, and a
  // missing table gives some other failure.
  EXPECT_EQ(adp_sql_ping(con_, nullptr), ADP_SQL_NO_HEADER);
  exec("INSERT INTO adp_db_header (site_id) VALUES (1)");
  EXPECT_EQ(adp_sql_ping(con_, nullptr), 0);
  exec("DROP TABLE adp_db_header");
  EXPECT_NE(adp_sql_ping(con_, nullptr), 0);
}

TEST_F(AdpBatchOra, OneCallFormsAndSelectsIntoCollections) {
  ASSERT_EQ(adp_sql_exec_query(con_, "INSERT INTO v (objid, name) VALUES (%d, '%s')", 7, "seven"), 0);
  char found = 0;
  ASSERT_EQ(adp_sql_exec_and_fetch_now(con_, &found, "SELECT name FROM v WHERE objid = %d", 7), 0);
  EXPECT_EQ(found, 1);
  // A query without rows is no error: the call still answers 0, and found alone tells the two
  // cases apart.
  ASSERT_EQ(adp_sql_exec_and_fetch_now(con_, &found, "SELECT name FROM v WHERE objid = %d", 8), 0);
  EXPECT_EQ(found, 0);
}

}  // namespace
