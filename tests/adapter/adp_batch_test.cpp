// The SQL batch through the scripted service: golden statement texts of both
// dialects (markers, literals, TO_DATE, the id query), annotations, frozen
// appends, rows, DDL and DML batches.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_time.h"
#include "adapter/adp_trn.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "kclassic/kc_bstr.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;

// Shared helpers for the batch tests, which run against scripted results and compare texts
// exactly.
class AdpBatch : public adp_test {
 protected:
  // The argument 1 gives the batch back empty. Tests that want to look at what was added ask with
  // 0 instead.
  KAdpSqlBatch* batch(KAdpConnId* con) { return con->GetSqlBatch(1); }
  void binding(KAdpConnId* con, char on) {
    con->GetConfig().SetPropertyBool(adp_cfg::kBindParams, on);
  }
  // Statements the service received, in order.
  static std::vector<std::string> statements() {
    std::vector<std::string> out;
    for (const std::string& c : ds_script::calls()) {
      if (c.rfind("Statement ", 0) == 0) out.push_back(c.substr(10));
    }
    return out;
  }
  // How deep the transactions are nested now; 0 means none is open.
  static long level() {
    long n = 0;
    adp_trn_appl_level(&n);
    return n;
  }
};

TEST_F(AdpBatch, ParameterAndColumnConstructors) {
  float f = 1;
  double d = 2;
  cmn_ty_decimal dec{};
  clktime t{};
  const char* s = "x";
  const char* bytes = "raw";
  void* vp = &f;
  // For a long or a short the value itself is stored, for the other types the address of the
  // caller's variable. Such a variable has to live until the batch has used it.
  struct {
    KAdpBindParam p;
    long type;
    intptr_t value;
    char upper, by_ref;
  } params[] = {
      {KAdpBindParam(5L), 512, 5, 0, 0},
      {KAdpBindParam(&vp), 512, reinterpret_cast<intptr_t>(&vp), 0, 0},
      {KAdpBindParam(short{-3}), 513, -3, 0, 0},
      {KAdpBindParam(f), 514, reinterpret_cast<intptr_t>(&f), 0, 0},
      {KAdpBindParam(d), 613, reinterpret_cast<intptr_t>(&d), 0, 0},
      {KAdpBindParam(dec), 766, reinterpret_cast<intptr_t>(&dec), 0, 0},
      {KAdpBindParam(t), 609, reinterpret_cast<intptr_t>(&t), 0, 0},
      {KAdpBindParam(s, 1, 1), 516, reinterpret_cast<intptr_t>(s), 1, 1},
      {KAdpBindParam(&bytes), 615, reinterpret_cast<intptr_t>(bytes), 0, 0},
  };
  for (const auto& c : params) {
    EXPECT_EQ(c.p.m_nType, c.type);
    EXPECT_EQ(c.p.m_Value, c.value) << c.type;
    EXPECT_EQ(c.p.m_bUpper, c.upper);
    EXPECT_EQ(c.p.m_bByRef, c.by_ref);
  }
  // 4000 characters are still an ordinary text, 4001 are a large one; a number is never large. The
  // temporary string lives until the end of this statement, which is long enough for the check.
  EXPECT_EQ(KAdpBindParam(std::string(4000, 'a').c_str()).IsOCILargeString(), 0);
  std::string large(4001, 'a');
  EXPECT_EQ(KAdpBindParam(large.c_str()).IsOCILargeString(), 1);
  EXPECT_EQ(KAdpBindParam(7L).IsOCILargeString(), 0);

  long l = 0;
  char buf[4];
  char* text = nullptr;
  char* bin = nullptr;
  // A destination keeps the address to write to, the SQL type asked for and, where the value must
  // be converted, a type of its own: decimal and clktime are fetched as SQL type 6, like a char
  // buffer, and carry 766 and 609.
  struct {
    KAdpBindCol c;
    void* data;
    long sql_type, type;
    char flag;
  } cols[] = {
      {KAdpBindCol(static_cast<void*>(&l), 11), &l, 11, 0, 0},
      {KAdpBindCol(l), &l, 0, 0, 0},
      {KAdpBindCol(buf, sizeof buf, 1), buf, 8, 0, 1},
      {KAdpBindCol(buf, sizeof buf), buf, 6, 0, 0},
      {KAdpBindCol(&text, 1), &text, 6, 1, 1},
      {KAdpBindCol(f), &f, 3, 0, 0},
      {KAdpBindCol(d), &d, 4, 0, 0},
      {KAdpBindCol(dec), &dec, 6, 766, 0},
      {KAdpBindCol(t), &t, 6, 609, 0},
      {KAdpBindCol('x', &bin), &bin, 16, 615, 0},
  };
  for (const auto& c : cols) {
    // The checks are made on a copy, so they cover the copy constructor as well.
    KAdpBindCol copy(c.c);
    EXPECT_EQ(copy.m_pData, c.data);
    EXPECT_EQ(copy.m_nSqlType, c.sql_type);
    EXPECT_EQ(copy.m_nType, c.type);
    EXPECT_EQ(copy.m_bFlag, c.flag);
  }
}

