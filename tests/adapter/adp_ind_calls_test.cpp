// The adapter's index calls by exact text through the scripted service, on
// both dialects: declared indexes made from the schema's lists (the lists
// left whole), listed and read back from adp_sch_index, the server asked
// before a DROP (a missing index runs none, a failing one is forgotten),
// rows deleted by lower-case name, Oracle's rebuild with the names that
// failed, catalogue records matched with the schema and fitted to renamed
// columns, and the record print.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_ind.h"
#include "adapter/adp_model.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_load.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

using ds_script::cell;
using texts = std::vector<std::string>;

// The type id of the table "case" in the test model. It shows up as type_id=4101 in the expected
// statements, so a new value means changing those texts too.
constexpr long kCase = 4101;
// The element type given to utl_col_make for lists of plain texts. index_list uses 517 instead for
// its outer list, whose elements are pointers to such text lists.
constexpr long kText = 516;
constexpr long kRefused = 0x8B0014F;
// Statements are compared character by character, so the 35 blanks after "where" are part of the
// expected text. The tests append the condition, starting with "type_id = ", straight after them.
const std::string kRowDelete = "delete adp_sch_index where" + std::string(35, ' ');

// The answer to a "select count(*)" look-up: one row with one number. count(0) means the index is
// missing, and a count above zero means it is there.
ds_script::result count(long n) { return {{"n"}, {{cell::l(n)}}}; }
// An answer without columns or rows, for a DROP or a row delete. It takes that statement's place
// in the queue, so that the next look-up gets the count meant for it.
ds_script::result done() { return {}; }

// The name is put between the quotes as given. A test of a name with a quote must therefore pass
// it already doubled, as "it''s" for the index it's.
std::string oracle_exists(const char* name) {
  return std::string("select count(*) from user_indexes where lower(index_name) = lower('") + name + "')";
}
std::string mssql_exists(const char* name) {
  return std::string("select count(*) from sysindexes where lower(name) = lower('") + name + "')";
}

// Each element of the outer list is itself a pointer. utl_col_ith gives the address of that slot,
// which is why the result is read through a second pointer. The returned vector holds copies of
// the pointers and stays usable after the outer list is freed.
std::vector<utl_ty_col*> members_of(utl_ty_col* list) {
  std::vector<utl_ty_col*> out;
  long n = 0;
  utl_col_num(list, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(list, i, &e);
    out.push_back(*static_cast<utl_ty_col**>(e));
  }
  return out;
}

