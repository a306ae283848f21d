// Binary arrays by exact text through the scripted service: the row
// statements of put, new and append on SQL Server (values inline, and bound
// with the bytes themselves), 50 rows to a batch, the own transaction, the
// size and name checks before anything is sent, the reads in chunks with
// and without locks, and Oracle's blocks compared whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adp_bar.h"
#include "adapter/adp_batch.h"
#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_model.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_trn.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_file.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_pl.h"
#include "kclassic/kc_bstr.h"
#include "platform/dataservice/ds_script.h"
#include "store/dbs_main.h"

namespace {

using ds_script::cell;

constexpr long kCase = 10;
constexpr long kLongName = 11;  // its array table's name is one over SQL Server's limit of 30
constexpr long kLimitName = 12;  // exactly at the limit
// The array number becomes the end of the table name, so kArray and kTable have to change
// together.
constexpr long kArray = 3;
constexpr long kObjidType = 594;
constexpr const char kTable[] = "table_case_array_3";

// Numbers first, first + 1, ...
std::vector<long> run_of(long count, long first = 1) {
  // The numbers may start below zero: run_of(127, -3) gives -3 to 123.
  std::vector<long> v;
  for (long i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

// The stored words of numbers, as upper-case hexadecimal text.
std::string words(const std::vector<long>& numbers, size_t from = 0, size_t count = std::string::npos) {
  std::string s;
  char buf[9];
  // Comparing i - from with count, rather than i with from + count, keeps the default npos from
  // wrapping round; a range past the end is just cut short.
  for (size_t i = from; i < numbers.size() && i - from < count; ++i) {
    // Narrowing to 32 bits first gives eight digits for a negative number as well: -1 becomes
    // FFFFFFFF. With a 64-bit long the plain value would print sixteen digits and be cut by the
    // nine-byte buffer.
    std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(static_cast<uint32_t>(numbers[i])));
    s += buf;
  }
  return s;
}

// The spaces and commas are part of the expectation, as the tests compare whole texts:
// mssql_insert(7, 32767, "00000040") ends in "values ( 7, 32767, 0x00000040)".
std::string mssql_insert(long id, long row, const std::string& hex) {
  return std::string("insert into ") + kTable + " values ( " + std::to_string(id) + ", " + std::to_string(row) +
         ", 0x" + hex + ")";
}
// The same row in Oracle's form. The separator between two statements of a block is left out, so
// the tests add ";\n" or " ; END;\n" themselves.
std::string ora_insert(long id, long row, const std::string& hex) {
  return std::string("insert into ") + kTable + " values ( " + std::to_string(id) + ", " + std::to_string(row) +
         ", HEXTORAW('" + hex + "'))";
}

// Shared ground of the array tests: it connects to the scripted service, builds sets of arrays and
// frees them at the end, and reads back what was printed, alerted or sent. A test calls open
// first, as con_ stays null until then.
class AdpBarSql : public adp_test {
 protected:
  void open(const char* driver, bool binding = false) {
    // The assignment builds the new model before it destroys an old one, so a test that opens
    // twice resets model_ in between.
    model_ = std::make_unique<adp_model>();
    ASSERT_EQ(adp_sch_type_insert(kCase, 2, "case"), 0);
    // This name makes "table_" (6) + 17 letters + "_array_3" (8) = 31 characters; the next one, a
    // letter shorter, makes exactly 30.
    ASSERT_EQ(adp_sch_type_insert(kLongName, 2, "abcdefghijklmnopq"), 0);
    ASSERT_EQ(adp_sch_type_insert(kLimitName, 2, "abcdefghijklmnop"), 0);
    con_ = connect(driver);
    // Binding is off unless a test asks for it, which puts the values into the statement texts
    // where they can be compared.
    con_->GetConfig().SetPropertyBool(adp_cfg::kBindParams, binding ? 1 : 0);
    // Calls recorded while connecting are dropped, so a test sees just what its own array calls
    // sent.
    ds_script::reset();
  }
  void SetUp() override {
    adp_test::SetUp();
    // The flag is kept and set to 0 because it changes the reads: with 8 a locking read goes out
    // without its locks. TearDown puts the old value back.
    super_ = dbs_main_get_super_flag();
    dbs_main_set_super_flag(0);
  }
  void TearDown() override {
    // Printing goes back to the normal output before the file closes; in the other order later
    // output would go to a closed file.
    osl_file_set_stdout(nullptr);
    if (out_ != nullptr) std::fclose(out_);
    // Flat and nested sets may stand side by side in sets_, so the form to free is worked out for
    // each one.
    for (utl_ty_col* s : sets_) adp_bar_free_array(nullptr, s, form_of(s));
    dbs_main_set_super_flag(super_);
    model_.reset();
    adp_test::TearDown();
  }
  // The form is told from the element type of the collection itself, so the tests need not
  // remember the options each set was made with.
  static long form_of(utl_ty_col* set) {
    long type = 0;
    utl_col_info(set, &type, nullptr, nullptr, nullptr, nullptr, nullptr);
    return type == ADP_BAR_FLAT_ELEMENT ? ADP_BAR_FORM_FLAT : ADP_BAR_FORM_NESTED;
  }
  // A set in the options' form with one array per (number, numbers).
  utl_ty_col* set(long options, const std::vector<std::pair<long, std::vector<long>>>& arrays) {
    utl_ty_col* s = nullptr;
    EXPECT_EQ(adp_bar_make_set(options, &s), 0);
    // Sets are often built right inside a call's argument list, where no variable keeps them; this
    // list lets TearDown free them.
    sets_.push_back(s);
    // The arrays go in as listed, and that order is what the tests later expect in the delete's id
    // list and in the rows.
    for (const auto& [number, numbers] : arrays) {
      const obj_id id{kCase, number, 0};
      EXPECT_EQ(adp_bar_add_to_array(s, &id, static_cast<long>(numbers.size()), numbers.data(), options), 0);
    }
    return s;
  }
  // Sends the adapter's printed messages to a file until TearDown. It has to run before the calls
  // whose messages are checked.
  void capture() {
    out_ = std::fopen("printed.txt", "w");
    osl_file_set_stdout(out_);
  }
  std::string printed() {
    // The file is read by name while out_ is still open, so text waiting in the stream's buffer
    // must be written out first.
    std::fflush(out_);
    return file_text("printed.txt");
  }
  // The number of alerts now waiting, for tests of refusals that should raise none.
  static long alerts() {
    long n = 0;
    cmn_alrt_num(nullptr, &n);
    return n;
  }
  // Keeps just the batch and transaction calls, in order. The number after StartBatch is one above
  // the statements expected in it: a delete and 50 inserts give 52, ten inserts give 11.
  static std::vector<std::string> batches() {
    std::vector<std::string> out;
    for (const std::string& c : ds_script::calls())
      if (c.rfind("StartBatch", 0) == 0 || c.rfind("BeginTransaction", 0) == 0 || c.rfind("EndTransaction", 0) == 0)
        out.push_back(c);
    return out;
  }

  std::unique_ptr<adp_model> model_;
  KAdpConnId* con_ = nullptr;
  FILE* out_ = nullptr;
  // Filled by set and by tests that read arrays; everything in it is freed in TearDown, so a test
  // must not free such a set itself.
  std::vector<utl_ty_col*> sets_;
  long super_ = 0;
};

// An array is cut into rows of 63 numbers with seq_num 1, 2 and so on, and its remainder of 1 to
// 63 numbers goes into row 32767. So 64 numbers give row 1 and a last row holding 0x40, while 63
// give the last row alone.
TEST_F(AdpBarSql, PutAndNewCutArraysIntoRowsOnSqlServer) {
  open("oledb");
  const std::vector<long> n64 = run_of(64), n63 = run_of(63, 100), n127 = run_of(127, -3);
  // The delete names all objects of the set, also those without numbers, so that an array which
  // became empty loses its old rows.
  const std::string del = std::string("delete from ") + kTable + " where objid in (";
  const struct {
    const char* what;
    std::vector<std::pair<long, std::vector<long>>> arrays;
    std::vector<std::string> rows;
  } cases[] = {
      {"64 numbers: row 1 full, the last row one", {{7, n64}},
       {mssql_insert(7, 1, words(n64, 0, 63)), mssql_insert(7, 32767, "00000040")}},
      {"63 numbers: the last row only", {{7, n63}}, {mssql_insert(7, 32767, words(n63))}},
      {"no number: no row", {{7, {}}}, {}},
      {"objects in set order",
       {{8, n127}, {7, {}}, {9, {-1}}},
       {mssql_insert(8, 1, words(n127, 0, 63)), mssql_insert(8, 2, words(n127, 63, 63)),
        mssql_insert(8, 32767, words(n127, 126)), mssql_insert(9, 32767, "FFFFFFFF")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Flat and nested sets differ in memory but have to yield the same statements.
    for (long options : {ADP_BAR_OPT_FLAT, 0L}) {
      std::string ids;
      // Ids are joined in set order, not sorted: the last case gives "8,7,9".
      for (const auto& a : c.arrays) ids += (ids.empty() ? "" : ",") + std::to_string(a.first);
      ds_script::reset();
      ASSERT_EQ(adp_bar_put(con_, kCase, kArray, options, set(options, c.arrays)), 0);
      std::vector<std::string> expected{del + ids + ") \n"};
      expected.insert(expected.end(), c.rows.begin(), c.rows.end());
      EXPECT_EQ(adp_script_sent(), expected);
      // Put and new differ by the delete alone, so the record is cleared and new is compared with
      // the bare rows.
      ds_script::reset();
      ASSERT_EQ(adp_bar_new(con_, kCase, kArray, options, set(options, c.arrays)), 0);
      EXPECT_EQ(adp_script_sent(), c.rows);
    }
  }
}

TEST_F(AdpBarSql, SixtyRowsGoAsTwoBatchesTheDeleteInTheFirst) {
  open("oledb");
  // 59 * 63 + 1 = 3718 numbers fill 59 rows and leave one number for the last row. That makes 60
  // rows, and with the delete 61 statements.
  const std::vector<long> numbers = run_of(59 * 63 + 1);
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, 0, set(0, {{7, numbers}})), 0);
  const std::vector<std::string> sent = adp_script_sent();
  ASSERT_EQ(sent.size(), 61u);
  EXPECT_EQ(sent[0], "delete from table_case_array_3 where objid in (7) \n");
  // With the delete at index 0, the statement at index n is row n, up to row 59.
  EXPECT_EQ(sent[50], mssql_insert(7, 50, words(numbers, 49 * 63, 63)));
  // Row 51 is the first one of the second batch; its numbers go on at index 50 * 63 with no gap or
  // repeat.
  EXPECT_EQ(sent[51], mssql_insert(7, 51, words(numbers, 50 * 63, 63)));
  // The sixtieth row is numbered 32767 instead of 60 and holds the one number left over.
  EXPECT_EQ(sent[60], mssql_insert(7, 32767, words(numbers, 59 * 63)));
  // Each batch runs in one transaction: the first with the delete and 50
  // inserts, the second with the last ten.
  EXPECT_EQ(batches(), (std::vector<std::string>{"BeginTransaction", "StartBatch 52", "EndTransaction 1 1",
                                                 "BeginTransaction", "StartBatch 11", "EndTransaction 1 1"}));
}

TEST_F(AdpBarSql, OptionThirtyTwoWrapsEveryBatchInOneTransaction) {
  open("oledb");
  const std::vector<long> numbers = run_of(59 * 63 + 1);
  // With this option the transaction is opened around the whole put, so the second batch can no
  // longer fail after the first was committed.
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, ADP_BAR_OPT_OWN_TRANSACTION, set(0, {{7, numbers}})), 0);
  EXPECT_EQ(batches(), (std::vector<std::string>{"BeginTransaction", "StartBatch 52", "StartBatch 11",
                                                 "EndTransaction 1 1"}));
  // Starting from -1 shows that the call really wrote the level; 0 means no transaction was left
  // open.
  long level = -1;
  adp_trn_appl_level(&level);
  EXPECT_EQ(level, 0);
}