TEST_F(AdpBatch, IdsOfTheResultIntoACollection) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"objid"}, {{cell::l(3)}, {cell::l(0)}, {cell::l(9)}}});
  KAdpSqlBatch* b = batch(con);
  EXPECT_EQ(b->SetCid(), 0);
  EXPECT_EQ(b->GetCid(), con);
  long id = 0;
  *b << "select objid from t" << KAdpBindCol(id) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  // A row is fetched before the ids are collected; from the results 3, 0 and 9 the collection ends
  // up with two entries.
  ASSERT_EQ(b->GetNextRow(), 1);
  utl_ty_col* col = nullptr;
  ASSERT_EQ(utl_col_make(nullptr, 512, 4, 4, 0, 0, &col), 0);
  ASSERT_EQ(b->GetObjectIdCollection(col, 0), 0);
  long n = 0;
  utl_col_num(col, &n);
  EXPECT_EQ(n, 2);
  utl_col_free(nullptr, col);
}

TEST_F(AdpBatch, MarkersCountPerStatementInBothDialects) {
  // The numbering starts again in the second statement, so both texts use marker 0.
  struct {
    const char* driver;
    const char* first;
    const char* second;
  } cases[] = {
      {"oracle", "select a from t where x = :B0 and y = :B1", "update t set b = :B0"},
      {"oledb", "select a from t where x = @V0 and y = @V1", "update t set b = @V0"},
  };
  for (const auto& c : cases) {
    KAdpConnId* con = connect(c.driver);
    KAdpSqlBatch* b = batch(con);
    *b << "select a from t where x = " << KAdpBindParam(5L) << " and y = " << KAdpBindParam("O'Brien")
       << KAdpSqlBatch::kEndStmt << "update t set b = " << KAdpBindParam(short{7}) << KAdpSqlBatch::kEndStmt;
    EXPECT_EQ(b->GetStatus(), 0);
    EXPECT_STREQ(b->GetStmt(0), c.first) << c.driver;
    EXPECT_STREQ(b->GetStmt(1), c.second) << c.driver;
    // Each statement's variables: marker, value text, record SQL type.
    KAdpUtlRecord vars;
    ASSERT_EQ(b->GetStmtBindVars().GetRecord(0, 0, vars, 0), 0);
    ASSERT_EQ(vars.GetRows(), 2);
    const char* text = nullptr;
    vars.GetStringPtr(1, 0, text);
    // The last three characters of the first statement are its second marker, ":B1" or "@V1", and
    // the record holds the same text.
    EXPECT_STREQ(text, std::string(c.first).substr(std::strlen(c.first) - 3).c_str());
    // A bound text is stored as it is, without doubled quotes.
    EXPECT_STREQ(static_cast<const char*>(vars.KUtlRecord::GetString(1, KAdpSqlBatch::COL_BV_BUFFER)), "O'Brien");
    EXPECT_EQ(vars.GetLongVal(0, 3), 0);
    EXPECT_EQ(vars.GetLongVal(1, 3), 6);
    // The connection is deleted here to make room for the next driver, so the fixture's list must
    // not keep its pointer.
    delete con;
    conns_.clear();
  }
}

// A started batch holds the current statement's variables in its row of
// the statements' variables: a value bound to the same statement afterwards
// counts on from them, the next statement and a reset batch start from none.
TEST_F(AdpBatch, VariablesBoundAfterTheStartCountOnAndNeverCarryOver) {
  KAdpConnId* con = connect("oracle");
  KAdpSqlBatch* b = batch(con);
  // Collects the value texts of a bind record in row order.
  auto values = [](KCLASSIC::KUtlRecord& vars) {
    std::vector<std::string> out;
    for (long i = 0; i < vars.GetRows(); ++i) out.emplace_back(vars.GetString(i, KAdpSqlBatch::COL_BV_BUFFER));
    return out;
  };
  using texts = std::vector<std::string>;
  *b << "select a from t where x = " << KAdpBindParam(1L);
  // Starts the batch while its statement is still open, which copies the one variable bound so far
  // into the statement's row.
  ASSERT_EQ(b->StartBatch(), 0);
  EXPECT_EQ(values(*b->GetStmtBindVars().GetRecordPtr(0, 0)), texts{"1"});
  *b << " and y = " << KAdpBindParam("two");
  // The new marker is :B1, not a second :B0, because counting goes on from the variable already
  // there.
  EXPECT_STREQ(b->GetStmt(0), "select a from t where x = :B0 and y = :B1");
  EXPECT_EQ(values(b->GetBindVars()), (texts{"1", "two"}));
  *b << KAdpSqlBatch::kEndStmt << "update t set b = " << KAdpBindParam(3L) << KAdpSqlBatch::kEndStmt;
  EXPECT_STREQ(b->GetStmt(1), "update t set b = :B0");
  // The end of the statement stores both variables in row 0, and the second statement has its own
  // in row 1.
  EXPECT_EQ(values(*b->GetStmtBindVars().GetRecordPtr(0, 0)), (texts{"1", "two"}));
  EXPECT_EQ(values(*b->GetStmtBindVars().GetRecordPtr(1, 0)), texts{"3"});
  // The record of the current statement is empty after a separator; anything left would be added
  // to the next statement.
  EXPECT_EQ(b->GetBindVars().GetRows(), 0);
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  // The logged text shows each marker with its own value, and the second statement does not show
  // values of the first.
  EXPECT_STREQ(b->GetLastSqlStmt(), "select a from t where x = :B0 /*1 */ and y = :B1 /*two */");
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  EXPECT_STREQ(b->GetLastSqlStmt(), "update t set b = :B0 /*3 */");
  // Ask for the batch again, now empty: neither the marker count nor the old values may carry
  // over.
  b = batch(con);  // reset
  *b << "select c from t where z = " << KAdpBindParam(9L);
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  EXPECT_STREQ(b->GetLastSqlStmt(), "select c from t where z = :B0 /*9 */");
  EXPECT_EQ(values(*b->GetStmtBindVars().GetRecordPtr(0, 0)), texts{"9"});
}

