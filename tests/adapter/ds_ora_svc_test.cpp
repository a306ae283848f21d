// The Oracle-dialect service on the shared MariaDB server, each test in a
// database of its own: connecting and the set-up objects, batches with bound values, blocks,
// transactions and savepoints, errors by number and text, procedures and
// dates, and a server that dies under a connection.
#include <gtest/gtest.h>

#include <cctype>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "adapter/adp_err.h"
#include "adapter/adp_sql_log.h"
#include "adapter/ds_ora_fixture.h"
#include "testdb/testdb_server.h"

namespace {

// The values expected in ds_error::number. kOracle covers errors as different as a bad month, a
// syntax error and an unknown column, so several tests look at the error texts as well.
constexpr long kDeadlock = 0x8B0014E;
constexpr long kNotUnique = 0x8B0014F;
constexpr long kLost = 0x8B0013B;
constexpr long kBadLogin = 0x8B00180;
constexpr long kNoServer = 0x8B00181;
constexpr long kOracle = 0x8B00149;

// The fixture's helpers work on svc_ unless a call passes another service. A test that opens a
// second connection therefore has to name it in each exec, run or query meant for it.
class OraService : public ds_ora_test {
 protected:
  // A fresh table t (objid, dev, name; unique index t_uk on name).
  void make_table() {
    exec("DROP TABLE IF EXISTS t");
    // The Oracle types and storage clauses are deliberate: each test that makes the table also
    // sends them through the service.
    exec("CREATE TABLE t (objid NUMBER(10) NOT NULL, dev NUMBER(10), name VARCHAR2(80), "
         "CONSTRAINT t_pk PRIMARY KEY (objid)) INITRANS 2 STORAGE (INITIAL 10K)");
    // Two rows with the same name fail with kNotUnique, so a test gives its rows different names
    // unless it wants that error. The index name returns in the expected ORA-00001 text.
    exec("CREATE UNIQUE INDEX t_uk ON t (name)");
  }
  // The condition goes into the SQL as it stands, and an empty one counts the whole table. The
  // count runs on svc_, so it also sees rows that connection has not committed yet.
  long count(const std::string& where = "") {
    auto r = query("SELECT COUNT(*) FROM t" + (where.empty() ? "" : " WHERE " + where));
    return std::stol(cell(*r, 0, 0));
  }
};

TEST_F(OraService, ConnectMakesTheDatabaseAndItsCompatibilityObjects) {
  auto r = query("SELECT DATABASE() FROM dual");
  EXPECT_EQ(cell(*r, 0, 0), db_.name());
  for (const char* view : {"user_indexes", "all_indexes", "orbisan_indexes", "user_ind_columns", "all_ind_columns",
                           "orbisan_ind_columns", "user_objects", "all_objects", "user_triggers", "user_tables",
                           "all_tables", "orbisan_tables", "user_tab_columns", "orbisan_tab_columns",
                           "user_sequences", "all_synonyms", "all_users"}) {
    // The condition is never true, so no row is expected; the loop only proves that each view
    // exists and can be queried.
    ds_error e = error_of([&] { query(std::string("SELECT * FROM ") + view + " WHERE 1 = 0"); });
    EXPECT_EQ(e.number, 0) << view << ": " << e.text2;
  }
  make_table();
  // The table was created as t but is looked up as T: the view gives names in upper case, as
  // Oracle's dictionary does.
  r = query("SELECT table_name, name FROM user_tables WHERE table_name = 'T'");
  ASSERT_EQ(r->GetRows(), 1);
  EXPECT_EQ(cell(*r, 0, 1), "t");  // the name as stored, for statements on a case-sensitive server
  r = query("SELECT index_name, uniqueness FROM user_indexes WHERE table_name = 'T' ORDER BY index_name");
  // One index is the primary key's, the other the unique one on name. The ordering puts T_UK
  // second, so the checks read row 1.
  ASSERT_EQ(r->GetRows(), 2);
  EXPECT_EQ(cell(*r, 1, 0), "T_UK");
  EXPECT_EQ(cell(*r, 1, 1), "UNIQUE");
  r = query("SELECT column_name FROM user_tab_columns WHERE table_name = 'T' ORDER BY column_id");
  ASSERT_EQ(r->GetRows(), 3);
  EXPECT_EQ(cell(*r, 2, 0), "NAME");
  // A date arrives as text in the month-first form with its time. empty_clob() must read as an
  // empty text, which differs from NULL, shown by cell as "<null>".
  r = query("SELECT to_date('02/03/2026 04:05:06', 'MM/DD/YYYY HH24:MI:SS'), empty_clob() FROM dual");
  EXPECT_EQ(cell(*r, 0, 0), "02/03/2026 04:05:06");
  EXPECT_EQ(cell(*r, 0, 1), "");
  // Month 13 and day 45 are both out of range; the expected text is the one about the month.
  ds_error bad = error_of([&] { query("SELECT to_date('13/45/2026', 'MM/DD/YYYY') FROM dual"); });
  EXPECT_EQ(bad.number, kOracle);
  EXPECT_EQ(bad.text1, "ORA-01843: not a valid month");
  ds_error raised = error_of([&] { exec("BEGIN raise_application_error(-20001, 'no such contact'); END;"); });
  EXPECT_EQ(raised.number, kOracle);
  EXPECT_EQ(raised.text1, "ORA-20001: no such contact");
}

TEST_F(OraService, TheSetUpScriptRunsAgainWithoutHarm) {
  // The script is found from ORBISAN_SOURCE_DIR, or from the working directory when the variable
  // is not set.
  std::ifstream in(std::string(getenv("ORBISAN_SOURCE_DIR") ? getenv("ORBISAN_SOURCE_DIR") : ".") +
                   "/platform/dataservice/ora/ora_setup.sql");
  ASSERT_TRUE(in.good());
  std::stringstream all;
  all << in.rdbuf();
  std::string script = all.str(), stmt, line;
  std::istringstream lines(script);
  int ran = 0;
  while (std::getline(lines, line)) {
    // A line holding only "/" ends a statement, so semicolons inside a block do not split it. Text
    // after the last "/" would never run.
    if (line != "/") {
      // rfind with position 0 is a starts-with test: only lines that begin with "--" are left out,
      // while an indented comment stays in the statement.
      if (line.rfind("--", 0) != 0) stmt += line + "\n";
      continue;
    }
    ds_error e = error_of([&] { exec(stmt); });
    EXPECT_EQ(e.number, 0) << stmt << e.text2;
    stmt.clear();
    ++ran;
  }
  // Without this check a script with no "/" lines would run nothing and the test would still pass.
  EXPECT_GT(ran, 10);
  // The conversion function has to work after the second run as well, not merely be created
  // without an error.
  auto r = query("SELECT to_date('12/31/1999 23:59:58', 'MM/DD/YYYY HH24:MI:SS') FROM dual");
  EXPECT_EQ(cell(*r, 0, 0), "12/31/1999 23:59:58");
}

TEST_F(OraService, BoundValuesRoundTripWithEmptyTextsAsNull) {
  make_table();
  exec("ALTER TABLE t ADD (born DATE, photo BLOB, note VARCHAR2(20) DEFAULT EMPTY_CLOB())");
  // The explicit length is needed because the first byte is zero; built from the pointer alone,
  // the string would be empty. The last byte is a quote, which would end a literal if it were not
  // handled.
  const std::string bytes("\x00\x01\xAB\xFF'", 5);
  // The name holds a quote and a semicolon followed by a statement, and must be stored as plain
  // text. The empty :B5 is given explicitly, so the column's default does not apply and NULL is
  // expected.
  EXPECT_EQ(run({"INSERT INTO t (objid, dev, name, born, photo, note) VALUES (:B0, :B1, :B2, "
                 " TO_DATE( :B3, 'MM/DD/YYYY HH24:MI:SS') , :B4, :B5)",
                 {{":B0", "1", 0}, {":B1", "7", 0}, {":B2", "O'Brien; DROP TABLE t"}, {":B3", "12/09/2026 08:30:00", 9},
                  {"b:B4", bytes, 16}, {":B5", ""}}}),
            1);
  // Here the empty texts are literals in the statement instead of bound values; they must become
  // NULL too.
  EXPECT_EQ(run({"INSERT INTO t (objid, dev, name, note) VALUES (:B0, 1, '', '')", {{":B0", "2", 0}}}), 1);
  auto r = query("SELECT objid, dev, name, born, photo, note FROM t ORDER BY objid");
  ASSERT_EQ(r->GetRows(), 2);
  EXPECT_EQ(r->GetColCellType(0), KCLASSIC::UTL_CELL_LONG);
  EXPECT_EQ(cell(*r, 0, 0), "1");
  EXPECT_EQ(cell(*r, 0, 1), "7");
  EXPECT_EQ(cell(*r, 0, 2), "O'Brien; DROP TABLE t");
  EXPECT_EQ(cell(*r, 0, 3), "12/09/2026 08:30:00");
  // A BLOB comes back as hexadecimal text, two digits a byte: 00 01 AB FF and 27 for the quote.
  EXPECT_EQ(cell(*r, 0, 4), "0001ABFF27");
  // Row 1 has its NULL note from a bound empty text, row 2 from a literal. Only row 2 has an empty
  // name, so the next count is 1.
  EXPECT_EQ(count("note IS NULL"), 2);
  EXPECT_EQ(count("name IS NULL"), 1);
}

TEST_F(OraService, TextIsUtf8UnderTheFlagElseLatin1) {
  make_table();
  // Opened without the UTF-8 flag, while svc_ has it. The letter é is the single byte E9 in
  // Latin-1 and the bytes C3 A9 in UTF-8.
  KCLASSIC::tagPpmDataSvc* latin = open_connected(false);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(run({"INSERT INTO t (objid, name) VALUES (1, :B0)", {{":B0", "\xE9t\xE9 1"}}}, latin), 1);
  EXPECT_EQ(run({"INSERT INTO t (objid, name) VALUES (2, :B0)", {{":B0", "\xC3\xA9t\xC3\xA9 2"}}}), 1);
  auto utf8 = query("SELECT name FROM t ORDER BY objid");
  // Each connection reads the row the other one wrote, so a conversion missing in either direction
  // shows up. The digits at the end keep the two names different for the unique index.
  EXPECT_EQ(cell(*utf8, 0, 0), "\xC3\xA9t\xC3\xA9 1");
  EXPECT_EQ(cell(*utf8, 1, 0), "\xC3\xA9t\xC3\xA9 2");
  auto l1 = query("SELECT name FROM t ORDER BY objid", latin);
  EXPECT_EQ(cell(*l1, 1, 0), "\xE9t\xE9 2");
}

TEST_F(OraService, RoundTripsAndTransactionsAreTracedIntoTheSqlLog) {
  make_table();
  FILE* log = std::fopen("sql.log", "w");
  ASSERT_NE(log, nullptr);
  adp_sql_log_sql(log);
  svc_->BeginTransaction();
  run({"INSERT INTO t (objid, name) VALUES (:B0, :B1)", {{":B0", "1", 0}, {":B1", "x"}}});
  svc_->EndTransaction(1, 0);
  // The log is detached before the file is closed, so that nothing can be written to a closed
  // FILE.
  adp_sql_log_sql(nullptr);
  std::fclose(log);
  // The log keeps the placeholders in the statement and gives each bound value a line of its own,
  // inside the round trip. The transaction marks stand outside it.
  EXPECT_EQ(file_text("sql.log"),
            "--*** Begin Transaction ***\n"
            "----------BEGIN ROUND TRIP----------\nINSERT INTO t (objid, name) VALUES (:B0, :B1)\n\n"
            "----Bind Variables: :B0 = 1\n"
            "----Bind Variables: :B1 = x\n"
            "----INSERT INTO t (objid, name) VALUES (:B0, :B1)\n----------END ROUND TRIP----------\n\n"
            "--*** Commit Transaction ***\n");
}

TEST_F(OraService, ManyRowsComeBackInOneMove) {
  make_table();
  // One transaction around the loop spares the server 700 separate commits.
  svc_->BeginTransaction();
  for (int i = 1; i <= 700; ++i) {
    ASSERT_EQ(run({"INSERT INTO t (objid, dev, name) VALUES (:B0, :B1, :B2)",
                   {{":B0", std::to_string(i), 0}, {":B1", "1", 0}, {":B2", "n" + std::to_string(i)}}}),
              1);
  }
  svc_->EndTransaction(1, 0);
  start_batch({{"SELECT objid, name FROM t WHERE objid > :B0 ORDER BY objid", {{":B0", "100", 0}}}});
  // fetch returns the number of rows: objid 101 to 700 makes 600. Row 0 is therefore n101 and row
  // 599 has objid 700.
  EXPECT_EQ(fetch(), 600);
  KAdpUtlRecord rec;
  // The columns are declared before SetBindInfo receives the record; MoveRowset then has to fill
  // all 600 rows in a single call.
  rec.SetColType(0, 0, "objid", 0);
  rec.SetColType(1, 0, "name", 6);
  svc_->SetBindInfo(rec);
  svc_->MoveRowset(rec, 0, 0);
  ASSERT_EQ(rec.GetRows(), 600);
  EXPECT_EQ(rec.GetLongVal(599, 0), 700);
  EXPECT_EQ(cell(rec, 0, 1), "n101");
  EXPECT_EQ(fetch(), -1);  // no further statement
}

// Numbers reach long cells whole, the edges of 32 bits included; an
// undeclared integer column wider than 32 bits comes as text; a declared long
// column refuses a value beyond 32 bits or with a fraction (never its whole
// part).
TEST_F(OraService, NumbersFillLongCellsWithinThirtyTwoBits) {
  auto undeclared = query(
      "SELECT 7 AS a, -2147483647 AS b, 2147483648 AS c, -2147483648 AS d, 12.5 AS e, -2147483649 AS f FROM dual");
  // The cell type follows from the value's range. -2147483648 is the smallest 32-bit number and
  // still a long, while 2147483648 and -2147483649 lie one step outside and stay text, as does the
  // fraction 12.5.
  const struct {
    long col;
    long cell_type;
    std::string text;
  } columns[] = {{0, KCLASSIC::UTL_CELL_LONG, "7"},
                 {1, KCLASSIC::UTL_CELL_LONG, "-2147483647"},
                 {2, KCLASSIC::UTL_CELL_STRING, "2147483648"},
                 {3, KCLASSIC::UTL_CELL_LONG, "-2147483648"},
                 {4, KCLASSIC::UTL_CELL_STRING, "12.5"},
                 {5, KCLASSIC::UTL_CELL_STRING, "-2147483649"}};
  for (const auto& c : columns) {
    EXPECT_EQ(undeclared->GetColCellType(c.col), c.cell_type) << c.text;
    if (c.cell_type == KCLASSIC::UTL_CELL_LONG) EXPECT_EQ(std::to_string(undeclared->GetLongVal(0, c.col)), c.text);
    else EXPECT_EQ(cell(*undeclared, 0, c.col), c.text);
  }
  // Since -1 marks a refusal, it cannot be used as an ordinary expected value. 12.00 passes
  // because its fraction is zero, and the text '0012' is read as 12. -2147483648.5 is refused
  // although its whole part fits.
  const struct {
    const char* value;
    long expected;  // -1: refused
  } values[] = {{"42", 42},         {"-2147483647", -2147483647L}, {"'0012'", 12},
                {"12.75", -1},       {"12.00", 12},               {"-0.75", -1},
                {"2147483647", 2147483647L},  {"-2147483648", -2147483648L},
                {"2147483648", -1},  {"-2147483649", -1},          {"'abc'", -1},
                {"-2147483648.5", -1}};
  for (const auto& v : values) {
    // Each value gets its own batch and a new record, so a refusal leaves nothing behind for the
    // next round.
    start_batch({{std::string("SELECT ") + v.value + " AS v FROM dual", {}}});
    ASSERT_EQ(fetch(), 1) << v.value;
    KAdpUtlRecord rec;
    rec.SetColType(0, 0, "v", 0);
    svc_->SetBindInfo(rec);
    // The refusal is expected from MoveRowset, where the value meets the declared column; the
    // fetch before it still succeeds with one row.
    ds_error e = error_of([&] { svc_->MoveRowset(rec, 0, 0); });
    if (v.expected == -1) {
      EXPECT_NE(e.number, 0) << v.value;
      continue;
    }
    EXPECT_EQ(e.number, 0) << v.value << " " << e.text1;
    ASSERT_EQ(rec.GetRows(), 1) << v.value;
    EXPECT_EQ(rec.GetLongVal(0, 0), v.expected) << v.value;
  }
}

TEST_F(OraService, BatchesRunOneStatementPerFetchAndFailThere) {
  make_table();
  // start_batch only hands the statements over; each fetch runs the next one. The first gives 1
  // row, the second skips the empty text and fails on the nonsense, and the third still runs the
  // UPDATE.
  start_batch({{"INSERT INTO t (objid, name) VALUES (:B0, 'a')", {{":B0", "1", 0}}},
               {"", {}},
               {"SELEC nonsense", {}},
               {"UPDATE t SET dev = :B0", {{":B0", "3", 0}}}});
  EXPECT_EQ(fetch(), 1);
  ds_error e = error_of([&] { fetch(); });  // the empty statement is passed over
  EXPECT_EQ(e.number, kOracle);
  // 1064 is MariaDB's number for a syntax error, so text2 must carry the server's own message
  // beside the general number.
  EXPECT_NE(e.text2.find("1064"), std::string::npos) << e.text2;
  EXPECT_EQ(fetch(), 1);
  EXPECT_EQ(count("dev = 3"), 1);
}

TEST_F(OraService, AStaleStampUpdatesNoRow) {
  make_table();
  exec("INSERT INTO t (objid, dev, name) VALUES (1, 5, 'a')");
  // dev serves as a version stamp: the row changes only if it still has the stamp the writer read.
  // With 5 stored, stamp 4 matches no row and is no error; stamp 5 matches and makes it 6.
  const char* sql = "UPDATE t SET dev = dev + 1 WHERE objid = :B0 AND dev = :B1";
  EXPECT_EQ(run({sql, {{":B0", "1", 0}, {":B1", "4", 0}}}), 0);
  EXPECT_EQ(run({sql, {{":B0", "1", 0}, {":B1", "5", 0}}}), 1);
  EXPECT_EQ(count("dev = 6"), 1);
}

TEST_F(OraService, TwoStatementsRunAsOneBlockWithTheirBinds) {
  make_table();
  // :B0 stands in both statements but is bound once, so the service has to supply its value at
  // both places.
  EXPECT_NO_THROW(run({"INSERT INTO t (objid, name) VALUES (:B0, :B1); UPDATE t SET dev = :B2 WHERE objid = :B0",
                       {{":B0", "4", 0}, {":B1", "four"}, {":B2", "9", 0}}}));
  EXPECT_EQ(count("objid = 4 AND dev = 9 AND name = 'four'"), 1);
}

TEST_F(OraService, AFailedBlockLeavesNothingBehind) {
  make_table();
  exec("INSERT INTO t (objid, name) VALUES (1, 'taken')");
  // The first insert is valid and the second breaks the unique index, so row 2 must vanish along
  // with the failure.
  const ds_stmt block{"INSERT INTO t (objid, name) VALUES (2, 'new'); INSERT INTO t (objid, name) VALUES (3, :B0)",
                      {{":B0", "taken"}}};
  // Outside a transaction: its own transaction.
  EXPECT_EQ(error_of([&] { run(block); }).number, kNotUnique);
  EXPECT_EQ(count(), 1);
  // Inside one: back to the block's savepoint, the work before it stays.
  svc_->BeginTransaction();
  exec("INSERT INTO t (objid, name) VALUES (5, 'before')");
  EXPECT_EQ(error_of([&] { run(block); }).number, kNotUnique);
  // The commit after the failed block must keep row 5, which gives 2 rows in all: 1 and 5.
  svc_->EndTransaction(1, 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(count("objid = 2"), 0);
}

TEST_F(OraService, TransactionsCommitOrRollBackAndSavepointsWork) {
  make_table();
  svc_->BeginTransaction();
  exec("INSERT INTO t (objid, name) VALUES (1, 'a')");
  // The first argument decides the outcome: 0 rolls back and 1 commits.
  svc_->EndTransaction(0, 0);
  EXPECT_EQ(count(), 0);
  svc_->BeginTransaction();
  exec("INSERT INTO t (objid, name) VALUES (1, 'a')");
  exec("SAVEPOINT s1");
  exec("INSERT INTO t (objid, name) VALUES (2, 'b')");
  // Only row 2, inserted after s1, is undone; the transaction stays open and the commit below
  // keeps row 1.
  exec("ROLLBACK TO SAVEPOINT s1");
  svc_->EndTransaction(1, 0);
  EXPECT_EQ(count(), 1);
  // A savepoint outside a transaction opens one, which a ROLLBACK ends.
  exec("SAVEPOINT s2");
  exec("INSERT INTO t (objid, name) VALUES (3, 'c')");
  exec("ROLLBACK");
  EXPECT_EQ(count(), 1);
  // DDL commits on the server; what follows it stays in a transaction.
  svc_->BeginTransaction();
  exec("INSERT INTO t (objid, name) VALUES (7, 'g')");
  exec("CREATE TABLE IF NOT EXISTS t_side (a NUMBER(10))");
  exec("INSERT INTO t (objid, name) VALUES (8, 'h')");
  // The rollback reaches only row 8. Row 7 was already committed when the server ran CREATE TABLE.
  svc_->EndTransaction(0, 0);
  EXPECT_EQ(count("objid = 7"), 1);  // committed by the DDL
  EXPECT_EQ(count("objid = 8"), 0);
  // Oracle's DELETE without FROM. Removing row 7 leaves rows 1 and 4 for the final count.
  exec("DELETE t WHERE objid = 7");
  // Outside a transaction each statement commits at once.
  exec("INSERT INTO t (objid, name) VALUES (4, 'd')");
  // A second connection sees committed rows only, so its count of 2 proves that row 4 was
  // committed without a transaction call.
  KCLASSIC::tagPpmDataSvc* other = open_connected();
  ASSERT_NE(other, nullptr);
  auto r = query("SELECT COUNT(*) FROM t", other);
  EXPECT_EQ(cell(*r, 0, 0), "2");
}

TEST_F(OraService, ADuplicateKeyReadsAsOracleAndMapsToNotUnique) {
  make_table();
  exec("INSERT INTO t (objid, name) VALUES (1, 'a')");
  ds_error e = error_of([&] { run({"INSERT INTO t (objid, name) VALUES (:B0, :B1)", {{":B0", "2", 0}, {":B1", "a"}}}); });
  EXPECT_EQ(e.number, kNotUnique);
  // The index's owner is the database.
  std::string owner = database_;
  // The cast comes first because toupper is undefined for negative char values.
  for (char& c : owner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(e.text1, "ORA-00001: unique constraint (" + owner + ".T_UK) violated");
  EXPECT_EQ(e.text2, e.text1);
  // Through the adapter's connection: the alert of a violated key.
  KAdpConnId* con = connect("oracle", false);
  // The library name and the socket have to be in the configuration before LoadDataService and
  // Connect use them.
  con->GetConfig().SetPOrbDllName(4, ds_ora_dll().c_str());
  point_at(con->GetConfig(), socket_);
  ASSERT_EQ(con->LoadDataService(), 0);
  ASSERT_EQ(con->Connect("root", "", nullptr), 0);
  long rows = 0;
  // The adapter's connection returns a code of its own where the service throws. The count below
  // shows that neither failed insert left a row.
  EXPECT_EQ(con->ExecDmlStmt(nullptr, "INSERT INTO t (objid, name) VALUES (3, 'a')", &rows), 0x70002C);
  EXPECT_EQ(count(), 1);
}

TEST_F(OraService, TwoConnectionsInADeadlockOneIsChosen) {
  make_table();
  exec("INSERT INTO t (objid, dev, name) VALUES (1, 0, 'a')");
  exec("INSERT INTO t (objid, dev, name) VALUES (2, 0, 'b')");
  KCLASSIC::tagPpmDataSvc* other = open_connected();
  ASSERT_NE(other, nullptr);
  svc_->BeginTransaction();
  other->BeginTransaction();
  // Each connection locks one row first: svc_ takes row 1 and the other takes row 2. Each then
  // asks for the row the other holds.
  exec("UPDATE t SET dev = 1 WHERE objid = 1");
  exec("UPDATE t SET dev = 2 WHERE objid = 2", other);
  ds_error first;
  // This update blocks until the deadlock is resolved, so it needs its own thread; on the main
  // thread the statement that closes the circle would never be sent.
  std::thread waiting([&] { first = error_of([&] { exec("UPDATE t SET dev = 1 WHERE objid = 2"); }); });
  // Gives the thread time to reach its lock wait before the other connection asks for row 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ds_error second = error_of([&] { exec("UPDATE t SET dev = 2 WHERE objid = 1", other); });
  // first is written by the thread, so it may be read only after the join.
  waiting.join();
  // Which side is chosen is up to the server, so the test asks only that exactly one got the
  // deadlock number.
  EXPECT_TRUE((first.number == kDeadlock) != (second.number == kDeadlock))
      << first.number << " " << second.number << " " << first.text2 << second.text2;
  // The sum equals kDeadlock only when the other number is 0, so the surviving update must have
  // gone through.
  EXPECT_EQ(first.number + second.number, kDeadlock);
  // With both sides rolled back, both rows must show dev 0 again, whichever was chosen.
  svc_->EndTransaction(0, 0);
  other->EndTransaction(0, 0);
  EXPECT_EQ(count("dev = 0"), 2);
}

TEST_F(OraService, ProceduresAnswerWithTheirOutValues) {
  exec("CREATE OR REPLACE PROCEDURE twice(a IN NUMBER, b OUT NUMBER, c OUT VARCHAR2) AS BEGIN b := a * 2; "
       "c := 'done'; END;");
  // The OUT values count as one row, which MoveRowset then fetches. The IN argument is left out,
  // so column 0 is b, 21 * 2 = 42, and column 1 is c.
  EXPECT_EQ(run({"begin twice(:B0, :B1, :B2); end;", {{":B0", "21", 0}, {":B1", "", 0}, {":B2", ""}}}), 1);
  KAdpUtlRecord rec;
  svc_->MoveRowset(rec, 0, 0);
  ASSERT_EQ(rec.GetRows(), 1);
  EXPECT_EQ(cell(rec, 0, 0), "42");
  EXPECT_EQ(cell(rec, 0, 1), "done");
  // ExecProc: row 0 holds the arguments, the OUT values come back into it.
  KAdpUtlRecord params;
  params.SetColType(0, 0, "a", 6);
  params.SetColType(1, 0, "b", 6);
  params.SetColType(2, 0, "c", 6);
  params.SetString(0, 0, "5");
  // Here the record keeps one column for each argument, so b is column 1 (5 * 2 = 10) and c is
  // column 2.
  EXPECT_NO_THROW(svc_->ExecProc(params, KCLASSIC::KZString("twice"), 0));
  EXPECT_EQ(cell(params, 0, 1), "10");
  EXPECT_EQ(cell(params, 0, 2), "done");
  // SELECT dev INTO dev reads the column, and no row raises ORA-01403.
  make_table();
  exec("INSERT INTO t (objid, dev, name) VALUES (1, 33, 'a')");
  // The local variable has the column's name and starts as NULL, so only a real read of the column
  // can give 33.
  exec("CREATE OR REPLACE PROCEDURE getdev(id IN NUMBER, res OUT NUMBER) AS dev NUMBER; BEGIN "
       "SELECT dev INTO dev FROM t WHERE objid = id; res := dev; END;");
  EXPECT_EQ(run({"begin getdev(:B0, :B1); end;", {{":B0", "1", 0}, {":B1", "", 0}}}), 1);
  // rec still holds the row of the earlier call, so it is emptied before it is used again.
  rec.RemoveAll();
  svc_->MoveRowset(rec, 0, 0);
  EXPECT_EQ(cell(rec, 0, 0), "33");
  ds_error none = error_of([&] { run({"begin getdev(:B0, :B1); end;", {{":B0", "9", 0}, {":B1", "", 0}}}); });
  EXPECT_EQ(none.text1, "ORA-01403: no data found");
}

TEST_F(OraService, DatesComeFromSysdateInTheOracleForm) {
  double now = svc_->GetServerTime();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The server time is a count of days in which 1970-01-01 is day 25569, with the time of day as
  // the fraction; noon local time on 1970-01-02 would be 25570.5. Two minutes of difference are
  // allowed.
  double mine = 25569.0 + static_cast<double>(t + local.tm_gmtoff) / 86400.0;
  EXPECT_NEAR(now, mine, 120.0 / 86400.0);
  auto r = query("SELECT TIMESTAMPDIFF(SECOND, sysdate - 1.5, sysdate), TIMESTAMPDIFF(SECOND, sysdate, sysdate+2) "
                 "FROM dual");
  // Numbers added to sysdate are days: 1.5 * 86400 = 129600 seconds and 2 * 86400 = 172800.
  EXPECT_EQ(cell(*r, 0, 0), "129600");
  EXPECT_EQ(cell(*r, 0, 1), "172800");
  // The relative-date forms of the power queries: tomorrow at noon, and an
  // hour ago cut to the minute.
  r = query("SELECT ((sysdate+1.000000)-((sysdate+ 1.000000)-(to_date(to_char((sysdate + 1.000000),'DD/MM/YYYY'),"
            "'DD/MM/YYYY')))+ 0.500000), DATE_FORMAT(CURDATE() + INTERVAL 1 DAY, '%m/%d/%Y 12:00:00'), "
            "TIMESTAMPDIFF(MINUTE, TO_DATE(TO_CHAR((sysdate - (0.041667)), 'DD/MON/YYYYHH24:MI'), "
            "'DD/MON/YYYYHH24:MI'), sysdate) FROM dual");
  // The long expression takes tomorrow's time of day away from tomorrow's date and adds half a
  // day, which gives noon. The second column builds the same moment with MariaDB's own functions.
  EXPECT_EQ(cell(*r, 0, 0), cell(*r, 0, 1));
  // 0.041667 of a day is one hour. At 10:30:20 the earlier time 09:30:20 is cut to 09:30:00, which
  // is 60 whole minutes ago.
  EXPECT_EQ(cell(*r, 0, 2), "60");
}

TEST_F(OraService, RewrittenStatementsRunOnTheServer) {
  make_table();
  // The order matters: the column sql is added before the insert that fills it, t2 is dropped
  // before t takes its name, and the DELETE then has to address t2.
  const char* ok[] = {
      "CREATE PUBLIC SYNONYM t FOR sa.t",
      "ALTER SESSION SET NLS_DATE_FORMAT = 'MM/DD/YYYY'",
      "ALTER TABLE t ADD (sql VARCHAR2(200), memo VARCHAR2(10) DEFAULT EMPTY_CLOB())",
      "INSERT INTO t (objid, name, sql) VALUES (1, 'a', 'select 1')",
      "DROP TABLE IF EXISTS t2",
      "RENAME t TO t2",
      "DELETE t2 WHERE objid = 1",
  };
  for (const char* s : ok) {
    ds_error e = error_of([&] { exec(s); });
    EXPECT_EQ(e.number, 0) << s << ": " << e.text2;
  }
  auto r = query("SELECT COUNT(*) FROM t2");
  EXPECT_EQ(cell(*r, 0, 0), "0");
  // Nullability changes keep each column's type and default.
  exec("ALTER TABLE t2 ADD (code VARCHAR2(12) DEFAULT 'x' NOT NULL)");
  // Oracle lets MODIFY name only the nullability, while MariaDB wants the full column definition.
  // The rest has to be filled in from the existing column, or the checks below would find a
  // changed type, length or default.
  exec("ALTER TABLE t2 MODIFY (code NULL, dev NOT NULL)");
  r = query("SELECT column_name, data_type, data_length, nullable FROM user_tab_columns "
            "WHERE table_name = 'T2' AND column_name IN ('CODE', 'DEV') ORDER BY column_name");
  ASSERT_EQ(r->GetRows(), 2);
  EXPECT_EQ(cell(*r, 0, 1), "VARCHAR2");
  EXPECT_EQ(cell(*r, 0, 2), "12");
  EXPECT_EQ(cell(*r, 0, 3), "Y");
  EXPECT_EQ(cell(*r, 1, 3), "N");
  // code is left out so that its default has to supply the x; dev must be given because it is now
  // NOT NULL.
  exec("INSERT INTO t2 (objid, dev) VALUES (9, 1)");
  r = query("SELECT code FROM t2 WHERE objid = 9");
  EXPECT_EQ(cell(*r, 0, 0), "x");
  // An unknown column has no definition to fill in, and must end in an error instead of being
  // passed over.
  EXPECT_EQ(error_of([&] { exec("ALTER TABLE t2 MODIFY (nosuch NULL)"); }).number, kOracle);
  // Outer-join marks become a LEFT JOIN.
  exec("DROP TABLE IF EXISTS t3");
  exec("CREATE TABLE t3 (objid NUMBER(10), t2_id NUMBER(10))");
  exec("INSERT INTO t3 (objid, t2_id) VALUES (1, 9)");
  exec("INSERT INTO t3 (objid, t2_id) VALUES (2, 77)");
  // Row 2 of t3 points at 77, which t2 does not have. An inner join would drop it; the outer join
  // keeps it with a NULL code.
  r = query("SELECT t3.objid, t2.code FROM t3, t2 WHERE t3.t2_id = t2.objid (+) ORDER BY t3.objid");
  ASSERT_EQ(r->GetRows(), 2);
  EXPECT_EQ(cell(*r, 0, 1), "x");
  EXPECT_EQ(cell(*r, 1, 1), "<null>");
  // A statement no rule fits comes back with the server's error.
  ds_error e = error_of([&] { query("SELECT t3.objid FROM t3, t2 WHERE t3.objid = 1 OR t3.t2_id = t2.objid (+)"); });
  EXPECT_EQ(e.number, kOracle);
}

TEST_F(OraService, TriggersReadBackWholeAndRunAgainAsTheyStand) {
  make_table();
  exec("DROP TABLE IF EXISTS t_log");
  exec("CREATE TABLE t_log (note VARCHAR2(4000))");
  // A body longer than 8,000 characters, holding "%" and a %ROWTYPE variable.
  const std::string filler(8200, 'x');
  const std::string body = "DECLARE\n  r t%ROWTYPE;\n  pad CLOB;\nBEGIN\n  r.name := :NEW.name;\n"
                           "  IF r.name LIKE '%pct%' THEN\n    INSERT INTO t_log (note) VALUES ('100%');\n  END IF;\n"
                           "  pad := '" + filler + "';\nEND";
  // Only the first 200 characters go into the failure message, because the trigger text is over
  // 8,000 long.
  auto must = [&](const std::string& sql) {
    ds_error e = error_of([&] { exec(sql); });
    EXPECT_EQ(e.number, 0) << sql.substr(0, 200) << ": " << e.text1 << e.text2;
  };
  must("CREATE OR REPLACE TRIGGER t_note\nBEFORE INSERT ON t\nFOR EACH ROW\n" + body);
  auto r = query("SELECT trigger_name, description, trigger_body FROM user_triggers WHERE table_name = upper('T')");
  ASSERT_EQ(r->GetRows(), 1);
  EXPECT_EQ(cell(*r, 0, 0), "T_NOTE");
  const std::string description = cell(*r, 0, 1);
  // The description is the text between the word TRIGGER and the body, with its line breaks and
  // the name as it was written.
  EXPECT_EQ(description, "t_note\nBEFORE INSERT ON t\nFOR EACH ROW\n");
  EXPECT_EQ(cell(*r, 0, 2), body);
  // The statement the adapter makes of a row re-creates the trigger.
  must("DROP TRIGGER t_note");
  // The trigger was dropped first, so what runs below can only be the one built from the texts
  // read back.
  must("create or replace trigger " + description + "\n" + cell(*r, 0, 2));
  // The name matches '%pct%', so the re-created trigger must write its note once. The percent
  // signs in both literals have to survive the round trip.
  must("INSERT INTO t (objid, name) VALUES (1, 'a pct b')");
  auto logged = query("SELECT note FROM t_log");
  ASSERT_EQ(logged->GetRows(), 1);
  EXPECT_EQ(cell(*logged, 0, 0), "100%");
  EXPECT_EQ(query("SELECT description FROM user_triggers WHERE table_name = 'T'")->GetRows(), 1);
}

TEST_F(OraService, LoginFailuresHaveTheirNumbers) {
  KCLASSIC::tagPpmDataSvc* s = open(socket_);
  ASSERT_NE(s, nullptr);
  // The service is opened but not yet connected, so the failed login is its first attempt; the
  // same object is used again at the end of the test.
  EXPECT_EQ(error_of([&] { s->Connect("nobody", "wrong", nullptr); }).number, kBadLogin);
  // Opening succeeds even for a socket that does not exist; the failure belongs to Connect.
  KCLASSIC::tagPpmDataSvc* none = open("/nonexistent/orb.sock");
  ASSERT_NE(none, nullptr);
  ds_error e = error_of([&] { none->Connect("root", "", nullptr); });
  EXPECT_EQ(e.number, kNoServer);
  // A statement on a service that never connected reports a lost connection.
  EXPECT_EQ(error_of([&] { none->ExecStatement(nullptr, "SELECT 1 FROM dual", nullptr); }).number, kLost);
  // The service that failed can still connect.
  EXPECT_EQ(error_of([&] { s->Connect("root", "", nullptr); }).number, 0);
}

// Without a database name the service works in sa, and makes it when it is
// missing; a name is a quoted identifier. On a server of the test's own: sa
// on the shared server would be every program's.
TEST_F(OraService, WithoutADatabaseNameTheServiceUsesSa) {
  testdb::private_server own;
  ASSERT_TRUE(own.start()) << own.problem();
  // The second name contains a backtick, the character that quotes identifiers, so it must be
  // escaped to remain one name. database_ is set before open so that the new service uses it.
  for (const char* name : {"", "odd`name"}) {
    database_ = name;
    KCLASSIC::tagPpmDataSvc* s = open(own.socket());
    ASSERT_NE(s, nullptr);
    ds_error e = error_of([&] { s->Connect("root", "", nullptr); });
    ASSERT_EQ(e.number, 0) << e.text1 << " " << e.text2;
    auto r = query("SELECT DATABASE() FROM dual", s);
    EXPECT_EQ(cell(*r, 0, 0), *name ? name : "sa");
    // A newly made database must list no tables, so the set-up objects may not appear as the
    // user's own.
    r = query("SELECT COUNT(*) FROM user_tables", s);
    EXPECT_EQ(cell(*r, 0, 0), "0");
  }
}

// The test's own server is killed under its connections and started again.
TEST_F(OraService, AKilledServerIsALostConnectionAndTheNextConnectWorks) {
  testdb::private_server own;
  ASSERT_TRUE(own.start()) << own.problem();
  // Pointing socket_ and svc_ at this server lets the fixture's helpers, make_table included, work
  // on it instead of the shared one.
  socket_ = own.socket();
  svc_ = open_connected();
  ASSERT_NE(svc_, nullptr);
  make_table();
  KAdpConnId* con = connect("oracle", false);
  KAdpConfig& cfg = con->GetConfig();
  cfg.SetPOrbDllName(4, ds_ora_dll().c_str());
  point_at(cfg, socket_);
  // The login is stored in the configuration because ReConnect, further down, is called without
  // any.
  cfg.SetPropertyStr(adp_cfg::kLogin, "root");
  cfg.SetPropertyStr(adp_cfg::kPassword, "");
  ASSERT_EQ(con->LoadDataService(), 0);
  ASSERT_EQ(con->Connect("root", "", nullptr), 0);
  own.kill();
  long rows = 0;
  EXPECT_EQ(con->ExecDmlStmt(nullptr, "DELETE t", &rows), 0x70002E);
  ds_error e = error_of([&] { exec("INSERT INTO t (objid, name) VALUES (1, 'a')"); });
  EXPECT_EQ(e.number, kLost) << e.text2;
  // The loss is lasting: a second statement fails the same way, since the service does not
  // reconnect by itself.
  EXPECT_EQ(error_of([&] { exec("SELECT 1 FROM dual"); }).number, kLost);
  ASSERT_TRUE(own.restart()) << own.problem();
  // The socket is read again after the restart, so the new connection goes to the server now
  // running.
  socket_ = own.socket();
  KCLASSIC::tagPpmDataSvc* again = open_connected();
  ASSERT_NE(again, nullptr);
  auto r = query("SELECT COUNT(*) FROM user_tables", again);
  EXPECT_EQ(r->GetRows(), 1);
  // The adapter's connection makes a new service and logs in again.
  point_at(cfg, socket_);
  // The dead service is released before ReConnect, and the new socket is already in the
  // configuration by then.
  EXPECT_EQ(con->Release(), 0);
  EXPECT_EQ(con->ReConnect(), 0);
  EXPECT_EQ(con->ExecDmlStmt(nullptr, "CREATE TABLE t4 (a NUMBER(10))", &rows), 0);
  // The insert shows that the new login can write, and rows must come back as 1.
  EXPECT_EQ(con->ExecDmlStmt(nullptr, "INSERT INTO t4 VALUES (1)", &rows), 0);
  EXPECT_EQ(rows, 1);
}

}  // namespace
