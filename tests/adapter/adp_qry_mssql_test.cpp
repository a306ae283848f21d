// Query texts on SQL Server and the deadlock retry, through the scripted
// service: what the server is sent for the conditions' edge cases, the open
// query batch, refused conditions, the re-runs after deadlocks, and the
// caller's alias of a condition on both dialects.
#include <gtest/gtest.h>

#include <clocale>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_take.h"
#include "adapter/adp_pass.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_qry_model.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_trn.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "core/clk/clk_srv.h"
#include "core/clk/clk_tz.h"
#include "core/utl/utl_col.h"
#include "schema/typ_path.h"
#include "schema/typ_rec.h"
#include "platform/dataservice/ds_script.h"
#include "store/dbs_obj.h"

namespace {

using namespace adp_qry_model;
using ds_script::cell;

// Scripted failures carry this code together with the native number "1205", SQL Server's error for
// a deadlock victim. The retry tests expect the pair to come back as DBS_DEADLOCK.
constexpr long kDeadlockError = 0x8B0014E;
// Element types for make(): a kLongs collection holds the numbers themselves, a kPtrs collection
// holds pointers, such as the nested id collection in relation_text().
constexpr long kLongs = 512, kPtrs = 517;

// Runs the query functions against the scripted service on the "oledb" driver, which selects the
// SQL Server dialect. The base set-up comes first, then the schema model, then the connection, so
// a test starts with con_ open and the types known.
class AdpQryMssql : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    build();
    con_ = connect("oledb");
  }
  // Picks the statement texts out of the service's call log, in the order they were sent, with the
  // call name cut off. Other calls, such as a batch start, are left out.
  static std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const std::string& c : ds_script::calls())
      for (const char* p : {"FetchNextSet ", "ExecQuery "})
        if (c.rfind(p, 0) == 0) out.push_back(c.substr(std::string(p).size()));
    return out;
  }
  // The guard matters when a query was refused before it reached the service: back() on an empty
  // vector is undefined.
  static std::string last() {
    auto s = sent();
    return s.empty() ? "" : s.back();
  }
  // The caller owns the collection and frees it with utl_col_free under the same "test" name.
  static utl_ty_col* make(long type) {
    utl_ty_col* c = nullptr;
    utl_col_make("test", type, 10, 10, 0, 0, &c);
    return c;
  }
  // The text of an id query of the conditions.
  std::string id_text(adp_ty_qry& d) {
    // An empty result with the objid column is queued first, so the query has something to read
    // and can end with status 0. A failing query returns "status N" in place of the SQL, which
    // makes a mismatch show the code.
    ds_script::push_result({{"objid"}, {}});
    utl_ty_col* ids = make(kLongs);
    long st = adp_qry_simple_for_id(con_, &d, nullptr, nullptr, -1, 0, ids);
    utl_col_free("test", ids);
    return st == 0 ? last() : "status " + std::to_string(st);
  }
  KAdpConnId* con_ = nullptr;
};