TEST_F(AdpBatch, BoundClockTimeOnOracleIsWrappedInToDate) {
  KAdpConnId* con = connect("oracle");
  KAdpSqlBatch* b = batch(con);
  clktime t{};
  ASSERT_EQ(adp_time_str_to_clk("03/04/2001 05:06:07", &t), 0);
  *b << "select a from t where d > " << KAdpBindParam(t);
  // The marker stands inside the TO_DATE call, and the value is sent as text in the matching
  // format.
  EXPECT_STREQ(b->GetCurrentStmt(), "select a from t where d >  TO_DATE( :B0, 'MM/DD/YYYY HH24:MI:SS') ");
  EXPECT_STREQ(b->GetBindVars().KUtlRecord::GetString(0, KAdpSqlBatch::COL_BV_BUFFER), "03/04/2001 05:06:07");
  EXPECT_EQ(b->GetBindVars().GetLongVal(0, 3), 9);
  // Without binding the clock time is a literal in the same call.
  binding(con, 0);
  b = batch(con);
  *b << "d = " << KAdpBindParam(t);
  EXPECT_STREQ(b->GetCurrentStmt(), "d =  TO_DATE( '03/04/2001 05:06:07', 'MM/DD/YYYY HH24:MI:SS') ");
}

TEST_F(AdpBatch, LiteralsWithBindingOff) {
  // The two lengths lie on both sides of Oracle's limit for a text literal. The longer one stays a
  // bound marker on Oracle even with binding off, while SQL Server writes it inline.
  std::string s4000(4000, 'x'), s4001(4001, 'x');
  double dv = 2.25;
  cmn_ty_decimal dec{"12.50", 4, 2};
  // The parameters keep addresses of the strings and numbers above, so those are declared first
  // and outlive the table.
  struct {
    const char* driver;
    bool unicode;
    KAdpBindParam value;
    std::string text;
  } cases[] = {
      {"oracle", false, KAdpBindParam(s4000.c_str()), "'" + s4000 + "'"},
      {"oracle", false, KAdpBindParam(s4001.c_str()), ":B0"},
      {"oledb", false, KAdpBindParam(s4001.c_str()), "'" + s4001 + "'"},
      {"oledb", false, KAdpBindParam("O'Brien"), "'O''Brien'"},
      {"oledb", true, KAdpBindParam("O'Brien"), "N'O''Brien'"},
      {"oracle", true, KAdpBindParam("O'Brien"), "'O''Brien'"},
      {"oracle", false, KAdpBindParam("TO_DATE('01/01/2000','MM/DD/YYYY')"), "TO_DATE('01/01/2000','MM/DD/YYYY')"},
      {"oracle", false, KAdpBindParam("TO_DATE('01/01/2000', 'MM/DD/YYYY')"),
       "TO_DATE('01/01/2000', 'MM/DD/YYYY')"},
      // Only a whole TO_DATE call stays unquoted.
      {"oracle", false, KAdpBindParam("TO_DATE('1','2'); drop table x"), "'TO_DATE(''1'',''2''); drop table x'"},
      {"oracle", false, KAdpBindParam("TO_DATEX"), "'TO_DATEX'"},
      {"oracle", false, KAdpBindParam("TO_DATE('a'b','c')"), "'TO_DATE(''a''b'',''c'')'"},
      {"oledb", false, KAdpBindParam("TO_DATE('01/01/2000','MM/DD/YYYY')"),
       "'TO_DATE(''01/01/2000'',''MM/DD/YYYY'')'"},
      {"oracle", false, KAdpBindParam("abc", 1), "'ABC'"},
      {"oracle", false, KAdpBindParam(static_cast<const char*>(nullptr)), "''"},
      {"oracle", false, KAdpBindParam(-42L), "-42"},
      {"oledb", false, KAdpBindParam(dv), "2.250000"},
      {"oledb", false, KAdpBindParam(dec), "'12.50'"},
  };
  for (auto& c : cases) {
    KAdpConnId* con = connect(c.driver);
    binding(con, 0);
    // The N prefix depends on this flag and on the dialect: SQL Server writes N'O''Brien', Oracle
    // leaves the prefix out.
    if (c.unicode) con->GetHeader()->flags |= ADP_HEAD_UNICODE;
    KAdpSqlBatch* b = batch(con);
    *b << "v = " << c.value;
    EXPECT_EQ(b->GetStatus(), 0);
    // The start of the text is enough to name the case; the long ones would fill the output with
    // 4000 characters.
    EXPECT_EQ(std::string(b->GetCurrentStmt()), "v = " + c.text) << c.driver << " " << c.text.substr(0, 40);
    delete con;
    conns_.clear();
  }
}