// Holds what a test builds until TearDown: names() and index_list() note their collections in
// cols_ and lists_, and record() adds to records_. Tests must not free these themselves, except
// when they also set the member back to null, as the catalogue match test does with records_.
class AdpIndCalls : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
    adp_ind_init();
    model_ = new adp_model;
    case_ = adp_model_index_type(model_, "case", kCase);
    ASSERT_NE(case_, nullptr);
  }
  // Member lists are freed before the list that holds them, because their pointers are read out of
  // it. The field lists made by record() are not in cols_, so the records go through
  // adp_ind_free_res_ind_col before their collection is freed. The flags and the header mark set
  // by open() are put back to 0 for the next test.
  void TearDown() override {
    for (utl_ty_col* c : cols_) utl_col_free("test", c);
    for (utl_ty_col* list : lists_) {
      for (utl_ty_col* m : members_of(list)) utl_col_free("test", m);
      utl_col_free("test", list);
    }
    if (records_ != nullptr) {
      adp_ind_free_res_ind_col(records_);
      utl_col_free("test", records_);
    }
    adp_db_set_flags(0);
    adp_db_set_head_read(0);
    delete model_;
    adp_test::TearDown();
  }
  // The reset comes after connecting, so the recorded texts and the counting of calls for
  // ds_script::fail start from nothing. Tests therefore queue their answers and failures after
  // open(), and a second open() in a loop gives the next row a fresh start.
  KAdpConnId* open(const char* driver) {
    KAdpConnId* con = connect(driver);
    adp_db_set_head_read(1);
    adp_db_set_flags(0);
    ds_script::reset();
    cmn_alrt_clear(nullptr);
    return con;
  }
  // EXPECT is used here and in the other helpers that return a value, since a gtest ASSERT may
  // only stand in a function returning void. A failure in a helper is reported but does not stop
  // the test.
  utl_ty_col* names(std::initializer_list<const char*> list) {
    utl_ty_col* col = nullptr;
    EXPECT_EQ(utl_col_make("test", kText, 4, 4, 0, 0, &col), 0);
    for (const char* n : list) EXPECT_EQ(utl_col_push(col, n, nullptr), 0);
    cols_.push_back(col);
    return col;
  }
  // A schema index list: member lists of a name and its fields, the flags
  // in the extension.
  utl_ty_col* index_list(std::initializer_list<std::pair<std::initializer_list<const char*>, long>> indexes) {
    utl_ty_col* list = nullptr;
    EXPECT_EQ(utl_col_make("test", 517, 4, 4, 0, 0, &list), 0);
    for (const auto& [members, flags] : indexes) {
      utl_ty_col* m = nullptr;
      EXPECT_EQ(utl_col_make("test", kText, 4, 4, 0, 0, &m), 0);
      for (const char* n : members) EXPECT_EQ(utl_col_push(m, n, nullptr), 0);
      EXPECT_EQ(utl_col_set_ext(m, flags), 0);
      // The address of m is pushed, so the list stores the pointer to the member list. Texts are
      // pushed directly instead, as in the loop above.
      EXPECT_EQ(utl_col_push(list, &m, nullptr), 0);
    }
    lists_.push_back(list);
    return list;
  }
  // The first call makes records_ and later calls append to it. Members not set here are zero, so
  // in_schema starts at 0. The pointer returned is to the element in the collection and not to the
  // local r.
  adp_ty_index_info* record(const char* name, std::initializer_list<const char*> fields) {
    if (records_ == nullptr) {
      EXPECT_EQ(utl_col_make("test", ADP_TY_INDEX_INFO, 4, 4, 0, 0, &records_), 0);
    }
    adp_ty_index_info r{};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    EXPECT_EQ(utl_col_make("test", kText, 4, 4, 0, 0, &r.fields), 0);
    for (const char* f : fields) EXPECT_EQ(utl_col_push(r.fields, f, nullptr), 0);
    void* stored = nullptr;
    EXPECT_EQ(utl_col_push(records_, &r, &stored), 0);
    return static_cast<adp_ty_index_info*>(stored);
  }
  adp_ty_index_info* record_at(long i) {
    void* e = nullptr;
    EXPECT_EQ(utl_col_ith(records_, i, &e), 0);
    return static_cast<adp_ty_index_info*>(e);
  }
  long record_count() {
    long n = 0;
    utl_col_num(records_, &n);
    return n;
  }
  // Queues the results in the order in which the statements under test will take them. A look-up
  // that finds the queue empty counts as a missing index, which several tests rely on.
  static void answers(const std::vector<ds_script::result>& results) {
    for (const auto& r : results) ds_script::push_result(r);
  }

  adp_model* model_ = nullptr;
  // Made by model_ and gone with it, so it is not freed on its own.
  typ_sch_srec* case_ = nullptr;
  std::vector<utl_ty_col*> cols_;
  std::vector<utl_ty_col*> lists_;
  utl_ty_col* records_ = nullptr;
};

TEST_F(AdpIndCalls, DeclaredIndexesAreMadeFromTheSchemaListWhichStaysWhole) {
  KAdpConnId* con = open("oledb");
  // The first text of each member list is the index name and the rest are its fields. The three
  // texts of case_title thus give field_count 2 and field_names 'title:status', and its flag 1
  // gives UNIQUE. Each index takes three statements: the CREATE, the delete of an old row and the
  // insert of the new one.
  utl_ty_col* list = index_list({{{"case_title", "title", "status"}, 1}, {{"case_status", "status"}, 0}});
  ASSERT_EQ(typ_sch_uptr_set(case_, list), 0);
  ASSERT_EQ(adp_ind_create(con, case_), 0);
  EXPECT_EQ(adp_script_sent(),
            (texts{"CREATE UNIQUE NONCLUSTERED INDEX case_title ON table_case (title, status)\n",
                   "delete adp_sch_index where type_id=4101 and index_name='case_title'\n",
                   "insert into adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) "
                   "VALUES(4101, 'case_title', 1, 2, 'title:status', '')\n",
                   "CREATE NONCLUSTERED INDEX case_status ON table_case (status)\n",
                   "delete adp_sch_index where type_id=4101 and index_name='case_status'\n",
                   "insert into adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) "
                   "VALUES(4101, 'case_status', 0, 1, 'status', '')\n"}));
  // The type's own lists keep their names: made again, the same statements.
  ds_script::reset();
  ASSERT_EQ(adp_ind_create(con, case_), 0);
  EXPECT_EQ(adp_script_sent().size(), 6u);
  EXPECT_EQ(adp_script_sent()[0], "CREATE UNIQUE NONCLUSTERED INDEX case_title ON table_case (title, status)\n");
  // The first failure ends the run and is returned.
  ds_script::reset();
  // The first ExecStatement is the CREATE of case_title. It is recorded although it is refused, so
  // one text means that neither its row statements nor the second index were tried.
  ds_script::fail({"ExecStatement", 1, kRefused, "refused", ""});
  EXPECT_NE(adp_ind_create(con, case_), 0);
  EXPECT_EQ(adp_script_sent().size(), 1u);
  // Takes the list off the type, which gives the case of a type without indexes. It also keeps the
  // type from pointing at a list that TearDown frees before it deletes the model.
  typ_sch_uptr_set(case_, nullptr);
  // A type without a list makes nothing.
  ds_script::reset();
  EXPECT_EQ(adp_ind_create(con, case_), 0);
  EXPECT_TRUE(adp_script_sent().empty());
}