// Counts the pieces of a text.
long occurrences(const std::string& text, const std::string& piece) {
  long n = 0;
  // The search goes on one character after each hit, so pieces that overlap would be counted
  // separately. The pieces counted here, such as "@V" and "IN (", cannot overlap themselves.
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The first rows holding a value: "select top N" with the orderings and the
// value bound; the numbers as they came.
TEST_F(AdpQryMssql, FirstNumbersAskForTheTopRows) {
  ds_script::push_result({{"objid"}, {{cell::l(7)}, {cell::l(3)}}});
  const char* const orders[] = {"status", "objid"};
  long numbers[5] = {};
  long count = -1;
  // The 2 is the number of orderings and the 5 is the room in numbers, which also becomes "top 5".
  // The script holds two rows, so count must drop from the limit to 2.
  ASSERT_EQ(adp_obj_first_numbers(con_, kCase, "title", "ready", 2, orders, 5, numbers, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(numbers[0], 7);
  EXPECT_EQ(numbers[1], 3);
  EXPECT_EQ(last(), "select top 5 objid from table_case where title = @V0 order by status asc, objid asc");
}

TEST_F(AdpQryMssql, ConditionTextsPerOperator) {
  // A condition's value is a long, so a text is passed as the address of its characters. This
  // needs a long as wide as a pointer, and characters that outlive the query; string literals do.
  static const char* kEmpty = "";
  static const char* kA = "a";
  const struct {
    long field, op, value;
    const char* where;
  } rows[] = {
      {kCaseObjid, ADP_OPR_EQ, 7, " where   (  objid = @V0 ) "},
      {kCaseObjid, ADP_OPR_NE, 7, " where   (  (objid != @V0 OR objid IS NULL) ) "},
      {kCaseTitle, ADP_OPR_EQ, reinterpret_cast<long>(kEmpty), " where   (  title = ''  ) "},
      {kCaseTitle, ADP_OPR_NE, reinterpret_cast<long>(kEmpty), " where   (  title != ''  ) "},
      {kCaseTitle, ADP_OPR_SOUNDEX, reinterpret_cast<long>(kA), " where   (  soundex(title) = soundex(@V0) ) "},
      {kCaseFlags, ADP_OPR_ANY_BIT, 5, " where   (  ( flags & @V0 != 0)  ) "},
      {kCaseFlags, ADP_OPR_NO_BIT, 5, " where   (  ( flags & @V0 = 0)  ) "},
      {kCaseTitle, ADP_OPR_NULL, 0, " where   (  title IS NULL  ) "},
      {kCaseAmount, ADP_OPR_NOT_NULL, 0, " where   (  amount IS NOT NULL  ) "},
  };
  // Each row is a query of its own. The reset empties the call log and the scripted results, so
  // last() inside id_text() cannot pick up the text of the row before.
  for (const auto& r : rows) {
    ds_script::reset();
    adp_ty_qry_cond c{r.field, r.op, r.value};
    adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
    EXPECT_EQ(id_text(d), std::string("select objid\n from table_case \n") + r.where) << r.where;
  }
}

// A list of 254 values fits one IN; value 255 opens a second one joined with "or". With n = 255
// the first IN ends at @V253 and the second holds only @V254, since the numbering starts at 0 and
// runs on across the break.
TEST_F(AdpQryMssql, InListsBreakAfterTwoHundredFiftyFourValues) {
  for (long n : {254L, 255L, 0L}) {
    ds_script::reset();
    utl_ty_col* values = make(kLongs);
    for (long i = 0; i < n; ++i) utl_col_insert(values, &i, nullptr);
    adp_ty_qry_cond c{kCaseObjid, ADP_OPR_IN, reinterpret_cast<long>(values)};
    adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
    const std::string text = id_text(d);
    // The condition holds only the collection's address, so the collection must live until
    // id_text() has built the text and may go only now.
    utl_col_free("test", values);
    if (n == 0) {
      // An empty list matches nothing.
      EXPECT_NE(text.find(" where   (  (1 = 0) ) "), std::string::npos) << text;
      continue;
    }
    EXPECT_EQ(occurrences(text, "IN ("), n == 254 ? 1 : 2) << n;
    EXPECT_EQ(occurrences(text, ") or objid IN ( @V254"), n == 255 ? 1 : 0) << text.substr(0, 200);
    // One placeholder for each value: a value lost or bound twice at the break would change this
    // count.
    EXPECT_EQ(occurrences(text, "@V"), n) << n;
  }
}

TEST_F(AdpQryMssql, NoLockReadsOnlyForModeOneOnSqlServer) {
  // The ids come from a separate list, while the query description has no conditions, so the whole
  // WHERE consists of the id list.
  utl_ty_col* list = make(kLongs);
  for (long i = 1; i <= 3; ++i) utl_col_insert(list, &i, nullptr);
  adp_ty_qry d{kCase, 0, nullptr, 0};
  for (long mode : {1L, 0L}) {
    ds_script::reset();
    ds_script::push_result({{"objid"}, {}});
    utl_ty_col* objs = make(kPtrs);
    // The 0 and 2 are the first and last list positions to use, both included, which is why three
    // ids give @V0 to @V2. The mode is the last argument.
    ASSERT_EQ(adp_qry_simple_with_id2(con_, &d, nullptr, nullptr, list, 0, 2, -1, objs, mode), 0);
    // Comparing the search result with mode == 1 checks both directions: the hint must be there
    // for mode 1, and the fragment with it must be missing for mode 0.
    EXPECT_EQ(last().find("\n from table_case (NOLOCK) \n where objid IN ( @V0, @V1, @V2)") != std::string::npos,
              mode == 1)
        << last();
    utl_col_free("test", objs);
  }
  utl_col_free("test", list);
}

TEST_F(AdpQryMssql, OpenQueryBatchQueuesTheQueryWithoutRunningIt) {
  // The batch belongs to the SQL Server operation class, so the cast yields null if the connection
  // was opened for another dialect. The test must stop then, because op is used right after.
  auto* op = dynamic_cast<KAdpMssqlOperation*>(con_->GetDbOperation());
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->BatchInitialize(con_), 0);
  static const char* kOpen = "open";
  adp_ty_qry_cond c{kCaseStatus, ADP_OPR_EQ, reinterpret_cast<long>(kOpen)};
  adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
  utl_ty_col* results = make(kPtrs);
  // With a batch open, the statement is added to it and the call returns 0 without reading rows.
  // An empty results collection is therefore the expected outcome here, not a sign that nothing
  // matched.
  ASSERT_EQ(adp_qry_simple_sql(con_, results, &d, 0, nullptr, 0), 0);
  long n = -1;
  utl_col_num(results, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ds_script::count("FetchNextSet"), 0);
  EXPECT_EQ(ds_script::count("StartBatch"), 0);
  // The batch keeps the root type of a queued statement beside its text, so the two lists have to
  // stay in step: type 0 belongs to statement 0.
  ASSERT_EQ(op->GetBatchTypes().GetSize(), 1);
  EXPECT_EQ(static_cast<long>(op->GetBatchTypes()[0]), kCase);
  ASSERT_GE(op->GetBatch()->GetStmtCount(), 1);
  // This form writes its WHERE in capitals after a line break, unlike the id queries above, so the
  // two expected texts cannot be shared.
  EXPECT_NE(std::string(op->GetBatch()->GetStmt(0)).find("\n WHERE   (  status = @V0 ) "), std::string::npos)
      << op->GetBatch()->GetStmt(0);
  op->BatchTerminate();
  utl_col_free("test", results);
}

TEST_F(AdpQryMssql, PreparedSqlIsRefusedUnlessItStaysOneStatement) {
  // Each text would move the place where the statement ends: by a semicolon, a line comment, a
  // literal left open or a block comment.
  static const char* kBad[] = {"status = 'open'; drop table table_case", "title = 'x' -- c", "title = 'x",
                               "1=1 /* c */"};
  for (const char* raw : kBad) {
    ds_script::reset();
    // Refusals raise alerts; clearing them keeps one row's alerts out of the next.
    cmn_alrt_clear(nullptr);
    adp_ty_qry_cond c{kCaseTitle, ADP_OPR_RAW, reinterpret_cast<long>(raw)};
    adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
    utl_ty_col* objs = make(kPtrs);
    EXPECT_EQ(adp_qry_simple(con_, &d, nullptr, nullptr, -1, 0, 0, objs), ADP_QRY_REFUSED) << raw;
    // The same text also comes in as a separate condition argument next to the description. Both
    // ways have to refuse it, and the call count below covers the two together.
    EXPECT_EQ(adp_qry_simple_with_cond(con_, &d, const_cast<char*>(raw), nullptr, nullptr, -1, 0, 0, objs),
              ADP_QRY_REFUSED)
        << raw;
    EXPECT_EQ(ds_script::count("FetchNextSet"), 0) << raw;
    utl_col_free("test", objs);
  }
  // A semicolon inside a literal is text.
  static const char* kGood = "title = 'a;b' and status = 'it''s'";
  adp_ty_qry_cond c{kCaseTitle, ADP_OPR_RAW, reinterpret_cast<long>(kGood)};
  adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
  // A refused text would make id_text() return "status N", so finding the text shows that it was
  // accepted and written unchanged. The doubled quote in 'it''s' stands for one quote character
  // and leaves the literal open.
  EXPECT_NE(id_text(d).find(kGood), std::string::npos);
}

// The relation query texts (ids) from described objects, in every form.
std::string relation_text(KAdpConnId* con, long from_type, adp_ty_qry_cond* from, long nfrom, char join,
                          const char* rel_name, long target_type) {
  // Builds one relation query from its three parts, runs it for ids only and returns the SQL. The
  // reset at the start lets a test call this several times in a row without seeing an earlier
  // statement.
  ds_script::reset();
  ds_script::push_result({{"objid"}, {}});
  adp_ty_qry_rel e{};
  e.from = {from_type, nfrom, from, join};
  // The relation is given by its position in the from type's schema. rel() answers -1 for an
  // unknown name, so a misspelt name shows up as a failing query.
  e.rel_id = rel(from_type, rel_name);
  e.target = {target_type, 0, nullptr, 0};
  utl_ty_col* cols = nullptr;
  utl_col_make("test", kPtrs, 1, 1, 0, 0, &cols);
  utl_ty_col* ids = nullptr;
  utl_col_make("test", kLongs, 1, 1, 0, 0, &ids);
  // The function takes an array of relation queries and a collection with one id collection for
  // each of them. With a count of 1, cols holds exactly one pointer.
  utl_col_push(cols, &ids, nullptr);
  long st = adp_qry_mult_rel_for_id(con, 1, reinterpret_cast<obj_id*>(&e), 0, cols);
  utl_col_free("test", ids);
  utl_col_free("test", cols);
  const auto calls = ds_script::calls();
  // Searching from the end finds the last statement sent. "FetchNextSet " has 13 characters, so
  // substr(13) leaves the bare SQL. If nothing was sent, the loop falls through to the status
  // text, even for status 0.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->rfind("FetchNextSet ", 0) == 0) return st == 0 ? it->substr(13) : "status " + std::to_string(st);
  return "status " + std::to_string(st);
}

TEST_F(AdpQryMssql, RelationTextsInEveryForm) {
  // The join flag decides how these two conditions combine: 0 writes OR and ADP_QRY_JOIN_AND
  // writes AND. Two ids joined by OR are the same as a list, which is what makes the short form
  // possible.
  adp_ty_qry_cond two_ids[] = {{kSiteObjid, ADP_OPR_EQ, 5}, {kSiteObjid, ADP_OPR_EQ, 7}};
  // Side 'p' with OR-joined ids: the list itself, no sub-select.
  EXPECT_EQ(relation_text(con_, kSite, two_ids, 2, 0, "site2case", kCase),
            "select objid\n from table_case \n where case2site IN (@V0, @V1)");
  // With the AND flag the ids go through the sub-select.
  EXPECT_EQ(relation_text(con_, kSite, two_ids, 2, ADP_QRY_JOIN_AND, "site2case", kCase),
            "select objid\n from table_case \n where case2site IN (select objid \n     from table_site\n     "
            "where   (  objid = @V0  AND  objid = @V1 ) \n     )");
  // Side 'f': the target's ids in the keys of the from objects.
  adp_ty_qry_cond case_id{kCaseObjid, ADP_OPR_EQ, 3};
  // The key case2site sits in the case table, so the case id cannot be compared with a site column
  // directly. The sub-select fetches the key first.
  EXPECT_EQ(relation_text(con_, kCase, &case_id, 1, 0, "case2site", kSite),
            "select objid\n from table_site \n where objid IN (select case2site \n     from table_case\n     "
            "where   (  objid = @V0 ) \n     )");
  // A relation with a type column: its column and the type condition on
  // the table that holds them, on both sides; a focus condition without
  // from conditions gets its WHERE.
  adp_ty_qry_cond note_id{kCaseObjid, ADP_OPR_EQ, 4};
  // The 10 in the type condition is kCase. note_owner alone could hold the id of another type with
  // the same number, so the condition on owner_type has to go with it.
  EXPECT_EQ(relation_text(con_, kCase, &note_id, 1, 0, "case2note", kNote),
            "select objid\n from table_note \n where ( owner_type = 10 ) AND note_owner IN (@V0)");
  EXPECT_EQ(relation_text(con_, kNote, nullptr, 0, 0, "note2case", kCase),
            "select objid\n from table_case \n where objid IN (select note_owner \n     from table_note\n     "
            "where ( owner_type = 10 )\n     )");
  // The link-table form.
  typ_sch_rrec* mtm = schema(kSite)->rels[rel(kSite, "site2contact")].rel;
  // Which type is the link table's 'p' side is up to the model, so the expected text is derived
  // from it. T1 is the site and T2 the contact; if the site is the 'p' side, T1.objid pairs with
  // pname and T2.objid with fname, otherwise the aliases change places.
  const std::string link = mtm->mtm_table;
  const bool site_p = mtm->pschema == schema(kSite);
  const std::string palias = site_p ? "T1" : "T2", falias = site_p ? "T2" : "T1";
  adp_ty_qry_cond site_id{kSiteObjid, ADP_OPR_EQ, 1};
  EXPECT_EQ(relation_text(con_, kSite, &site_id, 1, 0, "site2contact", kContact),
            "select T2.objid\n from table_contact T2, table_site T1, " + link + " \n where " + palias + ".objid = " +
                link + "." + mtm->pname + " AND " + falias + ".objid = " + link + "." + mtm->fname + "   AND ( T1.objid = @V0)");
}

// The text a relation text form wrote into a fresh statement; nothing ran.
std::string written(long st, void* stmt) {
  // Checked before the status, so a text form that runs its query fails here even if it returns an
  // error.
  EXPECT_EQ(ds_script::count("FetchNextSet"), 0);
  if (st != 0) return "status " + std::to_string(st);
  // The cast relies on the handle coming from adp_sql_create; a void pointer from elsewhere must
  // not be passed in.
  return static_cast<KAdpSqlBatch*>(stmt)->GetCurrentStmt();
}

TEST_F(AdpQryMssql, RelationTextsWrittenIntoTheCallersStatement) {
  typ_sch_rrec* mtm = schema(kSite)->rels[rel(kSite, "site2contact")].rel;
  const std::string link = mtm->mtm_table;
  const bool site_p = mtm->pschema == schema(kSite);
  // The names of the link table's two key columns, sorted by the type they point to and not by
  // relation side. The expected texts below can then be written once for either layout.
  const std::string site_col = site_p ? mtm->pname : mtm->fname, contact_col = site_p ? mtm->fname : mtm->pname;
  static const char* kLee = "Lee";
  adp_ty_qry_cond site_id{kSiteObjid, ADP_OPR_EQ, 1};
  adp_ty_qry_cond lee{kContactLastName, ADP_OPR_EQ, reinterpret_cast<long>(kLee)};
  adp_ty_qry_cond case_id{kCaseObjid, ADP_OPR_EQ, 4};
  adp_ty_qry_cond two_ids[] = {{kSiteObjid, ADP_OPR_EQ, 5}, {kSiteObjid, ADP_OPR_EQ, 7}};
  // The 1 asks for descending order and shows up as "desc" in the expected text. The ordering is
  // handed over in each row, but it counts only where norder is 1.
  qry_order by_name{kContactLastName, 1};
  adp_ty_qry one_site{kSite, 1, &site_id, ADP_QRY_JOIN_AND}, two_sites{kSite, 2, two_ids, 0};
  adp_ty_qry one_case{kCase, 1, &case_id, ADP_QRY_JOIN_AND}, no_notes{kNote, 0, nullptr, 0};
  adp_ty_qry no_contacts{kContact, 0, nullptr, 0}, lees{kContact, 1, &lee, ADP_QRY_JOIN_AND};
  adp_ty_qry no_sites{kSite, 0, nullptr, 0}, no_cases{kCase, 0, nullptr, 0};
  // The beginning shared by the two rows that join the contacts to the link table. The site id is
  // written into the text as the number 1 and not bound, so the first placeholder, @V0, is free
  // for the contact's name.
  const std::string joined = "select T2.objid\n from table_contact T2, " + link + " \n where T2.objid = " + link +
                             "." + contact_col + " \n AND ( " + link + "." + site_col + " = 1 )";
  // from and target point to the descriptions above, norder says how many orderings apply, and
  // objects picks the function: the one for whole objects or the one for ids.
  const struct {
    adp_ty_qry* from;
    const char* rel;
    adp_ty_qry* target;
    long norder;
    bool objects;
    std::string text;
  } rows[] = {
      // One site by id, nothing asked of the contacts: the link table alone.
      {&one_site, "site2contact", &no_contacts, 0, false,
       "select " + contact_col + "\n from " + link + " \n where " + site_col + " = 1 "},
      // With a target condition or an ordering: the contacts joined to it.
      {&one_site, "site2contact", &lees, 0, false, joined + "  AND ( T2.last_name = @V0)"},
      {&one_site, "site2contact", &no_contacts, 1, false, joined + "\n order by T2.last_name desc "},
      // Two sites: the three-table join.
      {&two_sites, "site2contact", &no_contacts, 0, false,
       "select T2.objid\n from table_contact T2, table_site T1, " + link + " \n where " + (site_p ? "T1" : "T2") +
           ".objid = " + link + "." + mtm->pname + " AND " + (site_p ? "T2" : "T1") + ".objid = " + link + "." +
           mtm->fname + "   AND ( T1.objid = @V0  OR  T1.objid = @V1)"},
      // Foreign keys: the shortcut list, and the type column's condition
      // written as a condition (not as bound names).
      {&two_sites, "site2case", &no_cases, 0, false, "select objid\n from table_case \n where case2site IN (@V0, @V1)"},
      {&one_case, "case2note", &no_notes, 0, false,
       "select objid\n from table_note \n where ( owner_type = 10 ) AND note_owner IN (@V0)"},
      // Objects: the foreign-key sub-select selects DISTINCT.
      {&one_case, "case2site", &no_sites, 0, true,
       "select objid, name\n from table_site \n where objid IN (select distinct case2site \n     from table_case\n     "
       "where   (  objid = @V0 ) \n     )"},
  };
  for (const auto& r : rows) {
    ds_script::reset();
    void* stmt = nullptr;
    // Each row gets a statement of its own. The text functions write into the statement they are
    // given, so a reused one could carry the text of the row before.
    ASSERT_EQ(adp_sql_create(con_, &stmt), 0);
    const long relation = rel(r.from->type_id, r.rel);
    // Both functions write into stmt and leave running it to the caller. The object form also
    // selects the name column, while the id form selects only objid or, from the link table alone,
    // its key column.
    const long st = r.objects ? adp_qry_relation_non_mtm_sql(con_, stmt, r.from, relation, r.target, r.norder,
                                                             &by_name, 0, 0)
                              : adp_qry_sql_rel_for_id(con_, stmt, r.from, relation, r.target, r.norder, &by_name, 0);
    EXPECT_EQ(written(st, stmt), r.text) << r.rel;
  }
  // Counts have no text form; a missing statement is refused.
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_qry_sql_rel_for_id(con_, nullptr, &one_site, rel(kSite, "site2case"), &no_cases, 0, nullptr, 0),
            ADP_SQL_NULL_POINTER);
}

TEST_F(AdpQryMssql, RelationSqlJoinsTheOpenBatchWithoutFlags) {
  auto* op = dynamic_cast<KAdpMssqlOperation*>(con_->GetDbOperation());
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->BatchInitialize(con_), 0);
  adp_ty_qry_cond site_id{kSiteObjid, ADP_OPR_EQ, 1};
  adp_ty_qry from{kSite, 1, &site_id, ADP_QRY_JOIN_AND}, target{kCase, 0, nullptr, 0};
  utl_ty_col* results = make(kPtrs);
  // Flags 1 (DISTINCT) are not passed on.
  ASSERT_EQ(adp_qry_relation_sql(con_, results, &from, rel(kSite, "site2case"), &target, 0, nullptr, 0, 1), 0);
  long n = -1;
  utl_col_num(results, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ds_script::count("FetchNextSet"), 0);
  ASSERT_EQ(op->GetBatchTypes().GetSize(), 1);
  // The type recorded is the target's, case, because the statement returns cases; the from type,
  // site, appears only through its id.
  EXPECT_EQ(static_cast<long>(op->GetBatchTypes()[0]), kCase);
  const std::string text = op->GetBatch()->GetStmt(0);
  // The text has to begin with "select" and go straight to objid, so a DISTINCT taken over from
  // the flags would break this match.
  EXPECT_EQ(text.rfind("select  objid", 0), 0u) << text;
  EXPECT_NE(text.find("case2site IN (@V0)"), std::string::npos) << text;
  op->BatchTerminate();
  utl_col_free("test", results);
}