TEST_F(AdpBatch, RealNumbersAreWrittenWithAPointAndReadBackTheSame) {
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string it returned.
  std::string saved = before != nullptr ? before : "C";
  // German writes 1,5 for 1.5. A comma would split one value into two in an SQL list, so the
  // number texts must not follow the locale.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.utf8"), nullptr) << "the de_DE.utf8 locale is needed";
  // Six decimals are used where they read back as the same number. They would turn 1e-7 into
  // 0.000000 and 0.1234567 into 0.123457, so those get the shortest text that keeps the value.
  struct {
    double value;
    bool is_float;
    const char* text;
  } cases[] = {
      {1.5, true, "1.500000"}, {1.5, false, "1.500000"},     {1e-7, false, "1e-07"},
      {-0.25, true, "-0.250000"}, {0.1, false, "0.100000"}, {0.1234567, false, "0.1234567"},       {123456.75, false, "123456.750000"},
      // A float's "%f" that is its binary value (123456.703125) gives way to
      // the float's shortest text, which its column then holds.
      {0.1, true, "0.100000"}, {123456.7, true, "123456.7"}, {99999.9, true, "99999.9"},
      {3.4e38, true, "3.4e+38"}, {1e-7, true, "1e-07"},
  };
  for (const auto& c : cases) {
    KCLASSIC::KZString out;
    if (c.is_float) {
      // A float is judged by its own precision: the double text of the same number may need more
      // digits.
      adp_batch_float_text(static_cast<float>(c.value), out);
    } else {
      adp_batch_double_text(c.value, out);
    }
    EXPECT_STREQ(out, c.text) << c.value;
  }
  KAdpConnId* con = connect("oledb");
  binding(con, 0);
  // The same rule seen through the batch, which writes the number into the statement with a point.
  float f = 1.5f;
  *batch(con) << KAdpBindParam(f);
  EXPECT_STREQ(con->GetSqlBatch(0)->GetCurrentStmt(), "1.500000");
  // The locale belongs to the whole process, so later tests need the old one back.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(AdpBatch, BinaryValuesAreBoundOrWrittenAsHex) {
  const char raw[] = {0x01, static_cast<char>(0xAB)};
  char* bytes = KCLASSIC::KBinSysAllocStringByteLen(raw, 2);
  const char* cbytes = bytes;
  for (const char* driver : {"oracle", "oledb"}) {
    KAdpConnId* con = connect(driver);
    KAdpSqlBatch* b = batch(con);
    *b << "x = " << KAdpBindParam(&cbytes);
    bool ora = std::strcmp(driver, "oracle") == 0;
    EXPECT_STREQ(b->GetCurrentStmt(), ora ? "x = :B0" : "x = @V0");
    // Oracle's record marks a binary variable with "b" in front of the marker; the statement text
    // itself has plain :B0.
    EXPECT_STREQ(b->GetBindVars().KUtlRecord::GetString(0, 0), ora ? "b:B0" : "@V0");
    EXPECT_EQ(b->GetBindVars().GetLongVal(0, 3), 16);
    // The same two bytes as a literal: HEXTORAW with quoted digits on Oracle, a bare 0x number on
    // SQL Server.
    binding(con, 0);
    b = batch(con);
    *b << "x = " << KAdpBindParam(&cbytes);
    EXPECT_STREQ(b->GetCurrentStmt(), ora ? "x = HEXTORAW('01AB')" : "x = 0x01AB");
    delete con;
    conns_.clear();
  }
  // Both drivers used these bytes through the same pointer, so they are freed after the loop.
  KCLASSIC::KBinSysFreeString(bytes);
}

TEST_F(AdpBatch, AnUnsupportedTypeFreezesEveryLaterAppend) {
  KAdpConnId* con = connect("oracle");
  KAdpSqlBatch* b = batch(con);
  long v = 1;
  *b << "select a from t where x = " << KAdpBindParam::Typed(999, &v);
  EXPECT_EQ(b->GetStatus(), ADP_BAD_VALUE_TYPE);
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_BAD_VALUE_TYPE}));
  long dest = 0;
  *b << " and y = 1" << KAdpBindParam(3L) << KAdpBindCol(dest) << KAdpSqlBatch::kEndStmt;
  EXPECT_STREQ(b->GetCurrentStmt(), "select a from t where x = ");
  EXPECT_EQ(b->GetStmtCount(), 1);
  // Reset is the way out of the frozen state: it clears the status and the statements together.
  b->Reset();
  EXPECT_EQ(b->GetStatus(), 0);
  EXPECT_EQ(b->GetStmtCount(), 0);
  *b << "select 1";
  EXPECT_STREQ(b->GetStmt(0), "select 1");
}

// A batch whose statement is part-built: every runner answers `status` and
// nothing reaches the server (`sent` calls as before); once reset, the
// batch runs a statement again.
void expect_held_until_reset(KAdpConnId* con, KAdpSqlBatch* b, size_t sent, long status) {
  // The caller passes the number of calls made before the failure, so one more call of any kind
  // shows up as a difference.
  EXPECT_EQ(b->GetStatus(), status);
  EXPECT_EQ(b->GetNextResult(nullptr), status);
  EXPECT_EQ(b->ExecDdl(), status);
  EXPECT_EQ(b->ExecuteDMLBatch(), status);
  EXPECT_EQ(ds_script::calls().size(), sent);
  b->Reset();
  cmn_alrt_clear(nullptr);
  *b << "update t set n = 2";
  // The result is queued just before the good statement, which is the first one allowed to use it.
  ds_script::push_result({{}, {}, 1});
  EXPECT_EQ(b->ExecDdl(), 0);
  EXPECT_EQ(ds_script::calls().back(), "ExecStatement update t set n = 2");
  // Frees the connection for the caller, who must then clear conns_ and not use the batch again.
  delete con;
}

