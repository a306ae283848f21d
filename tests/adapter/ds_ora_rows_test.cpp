// Result rows of the Oracle-dialect service: whole rowsets and row by row
// give the same cells, held or handed out as the server sends them; rows
// still coming survive other statements on the connection; and date items of
// a select list go to the server as bare columns only where the answer stays
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapter/ds_ora_fixture.h"
#include "platform/dataservice/ora/ora_sel.h"

namespace {

constexpr const char* kFmt = "'MM/DD/YYYY HH24:MI:SS'";
// Rows held by the service, and rows handed out as the server sends them.
constexpr char kHeld = 0, kStreamed = KCLASSIC::kPpmFetchRowByRow;

TEST(OraSelectDates, DateItemsTakenOnlyWhereTheAnswerStaysTheSame) {
  const std::string to_char = std::string("TO_CHAR(opened, ") + kFmt + ")";
  const struct {
    std::string sql;
    std::string want;  // empty: nothing taken
    size_t items;
  } cases[] = {
      {"select objid, " + to_char + " from t", "select objid, opened from t", 1},
      {"select " + to_char + ",to_char(c.closed, " + kFmt + ") from t c where x = 1",
       "select opened,c.closed from t c where x = 1", 2},
      {"select objid, " + to_char + " from t order by objid desc", "select objid, opened from t order by objid desc", 1},
      // Compared, grouped or sorted by the item's text: kept.
      {"select DISTINCT " + to_char + " from t", "", 0},
      {"select " + to_char + " from t order by 1", "", 0},
      {"select " + to_char + " from t order by " + to_char, "", 0},
      {"select " + to_char + ", count(*) from t group by " + to_char, "", 0},
      {"select " + to_char + " from t union select " + to_char + " from u", "", 0},
      // Not that call on a column: kept.
      {"select TO_CHAR(opened, 'MM/DD/YYYY') from t", "", 0},
      {"select TO_CHAR(opened + 1, " + std::string(kFmt) + ") from t", "", 0},
      {"select TO_CHAR(opened, " + std::string(kFmt) + ") || 'x' from t", "", 0},
      {"select TO_CHAR(opened, " + std::string(kFmt) + ") d from t", "", 0},
      {"select objid from t where " + to_char + " = '01/01/2000 00:00:00'", "", 0},
      {"select (select " + to_char + " from u) from t", "", 0},
      {"select '" + std::string("TO_CHAR(opened, x)") + "' from t", "", 0},
      {"update t set a = 1", "", 0},
  };
  for (const auto& c : cases) {
    ora_rw::plain_dates got = ora_rw::plain_date_items(c.sql);
    EXPECT_EQ(got.sql, c.want) << c.sql;
    EXPECT_EQ(got.items.size(), c.items) << c.sql;
  }
  ora_rw::plain_dates two = ora_rw::plain_date_items("select a, " + to_char + " , b from t");
  ASSERT_EQ(two.items.size(), 1u);
  EXPECT_EQ(two.items[0].first, 1u);
  EXPECT_EQ(two.items[0].second, to_char);
}

// The bytes of a hexadecimal text.
std::string bytes_of(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

class OraRows : public ds_ora_test {
 protected:
  void SetUp() override {
    ds_ora_test::SetUp();
    exec("CREATE TABLE d (objid NUMBER(10), name VARCHAR2(80), opened DATE, amount NUMBER(19,2))");
    exec("INSERT INTO d VALUES (1, 'a name longer than sixteen', TO_DATE('03/05/2004 14:07:09', " +
         std::string(kFmt) + "), 1.25)");
    exec("INSERT INTO d VALUES (2, NULL, NULL, NULL)");
    exec("INSERT INTO d VALUES (3, 'c', TO_DATE('12/31/1999 23:59:58', " + std::string(kFmt) + "), -3.5)");
  }
  using table = std::vector<std::vector<std::string>>;
  static table cells(KAdpUtlRecord& r, long rows) {
    table out;
    for (long i = 0; i < rows; ++i) {
      out.emplace_back();
      for (long j = 0; j < r.GetColumns(); ++j) out.back().push_back(cell(r, i, j));
    }
    return out;
  }
  table whole(const ds_stmt& s, std::vector<std::string>* names = nullptr) {
    KAdpUtlRecord rec;
    if (declare_) declare_(rec);
    run(s);
    svc_->MoveRowset(rec, 0, 0);
    for (long j = 0; names != nullptr && j < rec.GetColumns(); ++j) names->push_back(rec.GetColName(j));
    return cells(rec, rec.GetRows());
  }
  table by_row(const ds_stmt& s, char flag = kHeld) {
    KAdpUtlRecord rec;
    if (declare_) declare_(rec);
    run(s, nullptr, flag);
    table out;
    while (svc_->MoveNextRow(rec) == 1) {
      EXPECT_EQ(rec.GetRows(), 1);
      out.push_back(cells(rec, 1)[0]);
    }
    EXPECT_EQ(svc_->MoveNextRow(rec), 0);
    return out;
  }
  // Rows read in place: a text cell's text, a long cell's number.
  table in_place(const ds_stmt& s, char flag = kHeld) {
    KAdpUtlRecord rec;
    if (declare_) declare_(rec);
    run(s, nullptr, flag);
    table out;
    while (read_one(rec, out)) {
    }
    const KCLASSIC::tagPpmCell* cells = nullptr;
    long count = -1;
    EXPECT_EQ(svc_->ReadNextRow(rec, cells, count), 0);
    return out;
  }
  // One row read in place onto the end of out: a text cell's text, a long
  // cell's number; false when none is left.
  bool read_one(KAdpUtlRecord& rec, table& out) {
    const KCLASSIC::tagPpmCell* cells = nullptr;
    long count = -1;
    if (svc_->ReadNextRow(rec, cells, count) != 1) return false;
    EXPECT_EQ(rec.GetRows(), 0);  // nothing is written into the record
    EXPECT_EQ(count, rec.GetColumns());
    auto& row = out.emplace_back();
    for (long j = 0; j < count; ++j) {
      const bool number = rec.GetColCellType(j) == KCLASSIC::UTL_CELL_LONG;
      row.push_back(cells[j].text == nullptr ? (number ? "0" : "<null>")
                                             : number ? std::to_string(cells[j].number) : cells[j].text);
    }
    return true;
  }
  // Every way of reading the statement's rows (whole, row by row and in
  // place, held and streamed) gives `want`.
  void every_way(const ds_stmt& s, const table& want) {
    EXPECT_EQ(whole(s), want) << s.sql;
    for (char flag : {kHeld, kStreamed}) {
      EXPECT_EQ(by_row(s, flag), want) << s.sql << " flag " << int{flag};
      EXPECT_EQ(in_place(s, flag), want) << s.sql << " flag " << int{flag};
    }
  }

  // Every way of reading the statement's one row fails as the service
  // refuses a value: its text names `said`.
  void fails_every_way(const ds_stmt& s, const std::string& said) {
    std::vector<std::pair<std::string, std::function<void()>>> ways = {{"whole", [&] { whole(s); }}};
    for (char flag : {kHeld, kStreamed}) {
      ways.emplace_back("by row " + std::to_string(flag), [this, &s, flag] { by_row(s, flag); });
      ways.emplace_back("in place " + std::to_string(flag), [this, &s, flag] { in_place(s, flag); });
    }
    for (const auto& [way, read] : ways) {
      const ds_error e = error_of(read);
      EXPECT_EQ(e.number, 0x8B00134) << s.sql << " " << way;
      EXPECT_NE(e.text1.find(said), std::string::npos) << s.sql << " " << way << ": " << e.text1;
    }
  }
  // Declares objid as a long and code of the record kind `kind`.
  void declare_code(long kind) {
    declare_ = [kind](KAdpUtlRecord& r) {
      r.SetColType(0, 0, "objid", KCLASSIC::UTL_DB_LONG);
      r.SetColType(1, 0, "code", kind);
    };
  }

  // Declares the columns of the record each way of reading starts with
  // (none: the result's types declare them).
  std::function<void(KAdpUtlRecord&)> declare_;
};

TEST_F(OraRows, RowByRowGivesTheCellsOfTheWholeRowset) {
  const std::string to_char = std::string("TO_CHAR(opened, ") + kFmt + ")";
  const table want = {{"1", "a name longer than sixteen", "03/05/2004 14:07:09", "1.25"},
                      {"2", "<null>", "<null>", "<null>"},
                      {"3", "c", "12/31/1999 23:59:58", "-3.50"}};
  const ds_stmt stmts[] = {
      {"SELECT objid, name, opened, amount FROM d ORDER BY objid", {}},
      {"SELECT objid, name, " + to_char + ", amount FROM d ORDER BY objid", {}},
      {"SELECT objid, name, " + to_char + ", amount FROM d WHERE objid > :B0 ORDER BY objid", {{":B0", "0"}}},
  };
  for (const auto& s : stmts) {
    std::vector<std::string> names;
    EXPECT_EQ(whole(s, &names), want) << s.sql;
    for (char flag : {kHeld, kStreamed}) {
      EXPECT_EQ(by_row(s, flag), want) << s.sql << " flag " << int{flag};
      EXPECT_EQ(in_place(s, flag), want) << s.sql << " flag " << int{flag};
    }
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[2], s.sql.find("TO_CHAR") != std::string::npos ? to_char : std::string("opened")) << s.sql;
  }
  // Sorted by the item's text: the server's formatted texts decide the order.
  table sorted = whole({"SELECT " + to_char + " FROM d WHERE opened IS NOT NULL ORDER BY 1", {}});
  EXPECT_EQ(sorted, (table{{"03/05/2004 14:07:09"}, {"12/31/1999 23:59:58"}}));
}

TEST_F(OraRows, IntegerColumnsReadTheSameWithAndWithoutBoundValues) {
  // A statement with bound values reads integers as binary numbers, one
  // without as texts: both give the same cells, NULL and extremes included
  // (a NULL in a column read as longs reads 0; wider columns stay texts).
  exec("CREATE TABLE n (k INT, a SMALLINT, b BIGINT, c BIGINT UNSIGNED, d TINYINT)");
  exec("INSERT INTO n VALUES (1, -32768, -9223372036854775807, 18446744073709551615, -128)");
  exec("INSERT INTO n VALUES (2, NULL, NULL, NULL, NULL)");
  exec("INSERT INTO n VALUES (3, 7, 0, 0, 127)");
  const table want = {{"1", "-32768", "-9223372036854775807", "18446744073709551615", "-128"},
                      {"2", "0", "<null>", "<null>", "0"},
                      {"3", "7", "0", "0", "127"}};
  const ds_stmt stmts[] = {
      {"SELECT k, a, b, c, d FROM n ORDER BY k", {}},
      {"SELECT k, a, b, c, d FROM n WHERE k > :B0 ORDER BY k", {{":B0", "0"}}},
  };
  // Beside a text column the binary numbers are written as texts when the
  // rows are read: the same cells again, the text column's added.
  table mixed = want;
  for (auto& row : mixed) row.push_back("t");
  const ds_stmt with_text[] = {
      {"SELECT k, a, b, c, d, 't' FROM n ORDER BY k", {}},
      {"SELECT k, a, b, c, d, 't' FROM n WHERE k > :B0 ORDER BY k", {{":B0", "0"}}},
  };
  // Handed out as they come, the undeclared whole-number columns are still
  // declared by every row (c holds a value beyond 32 bits).
  for (const auto& s : stmts) every_way(s, want);
  for (const auto& s : with_text) every_way(s, mixed);
}

// A binary column the record declares of any kind but fixed text (a field
// of a type's schema over a raw column, whatever kind its schema row
// gives) is its bytes whichever way its rows are read: as text, and as the
// number they write under a whole-number kind; declared as fixed text (a
// batch's bytes), or left undeclared, its hexadecimal text.
TEST_F(OraRows, ABinaryColumnReadAsTextIsItsBytesEveryWay) {
  exec("CREATE TABLE b (objid NUMBER(10), code VARBINARY(16))");
  exec("INSERT INTO b VALUES (1, x'532D32')");
  exec("INSERT INTO b VALUES (2, NULL)");
  exec("INSERT INTO b VALUES (3, x'7231')");
  exec("INSERT INTO b VALUES (4, x'3432')");
  const ds_stmt s = {"SELECT objid, code FROM b WHERE objid < 4 ORDER BY objid", {}};
  const table hex = {{"1", "532D32"}, {"2", "<null>"}, {"3", "7231"}};
  every_way(s, hex);
  declare_code(KCLASSIC::UTL_DB_FIXSTR);
  every_way(s, hex);
  for (long kind : {KCLASSIC::UTL_DB_VARSTR, KCLASSIC::UTL_DB_TEXT, KCLASSIC::UTL_DB_VTEXT, KCLASSIC::UTL_DB_DOUBLE,
                    KCLASSIC::UTL_DB_DATE, KCLASSIC::UTL_DB_DECIMAL}) {
    SCOPED_TRACE(kind);
    declare_code(kind);
    every_way(s, {{"1", "S-2"}, {"2", "<null>"}, {"3", "r1"}});
  }
  const ds_stmt four = {"SELECT objid, code FROM b WHERE objid = 4", {}};
  for (long kind : {KCLASSIC::UTL_DB_LONG, KCLASSIC::UTL_DB_SHORT}) {
    SCOPED_TRACE(kind);
    declare_code(kind);
    every_way(four, {{"4", "42"}});
  }
}

// Bytes that are no text in the session's character set stop the read of
// their row every way, naming the value in hexadecimal (a long one by its
// start, its length and the bytes where the text breaks) and where it was
// read; never replaced. Under UTF-8 a zero byte, a stray continuation byte,
// a cut, overlong or surrogate sequence and a code past U+10FFFF are none;
// the replacement character's own bytes and four-byte characters are
// text. Under Latin-1 every byte but zero is text.
TEST_F(OraRows, BytesThatAreNoTextInTheSessionsCharacterSetStopTheReadEveryWay) {
  exec("CREATE TABLE b (objid NUMBER(10), code VARBINARY(2000))");
  const struct {
    const char* hex;
    bool utf8;  // text under UTF-8
  } values[] = {
      {"00FF", false},     {"FF", false},       {"80", false},       {"C328", false},     {"41E282", false},
      {"EDA080", false},   {"C0AF", false},     {"F4908080", false}, {"F5808080", false}, {"EFBFBD28", true},
      {"E282AC", true},    {"F09F9880", true},  {"F48FBFBF", true},  {"7F41", true},
  };
  declare_code(KCLASSIC::UTL_DB_VARSTR);
  KCLASSIC::tagPpmDataSvc* utf8 = svc_;
  KCLASSIC::tagPpmDataSvc* latin1 = open_connected(false);
  ASSERT_NE(latin1, nullptr);
  long id = 0;
  for (const auto& v : values) {
    SCOPED_TRACE(v.hex);
    exec("INSERT INTO b VALUES (" + std::to_string(++id) + ", x'" + v.hex + "')");
    const ds_stmt s = {"SELECT objid, code FROM b WHERE objid = " + std::to_string(id), {}};
    const std::string bytes = bytes_of(v.hex);
    svc_ = utf8;
    if (v.utf8)
      every_way(s, {{std::to_string(id), bytes}});
    else
      fails_every_way(s, std::string("binary value is no text: 0x") + v.hex + " (field code of b)");
    svc_ = latin1;
    if (bytes.find('\0') == std::string::npos)
      every_way(s, {{std::to_string(id), bytes}});
    else
      fails_every_way(s, std::string("binary value is no text: 0x") + v.hex + " (field code of b)");
  }
  svc_ = utf8;
  // 70 bytes whose text breaks at the 69th.
  const std::string long_hex = std::string(136, '4') + "C328";
  exec("INSERT INTO b VALUES (99, x'" + long_hex + "')");
  fails_every_way({"SELECT objid, code FROM b WHERE objid = 99", {}},
                  "binary value is no text: 0x" + long_hex.substr(0, 128) +
                      "... (70 bytes; from byte 69: 0xC328) (field code of b)");
}

TEST_F(OraRows, ADateFormatOnANumberAnswersAsTheServerDoes) {
  // Not a date column: the text runs as written, so the answer (or the
  // failure) is the server's own.
  const std::string item = std::string("TO_CHAR(objid, ") + kFmt + ")";
  table plain, kept;
  ds_error e1 = error_of([&] { plain = whole({"SELECT " + item + " FROM d WHERE objid = 1", {}}); });
  ds_error e2 = error_of([&] { kept = whole({"SELECT DISTINCT " + item + " FROM d WHERE objid = 1", {}}); });
  EXPECT_EQ(e1.number, e2.number);
  EXPECT_EQ(plain, kept);
}

TEST_F(OraRows, ALongTooWideForItsCellStopsTheRowAndTheEndStaysTheEnd) {
  exec("INSERT INTO d VALUES (4, 'wide', NULL, NULL)");
  exec("UPDATE d SET objid = 3000000000 WHERE objid = 4");
  KAdpUtlRecord rec;
  rec.SetColType(0, 0, "objid", KCLASSIC::UTL_DB_LONG);
  run({"SELECT objid FROM d ORDER BY objid", {}});
  long moved = 0;
  for (int i = 0; i < 3; ++i) moved += svc_->MoveNextRow(rec);
  EXPECT_EQ(moved, 3);
  ds_error e = error_of([&] { svc_->MoveNextRow(rec); });
  EXPECT_EQ(e.number, 0x8B00134);
  EXPECT_EQ(svc_->MoveNextRow(rec), 0);
  KAdpUtlRecord none;
  run({"UPDATE d SET name = 'x' WHERE objid = 1", {}});
  EXPECT_EQ(svc_->MoveNextRow(none), 0);

  // Read in place the same, held or as the rows come: the row that does not
  // fit is thrown and passed.
  for (char flag : {kHeld, kStreamed}) {
    KAdpUtlRecord in;
    in.SetColType(0, 0, "objid", KCLASSIC::UTL_DB_LONG);
    run({"SELECT objid FROM d ORDER BY objid", {}}, nullptr, flag);
    const KCLASSIC::tagPpmCell* cells = nullptr;
    long count = 0;
    std::vector<long> read;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(svc_->ReadNextRow(in, cells, count), 1);
      read.push_back(cells[0].number);
    }
    EXPECT_EQ(read, (std::vector<long>{1, 2, 3}));
    e = error_of([&] { svc_->ReadNextRow(in, cells, count); });
    EXPECT_EQ(e.number, 0x8B00134);
    EXPECT_EQ(svc_->ReadNextRow(in, cells, count), 0);
  }
}