TEST_F(AdpBarSql, AFailingRowEndsThePutRolledBack) {
  open("oledb");
  const std::vector<long> numbers = run_of(59 * 63 + 1);
  // The third result fetched belongs to row 2, after those of the delete and row 1, so the failure
  // strikes in the middle of the first batch.
  ds_script::fail({"FetchNextSet", 3, 0x8B0014F, "refused", "row 2"});
  EXPECT_NE(adp_bar_put(con_, kCase, kArray, ADP_BAR_OPT_OWN_TRANSACTION, set(0, {{7, numbers}})), 0);
  // The failing batch is rolled back; the second is never started.
  EXPECT_EQ(batches(), (std::vector<std::string>{"BeginTransaction", "StartBatch 52", "EndTransaction 0 1"}));
  // A failure must close the transaction as well, or the connection's next work would run inside
  // it.
  long level = -1;
  adp_trn_appl_level(&level);
  EXPECT_EQ(level, 0);
}

TEST_F(AdpBarSql, ATooLargeArrayStopsThePutBeforeAnythingIsSent) {
  open("oledb");
  capture();
  // One number more than an array may hold; the value 5 has no meaning here.
  std::vector<long> huge(ADP_BAR_MAX_NUMBERS + 1, 5);
  for (long options : {ADP_BAR_OPT_OWN_TRANSACTION, 0L}) {
    ds_script::reset();
    // The array of object 7 is small and comes first. That nothing is sent for it shows that the
    // sizes of the whole set are checked before the first statement.
    EXPECT_EQ(adp_bar_put(con_, kCase, kArray, options, set(0, {{7, run_of(3)}, {8, huge}})), ADP_BAR_TOO_LARGE);
    EXPECT_EQ(adp_bar_new(con_, kCase, kArray, options, set(0, {{7, run_of(3)}, {8, huge}})), ADP_BAR_TOO_LARGE);
    EXPECT_TRUE(ds_script::calls().empty());
  }
  std::string message;
  // Two options times two calls, put and new, give four messages.
  for (int i = 0; i < 4; ++i) message += "table_case_array_3: Binary array is too large (> 2064258 bytes)\n";
  EXPECT_EQ(printed(), message);
  long level = -1;
  adp_trn_appl_level(&level);
  EXPECT_EQ(level, 0);
}