// A name the SQL formatter refuses leaves the statement part-built: the
// batch keeps the refusal and no runner sends it, until the batch is reset.
TEST_F(AdpBatch, ARefusedNameKeepsThePartBuiltStatementFromTheServer) {
  for (const char* driver : {"oracle", "oledb"}) {
    SCOPED_TRACE(driver);
    KAdpConnId* con = connect(driver);
    KAdpSqlBatch* b = batch(con);
    cmn_alrt_clear(nullptr);
    // Connecting may record calls too, so the count is taken after it.
    const size_t sent = ds_script::calls().size();
    *b << "delete from ";
    EXPECT_EQ(b->AppendSqlf("%I where objid = %ld", "t where 1=1 --", 7L), 0);
    EXPECT_EQ(b->AppendSqlf(" or %I = %Q", "a'b", "x"), ADP_NO_SUCH_DB);
    EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_NO_SUCH_DB}));
    // This name is good, but the call still answers the earlier refusal: later pieces cannot make
    // the statement whole again.
    EXPECT_EQ(b->AppendSqlf(" and %I = 1", "c"), ADP_NO_SUCH_DB);
    *b << " and d = 1";
    expect_held_until_reset(con, b, sent, ADP_NO_SUCH_DB);
    conns_.clear();
  }
}

TEST_F(AdpBatch, OidQueriesOfBothDialects) {
  // The lock goes after the table name on SQL Server and to the end on Oracle. An existence query
  // wraps the select, from dual on Oracle; when a lock is asked for as well, the lock wins and the
  // select is not wrapped.
  struct {
    const char* driver;
    long lock, exists;
    const char* text;
  } cases[] = {
      {"oledb", 1, 0, "SELECT c FROM t with (updlock)  WHERE k = @V0"},
      {"oracle", 1, 0, "SELECT c FROM t WHERE k = :B0 FOR UPDATE "},
      {"oracle", 0, 1, "SELECT 1 FROM dual WHERE EXISTS \n (SELECT c FROM t WHERE k = :B0)"},
      {"oledb", 0, 1, "SELECT 1 WHERE EXISTS \n (SELECT c FROM t WHERE k = @V0)"},
      {"oracle", 0, 0, "SELECT c FROM t WHERE k = :B0"},
      {"oledb", 1, 1, "SELECT c FROM t with (updlock)  WHERE k = @V0"},
  };
  for (const auto& c : cases) {
    KAdpConnId* con = connect(c.driver);
    KAdpSqlBatch* b = batch(con);
    EXPECT_EQ(b->BuildOidQuery("c", "t", "k", 42, c.lock, c.exists), 0);
    EXPECT_STREQ(b->GetStmt(0), c.text);
    EXPECT_STREQ(b->GetStmt(1), "");  // the separator opened the next statement
    // The key is bound, not written into the text, and its variable is stored with statement 0.
    EXPECT_STREQ(b->GetStmtBindVars().GetRecordPtr(0, 0)->GetString(0, KAdpSqlBatch::COL_BV_BUFFER), "42");
    delete con;
    conns_.clear();
  }
}

TEST_F(AdpBatch, RowsAreDeliveredOneByOneThenTheEnd) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"objid", "name"}, {{cell::l(5), cell::t("alpha")}, {cell::l(7), cell::t("beta")}}});
  KAdpSqlBatch* b = batch(con);
  long id = 0;
  char name[16] = "";
  *b << "select objid, name from t where x = " << KAdpBindParam(3L) << KAdpBindCol(id)
     << KAdpBindCol(name, sizeof name) << KAdpSqlBatch::kEndStmt;
  long rows = 0;
  ASSERT_EQ(b->GetNextResult(&rows), 0);
  // The row count is known before the first row is fetched.
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(b->GetNextRow(), 1);
  EXPECT_EQ(id, 5);
  EXPECT_STREQ(name, "alpha");
  EXPECT_EQ(b->GetNextRow(), 1);
  EXPECT_EQ(id, 7);
  EXPECT_STREQ(name, "beta");
  // The answers are 1 for a row, -1 for the end and 0 for a failure, so a loop has to test for 1
  // and not just for non-zero.
  EXPECT_EQ(b->GetNextRow(), -1);
  EXPECT_EQ(b->GetRowCount(), 2);
  // The two columns are declared once for the result, and both rows come from a single move.
  EXPECT_EQ(ds_script::count("SetBindInfo 2"), 1);
  EXPECT_EQ(ds_script::count("MoveRowset 0 0"), 1);
  // The last statement carries its value after the marker; the server log's
  // hint reads the same text.
  EXPECT_STREQ(b->GetLastSqlStmt(), "select objid, name from t where x = :B0 /*3 */");
  EXPECT_STREQ(con->GetLastSql(), "select objid, name from t where x = :B0 /*3 */");
}