TEST_F(OraRows, BoundWholeNumbersBeyondALongStopTheirRowReadInPlace) {
  // A statement with bound values whose columns are all whole numbers: the
  // rows are kept as numbers, the edges of 32 bits included, and a value
  // beyond 32 bits (either sign, or unsigned) stops its row as its text would.
  exec("CREATE TABLE w (k INT, v BIGINT, u BIGINT UNSIGNED)");
  exec("INSERT INTO w VALUES (1, 2147483647, 7), (2, -2147483647, NULL), (3, 3000000000, 1), "
       "(4, -2147483648, 2), (5, 1, 18446744073709551615), (6, NULL, 0), (7, -2147483649, 3)");
  const std::vector<long> fits = {1, 2, 4, 6};
  for (char flag : {kHeld, kStreamed}) {
    KAdpUtlRecord in;
    for (long j = 0; j < 3; ++j) in.SetColType(j, 0, j == 0 ? "k" : j == 1 ? "v" : "u", KCLASSIC::UTL_DB_LONG);
    run({"SELECT k, v, u FROM w WHERE k > :B0 ORDER BY k", {{":B0", "0"}}}, nullptr, flag);
    const KCLASSIC::tagPpmCell* cells = nullptr;
    long count = 0;
    std::vector<long> read;
    std::vector<std::string> texts;
    for (long k = 1; k <= 7; ++k) {
      const bool fit = std::find(fits.begin(), fits.end(), k) != fits.end();
      if (!fit) {
        ds_error e = error_of([&] { svc_->ReadNextRow(in, cells, count); });
        EXPECT_EQ(e.number, 0x8B00134) << k;
        continue;
      }
      ASSERT_EQ(svc_->ReadNextRow(in, cells, count), 1) << k;
      ASSERT_EQ(count, 3);
      for (long j = 0; j < 3; ++j) {
        read.push_back(cells[j].number);
        texts.push_back(cells[j].text == nullptr ? "<null>" : cells[j].text);
      }
    }
    EXPECT_EQ(svc_->ReadNextRow(in, cells, count), 0);
    EXPECT_EQ(read, (std::vector<long>{1, 2147483647, 7, 2, -2147483647, 0, 4, -2147483648L, 2, 6, 0, 0}))
        << int{flag};
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2147483647", "7", "2", "-2147483647", "<null>", "4",
                                               "-2147483648", "2", "6", "<null>", "0"}))
        << int{flag};
  }
}