// A number that does not fit the 32-bit word is refused before anything is
// sent (it used to be cut to its low 32 bits). The set is filled by hand, as
// a caller building its own collection would; the boundaries still pass.
TEST_F(AdpBarSql, ANumberOutsideThirtyTwoBitsStopsEveryWriteBeforeAnythingIsSent) {
  open("oledb");
  capture();
  // The first two lie one past either end of the 32-bit range, the third has all its low 32 bits
  // zero, and the last is the lowest long. That one is written as a difference because its digits
  // alone do not fit a long.
  const long wide[] = {2147483648L, -2147483649L, 0x100000000L, -0x7FFFFFFFFFFFFFFFL - 1};
  std::string message;
  for (long bad : wide) {
    for (long options : {0L, ADP_BAR_OPT_FLAT, ADP_BAR_OPT_OWN_TRANSACTION}) {
      SCOPED_TRACE(std::to_string(bad) + " options " + std::to_string(options));
      // The bad number goes into the second array at index 65, past the first 63, so a check of
      // just the first array or the first row would miss it.
      utl_ty_col* s = set(options, {{7, run_of(3)}, {8, run_of(70)}});
      obj_id id{};
      long count = 0;
      const long* numbers = nullptr;
      ASSERT_EQ(adp_bar_array_at(s, form_of(s), 1, &id, &count, &numbers), 0);
      // The write goes through the pointer adp_bar_array_at returned, and the expected refusals
      // depend on it reaching the set's own storage.
      const_cast<long*>(numbers)[65] = bad;
      ds_script::reset();
      EXPECT_EQ(adp_bar_put(con_, kCase, kArray, options, s), ADP_BAR_OUT_OF_RANGE);
      EXPECT_EQ(adp_bar_new(con_, kCase, kArray, options, s), ADP_BAR_OUT_OF_RANGE);
      EXPECT_EQ(adp_bar_append(con_, kCase, kArray, options, 5, s), ADP_BAR_OUT_OF_RANGE);
      EXPECT_TRUE(ds_script::calls().empty());
      // One message each for put, new and append. Over four numbers and three options that makes
      // 36 lines, compared below in one go.
      for (int i = 0; i < 3; ++i) {
        message += "table_case_array_3: Binary array number " + std::to_string(bad) + " does not fit in 32 bits\n";
      }
    }
  }
  EXPECT_EQ(printed(), message);
  long level = -1;
  adp_trn_appl_level(&level);
  EXPECT_EQ(level, 0);

  ds_script::reset();
  // The highest and the lowest 32-bit numbers still pass, and are stored as 7FFFFFFF and 80000000.
  const std::vector<long> edges{2147483647L, -2147483647L - 1};
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, 0, set(0, {{7, edges}})), 0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{"delete from table_case_array_3 where objid in (7) \n",
                                      mssql_insert(7, 32767, "7FFFFFFF80000000")}));
}