TEST_F(AdpBatch, EachStatementDeclaresItsOwnResultColumns) {
  // A text column first, then a long in the same position: the second
  // statement's rows are read by its own declarations.
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"name"}, {{cell::t("alpha")}}});
  ds_script::push_result({{"objid", "count"}, {{cell::l(42), cell::l(7)}}});
  KAdpSqlBatch* b = batch(con);
  char name[16] = "";
  *b << "select name from t" << KAdpBindCol(name, sizeof name);
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  ASSERT_EQ(b->GetNextRow(), 1);
  EXPECT_STREQ(name, "alpha");
  // Taking the batch again also drops the text destination; if it stayed, the long in the same
  // position would be read as text.
  b = batch(con);
  long id = 0, count = 0;
  *b << "select objid, count from t" << KAdpBindCol(id) << KAdpBindCol(count);
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  ASSERT_EQ(b->GetNextRow(), 1);
  EXPECT_EQ(id, 42);
  EXPECT_EQ(count, 7);
  long type = -1;
  b->GetResult().GetSqlDataType(0, type);
  EXPECT_EQ(type, 0);
}

TEST_F(AdpBatch, AnnotationsFollowEachMarkerNeverAnotherDigit) {
  KAdpConnId* con = connect("oracle");
  KAdpSqlBatch* b = batch(con);
  *b << "select c1 from t2 where a = 0 and x = ";
  // Twelve values reach :B10 and :B11. A search for :B1 alone would also hit those two and put the
  // wrong value after them.
  for (long i = 0; i < 12; ++i) *b << (i == 0 ? "" : ", ") << KAdpBindParam(100 + i);
  *b << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  std::string want = "select c1 from t2 where a = 0 and x = ";
  // The digits in c1, t2 and "a = 0" stay without a note, as they follow no marker sign.
  for (long i = 0; i < 12; ++i) want += (i == 0 ? "" : ", ") + (":B" + std::to_string(i)) + " /*" + std::to_string(100 + i) + " */";
  EXPECT_EQ(std::string(b->GetLastSqlStmt()), want);
  // A null text clears the last statement, and the getter then gives an empty text, not a null
  // pointer.
  EXPECT_EQ(b->SetLastSqlStmt(nullptr), 0);
  EXPECT_STREQ(b->GetLastSqlStmt(), "");
}

// A piece the streaming operators could not add (here a value of a type
// no dialect writes; the end of memory alike) leaves the statement
// part-built: no runner sends it, until the batch is reset.
TEST_F(AdpBatch, AFailedPieceKeepsThePartBuiltStatementFromTheServer) {
  for (const char* driver : {"oracle", "oledb"}) {
    SCOPED_TRACE(driver);
    KAdpConnId* con = connect(driver);
    KAdpSqlBatch* b = batch(con);
    cmn_alrt_clear(nullptr);
    const size_t sent = ds_script::calls().size();
    long v = 1;
    *b << "update t set n = " << KAdpBindParam::Typed(999, &v) << KAdpSqlBatch::kEndStmt;
    expect_held_until_reset(con, b, sent, ADP_BAD_VALUE_TYPE);
    conns_.clear();
  }
}

TEST_F(AdpBatch, AFailedConversionEndsTheRowsWithItsCode) {
  KAdpConnId* con = connect("oledb");
  ds_script::push_result({{"name"}, {{cell::t("far too long for it")}, {cell::t("ok")}}});
  KAdpSqlBatch* b = batch(con);
  // Room for seven characters and the end mark, far less than the first text needs.
  char name[8] = "";
  *b << "select name from t" << KAdpBindCol(name, sizeof name) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  // 0 reports the failed conversion, and the status holds its code.
  EXPECT_EQ(b->GetNextRow(), 0);
  EXPECT_EQ(b->GetStatus(), ADP_REC_NO_FIT);
  EXPECT_STREQ(name, "");  // nothing cut into the buffer
  // The second row would fit, but after a failure the rows are over; going on would hide the lost
  // one.
  EXPECT_EQ(b->GetNextRow(), -1);
}

TEST_F(AdpBatch, AFailedMoveRowsetEndsTheRowsToo) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{"objid"}, {{cell::l(1)}}});
  // Fails the first move of rows, so the query itself succeeds and the error appears at the first
  // GetNextRow.
  ds_script::fail({"MoveRowset", 1, 0x8B0014F, "lost", "moving rows"});
  KAdpSqlBatch* b = batch(con);
  long id = 0;
  *b << "select objid from t" << KAdpBindCol(id) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  EXPECT_EQ(b->GetNextRow(), 0);
  EXPECT_NE(b->GetStatus(), 0);
  EXPECT_EQ(b->GetNextRow(), -1);
}

TEST_F(AdpBatch, DeclaringAnEmptyColumnListFails) {
  KAdpConnId* con = connect("oracle");
  KAdpSqlBatch* b = batch(con);
  *b << "select 1" << KAdpSqlBatch::kEndStmt;
  // A statement without destinations runs without the column set-up.
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  EXPECT_EQ(ds_script::count("SetBindInfo"), 0);
  EXPECT_EQ(b->GetNextRow(), -1);
  // Called directly with no destinations, the same step reports a failure.
  EXPECT_NE(b->SetCurrentResultColumnTypes(), 0);
}