TEST_F(AdpQryMssql, NonBlockResultsReadRowByRow) {
  const std::vector<long> rows = {3, 3, 4, 4, 5};
  // A count of -1 reads all rows and 0 reads none. With count 2 and option 1 the rows 3, 3, 4 give
  // 3 and 4: the repeated 3 is skipped without using up the count, so three rows are read for two
  // ids.
  const struct {
    long count, option;
    std::vector<long> ids;
  } cases[] = {
      {-1, 0, {3, 3, 4, 4, 5}},
      {-1, 1, {3, 4, 5}},  // a repeat of the id before is skipped
      {2, 0, {3, 3}},
      {2, 1, {3, 4}},  // count counts the ids taken
      {0, 0, {}},
  };
  for (const auto& c : cases) {
    ds_script::reset();
    ds_script::result r{{"objid"}, {}};
    for (long id : rows) r.rows.push_back({cell::l(id)});
    ds_script::push_result(r);
    void* stmt = nullptr;
    ASSERT_EQ(adp_sql_create(con_, &stmt), 0);
    ASSERT_EQ(adp_sql_append(con_, stmt, "select objid from table_case"), 0);
    utl_ty_col* ids = make(kLongs);
    // The caller has only appended the SQL; this call runs the statement and then reads its rows.
    EXPECT_EQ(adp_qry_non_block_results(stmt, c.count, ids, c.option), 0);
    std::vector<long> got;
    for (long i = 0; i < ids->count; ++i) {
      void* slot = nullptr;
      utl_col_ith(ids, i, &slot);
      // utl_col_ith hands back the address of the element inside the collection, so the value has
      // to be copied out before the collection is freed.
      got.push_back(*static_cast<long*>(slot));
    }
    EXPECT_EQ(got, c.ids) << c.count << " " << c.option;
    // The statement is sent once however many ids are taken, also for a count of 0.
    EXPECT_EQ(ds_script::count("FetchNextSet select objid from table_case"), 1);
    utl_col_free("test", ids);
  }
  // The ids are longs: another collection is refused before anything runs.
  ds_script::reset();
  cmn_alrt_clear(nullptr);
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(con_, &stmt), 0);
  utl_ty_col* objs = make(kPtrs);
  EXPECT_EQ(adp_qry_non_block_results(stmt, -1, objs, 0), ADP_SQL_BAD_COL_TYPE);
  // Both arguments are wrong here, the statement and the collection type. The code returned shows
  // that the missing statement is noticed first.
  EXPECT_EQ(adp_qry_non_block_results(nullptr, -1, objs, 0), ADP_SQL_NULL_POINTER);
  EXPECT_EQ(ds_script::count("FetchNextSet"), 0);
  utl_col_free("test", objs);
}