// The table-change engine's form: a dry run writes every declared index's
// statements to its file and sends nothing; without the dry-run bit they
// run as adp_ind_create runs them.
TEST_F(AdpIndCalls, DeclaredIndexesOfADryRunGoToTheFileOnly) {
  constexpr long kDryRun = 1;
  KAdpConnId* con = open("oledb");
  utl_ty_col* list = index_list({{{"case_title", "title"}, 1}, {{"case_status", "status"}, 0}});
  ASSERT_EQ(typ_sch_uptr_set(case_, list), 0);
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(adp_ind_create_declared(con, case_, file, kDryRun), 0);
  EXPECT_TRUE(adp_script_sent().empty());
  std::string written(4096, '\0');
  // C requires a repositioning call between writing to a stream and reading from it. This one also
  // takes the reading back to the first statement.
  std::rewind(file);
  // fread fills the 4096 bytes first, and the string is then cut to the number read. A text longer
  // than that would be cut short and fail the comparison.
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written,
            "CREATE UNIQUE NONCLUSTERED INDEX case_title ON table_case (title)\ngo\n"
            "delete adp_sch_index where type_id=4101 and index_name='case_title'\ngo\n"
            "insert into adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) "
            "VALUES(4101, 'case_title', 1, 1, 'title', '')\ngo\n"
            "CREATE NONCLUSTERED INDEX case_status ON table_case (status)\ngo\n"
            "delete adp_sch_index where type_id=4101 and index_name='case_status'\ngo\n"
            "insert into adp_sch_index (type_id, index_name, flags, field_count, field_names, comments) "
            "VALUES(4101, 'case_status', 0, 1, 'status', '')\ngo\n");
  // With neither a file nor the dry-run bit, the same two indexes send 2 x 3 = 6 statements, this
  // time without the "go" lines.
  ASSERT_EQ(adp_ind_create_declared(con, case_, nullptr, 0), 0);
  EXPECT_EQ(adp_script_sent().size(), 6u);
  typ_sch_uptr_set(case_, nullptr);
}

TEST_F(AdpIndCalls, AddIndexTakesTheUniqueBitOfTheFlags) {
  for (const char* driver : {"oledb", "oracle"}) {
    SCOPED_TRACE(driver);
    KAdpConnId* con = open(driver);
    ASSERT_EQ(adp_ind_add_index(con, case_, "status", names({"status"}), 1, nullptr, 0), 0);
    // Flags 4 does not contain bit 1, so this index is not unique even though its flags are not
    // zero. Each call sends three statements, which puts the two CREATE texts at positions 0 and
    // 3.
    ASSERT_EQ(adp_ind_add_index(con, case_, "title", names({"title"}), 4, nullptr, 0), 0);
    const texts sent = adp_script_sent();
    ASSERT_EQ(sent.size(), 6u);
    const bool oracle = std::string(driver) == "oracle";
    // Oracle's index name gets the table's name in front, so "status" becomes case_status. SQL
    // Server takes the name as it is.
    EXPECT_EQ(sent[0], oracle ? "CREATE UNIQUE INDEX case_status ON table_case (status)\n"
                              : "CREATE UNIQUE NONCLUSTERED INDEX status ON table_case (status)\n");
    EXPECT_EQ(sent[3], oracle ? "CREATE INDEX case_title ON table_case (title)\n"
                              : "CREATE NONCLUSTERED INDEX title ON table_case (title)\n");
  }
}