TEST_F(OraRows, SeveralDatesOfOneRowReadInPlaceKeepTheirOwnTexts) {
  exec("CREATE TABLE two (a DATE, b DATE, c DATE)");
  exec("INSERT INTO two VALUES (TO_DATE('01/02/2003 04:05:06', " + std::string(kFmt) +
       "), NULL, TO_DATE('12/31/1999 23:59:59', " + std::string(kFmt) + "))");
  const table want = {{"01/02/2003 04:05:06", "<null>", "12/31/1999 23:59:59"}};
  EXPECT_EQ(in_place({"SELECT a, b, c FROM two", {}}), want);
  EXPECT_EQ(by_row({"SELECT a, b, c FROM two", {}}), want);
}

// Rows handed out as the server sends them: many enough that most are still
// on the way when the first is read.
class OraStreamedRows : public OraRows {
 protected:
  static constexpr int kMany = 3000;
  void SetUp() override {
    OraRows::SetUp();
    exec("CREATE TABLE big (objid NUMBER(10) PRIMARY KEY, name VARCHAR2(80))");
    exec("INSERT INTO big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_" + std::to_string(kMany));
  }
  // A record declaring both columns (an undeclared whole-number column
  // would make the service read every row before the first).
  static std::unique_ptr<KAdpUtlRecord> declared() {
    auto rec = std::make_unique<KAdpUtlRecord>();
    rec->SetColType(0, 0, "objid", KCLASSIC::UTL_DB_LONG);
    rec->SetColType(1, 0, "name", KCLASSIC::UTL_DB_VARSTR);
    return rec;
  }
  static table rows_of_big(int from, int to) {
    table t;
    for (int i = from; i <= to; ++i) t.push_back({std::to_string(i), "row " + std::to_string(i)});
    return t;
  }
};