// The set holds the whole array after the change, and the count says how many numbers at its end
// are new. From the two, append knows how many rows stood before and writes just the rows that
// change.
TEST_F(AdpBarSql, AppendWritesTheNewRowsAndTheLastRow) {
  open("oledb");
  const std::vector<long> n64 = run_of(64), n127 = run_of(127), n2 = run_of(2);
  // Append spaces its insert differently from put, " values ( 7 ,1 ,0x", so mssql_insert cannot be
  // used here.
  const auto insert = [](long row, const std::string& hex) {
    return std::string("insert into ") + kTable + " values ( 7 ," + std::to_string(row) + " ,0x" + hex + ") ";
  };
  const auto update = [](const std::string& hex) {
    return std::string("update ") + kTable + " set data = 0x" + hex + " where objid = 7 and seq_num = 32767";
  };
  // With 64 numbers and 1 new, the old 63 were all in row 32767: they move to a new row 1, and the
  // last row keeps the 64th. With 127 and 1 new, row 1 is untouched, numbers 64 to 126 become row
  // 2 and the last row holds 127. With 2 and 2 new there was no last row yet, so it is inserted,
  // not updated.
  const struct {
    const char* what;
    std::vector<long> numbers;
    long appended;
    std::vector<std::string> sent;
  } cases[] = {
      {"1 to 63: row 1 inserted, the last row updated", n64, 1, {insert(1, words(n64, 0, 63)), update("00000040")}},
      {"62 to 64: the last row updated full", n127, 1, {insert(2, words(n127, 63, 63)), update("0000007F")}},
      {"all new: the last row inserted", n2, 2, {insert(32767, "0000000100000002")}},
      {"2 to 0 numbers... an empty array loses its rows", {}, 0, {"delete from table_case_array_3 where objid = 7"}},
      {"within the last row", n2, 1, {update("0000000100000002")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (long options : {ADP_BAR_OPT_FLAT, 0L}) {
      ds_script::reset();
      ASSERT_EQ(adp_bar_append(con_, kCase, kArray, options, c.appended, set(options, {{7, c.numbers}})), 0);
      EXPECT_EQ(adp_script_sent(), c.sent);
    }
  }
}

TEST_F(AdpBarSql, AppendChecksTheSizeBeforeAnythingIsSent) {
  open("oledb");
  capture();
  // The largest array allowed. Its last row starts at index 32765 * 63, so the full rows before it
  // end at seq_num 32765, below the 32767 kept for the last one.
  std::vector<long> full = run_of(ADP_BAR_MAX_NUMBERS);
  ASSERT_EQ(adp_bar_append(con_, kCase, kArray, 0, 1, set(0, {{7, full}})), 0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{"update table_case_array_3 set data = 0x" + words(full, 32765 * 63) +
                                      " where objid = 7 and seq_num = 32767"}));
  ds_script::reset();
  // One number over the limit. The small array of object 8 comes first in the set and must not be
  // sent either.
  full.push_back(0);
  EXPECT_EQ(adp_bar_append(con_, kCase, kArray, 0, 1, set(0, {{8, run_of(1)}, {7, full}})), ADP_BAR_TOO_LARGE);
  EXPECT_TRUE(ds_script::calls().empty());
  EXPECT_EQ(printed(), "table_case_array_3: Binary array is too large (> 2064258 bytes)\n");
}

TEST_F(AdpBarSql, ANameOverTheLimitIsRefusedWithoutAnAlert) {
  open("oledb");
  const obj_id id{kLongName, 7, 0};
  // The two types differ by one letter in the name, so the limit is tried on both sides with the
  // same calls.
  for (long type : {kLongName, kLimitName}) {
    SCOPED_TRACE(type);
    const long expected = type == kLongName ? ADP_BAR_NAME_TOO_LONG : 0;
    ds_script::reset();
    // Alerts of the round before are cleared, or they would count against this one.
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(adp_bar_put(con_, type, kArray, 0, set(0, {{7, run_of(2)}})), expected);
    EXPECT_EQ(adp_bar_new(con_, type, kArray, 0, set(0, {{7, run_of(2)}})), expected);
    EXPECT_EQ(adp_bar_append(con_, type, kArray, 0, 1, set(0, {{7, run_of(2)}})), expected);
    EXPECT_EQ(adp_bar_delete(con_, type, kArray, &id), expected);
    EXPECT_EQ(alerts(), 0);
    // Calls are absent exactly when the name was refused; the name at the limit must reach the
    // service.
    EXPECT_EQ(ds_script::calls().empty(), expected != 0);
  }
}

TEST_F(AdpBarSql, DeleteCreateAndTheTableName) {
  open("oledb");
  const obj_id id{kCase, 7, 0};
  ASSERT_EQ(adp_bar_delete(con_, kCase, kArray, &id), 0);
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{"delete from table_case_array_3 where objid = 7"}));
  ds_script::reset();
  ASSERT_EQ(adp_bar_create(con_, kCase, kArray), 0);
  // front and back below need at least one statement, so an empty list ends the test here.
  ASSERT_FALSE(adp_script_sent().empty());
  // A full row is 63 numbers of 4 bytes, 252 bytes, which fits the data column of 253.
  EXPECT_EQ(adp_script_sent().front(),
            "CREATE TABLE table_case_array_3 (objid int, seq_num smallint, data varbinary(253) )");
  EXPECT_EQ(adp_script_sent().back(), "CREATE UNIQUE INDEX itable_case_array3 ON table_case_array_3 (objid, seq_num) ");
  // The name is asked for with this pool, so it is compared before the pool is freed.
  utl_ty_pool* pool = nullptr;
  ASSERT_EQ(utl_pl_create("adp_bar_sql_test", 512, &pool), 0);
  char* name = nullptr;
  ASSERT_EQ(adp_bar_table_name("case", pool, 12, &name), 0);
  EXPECT_STREQ(name, "table_case_array_12");
  utl_pl_free("adp_bar_sql_test", pool);
  EXPECT_EQ(adp_bar_init(), 0);
  EXPECT_EQ(adp_bar_term(), 0);
}