TEST_F(AdpIndCalls, IndexesAreListedAndReadBackFromTheirRows) {
  KAdpConnId* con = open("oledb");
  answers({{{"index_name"}, {{cell::t("case_title")}, {cell::t("case_status")}}}});
  // The list already holds one name, which shows that the call appends to the caller's list and
  // does not empty it first.
  utl_ty_col* listed = names({"kept"});
  ASSERT_EQ(adp_ind_list_index(con, kCase, listed), 0);
  EXPECT_EQ(adp_col_texts(listed), (texts{"kept", "case_title", "case_status"}));
  EXPECT_EQ(adp_script_sent(), texts{"select index_name from adp_sch_index where type_id = 4101"});

  const struct {
    const char* field_names;
    long flags;
    texts fields;
    char unique;
  } rows[] = {
      {"title:status", 1, {"title", "status"}, 1},
      {"status", 0, {"status"}, 0},  // no ":": one name
      {"a::b:", 2, {"a", "b"}, 0},   // empty names left out; only flags 1 is unique
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.field_names);
    ds_script::reset();
    answers({{{"field_names", "flags"}, {{cell::t(r.field_names), cell::l(r.flags)}}}});
    utl_ty_col* fields = names({});
    // 7 is neither of the two answers, so a flag left unwritten shows up in the comparison.
    // Further down the same start value shows the opposite: without a row the flag is left alone.
    char unique = 7;
    ASSERT_EQ(adp_ind_get_index(con, kCase, "Case_Title", fields, &unique), 0);
    EXPECT_EQ(adp_col_texts(fields), r.fields);
    EXPECT_EQ(unique, r.unique);
  }
  // Found by lower-case name, quotes doubled.
  EXPECT_EQ(adp_script_sent(),
            texts{"select field_names, flags from adp_sch_index where type_id = 4101 and lower(index_name) = "
                  "lower('Case_Title')"});
  ds_script::reset();
  utl_ty_col* fields = names({});
  char unique = 7;
  ASSERT_EQ(adp_ind_get_index(con, kCase, "o'k", fields, &unique), 0);
  EXPECT_TRUE(adp_col_texts(fields).empty());  // no row: nothing changes
  EXPECT_EQ(unique, 7);
  EXPECT_NE(adp_script_sent()[0].find("lower('o''k')"), std::string::npos);
}

TEST_F(AdpIndCalls, TheServerIsAskedWhetherAnIndexExistsAndAFailureAnswersNo) {
  const struct {
    const char* driver;
    std::string query;
  } rows[] = {
      {"oracle", oracle_exists("it''s")},
      {"oledb", mssql_exists("it''s")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.driver);
    KAdpConnId* con = open(r.driver);
    // A count of 2 has to come back as 1: the function answers yes or no and does not hand on the
    // count.
    answers({count(2)});
    EXPECT_EQ(adp_ind_exists(con, "it's"), 1);
    answers({count(0)});
    EXPECT_EQ(adp_ind_exists(con, "it's"), 0);
    EXPECT_EQ(adp_script_sent(), (texts{r.query, r.query}));
    // Calls are counted since open(). The two look-ups above used the first and second
    // FetchNextSet, so the third is the one that fails.
    ds_script::fail({"FetchNextSet", 3, kRefused, "refused", ""});
    EXPECT_EQ(adp_ind_exists(con, "it's"), 0);
    EXPECT_TRUE(core_alert_codes().empty());
  }
}