TEST_F(AdpBatch, DdlRunsEachRealStatementAndCountsTheLast) {
  KAdpConnId* con = connect("oracle");
  // Two results for three separators: the empty statement in the middle is skipped and must not
  // use one up.
  ds_script::push_result({{}, {}, 3});
  ds_script::push_result({{}, {}, 4});
  KAdpSqlBatch* b = batch(con);
  *b << "update a set x = 1" << KAdpSqlBatch::kEndStmt << KAdpSqlBatch::kEndStmt << "update b set y = 2"
     << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->ExecDdl(), 0);
  EXPECT_EQ(ds_script::count("ExecStatement"), 2);
  // The count is the 4 of the last statement, not the sum 7.
  EXPECT_EQ(b->GetRowCount(), 4);
  // One formatted statement; a failure is returned.
  ds_script::fail({"ExecStatement", 3, 0x8B0014F, "ORA-00942: table or view does not exist", "drop"});
  EXPECT_NE(b->ExecDdlFormat("drop table %s", "gone"), 0);
  EXPECT_EQ(ds_script::calls().back(), "ExecStatement drop table gone");
}

TEST_F(AdpBatch, EachDdlStatementIsAnnotatedWithItsOwnValues) {
  KAdpConnId* con = connect("oracle");
  KAdpSqlBatch* b = batch(con);
  *b << "update a set x = " << KAdpBindParam(1L) << KAdpSqlBatch::kEndStmt << "update b set y = "
     << KAdpBindParam(2L) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->ExecDdl(), 0);
  // Both statements use :B0, so a value taken from the wrong statement would show here as 1.
  EXPECT_STREQ(b->GetLastSqlStmt(), "update b set y = :B0 /*2 */");
}

TEST_F(AdpBatch, DdlInsideATransactionForQuill) {
  KAdpConnId* con = connect("quill");
  KAdpSqlBatch* b = batch(con);
  ASSERT_EQ(b->ExecDdlFormat("create table %s (a int)", "t"), 0);
  // For this driver a DDL statement gets a transaction around it, which is committed when it
  // succeeds.
  std::vector<std::string> want = {"BeginTransaction", "ExecStatement create table t (a int)", "EndTransaction 1 1"};
  // Connecting leaves calls in the record as well, so just the last three are compared.
  std::vector<std::string> got(ds_script::calls().end() - 3, ds_script::calls().end());
  EXPECT_EQ(got, want);
}

TEST_F(AdpBatch, AFailingDmlBatchRollsBackEvenAnOuterTransaction) {
  KAdpConnId* con = connect("oracle");
  // Opens a transaction outside the batch, to show what a failure does to it.
  ASSERT_EQ(adp_trn_begin(con), 0);
  // The second result belongs to the insert into b, so the first insert has already succeeded when
  // the batch fails.
  ds_script::fail({"FetchNextSet", 2, 0x8B0014E, "ORA-00001: unique constraint (SA.X) violated", "insert"});
  KAdpSqlBatch* b = batch(con);
  *b << "insert into a values (" << KAdpBindParam(1L) << ")" << KAdpSqlBatch::kEndStmt << "insert into b values ("
     << KAdpBindParam(2L) << ")" << KAdpSqlBatch::kEndStmt;
  EXPECT_NE(b->ExecuteDMLBatch(), 0);
  // The rollback ends the outer transaction too. A caller must not go on as if its own were still
  // open, nor commit it.
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(ds_script::count("EndTransaction 0"), 1);
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 0);
  // A good batch commits on its own outside a transaction.
  b = batch(con);
  *b << "delete from a" << KAdpSqlBatch::kEndStmt;
  EXPECT_EQ(b->ExecuteDMLBatch(), 0);
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 1);
  EXPECT_EQ(level(), 0);
}

TEST_F(AdpBatch, WholeResultsAndProcedures) {
  KAdpConnId* con = connect("oledb");
  ds_script::push_result({{"objid"}, {{cell::l(11)}, {cell::l(12)}}});
  // The first statement is read as a whole record, and the second is left for ExecProc to run.
  KAdpSqlBatch* b = batch(con);
  *b << "select objid from t" << KAdpSqlBatch::kEndStmt << "exec p" << KAdpSqlBatch::kEndStmt;
  KAdpUtlRecord rec;
  ASSERT_EQ(b->GetNextResult(rec), 0);
  EXPECT_EQ(rec.GetRows(), 2);
  // Sets the value the procedure returns as its first output, which must arrive in the caller's
  // record.
  ds_script::set_proc_outputs({{0, "out"}});
  KAdpUtlRecord params;
  ASSERT_EQ(b->ExecProc(params, "name_on_oracle", 2), 0);
  // SQL Server runs the statement text, Oracle the name.
  EXPECT_EQ(ds_script::calls().back(), "ExecProc exec p 2");
  EXPECT_STREQ(params.KUtlRecord::GetString(0, 0), "out");
}

TEST_F(AdpBatch, ResetKeepsTheLastStatementAndCount) {
  KAdpConnId* con = connect("oracle");
  ds_script::push_result({{}, {}, 9});
  KAdpSqlBatch* b = batch(con);
  ASSERT_EQ(b->ExecDdlFormat("update t set a = %d", 1), 0);
  b->Reset();
  // The count and the last text describe work already done, so they remain after a reset for
  // messages and logs; the statements themselves are gone.
  EXPECT_EQ(b->GetRowCount(), 9);
  EXPECT_STREQ(b->GetLastSqlStmt(), "update t set a = 1");
  EXPECT_EQ(b->GetStmtCount(), 0);
  EXPECT_EQ(b->CancelResult(), 1);
}