// Adds a capture of the adapter's SQL log, so the tests can count its retry lines. The log goes to
// a memory stream that the adapter writes to from the end of SetUp() until TearDown() detaches it.
class AdpQryRetry : public AdpQryMssql {
 protected:
  void SetUp() override {
    AdpQryMssql::SetUp();
    log_ = open_memstream(&buf_, &len_);
    adp_sql_log_sql(log_);
  }
  void TearDown() override {
    // The order matters: the adapter must let go of the stream before it is closed, or it could
    // write to a closed file. The buffer of open_memstream is the caller's to free, and only after
    // fclose has finished with it.
    adp_sql_log_sql(nullptr);
    std::fclose(log_);
    std::free(buf_);
    AdpQryMssql::TearDown();
  }
  // Makes the first n FetchNextSet calls fail, one scripted failure for each call number starting
  // at 1. Call n + 1 then goes through.
  void deadlocks(long n) {
    for (long i = 1; i <= n; ++i) ds_script::fail({"FetchNextSet", i, kDeadlockError, "deadlock victim", "1205"});
  }
  std::string log() {
    // buf_ and len_ are brought up to date only when the stream is flushed or closed. Without
    // this, the string could miss the latest lines or be built from a null buffer.
    std::fflush(log_);
    return std::string(buf_, len_);
  }
  long alerts() {
    long n = 0;
    cmn_alrt_num(nullptr, &n);
    return n;
  }
  FILE* log_ = nullptr;
  char* buf_ = nullptr;
  size_t len_ = 0;
};

TEST_F(AdpQryRetry, TwentyDeadlocksThenSuccess) {
  // Twenty is the limit of re-runs: 20 failed calls and the one that succeeds make 21, with one
  // log line for each re-run.
  deadlocks(20);
  ds_script::push_result({{"count"}, {{cell::l(4)}}});
  adp_ty_qry d{kCase, 0, nullptr, 0};
  long n = 0;
  ASSERT_EQ(adp_qry_simple_num(con_, &d, &n), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(occurrences(log(), "RETRY!\n"), 20);
  EXPECT_EQ(ds_script::count("FetchNextSet"), 21);
  // The failed tries must leave no alerts behind once the query has succeeded, or a caller that
  // looks at the alerts would see an error for a good result.
  EXPECT_EQ(alerts(), 0);
}

TEST_F(AdpQryRetry, TheTwentyFirstDeadlockIsReturned) {
  // One failure more than the re-runs allowed. The first call and 20 re-runs all fail, so the log
  // again shows 20 retries and 21 calls, but now the status reaches the caller. No result is
  // queued because none is read.
  deadlocks(21);
  adp_ty_qry d{kCase, 0, nullptr, 0};
  utl_ty_col* ids = make(kLongs);
  EXPECT_EQ(adp_qry_simple_for_id(con_, &d, nullptr, nullptr, -1, 0, ids), DBS_DEADLOCK);
  EXPECT_EQ(occurrences(log(), "RETRY!\n"), 20);
  EXPECT_EQ(ds_script::count("FetchNextSet"), 21);
  utl_col_free("test", ids);
}

TEST_F(AdpQryRetry, InsideATransactionTheFirstDeadlockIsReturned) {
  deadlocks(2);
  // Raises the application's transaction level. SQL Server rolls back the whole transaction of a
  // deadlock victim, so repeating only this statement would silently lose the work done before it;
  // the caller has to restart.
  adp_trn_appl_inc();
  adp_ty_qry d{kCase, 0, nullptr, 0};
  utl_ty_col* objs = make(kPtrs);
  EXPECT_EQ(adp_qry_simple(con_, &d, nullptr, nullptr, -1, 0, 0, objs), DBS_DEADLOCK);
  // Lowered again before the checks, so that the level does not stay raised for later tests.
  adp_trn_appl_dec();
  EXPECT_EQ(occurrences(log(), "RETRY!"), 0);
  // Two failures were scripted, yet only one call is made, so the second failure is never reached.
  EXPECT_EQ(ds_script::count("FetchNextSet"), 1);
  utl_col_free("test", objs);
}

TEST_F(AdpQryRetry, IdListChunksShareTheRetryCount) {
  utl_ty_col* list = make(kLongs);
  // 300 ids are more than one statement takes here, so the list is read in two chunks, each with
  // its own FetchNextSet call.
  for (long i = 1; i <= 300; ++i) utl_col_insert(list, &i, nullptr);
  // The second chunk deadlocks once; both chunks then read.
  ds_script::fail({"FetchNextSet", 2, kDeadlockError, "deadlock victim", "1205"});
  for (int i = 0; i < 3; ++i) ds_script::push_result({{"objid"}, {}});
  adp_ty_qry d{kCase, 0, nullptr, 0};
  utl_ty_col* objs = make(kPtrs);
  ASSERT_EQ(adp_qry_simple_with_id2(con_, &d, nullptr, nullptr, list, 0, 299, -1, objs, 0), 0);
  // The calls are chunk one, chunk two failing and chunk two again. Starting over from the first
  // chunk would need four calls.
  EXPECT_EQ(ds_script::count("FetchNextSet"), 3);
  EXPECT_EQ(occurrences(log(), "RETRY!"), 1);
  // The log line shows the count as it stood when the deadlock came in, so the first retry is
  // logged with retry_count=0.
  EXPECT_NE(log().find("status=70002b trans_level=0 retry_count=0 "), std::string::npos) << log();
  EXPECT_EQ(alerts(), 0);
  utl_col_free("test", objs);
  utl_col_free("test", list);
}

}  // namespace

namespace {

using namespace adp_qry_model;

// A power query's list, made with its conditions (the vector is built
// whole, never assigned into an empty one).
struct pwr_list {
  // Has to be spelled out, because the constructor below removes the implicit one and some tests
  // start from a list without conditions.
  pwr_list() = default;
  explicit pwr_list(std::vector<dbs_ty_pwr_cond> c) : conds(std::move(c)) {}
  std::vector<dbs_ty_pwr_cond> conds;
  std::string pattern;
  dbs_ty_pwr_list list{};
  // Fills the plain struct with pointers into this object. They are valid only while the object
  // lives and until conds or pattern change, so it is called again for each query. pattern_count
  // equals the number of conditions, which gives each condition a "%s" of its own in the pattern.
  dbs_ty_pwr_list* get(long type_id) {
    list.type_id = type_id;
    list.count = static_cast<long>(conds.size());
    list.conds = conds.data();
    list.and_flag = 1;
    // A list without a pattern passes null, which is the case for queries without conditions.
    list.pattern = pattern.empty() ? nullptr : pattern.data();
    list.pattern_count = list.count;
    return &list;
  }
};

// Checks the SQL text that the power query writes for a list of conditions, sort keys and
// keywords. The statement is only constructed into a buffer, so no results have to be scripted.
class AdpPwrText : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    build();
  }
  std::string text(const char* driver, pwr_list& l, const std::vector<const char*>& sorts = {}, long* status = nullptr,
                   long type = kCase, pwr_list* keywords = nullptr) {
    // The connection is opened on first use and then kept, so the driver argument has no effect on
    // later calls in the same test. A test that changes the driver has to clear or replace con_
    // first.
    if (con_ == nullptr) con_ = connect(driver);
    // Filled with zeros, so the result reads as an empty string if construction stops before it
    // has written anything.
    std::vector<char> sql(70016, '\0');
    adp_ty_pwr_sort s{static_cast<long>(sorts.size()), const_cast<const char**>(sorts.data()), 0};
    long st = adp_pwr_qry_construct(con_, schema(type), l.get(type), keywords ? keywords->get(type) : nullptr,
                                    sorts.empty() ? nullptr : &s, sql.data());
    if (status != nullptr) *status = st;
    // The text written so far is returned even when the status is an error, so a test that cares
    // must pass status.
    return sql.data();
  }
  KAdpConnId* con_ = nullptr;
};