TEST_F(AdpIndCalls, ADeclaredIndexIsDroppedWithItsSearchIndexAndItsRow) {
  // The row is found by the declared name "title" on both dialects, while Oracle's DROP uses the
  // physical name case_title.
  const std::string row = kRowDelete + "type_id = 4101 and lower(index_name) = lower('title')\n";
  const struct {
    const char* what;
    const char* driver;
    const char* name;
    // One answer for each text in sent, in the same order. When a look-up gives count(0) its DROP
    // is not sent, so that row has no done() for it; one too many would be taken by the next
    // statement.
    std::vector<ds_script::result> answers;
    texts sent;
  } rows[] = {
      {"Oracle, both there", "oracle", "title",
       {count(1), done(), count(1), done(), done()},
       {oracle_exists("case_title"), "DROP INDEX case_title\n", oracle_exists("S_case_title"),
        "DROP INDEX S_case_title\n", row}},
      {"Oracle, no search index", "oracle", "title",
       {count(1), done(), count(0), done()},
       {oracle_exists("case_title"), "DROP INDEX case_title\n", oracle_exists("S_case_title"), row}},
      {"Oracle, neither there: no DROP", "oracle", "title",
       {count(0), count(0), done()},
       {oracle_exists("case_title"), oracle_exists("S_case_title"), row}},
      {"SQL Server, with the table", "oledb", "title",
       {count(1), done(), done()},
       {mssql_exists("title"), "DROP INDEX table_case.title\n", row}},
      {"SQL Server, the objid index", "oledb", "objid",
       {count(1), done(), done()},
       {mssql_exists("objindex"), "DROP INDEX table_case.objindex\n",
        kRowDelete + "type_id = 4101 and lower(index_name) = lower('objid')\n"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    KAdpConnId* con = open(r.driver);
    // For the objid row the server is asked about, and drops, objindex, but the row deleted from
    // adp_sch_index is still named 'objid'. The two names must not be mixed up when this mapping
    // is changed.
    answers(r.answers);
    EXPECT_EQ(adp_ind_drop_index(con, kCase, r.name), 0);
    EXPECT_EQ(adp_script_sent(), r.sent);
  }
}

TEST_F(AdpIndCalls, DropFailuresAreForgottenAndATypeWithoutTableOnlyLosesItsRow) {
  KAdpConnId* con = open("oracle");
  // The DROP (DDL) and the row delete (the third statement of the batch)
  // fail: 0, and no alert is left behind.
  answers({count(1), done(), count(0), done()});
  ds_script::fail({"ExecStatement", 1, kRefused, "refused", "drop"});
  // Failures are counted per kind of call. The DROP is the first ExecStatement; the look-ups of
  // case_title and S_case_title are the first and second FetchNextSet, so the third is the row
  // delete. Four texts sent show that the refused DROP did not stop the statements after it.
  ds_script::fail({"FetchNextSet", 3, kRefused, "refused", "delete"});
  EXPECT_EQ(adp_ind_drop_an_index(con, kCase, "title", nullptr, 0, 1), 0);
  EXPECT_EQ(adp_script_sent().size(), 4u);
  EXPECT_TRUE(core_alert_codes().empty());
  // Both did fail: the server log has them.
  const std::string log = file_text("server.log");
  EXPECT_NE(log.find("drop"), std::string::npos) << log;
  EXPECT_NE(log.find("delete"), std::string::npos) << log;
  // Without the delete flag no row is touched.
  ds_script::reset();
  // Nothing is queued after the reset, so both look-ups find no index and no DROP follows. What is
  // left shows the effect of the last argument alone.
  EXPECT_EQ(adp_ind_drop_an_index(con, kCase, "title", nullptr, 0, 0), 0);
  EXPECT_EQ(adp_script_sent(), (texts{oracle_exists("case_title"), oracle_exists("S_case_title")}));
  // A type the cache does not know has no table: only the row goes.
  ds_script::reset();
  EXPECT_EQ(adp_ind_drop_an_index(con, 999, "o'k", nullptr, 0, 1), 0);
  EXPECT_EQ(adp_script_sent(), texts{kRowDelete + "type_id = 999 and lower(index_name) = lower('o''k')\n"});
}

TEST_F(AdpIndCalls, ADryRunWritesTheDropAndTheRowDeleteToTheScript) {
  KAdpConnId* con = open("oledb");
  // The relative name lands in the scratch directory, which is the working directory during the
  // test and the place where file_text looks.
  FILE* f = std::fopen("drop.ddl", "w");
  ASSERT_NE(f, nullptr);
  // The look-up goes to the server even in a dry run, because its answer decides whether a DROP is
  // written. Without this count the script would hold only the row delete.
  answers({count(1)});
  EXPECT_EQ(adp_ind_drop_an_index(con, kCase, "title", f, 1, 1), 0);
  // Closing the file writes out its buffered text, so it has to come before the file is read back.
  std::fclose(f);
  // Only the question went to the server.
  EXPECT_EQ(adp_script_sent(), texts{mssql_exists("title")});
  EXPECT_EQ(file_text("drop.ddl"), "DROP INDEX table_case.title\ngo\n" + kRowDelete +
                                       "type_id = 4101 and lower(index_name) = lower('title')\ngo\n");
}

TEST_F(AdpIndCalls, NamedIndexesAreDroppedOrOnlyPreparedAndNamesMustBePlain) {
  const struct {
    const char* driver;
    const char* sent;
  } rows[] = {{"oracle", "DROP INDEX case_title"}, {"oledb", "DROP INDEX table_case.case_title"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.driver);
    KAdpConnId* con = open(r.driver);
    EXPECT_EQ(adp_ind_drop_named_index(con, "table_case", "case_title", 0, 0), 0);
    // A named drop sends its DROP without asking first whether the index exists. Its text also has
    // no line end, unlike the DROP of a declared index.
    EXPECT_EQ(adp_script_sent(), texts{r.sent});
    ds_script::reset();
    EXPECT_EQ(adp_ind_drop_named_index(con, "table_case", "case_title", 0, 1), 0);
    EXPECT_TRUE(adp_script_sent().empty());
    // Unlike a declared index, the failure of a named drop is returned.
    ds_script::fail({"ExecStatement", 1, kRefused, "refused", ""});
    EXPECT_NE(adp_ind_drop_named_index(con, "table_case", "case_title", 0, 0), 0);
    cmn_alrt_clear(nullptr);
    ds_script::reset();
    // The name is refused before a statement is built from it: the call fails and nothing is sent.
    EXPECT_NE(adp_ind_drop_named_index(con, "table_case", "x; drop table y", 0, 0), 0);
    EXPECT_TRUE(adp_script_sent().empty());
  }
}

TEST_F(AdpIndCalls, CatalogueRecordsAreDroppedUntilOneFails) {
  KAdpConnId* con = open("oledb");
  record("objindex", {"objid"});
  record("case_title", {"title"});
  record("case_status", {"status"});
  // The second asks and is missing; a table the cache lacks stops the run.
  answers({count(1), done(), count(0)});
  ASSERT_EQ(adp_ind_drop_table_index(con, case_, records_, nullptr, 0), 0);
  EXPECT_EQ(adp_script_sent(),
            (texts{mssql_exists("objindex"), "DROP INDEX table_case.objindex\n", mssql_exists("case_title"),
                   mssql_exists("case_status")}));
  typ_sch_srec unknown{};
  unknown.type_id = 999;
  ds_script::reset();
  // The first look-up finds its index, but type 999 has no table to name in the DROP, so the run
  // fails there. The second answer stays unused, as the single text shows.
  answers({count(1), count(1)});
  EXPECT_NE(adp_ind_drop_table_index(con, &unknown, records_, nullptr, 0), 0);
  EXPECT_EQ(adp_script_sent().size(), 1u);
}

TEST_F(AdpIndCalls, OracleRebuildGathersTheNamesOfTheIndexesThatFailed) {
  KAdpConnId* con = open("oracle");
  record("CASE_OBJINDEX", {"OBJID"});
  record("CASE_TITLE", {"TITLE", "STATUS"});
  record("CASE_STATUS", {"STATUS"});
  // With these bits set, the CREATE texts expected below carry no storage clause.
  for (long i = 0; i < 3; ++i) record_at(i)->null_storage = ~0UL;
  // The record holds "unique" in lower case and the statement writes UNIQUE. The other records
  // leave the word empty, which gives the two blanks in "create  index".
  std::snprintf(record_at(1)->uniqueness, ADP_IND_TEXT, "unique");
  // The first and the third CREATE fail.
  ds_script::fail({"ExecStatement", 1, kRefused, "refused", ""});
  ds_script::fail({"ExecStatement", 3, kRefused, "refused", ""});
  utl_ty_estr* failed = nullptr;
  // Indexes that could not be made do not fail the call: it returns 0, goes on with the next
  // record and reports the names through failed. The text is made by the call when the pointer is
  // null, and the caller frees it.
  ASSERT_EQ(adp_ind_build_table_index(con, case_, records_, &failed, nullptr, 0), 0);
  ASSERT_NE(failed, nullptr);
  EXPECT_STREQ(utl_estr_get(failed), "CASE_OBJINDEX,\nCASE_STATUS");
  EXPECT_EQ(adp_script_sent(),
            (texts{"create  index CASE_OBJINDEX on TABLE_case (OBJID)\n",
                   "create UNIQUE index CASE_TITLE on TABLE_case (TITLE, STATUS)\n",
                   "create  index CASE_STATUS on TABLE_case (STATUS)\n"}));
  // No record is declared: no row is written. The next rebuild starts its
  // list afresh and appends to the caller's text.
  ds_script::reset();
  // Now only the second CREATE fails, so CASE_TITLE alone is added. The two names before it come
  // from the first rebuild, as the caller's text was kept.
  ds_script::fail({"ExecStatement", 2, kRefused, "refused", ""});
  ASSERT_EQ(adp_ind_build_table_index(con, case_, records_, &failed, nullptr, 0), 0);
  EXPECT_STREQ(utl_estr_get(failed), "CASE_OBJINDEX,\nCASE_STATUS,\nCASE_TITLE");
  utl_estr_free("test", failed);
  // The records' DDL text through the current connection's dialect.
  utl_ty_estr* ddl = nullptr;
  ASSERT_EQ(utl_estr_create("test", "", 64, 64, &ddl), 0);
  ASSERT_EQ(adp_ind_sql_build_table_index("case", records_, ddl), 0);
  // rfind with position 0 is a test of the beginning only. It checks the first statement and the
  // ";" line that ends it, and leaves the rest of the text unchecked.
  EXPECT_EQ(std::string(utl_estr_get(ddl)).rfind("create  index CASE_OBJINDEX on TABLE_case (OBJID)\n;\n", 0), 0u);
  utl_estr_free("test", ddl);
}

TEST_F(AdpIndCalls, SqlServerRebuildHandsTheDialectsFailedNamesToTheCaller) {
  KAdpConnId* con = open("oledb");
  record("case_title", {"title"});
  record("case_status", {"status"});
  // Here the CREATE statements fail at FetchNextSet, while the Oracle rebuild fails at
  // ExecStatement. A failure set for the wrong call would never be met and the list of names would
  // stay empty.
  ds_script::fail({"FetchNextSet", 1, kRefused, "refused", ""});
  ds_script::fail({"FetchNextSet", 2, kRefused, "refused", ""});
  utl_ty_estr* failed = nullptr;
  ASSERT_EQ(adp_ind_build_table_index(con, case_, records_, &failed, nullptr, 0), 0);
  ASSERT_NE(failed, nullptr);
  EXPECT_STREQ(utl_estr_get(failed), "case_title,\ncase_status");
  EXPECT_EQ(adp_script_sent(), (texts{"create   index case_title on table_case (title)\n",
                                      "create   index case_status on table_case (status)\n"}));
  utl_estr_free("test", failed);
}

TEST_F(AdpIndCalls, CatalogueRecordsTakeTheFieldsOfTheIndexesTheSchemaDeclares) {
  for (const char* driver : {"oracle", "oledb"}) {
    SCOPED_TRACE(driver);
    const bool oracle = std::string(driver) == "oracle";
    KAdpConnId* con = open(driver);
    // record() appends to a collection that exists, so the records of the first driver must go
    // before those of the second are made. Setting the pointer to null makes record() start a new
    // one and keeps TearDown from freeing the old one again.
    if (records_ != nullptr) {
      adp_ind_free_res_ind_col(records_);
      utl_col_free("test", records_);
      records_ = nullptr;
    }
    record(oracle ? "CASE_TITLE" : "TITLE", {"TITLE"});
    record(oracle ? "CASE_STATUS" : "STATUS", {"STATUS"});
    record("OTHER", {"STATUS"});
    // The title index has two fields here but only TITLE in the catalogue record. The match is by
    // name, whatever the fields and the case of the letters, and the record then takes the fields
    // of the schema.
    utl_ty_col* schema = index_list({{{"title", "title", "status"}, 1}, {{"gone", "x"}, 0}, {{"status", "status"}, 0}});
    ASSERT_EQ(adp_ind_clean_sch_index(con, case_, records_, schema), 0);
    // Oracle takes the physical name the schema gives it.
    EXPECT_STREQ(record_at(0)->name, oracle ? "case_title" : "TITLE");
    EXPECT_EQ(adp_col_texts(record_at(0)->fields), (texts{"title", "status"}));
    EXPECT_EQ(record_at(0)->in_schema, 1);
    EXPECT_STREQ(record_at(1)->name, oracle ? "case_status" : "STATUS");
    EXPECT_EQ(adp_col_texts(record_at(1)->fields), texts{"status"});
    EXPECT_EQ(record_at(1)->in_schema, 1);
    EXPECT_EQ(adp_col_texts(record_at(2)->fields), texts{"STATUS"});
    EXPECT_EQ(record_at(2)->in_schema, 0);
    // Only the index the catalogue lacks stays in the schema's list.
    const std::vector<utl_ty_col*> left = members_of(schema);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(adp_col_texts(left[0]), (texts{"gone", "x"}));
    EXPECT_TRUE(adp_script_sent().empty());
  }
}

TEST_F(AdpIndCalls, OracleIndexesFollowRenamedColumnsAndAnEmptiedOneIsDropped) {
  KAdpConnId* con = open("oracle");
  record("CASE_OBJINDEX", {"OBJID"});
  record("CASE_TITLE", {"TITLE", "STATUS", "GONE"});
  record("CASE_GONE", {"GONE"});
  record("CASE_LAST", {"STATUS"});
  // The answers follow the statements: the columns the table has now, the look-up of CASE_GONE,
  // its DROP and the delete of its row.
  answers({{{"column_name"}, {{cell::t("OBJID")}, {cell::t("HEADLINE")}, {cell::t("STATUS")}}},
           count(1), done(), done()});
  // The names are a pair of old and new, so title is now headline. CASE_TITLE turns from TITLE,
  // STATUS, GONE into headline, STATUS, since GONE is no longer a column. CASE_GONE loses its only
  // field and is dropped.
  ASSERT_EQ(adp_ind_check_columns(con, "table_case", case_, records_, names({"title", "headline"}), nullptr, 0),
            0);
  EXPECT_EQ(adp_script_sent(),
            (texts{"select column_name from user_tab_columns where table_name = upper('table_case')",
                   oracle_exists("CASE_GONE"), "DROP INDEX CASE_GONE\n",
                   "DELETE ADP_SCH_INDEX WHERE TYPE_ID = 4101 AND LOWER(INDEX_NAME) = LOWER('GONE')\n"}));
  // The record of the dropped index is removed too, so four become three and CASE_LAST moves up to
  // position 2. The renamed field has the spelling of the caller's list, while the others keep
  // that of the catalogue.
  ASSERT_EQ(record_count(), 3);
  EXPECT_STREQ(record_at(0)->name, "CASE_OBJINDEX");
  EXPECT_EQ(adp_col_texts(record_at(1)->fields), (texts{"headline", "STATUS"}));
  EXPECT_STREQ(record_at(2)->name, "CASE_LAST");
  // SQL Server keeps its indexes as they are.
  KAdpConnId* mssql = open("oledb");
  EXPECT_EQ(adp_ind_check_columns(mssql, "table_case", case_, records_, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(adp_script_sent().empty());
  EXPECT_EQ(record_count(), 3);
}

TEST_F(AdpIndCalls, ARecordPrintsWithWhatItsDialectKeeps) {
  const struct {
    const char* driver;
    long attributes;
    const char* tail;
  } rows[] = {
      {"oledb", 2 | 256, "UNIQUE,clustered,              ,  located on PRIMARY\n"},
      {"oledb", 1, "      ,nonclustered,IGNORE_DUP_KEY,  located on PRIMARY\n"},
      {"oracle", 0,
       "  UNIQUE, tablespce: USERS\n  ini_trans: 2, max_trans: 255, pct_free: 10\nSTORAGE\n"
       "  pct_increase: 0, initial_extent: 65536, next_extent: 1048576\n  min_extents: 1, max_extents: 99\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tail);
    // The print call is given no connection, so the one opened here, being the current one,
    // decides which dialect's form is printed.
    open(r.driver);
    adp_ty_index_info rec{};
    std::snprintf(rec.name, sizeof rec.name, "case_title");
    // This list is freed through cols_, since the record is a local one and not part of records_.
    rec.fields = names({"title", "status"});
    rec.attributes = r.attributes;
    std::snprintf(rec.location, sizeof rec.location, "PRIMARY");
    std::snprintf(rec.uniqueness, sizeof rec.uniqueness, "UNIQUE");
    std::snprintf(rec.tablespace, sizeof rec.tablespace, "USERS");
    rec.ini_trans = 2;
    rec.max_trans = 255;
    rec.pct_free = 10;
    rec.initial_extent = 65536;
    rec.next_extent = 1048576;
    rec.min_extents = 1;
    rec.max_extents = 99;
    FILE* f = std::fopen("print.txt", "w");
    ASSERT_NE(f, nullptr);
    // The 2 is the indent: the heading starts after two blanks and the field names after four.
    EXPECT_EQ(adp_ind_print_ind_info(f, 2, &rec, ADP_TY_INDEX_INFO, 0), 0);
    std::fclose(f);
    EXPECT_EQ(file_text("print.txt"),
              std::string("  ADP IND = name: case_title\n    title\n    status\n") + r.tail + "\n");
  }
}

}  // namespace