TEST_F(OraStreamedRows, CountIsLeftOpenOnlyForRowsThatStream) {
  EXPECT_EQ(run({"SELECT objid FROM big", {}}, nullptr, kStreamed), -1);
  EXPECT_EQ(run({"SELECT objid FROM big", {}}, nullptr, kHeld), kMany);
  EXPECT_EQ(run({"UPDATE big SET name = CONCAT(name, 'x') WHERE objid <= 5", {}}, nullptr, kStreamed), 5);
  // Bound values go through the binary protocol, whose rows come whole: counted.
  EXPECT_EQ(run({"SELECT objid FROM big WHERE objid = :B0", {{":B0", "7"}}}, nullptr, kStreamed), 1);
}

TEST_F(OraStreamedRows, OtherStatementsMeanwhileLeaveTheRestToBeRead) {
  // Each call that needs the connection while rows are still coming; the
  // rest comes as the server sent it before the call ran.
  const std::vector<std::function<void()>> calls = {
      [&] { exec("UPDATE big SET name = 'changed'"); },
      [&] { EXPECT_EQ(cell(*query("SELECT COUNT(*) FROM big"), 0, 0), std::to_string(kMany)); },
      [&] {
        svc_->BeginTransaction();
        svc_->EndTransaction(1, 0);
      },
      [&] { EXPECT_GT(svc_->GetServerTime(), 36000.0); },
  };
  for (size_t c = 0; c < calls.size(); ++c) {
    exec("UPDATE big SET name = CONCAT('row ', objid)");
    auto rec = declared();
    run({"SELECT objid, name FROM big ORDER BY objid", {}}, nullptr, kStreamed);
    table got;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(read_one(*rec, got));
    calls[c]();
    while (read_one(*rec, got)) {
    }
    EXPECT_EQ(got, rows_of_big(1, kMany)) << "call " << c;
  }
  // Taken whole after a few rows: the rowset holds the rows not yet read.
  auto rec = declared();
  run({"SELECT objid, name FROM big ORDER BY objid", {}}, nullptr, kStreamed);
  table first;
  ASSERT_TRUE(read_one(*rec, first));
  KAdpUtlRecord rest;
  svc_->MoveRowset(rest, 0, 0);
  EXPECT_EQ(cells(rest, rest.GetRows()), rows_of_big(2, kMany));
}