// Bound, the statement texts carry markers and each statement's bind record
// holds the row's bytes themselves.
TEST_F(AdpBarSql, BoundRowsCarryTheirBytes) {
  open("oledb", true);
  // The first number is stored as the bytes 01 02 03 00. The zero byte would end the value early
  // if it were handled as text.
  const std::vector<long> numbers = run_of(64, 0x01020300);
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, 0, set(0, {{7, numbers}})), 0);
  // On SQL Server every insert is a statement of its own, so its markers start again at @V0.
  const std::string row = "insert into table_case_array_3 values ( @V0, @V1, @V2)";
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{"delete from table_case_array_3 where objid in (7) \n", row, row}));
  // Argument 0 hands out the batch as the put left it; the call with 1 would give it back empty.
  KAdpSqlBatch* b = con_->GetSqlBatch(0);
  // Statement 0 is the delete, so the two rows are statements 1 and 2.
  for (long stmt : {1L, 2L}) {
    SCOPED_TRACE(stmt);
    KCLASSIC::KUtlRecord& vars = *b->GetStmtBindVars().GetRecordPtr(stmt, 0);
    // The data is the third variable of an insert, after the object's id and the seq_num, hence
    // row 2 of the bind record.
    const char* bytes = static_cast<const char*>(KAdpUtlRecord::VoidPtrOf(vars, 2, 1));
    ASSERT_NE(bytes, nullptr);
    const std::string expected = stmt == 1 ? words(numbers, 0, 63) : words(numbers, 63);
    std::string got;
    char buf[3];
    for (unsigned i = 0; i < KCLASSIC::KBinSysStringByteLen(bytes); ++i) {
      // Without the cast a byte of 0x80 or more could be widened as a negative number and print
      // wrong digits.
      std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(bytes[i]));
      got += buf;
    }
    EXPECT_EQ(got, expected);
  }
}