TEST_F(AdpPwrText, NoConditionsSelectsEveryRootObjectOnce) {
  pwr_list none;
  EXPECT_EQ(text("oledb", none), "select DISTINCT tta.objid from table_case tta (NOLOCK) ");
  // With a sort key the DISTINCT goes away: SQL Server accepts ORDER BY columns in a SELECT
  // DISTINCT only if they are in the select list, and here that list holds objid alone.
  EXPECT_EQ(text("oledb", none, {"title"}), "select tta.objid from table_case tta (NOLOCK)  order by tta.title asc");
  // A sort key across a relation brings its join, after " where ".
  EXPECT_EQ(text("oledb", none, {"case2site:name"}),
            "select tta.objid from table_case tta (NOLOCK) , table_site (NOLOCK)  where (table_site.objid = "
            "tta.case2site) order by table_site.name asc");
  // Paths are followed by setting marks on the schemas, which later queries share. A mark left
  // behind could change the joins of the next query.
  EXPECT_TRUE(unmarked());
}

TEST_F(AdpPwrText, OrGroupsAliasesAndGroupedPaths) {
  // In these lists, operator 9 is IN, 8 is LIKE with the value in the middle, 4 is equality and 0
  // is greater than. The two conditions on case2site:name share a single join to table_site.
  pwr_list l({{"case2site:name", 9, "('a','b')"}, {"case2site:name", 9, "('c')"}, {"title", 8, "O'Br"}});
  // The conditions joined by OR are wrapped in their own parentheses before the AND. Without them
  // SQL would bind the AND first and read the text as A OR (B AND C).
  l.pattern = "%s OR %s AND %s ";
  EXPECT_EQ(text("oledb", l),
            "select DISTINCT tta.objid from table_case tta (NOLOCK) , table_site (NOLOCK)  where (table_site.objid = "
            "tta.case2site) AND (((table_site.name IN ('a','b')) OR (table_site.name IN ('c'))) AND (tta.title LIKE "
            "'%O''Br%') )");
  // Whether an OR group is open is kept outside the call, so a group left open would carry over
  // into the next construction.
  EXPECT_FALSE(adp_pwr_or_group_is_open());
  // The "(2)" in the first path names the joined table site_2. The second path takes the same
  // relation without a number and is written on that alias too, so the site is joined once.
  pwr_list a({{"case2site(2):name", 4, "x"}, {"case2site:objid", 0, "3"}});
  a.pattern = "%s AND %s ";
  EXPECT_EQ(text("oledb", a),
            "select DISTINCT tta.objid from table_case tta (NOLOCK) , table_site site_2 (NOLOCK)  where "
            "(site_2.objid = tta.case2site) AND ((site_2.name = 'x') AND (site_2.objid > 3) )");
  EXPECT_TRUE(unmarked());
}

TEST_F(AdpPwrText, LinkTablesRecursionsAndTypeColumns) {
  typ_sch_rrec* mtm = schema(kSite)->rels[rel(kSite, "site2contact")].rel;
  const std::string link = mtm->mtm_table;
  const bool site_p = mtm->pschema == schema(kSite);
  pwr_list l({{"site2contact:last_name", 4, "Lee"}});
  l.pattern = "%s ";
  // The side that holds pname comes first in the join, so the expected text has two forms. For a
  // site on the 'p' side it starts from tta.objid, otherwise from table_contact.objid.
  const std::string joined = site_p ? "tta.objid = " + link + "." + mtm->pname + " AND " + link + "." + mtm->fname +
                                          " = table_contact.objid"
                                    : "table_contact.objid = " + link + "." + mtm->pname + " AND " + link + "." +
                                          mtm->fname + " = tta.objid";
  EXPECT_EQ(text("oracle", l, {}, nullptr, kSite),
            "select DISTINCT tta.objid from table_site tta, " + link + ", table_contact where (" + joined +
                ") AND ((table_contact.last_name = 'Lee') )");
  // The path leads from site to site twice, so the same table stands in the statement three times.
  // The aliases site_0_0 and site_0_1 keep the steps apart, and the name is compared on the last
  // one.
  pwr_list r({{"parent:parent:name", 4, "Top"}});
  r.pattern = "%s ";
  const std::string rec = text("oracle", r, {}, nullptr, kSite);
  EXPECT_EQ(rec,
            "select DISTINCT tta.objid from table_site tta, table_site site_0_0, table_site site_0_1 where "
            "(site_0_0.objid = tta.parent AND site_0_1.objid = site_0_0.parent) AND ((site_0_1.name = 'Top') )");
  // note_owner can point to more than one type, so the join also needs owner_type = 10, the number
  // of the case type.
  pwr_list t({{"note2case:title", 4, "x"}});
  t.pattern = "%s ";
  EXPECT_EQ(text("oracle", t, {}, nullptr, kNote),
            "select DISTINCT tta.objid from table_note tta, table_case where (table_case.objid = tta.note_owner AND "
            "tta.owner_type = 10) AND ((table_case.title = 'x') )");
  EXPECT_TRUE(unmarked());
}

TEST_F(AdpPwrText, SharedJoinFormWritesEachFurtherConditionWithItsOwnJoins) {
  pwr_list l({{"case2site:name", 4, "North"}, {"case2site:site2contact:last_name", 4, "Lee"}});
  l.pattern = "%s OR %s ";
  dbs_ty_pwr_list* list = l.get(kCase);
  // Two conditions with a pattern_count of 1 select the shared form: each condition stands in its
  // own group together with the joins it needs. text() cannot be used here because it calls get(),
  // which would set the count back to 2.
  list->pattern_count = 1;
  con_ = connect("oracle");
  std::vector<char> sql(70016, '\0');
  ASSERT_EQ(adp_pwr_qry_construct(con_, schema(kCase), list, nullptr, nullptr, sql.data()), 0);
  const std::string t = sql.data();
  typ_sch_rrec* mtm = schema(kSite)->rels[rel(kSite, "site2contact")].rel;
  EXPECT_EQ(t, "select DISTINCT tta.objid from table_case tta, table_site, " + std::string(mtm->mtm_table) +
                   ", table_contact where ((table_site.objid = tta.case2site) AND ((table_site.name = 'North')) OR "
                   "((table_site.objid = tta.case2site AND " +
                   (mtm->pschema == schema(kSite)
                        ? "table_site.objid = " + std::string(mtm->mtm_table) + "." + mtm->pname + " AND " +
                              mtm->mtm_table + "." + mtm->fname + " = table_contact.objid"
                        : "table_contact.objid = " + std::string(mtm->mtm_table) + "." + mtm->pname + " AND " +
                              mtm->mtm_table + "." + mtm->fname + " = table_site.objid") +
                   ") AND (table_contact.last_name = 'Lee')) )");
  EXPECT_TRUE(unmarked());
}

// Operator 17 asks for a related object and 18 for none. The notes hold the key to the case, so
// the first test needs a sub-select; case2site is a column of the case itself, so a NULL check
// answers the second.
TEST_F(AdpPwrText, RelationExistsTests) {
  pwr_list l({{"case2note", 17, ""}, {"case2site", 18, ""}});
  l.pattern = "%s AND %s ";
  EXPECT_EQ(text("oledb", l),
            "select DISTINCT tta.objid from table_case tta (NOLOCK)  where  (( EXISTS (select * from table_note wta "
            "where wta.note_owner = tta.objid AND wta.owner_type = 10)) AND ( case2site IS NULL) )");
}