TEST_F(OraStreamedRows, RowsLeftUnreadGiveWayToTheNextStatement) {
  auto rec = declared();
  table got;
  run({"SELECT objid, name FROM big ORDER BY objid", {}}, nullptr, kStreamed);
  ASSERT_TRUE(read_one(*rec, got));
  // The next batch's statement, streamed again, then a service released
  // with rows still coming.
  EXPECT_EQ(in_place({"SELECT objid, name FROM big WHERE objid <= 3 ORDER BY objid", {}}, kStreamed),
            rows_of_big(1, 3));
  KCLASSIC::tagPpmDataSvc* other = open_connected();
  run({"SELECT objid, name FROM big", {}}, other, kStreamed);
  auto mine = declared();
  const KCLASSIC::tagPpmCell* cells = nullptr;
  long count = 0;
  ASSERT_EQ(other->ReadNextRow(*mine, cells, count), 1);
  other->Connect("root", "", nullptr);  // a new login drops what was coming
  EXPECT_EQ(other->ReadNextRow(*mine, cells, count), 0);
  EXPECT_EQ(cell(*query("SELECT COUNT(*) FROM big", other), 0, 0), std::to_string(kMany));
}

TEST_F(OraStreamedRows, RowsLetGoFreeTheServerAtOnce) {
  // Megabytes of rows: the server blocks on the full socket after the first
  // few. Let go, they are read off at once; the server, told to give up a
  // blocked write after a second, keeps the connection past that second.
  exec("CREATE TABLE wide AS SELECT seq AS objid, REPEAT('w', 2000) AS name FROM seq_1_to_2000");
  exec("SET SESSION net_write_timeout = 1");
  auto rec = declared();
  run({"SELECT objid, name FROM wide ORDER BY objid", {}}, nullptr, kStreamed);
  table got;
  ASSERT_TRUE(read_one(*rec, got));
  EXPECT_EQ(svc_->CloseRows(), 0);
  const KCLASSIC::tagPpmCell* cells = nullptr;
  long count = 0;
  EXPECT_EQ(svc_->ReadNextRow(*rec, cells, count), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ds_error e = error_of([&] { EXPECT_EQ(cell(*query("SELECT COUNT(*) FROM wide"), 0, 0), "2000"); });
  EXPECT_EQ(e.number, 0) << e.text2;
}

TEST_F(OraStreamedRows, AFailureOnTheWayIsThrownWhereTheRowsStop) {
  // The scalar sub-select answers two rows at objid 500: the server stops
  // there, after sending the rows before it.
  exec("CREATE TABLE two_rows (k NUMBER(10))");
  exec("INSERT INTO two_rows VALUES (1)");
  exec("INSERT INTO two_rows VALUES (2)");
  const ds_stmt stmt{"SELECT objid, (SELECT k FROM two_rows WHERE k = 1 OR big.objid = 500) FROM big", {}};
  auto rec = declared();
  run(stmt, nullptr, kStreamed);
  table got;
  ds_error e = error_of([&] {
    while (read_one(*rec, got)) {
    }
  });
  EXPECT_EQ(got.size(), 499u);
  EXPECT_NE(e.number, 0);
  EXPECT_NE(e.text2.find("1242"), std::string::npos) << e.text2;
  const KCLASSIC::tagPpmCell* cells = nullptr;
  long count = 0;
  EXPECT_EQ(svc_->ReadNextRow(*rec, cells, count), 0);
  // Held, the same failure comes from the fetch; the connection serves on.
  ds_error held = error_of([&] { run(stmt, nullptr, kHeld); });
  EXPECT_EQ(held.number, e.number);
  EXPECT_EQ(cell(*query("SELECT COUNT(*) FROM big"), 0, 0), std::to_string(kMany));
}

}  // namespace