TEST_F(AdpBarSql, OracleWritesOneBlockEachStatementEndedBySemicolon) {
  open("oracle");
  const std::vector<long> n64 = run_of(64);
  // Oracle gets the batch as one text: the delete and the inserts stand in a single block, joined
  // by semicolons. Object 8 has no numbers, so it shows up in the delete alone.
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, 0, set(0, {{7, n64}, {8, {}}})), 0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{" BEGIN\ndelete from table_case_array_3 where objid in (7,8) \n;\n" +
                                      ora_insert(7, 1, words(n64, 0, 63)) + ";\n" +
                                      ora_insert(7, 32767, "00000040") + " ; END;\n"}));
  ds_script::reset();
  ASSERT_EQ(adp_bar_new(con_, kCase, kArray, 0, set(0, {{9, {5}}})), 0);
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{" BEGIN\n" + ora_insert(9, 32767, "00000005") +
                                                         " ; END;\n"}));
  ds_script::reset();
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, 0, set(0, {{8, {}}})), 0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{" BEGIN\ndelete from table_case_array_3 where objid in (8) \n ; END;\n"}));
  ds_script::reset();
  // New with no rows has nothing to put in a block, so no empty BEGIN and END pair is sent.
  ASSERT_EQ(adp_bar_new(con_, kCase, kArray, 0, set(0, {{8, {}}})), 0);
  EXPECT_TRUE(adp_script_sent().empty());
}