TEST_F(AdpBatch, AFailedStatementLogsItsAnnotatedTextAsTheHint) {
  KAdpConnId* con = connect("oracle");
  KAdpProcessError::OpenServerLogFile();
  // The log gets the statement text just when hints are switched on.
  KAdpProcessError::SetSqlHint(1);
  ds_script::fail({"FetchNextSet", 1, 0x8B0014E, "ORA-00001: unique constraint (SA.X) violated", "insert"});
  KAdpSqlBatch* b = batch(con);
  *b << "insert into t values (" << KAdpBindParam(7L) << ", " << KAdpBindParam("v") << ")" << KAdpSqlBatch::kEndStmt;
  EXPECT_NE(b->GetNextResult(nullptr), 0);
  // The log is closed before it is read, so that all of it is in the file.
  KAdpProcessError::CloseServerLogFile();
  EXPECT_NE(file_text("server.log").find("SQL Hint : \ninsert into t values (:B0 /*7 */, :B1 /*v */) \n"),
            std::string::npos)
      << file_text("server.log");
}

TEST_F(AdpBatch, ClockLiteralsOnSqlServer) {
  KAdpConnId* con = connect("oledb");
  binding(con, 0);
  clktime t{};
  ASSERT_EQ(adp_time_str_to_clk("2001-03-04 05:06:07", &t), 0);
  *batch(con) << KAdpBindParam(t);
  EXPECT_STREQ(con->GetSqlBatch(0)->GetCurrentStmt(), "'2001-03-04 05:06:07'");
  // The same batch and time again; the flag alone adds the N.
  con->GetHeader()->flags |= ADP_HEAD_UNICODE;
  *batch(con) << KAdpBindParam(t);
  EXPECT_STREQ(con->GetSqlBatch(0)->GetCurrentStmt(), "N'2001-03-04 05:06:07'");
}

TEST_F(AdpBatch, UpperCaseCopiesLiveUntilTheNextOne) {
  // The caller's pointer is changed to a new copy. The literal itself may not be written to, so a
  // conversion in place would fail here.
  char* text = const_cast<char*>("abc Def");
  ASSERT_EQ(adp_qry_str_conv(&text), 0);
  EXPECT_STREQ(text, "ABC DEF");
  // Much longer than the first text, so the space for copies has to grow.
  std::string big(3000, 'q');
  char* second = big.data();
  ASSERT_EQ(adp_qry_str_conv(&second), 0);
  EXPECT_EQ(std::string(second), std::string(3000, 'Q'));
  // A different address shows that the caller's string was not the one changed.
  EXPECT_NE(second, big.data());
}

TEST_F(AdpBatch, PrintsEveryStatement) {
  KAdpConnId* con = connect("oracle");
  // The second statement has no separator, yet it is printed like a finished one.
  KAdpSqlBatch* b = batch(con);
  *b << "select 1" << KAdpSqlBatch::kEndStmt << "select 2";
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  *f << b;
  // The same stream was just written, so it has to go back to the start before it is read.
  std::rewind(f);
  char buf[64] = "";
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "select 1\nselect 2\n");
}

TEST_F(AdpBatch, TextPointersAndBuffersKeepWholeLongTexts) {
  // Texts longer than a pointer come back whole through each kind of text
  // destination; the text pointer stays the record's until the next row.
  const std::string lengths[] = {"", "seven77", "eight888", "nine99999", std::string(300, 'x') + "end"};
  // The lengths 7, 8 and 9 lie around the size of a 64-bit pointer. The empty text is sent as a
  // null value.
  std::vector<std::vector<cell>> rows;
  for (const auto& s : lengths) rows.push_back({s.empty() ? cell::null() : cell::t(s)});
  KAdpConnId* con = connect("oracle");
  // One result for each of the two readings below, with the same rows.
  for (int pass = 0; pass < 2; ++pass) ds_script::push_result({{"name"}, rows});
  KAdpSqlBatch* b = batch(con);
  // Filled with an address on each row. The text is not the caller's to free and has to be used
  // before the next GetNextRow.
  char* text = nullptr;
  *b << "select name from t" << KAdpBindCol(&text, 0) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  for (const auto& s : lengths) {
    ASSERT_EQ(b->GetNextRow(), 1);
    // A null value may leave the pointer null, which counts as an empty text here.
    EXPECT_STREQ(text != nullptr ? text : "", s.c_str());
  }
  EXPECT_EQ(b->GetNextRow(), -1);
  b = batch(con);
  // Large enough for the longest text, 303 characters, since a text that does not fit ends the
  // rows with an error.
  char buffer[400] = "";
  *b << "select name from t" << KAdpBindCol(buffer, sizeof buffer) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  for (const auto& s : lengths) {
    ASSERT_EQ(b->GetNextRow(), 1);
    // The empty row comes first, and each later text is longer than the one before, so a cut text
    // would differ from the expected one.
    EXPECT_STREQ(buffer, s.c_str());
  }
}

}  // namespace