// Relation tests of a link-table relation (a row of the link table names
// the object) and of a typed relation seen from its foreign side (the type
// column as well); a text compared on a field with an upper-case search
// copy is upper-cased, multibyte characters kept, and compared with the copy.
TEST_F(AdpPwrText, LinkTableAndTypedRelationTestsAndUpperCaseSearches) {
  typ_sch_rrec* mtm = schema(kSite)->rels[rel(kSite, "site2contact")].rel;
  const std::string link = mtm->mtm_table;
  // The link-table column that holds the site's id, whichever side the model gave it.
  const std::string own = mtm->pschema == schema(kSite) ? mtm->pname : mtm->fname;
  constexpr unsigned long kSearchUpperCopies = 1;  // database-header flag
  // Only site's name carries the TYP_FLD_CARRIED flag, so in the last row it is compared through
  // S_name with an upper-cased value, while title keeps its column and value. The two bytes c3 b6
  // are one UTF-8 character and pass unchanged between the N and the RTH.
  const struct {
    const char* what;
    long root;
    std::vector<dbs_ty_pwr_cond> conds;
    bool upper_copies;
    std::vector<std::string> parts;  // in the order written
  } rows[] = {
      {"link table", kSite, {{"site2contact", 17, ""}, {"site2contact", 18, ""}}, false,
       {" EXISTS (select * from " + link + " wta where wta." + own + " = tta.objid)",
        " NOT EXISTS (select * from " + link + " wta where wta." + own + " = tta.objid)"}},
      {"typed foreign side", kNote, {{"note2case", 17, ""}, {"note2case", 18, ""}}, false,
       {" note_owner IS NOT NULL AND owner_type = " + std::to_string(kCase),
        " note_owner IS NULL AND owner_type IS NULL"}},
      {"upper-case copy", kCase, {{"case2site:name", 4, "n\xc3\xb6rth"}, {"title", 4, "n\xc3\xb6rth"}}, true,
       {"table_site.S_name = 'N\xc3\xb6RTH'", "tta.title = 'n\xc3\xb6rth'"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    con_ = connect("oracle");
    // The flag must be on the header before the text is built. That is why the connection is
    // opened here and not left to text(), which then uses con_ as it stands.
    if (r.upper_copies) con_->GetHeader()->flags |= kSearchUpperCopies;
    pwr_list l(r.conds);
    l.pattern = "%s OR %s ";
    long st = -1;
    const std::string t = text("oracle", l, {}, &st, r.root);
    EXPECT_EQ(st, 0);
    size_t at = 0;
    for (const std::string& part : r.parts) {
      // Each part is looked for behind the previous hit, which checks the order as well as the
      // presence. After a miss the position stays, so the remaining parts are still checked.
      const size_t found = t.find(part, at);
      EXPECT_NE(found, std::string::npos) << part << "\n in " << t;
      if (found != std::string::npos) at = found + part.size();
    }
  }
  EXPECT_TRUE(unmarked());
}

// A relative date on a path another condition names with an alias is
// written by the grouped-path writer: the aliased column between the start
// of the window and its end, the window as long as the value asks.
TEST_F(AdpPwrText, RelativeDatesOnAGroupedPath) {
  // The windows are given in minutes. Operator 19 runs from 0 to 1440, today, and 20 from -1440 to
  // 0, yesterday. Operator 21 with 3 days counts today as one, so it starts at -(3 - 1) * 1440 =
  // -2880; operator 22 with 5 hours starts at -5 * 60 = -300.
  const struct {
    const char* driver;
    long op;
    const char* value;
    std::vector<std::string> parts;  // in the order written
  } rows[] = {
      {"oledb", 19, "", {"(case_2.opened >= (dateadd(mi,0,", "getdate()", "AND(case_2.opened<=(dateadd(mi, 1440,"}},
      {"oledb", 20, "", {"(case_2.opened >= (dateadd(mi, -1440,(dateadd(mi, 0,", "AND(case_2.opened<=(dateadd(mi,0,"}},
      {"oledb", 21, "3", {"(case_2.opened >= (dateadd(mi, -2880,", "AND(case_2.opened<=(dateadd(mi,1440,"}},
      {"oledb", 22, "5", {"(case_2.opened >= (dateadd(mi, -300,", "AND(case_2.opened<=(dateadd(mi, 0,"}},
  };
  for (const auto& r : rows) {
    // Clearing con_ makes text() connect anew for each row with the driver the row names.
    con_ = nullptr;
    // Client, server and master clocks agree: the windows start at midnight.
    clk_time_diff_cache_set(0);
    // With both differences at 0 the shifts inside the dateadd calls are 0 as well; any other zone
    // setting would change the numbers in the expected parts.
    clk_time_mzone_diff_set(0);
    pwr_list l({{"site2case:opened", r.op, r.value}, {"site2case(2):title", 4, "x"}});
    l.pattern = "%s AND %s ";
    long st = -1;
    const std::string t = text(r.driver, l, {}, &st, kSite);
    EXPECT_EQ(st, 0) << r.driver << " " << r.op;
    size_t at = 0;
    for (const std::string& part : r.parts) {
      const size_t found = t.find(part, at);
      EXPECT_NE(found, std::string::npos) << r.driver << " " << r.op << ": " << part << "\n in " << t;
      if (found != std::string::npos) at = found + part.size();
    }
    EXPECT_NE(t.find("(case_2.title = 'x')"), std::string::npos) << t;
  }
  EXPECT_TRUE(unmarked());
}

TEST_F(AdpPwrText, RefusedValuesAndFormats) {
  // The first five rows hold values that do not fit the field or operator, such as a BETWEEN with
  // a word other than "and". The next two have patterns that do not fit: a parenthesis left open,
  // and two places for one condition. A status of -1 is no real code but means that any error will
  // do.
  const struct {
    const char* path;
    long op;
    const char* value;
    const char* pattern;
    long status;
  } rows[] = {
      {"objid", 4, "1 or 1=1", "%s ", ADP_QRY_REFUSED},
      {"amount", 0, "12abc", "%s ", ADP_QRY_REFUSED},
      {"objid", 10, "1 until 5", "%s ", ADP_QRY_REFUSED},
      {"objid", 9, "(1); drop table x", "%s ", ADP_QRY_REFUSED},
      {"title", 25, "select objid from x --", "%s ", ADP_QRY_REFUSED},
      {"title", 4, "x", "(%s ", ADP_PWR_UNBALANCED},
      {"title", 4, "x", "%s AND %s ", ADP_PWR_UNBALANCED},
      {"no_such_field", 4, "x", "%s ", -1},
  };
  for (const auto& r : rows) {
    pwr_list l({{r.path, r.op, r.value}});
    l.pattern = r.pattern;
    long st = 0;
    text("oledb", l, {}, &st);
    if (r.status == -1) EXPECT_NE(st, 0) << r.path;
    else EXPECT_EQ(st, r.status) << r.path << " " << r.value;
    // A refusal leaves the construction half way, so the marks and the OR group have to be undone
    // on that way out too. Otherwise the next row would start from a dirty schema.
    EXPECT_TRUE(unmarked()) << r.path;
    EXPECT_FALSE(adp_pwr_or_group_is_open());
  }
}

// A number in a query's text is read as written ('.' as the point, no
// grouping), whatever the process locale: a text with a ',' or a '(' is no
// number, and none is rewritten before it reaches the SQL.
TEST_F(AdpPwrText, NumbersAreReadAsWrittenWhateverTheLocale) {
  const struct {
    const char* value;
    const char* written;  // null: refused
  } rows[] = {
      {"2.5", "2.5"},   {"-0.25", "-0.25"}, {"1e3", "1e3"}, {" 12 ", "12"},
      {"2,5", nullptr}, {"1.234,5", nullptr}, {"(5)", nullptr}, {"5-", nullptr}, {"nan", nullptr},
  };
  // The German locale uses ',' as the decimal point. A parser that follows the locale would stop
  // at the '.' in "2.5" and accept "2,5", so the same rows have to give the same results under
  // both.
  for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
    // The locale must exist: without it the run would not test it.
    ASSERT_NE(setlocale(LC_NUMERIC, locale), nullptr) << "the locale " << locale << " is not installed";
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(locale) + " " + r.value);
      pwr_list l({{"amount", 4, r.value}});
      l.pattern = "%s ";
      long st = 0;
      const std::string sql = text("oledb", l, {}, &st);
      if (r.written) {
        EXPECT_EQ(st, 0);
        // The closing parenthesis in the search text pins the end of the number: " 12 " has to
        // arrive as exactly 12, without its blanks, and "1e3" is kept and not expanded.
        EXPECT_NE(sql.find(std::string("tta.amount = ") + r.written + ")"), std::string::npos) << sql;
      } else {
        EXPECT_EQ(st, ADP_QRY_REFUSED) << sql;
      }
    }
  }
  // setlocale changes the whole process, so the default is put back for the tests that follow.
  setlocale(LC_NUMERIC, "C");
}

TEST_F(AdpPwrText, TextBeyondTheBufferStopsWithAnAlert) {
  pwr_list l;
  std::string pattern;
  // The value alone has 37 characters, so 4000 conditions need at least 148000, more than twice
  // the 70016 bytes of the buffer in text(). The first place in the pattern has no OR in front of
  // it.
  for (int i = 0; i < 4000; ++i) {
    l.conds.push_back({"case2site:name", 4, "a fairly long value for the site name"});
    pattern += i == 0 ? "%s " : "OR %s ";
  }
  l.pattern = pattern;
  long st = 0;
  const std::string t = text("oledb", l, {}, &st);
  EXPECT_EQ(st, ADP_PWR_TOO_LONG);
  // The string ends at the first zero byte, so the length also shows that the text was still
  // terminated inside the buffer.
  EXPECT_LT(t.size(), 70000u);
  EXPECT_TRUE(unmarked());
}

TEST_F(AdpPwrText, KeywordConditionsOnOracleAlertAndAreWritten) {
  // The object list has no conditions, so the WHERE consists of the keyword condition alone.
  // Operator 6 matches the beginning of a text, hence 'Pri%'.
  pwr_list obj;
  pwr_list kw({{"title", 6, "Pri"}});
  kw.pattern = "%s";
  long st = -1;
  cmn_alrt_clear(nullptr);
  const std::string t = text("oracle", obj, {}, &st, kCase, &kw);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(t, "select DISTINCT tta.objid from table_case tta where  ((tta.title LIKE 'Pri%'))");
  long code = 0;
  const char* msg = nullptr;
  // The call succeeds with status 0 and still raises an alert, so on Oracle the alert is a notice
  // beside a usable statement. The alerts were cleared before, which ties this one to the call.
  EXPECT_EQ(cmn_alrt_top(nullptr, &code, &msg), 0);
  EXPECT_EQ(code, ADP_PWR_KEYWORD_ORACLE);
}