TEST_F(AdpBarSql, OracleBoundMarkersRunOnThroughTheBlock) {
  open("oracle", true);
  // Both inserts share one block and so one list of variables: the second goes on with :B3, where
  // SQL Server starts again at @V0.
  ASSERT_EQ(adp_bar_new(con_, kCase, kArray, 0, set(0, {{7, run_of(64)}})), 0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{" BEGIN\ninsert into table_case_array_3 values ( :B0, :B1, :B2);\n"
                                      "insert into table_case_array_3 values ( :B3, :B4, :B5) ; END;\n"}));
}

TEST_F(AdpBarSql, OracleSixtyRowsGoAsTwoBlocks) {
  open("oracle");
  const std::vector<long> numbers = run_of(59 * 63 + 1);
  ASSERT_EQ(adp_bar_put(con_, kCase, kArray, 0, set(0, {{7, numbers}})), 0);
  const std::vector<std::string> sent = adp_script_sent();
  ASSERT_EQ(sent.size(), 2u);
  std::string first = " BEGIN\ndelete from table_case_array_3 where objid in (7) \n";
  // Row n starts at index (n - 1) * 63. The delete already ends in a line break, so the semicolon
  // before the first insert stands on a line of its own.
  for (long row = 1; row <= 50; ++row) first += ";\n" + ora_insert(7, row, words(numbers, (row - 1) * 63, 63));
  std::string second = " BEGIN\n";
  // The second block takes rows 51 to 60 and has no delete; a second one would remove the rows
  // just written by the first.
  for (long row = 51; row <= 60; ++row) {
    second += (row == 51 ? "" : ";\n") +
              ora_insert(7, row == 60 ? 32767 : row, words(numbers, (row - 1) * 63, row == 60 ? 1 : 63));
  }
  EXPECT_EQ(sent[0], first + " ; END;\n");
  EXPECT_EQ(sent[1], second + " ; END;\n");
}

// The ids of numbers as an object-id collection.
utl_ty_col* id_list(const std::vector<long>& numbers) {
  // The caller owns the collection and frees it with utl_col_free under the same name.
  utl_ty_col* ids = nullptr;
  EXPECT_EQ(utl_col_make("adp_bar_sql_test", kObjidType, 10, 10, 0, 0, &ids), 0);
  for (long n : numbers) {
    const obj_id id{kCase, n, 0};
    EXPECT_EQ(utl_col_push(ids, &id, nullptr), 0);
  }
  return ids;
}

std::string id_text(long first, long last) {
  std::string s;
  for (long n = first; n <= last; ++n) s += (n == first ? "" : ",") + std::to_string(n);
  return s;
}