// An id query is turned into a count: the select list goes into count(DISTINCT ...), whether or
// not it had a DISTINCT, and the ORDER BY is cut off. The last row has "from" and "order by"
// inside a literal and "order" in a table name, and none of these may be taken for a clause.
TEST_F(AdpPwrText, TrendCountTexts) {
  const struct {
    const char* sql;
    const char* count;
  } rows[] = {
      {"select DISTINCT tta.objid from table_case tta  where ((tta.status = 'open') )",
       "select count(DISTINCT  tta.objid ) from table_case tta  where ((tta.status = 'open') )"},
      {"select tta.objid from table_case tta  order by tta.title asc",
       "select count(DISTINCT  tta.objid ) from table_case tta  "},
      {"select tta.objid from table_order tta where (tta.title = 'from x order by y') order by tta.title",
       "select count(DISTINCT  tta.objid ) from table_order tta where (tta.title = 'from x order by y') "},
  };
  for (const auto& r : rows) {
    char out[512] = {};
    ASSERT_EQ(adp_pwr_trend_text(r.sql, out, sizeof(out)), 0) << r.sql;
    EXPECT_STREQ(out, r.count);
  }
  char out[64];
  EXPECT_EQ(adp_pwr_trend_text("update x set y = 1", out, sizeof(out)), ADP_PWR_NO_SELECT);
  EXPECT_EQ(adp_pwr_trend_text("select 1", out, sizeof(out)), ADP_PWR_NO_FROM);
}
}  // namespace

namespace {

using namespace adp_qry_model;

// One condition's text as the statement holds it after " where  (".
class AdpPwrCond : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    build();
    // A clock difference of 0 keeps the offsets in the expected date texts at 0.
    clk_time_diff_cache_set(0);
  }
  std::string cond(const char* driver, const char* path, long op, const char* value, long* status = nullptr) {
    KAdpConnId* con = connect(driver);
    dbs_ty_pwr_cond c{path, op, value};
    // The pattern is handed over as a writable char pointer, so it is a local array and not a
    // string literal.
    char pattern[] = "%s ";
    dbs_ty_pwr_list l{kCase, 1, &c, 1, pattern, 1};
    std::vector<char> sql(ADP_PWR_TEXT_SIZE, '\0');
    long st = adp_pwr_qry_construct(con, schema(kCase), &l, nullptr, nullptr, sql.data());
    if (status != nullptr) *status = st;
    const std::string t = sql.data();
    // " where  (" has 9 characters, and the statement ends in " )". Skipping 9 in front and
    // dropping 2 at the end, 11 in all, leaves the condition with its own parentheses, for example
    // "(tta.amount BETWEEN 1 AND 5)". A statement without this WHERE comes back whole.
    const size_t at = t.find(" where  (");
    return at == std::string::npos ? t : t.substr(at + 9, t.size() - at - 11);
  }
};

TEST_F(AdpPwrCond, ValueTextsPerOperatorTypeAndServer) {
  // Some rules to read from the rows: a quote in a value is doubled, a '%' in it stays a wildcard,
  // the "and" of a range is written in capitals, and blanks around a number are dropped. Dates
  // come in with the month first; SQL Server gets 2004-03-05, while Oracle gets the text as it is
  // with its format.
  const struct {
    const char* driver;
    const char* path;
    long op;
    const char* value;
    const char* text;
  } rows[] = {
      {"oledb", "title", 4, "", "(tta.title IS NULL)"},
      {"oledb", "title", 5, "", "(tta.title IS NOT NULL)"},
      {"oledb", "title", 8, "it's", "(tta.title LIKE '%it''s%')"},
      {"oledb", "title", 6, "a%b", "(tta.title LIKE 'a%b%')"},
      {"oledb", "title", 7, "z", "(tta.title LIKE '%z')"},
      {"oledb", "title", 13, "q", "(tta.title NOT LIKE '%q%')"},
      {"oledb", "title", 16, "Smith", "(soundex(tta.title ) = soundex('Smith') )"},
      {"oledb", "amount", 10, "1 AND 5", "(tta.amount BETWEEN 1 AND 5)"},
      {"oledb", "amount", 14, "-1.5 and 2e3", "(tta.amount NOT BETWEEN -1.5 AND 2e3)"},
      {"oledb", "objid", 9, "(1,2)", "(tta.objid IN (1,2))"},
      {"oledb", "objid", 15, "(3)", "(tta.objid NOT IN (3))"},
      {"oledb", "objid", 25, "select objid from table_case", "(tta.objid NOT IN  ( select objid from table_case ) )"},
      {"oledb", "title", 24, "", "(tta.title IS NULL )"},
      {"oracle", "title", 23, "", "(tta.title IS NOT NULL )"},
      {"oledb", "opened", 1, "03/05/2004 14:07:09", "(tta.opened >= '2004-03-05 14:07:09')"},
      {"oracle", "opened", 1, "03/05/2004 14:07:09",
       "(tta.opened >= TO_DATE('03/05/2004 14:07:09', 'MM/DD/YYYY HH24:MI:SS'))"},
      {"oracle", "flags", 0, " 12 ", "(tta.flags > 12)"},
  };
  for (const auto& r : rows) {
    long st = -1;
    EXPECT_EQ(cond(r.driver, r.path, r.op, r.value, &st), r.text) << r.driver << " " << r.path << " " << r.op;
    EXPECT_EQ(st, 0) << r.text;
  }
}

// "is in" and "is not in" take a ready list of literals and nothing else.
// Before, every value below that passed the old check (no ";", comment or
// lone quote) was written as it stood.
TEST_F(AdpPwrCond, InListsAreListsOfLiterals) {
  // A literal is a quoted text, also with N in front, a number or the whole word NULL, so
  // "(nullx)" fails. Doubled quotes stay inside their literal, which makes the row with ''1''=''1'
  // a list of one text. The before column only feeds the trace and is compared with nothing.
  const struct {
    long op;
    const char* value;
    const char* before;  // what the statement held before
    const char* text;    // now; null: refused with 0x600030
  } rows[] = {
      {9, "('a') OR 1=(select count(*) from table_user)",
       "(tta.title IN ('a') OR 1=(select count(*) from table_user))", nullptr},
      {9, "('a')) OR ((1=1", "(tta.title IN ('a')) OR ((1=1)", nullptr},
      {15, "(select title from table_case)", "(tta.title NOT IN (select title from table_case))", nullptr},
      {9, "('a', x)", "(tta.title IN ('a', x))", nullptr},
      {9, "(1, 2) ", "(tta.title IN (1, 2) )", "(tta.title IN (1, 2) )"},
      {9, "()", "(tta.title IN ())", nullptr},
      {9, "", "(tta.title IN )", nullptr},
      {9, "(1", "(tta.title IN (1)", nullptr},
      {9, "('it''s', N'x', NULL, -1.5, 2e3)", "(tta.title IN ('it''s', N'x', NULL, -1.5, 2e3))",
       "(tta.title IN ('it''s', N'x', NULL, -1.5, 2e3))"},
      {15, "('a'' OR ''1''=''1')", "(tta.title NOT IN ('a'' OR ''1''=''1'))",
       "(tta.title NOT IN ('a'' OR ''1''=''1'))"},
      {9, "(nullx)", "(tta.title IN (nullx))", nullptr},
      {9, "(1) x", "(tta.title IN (1) x)", nullptr},
  };
  for (const char* driver : {"oledb", "oracle"}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(driver) + " " + r.value + " before: " + r.before);
      // The top alert is checked below, so alerts of earlier rows have to go first.
      cmn_alrt_clear(nullptr);
      long st = -1;
      const std::string text = cond(driver, "title", r.op, r.value, &st);
      if (r.text == nullptr) {
        EXPECT_EQ(st, ADP_QRY_REFUSED);
        EXPECT_EQ(core_top_alert_code(), ADP_QRY_REFUSED);
      } else {
        EXPECT_EQ(st, 0);
        EXPECT_EQ(text, r.text);
      }
    }
  }
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpPwrCond, RelativeDatesOnSqlServerAndOracle) {
  // Client and server in one zone: every offset is 0.
  const std::string start =
      "(dateadd(ms,0,(dateadd(ms, -(datepart(ms,(dateadd(ms,0,getdate())))),(dateadd(ss,0,(dateadd(ss, "
      "-(datepart(ss,(dateadd(ss,0,getdate())))),(dateadd(mi,0,(dateadd(mi, -(datepart(mi,(dateadd(mi,0,getdate()))"
      ")),(dateadd(hh, -(datepart(hh,(dateadd(mi, 0,getdate())))),(dateadd(mi,0,getdate()))))))))))))))))";
  // The innermost steps take the hours, minutes, seconds and milliseconds off the current time,
  // which leaves midnight; the outer 1440 minutes then move it to the next one.
  const std::string end =
      "(dateadd(mi, 1440,(dateadd(ms,0,(dateadd(ms, -(datepart(ms,(dateadd(ms,0,getdate())))),(dateadd(ss,0,"
      "(dateadd(ss, -(datepart(ss,(dateadd(ss,0,getdate())))),(dateadd(mi, -(datepart(mi,(dateadd(mi,0,getdate())))),"
      "(dateadd(hh, -(datepart(hh,(dateadd(mi, 0,getdate())))),(dateadd(mi,0,getdate())))))))))))))))))";
  // The upper bound is "<" here, so the next midnight itself no longer counts as today. The window
  // in hours below includes its end with "<=".
  EXPECT_EQ(cond("oledb", "opened", 19, ""), "(tta.opened >= " + start + "AND(tta.opened<" + end + ")");
  // Two hours back are 120 minutes, counted from the current time and not from midnight, so no
  // parts of the time are taken off.
  EXPECT_EQ(cond("oledb", "opened", 22, "2"),
            "(tta.opened >= (dateadd(mi, -120,(dateadd(mi,0,(dateadd(mi, 0,getdate()))))))AND(tta.opened<="
            "(dateadd(mi, 0,(dateadd(mi,0,getdate()))))))");
  EXPECT_EQ(cond("oledb", "opened", 22, ""),
            "(tta.opened >= (dateadd(mi, 0,(dateadd(mi,0,(dateadd(mi, 0,getdate()))))))AND(tta.opened<="
            "(dateadd(mi, 0,(dateadd(mi,0,getdate()))))))");
  // Within the last day is today.
  const std::string days1 = cond("oledb", "opened", 21, "1");
  // One day back counts today itself: (1 - 1) * 1440 gives a shift of 0 from midnight, and 3 days
  // give -2880.
  EXPECT_NE(days1.find("(dateadd(mi, 0,(dateadd(ms,0,"), std::string::npos) << days1;
  EXPECT_NE(cond("oledb", "opened", 21, "3").find("(dateadd(mi, -2880,"), std::string::npos);
  // Oracle adds and subtracts whole days, so 3 hours become 3 / 24 = 0.125000.
  EXPECT_EQ(cond("oracle", "opened", 22, "3"),
            "(tta.opened >= TO_DATE(TO_CHAR((sysdate - (0.125000)), 'DD/MON/YYYYHH24:MI'), 'DD/MON/YYYYHH24:MI')and "
            "(tta.opened <= (sysdate + 0.000000)))");
  // The same rule as on SQL Server, in days: 3 days including today start 3 - 1 = 2 days back.
  EXPECT_NE(cond("oracle", "opened", 21, "3").find("((sysdate+-2.000000) -((sysdate+ -2.000000)"), std::string::npos);
  long st = 0;
  cond("oledb", "opened", 21, "two", &st);
  EXPECT_EQ(st, ADP_QRY_REFUSED);
}

}  // namespace

namespace {

// Trailing blanks are cut from the source in place, then prefix, source and suffix are joined in
// out. A null prefix or suffix adds nothing, and wildcard characters in the source are copied as
// they are.
TEST(AdpQryWildcard, PatternsAndTheirSizes) {
  const struct {
    const char* prefix;
    const char* source;
    const char* suffix;
    const char* out;
    const char* trimmed;
  } rows[] = {
      {"%", "abc  ", "%", "%abc%", "abc"},
      {"_", "a%b", nullptr, "_a%b", "a%b"},
      {nullptr, "x_[y ", "_", "x_[y_", "x_[y"},
      {nullptr, "   ", nullptr, "", ""},
  };
  for (const auto& r : rows) {
    // The function shortens its source, so it gets a writable copy, and the trimmed copy is
    // compared afterwards.
    std::string source = r.source;
    char out[32] = {};
    ASSERT_EQ(adp_qry_wildcard_transform(r.prefix, source.data(), r.suffix, out, sizeof(out)), 0);
    EXPECT_STREQ(out, r.out) << r.source;
    EXPECT_STREQ(source.c_str(), r.trimmed) << r.source;
  }
  long n = 0;
  EXPECT_EQ(adp_qry_wildcard_len("a%b_c[", &n), 0);
  // The text has six characters, three of them with a meaning in LIKE, and the length asked for is
  // 12, more than the characters alone need.
  EXPECT_EQ(n, 12);
  // The destination's size bounds what is written.
  std::string source = "abcdef";
  // Filled with 'x' so that a missing terminator would show. Four bytes hold '%', 'a', 'b' and the
  // closing zero; the rest of the source and the suffix are dropped.
  char small[4] = {'x', 'x', 'x', 'x'};
  ASSERT_EQ(adp_qry_wildcard_transform("%", source.data(), "%", small, sizeof(small)), 0);
  EXPECT_STREQ(small, "%ab");
}

}  // namespace

namespace {

// The alias of a condition written into the caller's statement is the
// caller's: a name like the column it qualifies, on both dialects ([x] on
// SQL Server, "x" on Oracle, where "#" is not plain), or refused with its
// alert, nothing written.
TEST_F(AdpQryMssql, ConditionAliasesAreWrittenAsNames) {
  // Two conditions, because the alias is written in two ways: once before a compared column and
  // inside the bit test, which on Oracle repeats it for each bit. The value 5 is 1 + 4, so Oracle
  // tests mod(x, 2) >= 1 or mod(x, 8) >= 4. Adding 4294967296, which is 2 to the power of 32,
  // keeps the low bits and makes negative 32-bit values positive.
  adp_ty_qry_cond conds[] = {{kCaseObjid, ADP_OPR_EQ, 7}, {kCaseFlags, ADP_OPR_ANY_BIT, 5}};
  adp_ty_qry d{kCase, 2, conds, ADP_QRY_JOIN_AND};
  // A plain name stays bare, and other names are enclosed, so a blank or a parenthesis becomes
  // part of the name. Quotes of both kinds, ']' and ';' are refused on both dialects, although
  // each dialect encloses names with only one of the pairs.
  const struct {
    const char* driver;
    const char* alias;
    const char* text;  // null: refused
  } rows[] = {
      {"oledb", "T1", "  AND ( T1.objid = @V0  AND  ( T1.flags & @V1 != 0) )"},
      {"oracle", "T1", "  AND ( T1.objid = :B0  AND  ( (mod(T1.flags+4294967296,2) >= 1) or (mod(T1.flags+4294967296,8) >= 4)))"},
      {"oledb", "T 1", "  AND ( [T 1].objid = @V0  AND  ( [T 1].flags & @V1 != 0) )"},
      {"oracle", "T 1", "  AND ( \"T 1\".objid = :B0  AND  ( (mod(\"T 1\".flags+4294967296,2) >= 1) or (mod(\"T 1\".flags+4294967296,8) >= 4)))"},
      {"oledb", "T1) --", "  AND ( [T1) --].objid = @V0  AND  ( [T1) --].flags & @V1 != 0) )"},
      {"oracle", "T1) --", "  AND ( \"T1) --\".objid = :B0  AND  ( (mod(\"T1) --\".flags+4294967296,2) >= 1) or (mod(\"T1) --\".flags+4294967296,8) >= 4)))"},
      {"oledb", "T#", "  AND ( T#.objid = @V0  AND  ( T#.flags & @V1 != 0) )"},
      {"oracle", "T#", "  AND ( \"T#\".objid = :B0  AND  ( (mod(\"T#\".flags+4294967296,2) >= 1) or (mod(\"T#\".flags+4294967296,8) >= 4)))"},
      {"oledb", "T'", nullptr},
      {"oledb", "T;", nullptr},
      {"oledb", "T]", nullptr},
      {"oledb", "T\"", nullptr},
      {"oracle", "T'", nullptr},
      {"oracle", "T;", nullptr},
      {"oracle", "T]", nullptr},
      {"oracle", "T\"", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.driver) + " " + r.alias);
    KAdpConnId* c = connect(r.driver);
    ds_script::reset();
    void* stmt = nullptr;
    ASSERT_EQ(adp_sql_create(c, &stmt), 0);
    cmn_alrt_clear(nullptr);
    const long st = adp_qry_where_with_tbl_name(c, stmt, schema(kCase), r.alias, &d);
    // Copied into a string at once, because the statement is freed at the end of the row.
    const std::string text = static_cast<KAdpSqlBatch*>(stmt)->GetCurrentStmt();
    if (r.text == nullptr) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB);
      // Exactly one alert is expected, so a refusal reported again by an outer function would fail
      // here.
      EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_NO_SUCH_DB});
      EXPECT_EQ(text.find(r.alias), std::string::npos) << text;
    } else {
      ASSERT_EQ(st, 0);
      EXPECT_EQ(text, r.text);
    }
    adp_sql_free(c, stmt);
  }
}

}  // namespace