TEST_F(AdpBarSql, ReadsGoInChunksOfTheDialectsNumberWithLocksWhenAsked) {
  // SQL Server asks for the lock right after the table name, Oracle at the very end of the
  // statement, so one of the two columns differs from the plain text for each.
  const struct {
    const char* driver;
    long chunk;
    const char* head;
    const char* lock_tail;
  } servers[] = {
      {"oledb", 254, "select objid, seq_num, data from table_case_array_3 HOLDLOCK where objid in (", ""},
      {"oracle", 100, "select objid, seq_num, data from table_case_array_3 where objid in (", " for update"},
  };
  const std::string plain = "select objid, seq_num, data from table_case_array_3 where objid in (";
  const std::string order = ") order by objid, seq_num";
  for (const auto& s : servers) {
    SCOPED_TRACE(s.driver);
    open(s.driver);
    // 46 ids more than one chunk force a second select: 300 ids go as 254 and 46, 146 ids as 100
    // and 46.
    utl_ty_col* ids = id_list(run_of(s.chunk + 46));
    utl_ty_col* out = nullptr;
    ASSERT_EQ(adp_bar_get(con_, kCase, kArray, ids, 0, &out, 0), 0);
    sets_.push_back(out);
    EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{plain + id_text(1, s.chunk) + order,
                                                           plain + id_text(s.chunk + 1, s.chunk + 46) + order}));
    ds_script::reset();
    // The same read with the lock flag; its first chunk shows where the dialect puts the lock.
    ASSERT_EQ(adp_bar_get(con_, kCase, kArray, ids, 0, &out, ADP_BAR_GET_LOCK), 0);
    EXPECT_EQ(adp_script_sent().front(), s.head + id_text(1, s.chunk) + order + s.lock_tail);
    // The store's super flag 8 reads without locks.
    ds_script::reset();
    dbs_main_set_super_flag(8);
    ASSERT_EQ(adp_bar_get(con_, kCase, kArray, ids, 0, &out, ADP_BAR_GET_LOCK), 0);
    EXPECT_EQ(adp_script_sent().front(), plain + id_text(1, s.chunk) + order);
    dbs_main_set_super_flag(0);
    utl_col_free("adp_bar_sql_test", ids);
    // Lets the old model go before open builds the next one for the other server.
    model_.reset();
  }
}

TEST_F(AdpBarSql, RowsBecomeArraysOnlyWithTheirLastRow) {
  open("oledb");
  const std::vector<long> n64 = run_of(64);
  const auto row = [](long id, long seq, const std::string& bytes) {
    return std::vector<cell>{cell::l(id), cell::l(seq), cell::b(bytes)};
  };
  // Builds the data as it is stored, highest byte first: 64 gives 00 00 00 40 and -5 gives FF FF
  // FF FB.
  const auto bytes_of = [](const std::vector<long>& numbers, size_t from, size_t count) {
    std::string b;
    for (size_t i = from; i < numbers.size() && i - from < count; ++i)
      for (int k = 3; k >= 0; --k) b += static_cast<char>((static_cast<uint32_t>(numbers[i]) >> (8 * k)) & 0xFF);
    return b;
  };
  // Objects 7 and 9 come back whole, 8 has a row 1 but no row 32767, and 10 has no rows at all.
  // Just two arrays may result.
  utl_ty_col* ids = id_list({7, 8, 9, 10});
  for (long options : {ADP_BAR_OPT_FLAT, 0L}) {
    SCOPED_TRACE(options);
    {
      // Queued again in each round, so that both forms are read from the same rows.
      ds_script::push_result({{"objid", "seq_num", "data"},
                              {row(7, 1, bytes_of(n64, 0, 63)), row(7, 32767, bytes_of(n64, 63, 1)),
                               row(8, 1, bytes_of(n64, 0, 63)), row(9, 32767, bytes_of({-5, 6}, 0, 2))}});
    }
    utl_ty_col* out = nullptr;
    ASSERT_EQ(adp_bar_get(con_, kCase, kArray, ids, options, &out, 0), 0);
    sets_.push_back(out);
    const long form = options ? ADP_BAR_FORM_FLAT : ADP_BAR_FORM_NESTED;
    long n = 0;
    utl_col_num(out, &n);
    ASSERT_EQ(n, 2);
    obj_id id{};
    long count = 0;
    const long* numbers = nullptr;
    // Row 1 and the last row must be joined in order to give the 64 numbers back.
    ASSERT_EQ(adp_bar_array_at(out, form, 0, &id, &count, &numbers), 0);
    EXPECT_EQ((std::vector<long>{id.type, id.num}), (std::vector<long>{kCase, 7}));
    EXPECT_EQ(std::vector<long>(numbers, numbers + count), n64);
    ASSERT_EQ(adp_bar_array_at(out, form, 1, &id, &count, &numbers), 0);
    EXPECT_EQ(id.num, 9);
    EXPECT_EQ(std::vector<long>(numbers, numbers + count), (std::vector<long>{-5, 6}));
  }
  // The incomplete array is left out of the result, so the log line is where the loss can be seen.
  EXPECT_NE(file_text("server.log").find("table_case_array_3: the array of object 8 has no last row"),
            std::string::npos)
      << file_text("server.log");
  utl_col_free("adp_bar_sql_test", ids);
}

}  // namespace
