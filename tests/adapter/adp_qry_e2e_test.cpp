// The store's queries end to end on the run's MariaDB server through the
// Oracle-dialect service: the CRM fixture's dictionary with object rows
// inserted by SQL, each answer compared with the ids a plain SQL query
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_main.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_run.h"
#include "adapter/adp_pass.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sql_texts.h"
#include "adapter/adp_time.h"
#include "adapter/adp_sch_load.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_cnum.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_num_locale.h"
#include "core/osl/osl_loc.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_db.h"
#include "store/dbs_main.h"
#include "store/dbs_obj.h"
#include "store/dbs_fld.h"
#include "store/dbs_pwr.h"
#include "store/dbs_qry.h"
#include "adapter/adp_pwr.h"
#include "testdb/testdb_database.h"

namespace {

// Type ids of the fixture's dictionary. extra_dictionary() writes the site's 11 as a literal in
// its SQL, so a change here must be made there as well.
constexpr long kCase = 10, kSite = 11, kContact = 12;
// The object id is addressed by this field number in conditions, unlike the small numbers of the
// ordinary fields below. It serves cases, sites and contacts alike.
constexpr long kObjid = 0x1000003;
// Field numbers within a case. The same numbers are used in conditions, orderings, groupings and
// dbs_fld_get, so they must agree with the loaded dictionary.
constexpr long kTitle = 1, kStatus = 2, kAmount = 3, kOpened = 4;
constexpr long kSiteName = 1;
// Element types given to utl_col_make. They decide how a slot is read back: a long, a pointer (to
// an object or to another column), or a whole obj_id. Reading a column through the wrong helper
// would reinterpret its memory.
constexpr long kLongs = 512, kPtrs = 517, kObjIds = 594;

using ids = std::vector<long>;

// Fixture for the query tests. SetUp completes the dictionary, loads it into the schema cache and
// then creates the object rows; each test runs a description through the store on cid_ and
// compares the answer with ids that plain() reads over db_, or with ids written out by hand where
// the server's own answer would differ. The static helpers turn the store's untyped columns into
// vectors of ids.
class AdpQueryEndToEnd : public adp_ora_test {
 protected:
  // The order matters. The extra dictionary rows must be in the tables before adp_sch_read_all
  // reads them, and rows_script() must come last because it asks the loaded schema for the link
  // table's name. A fatal failure here keeps the test body from running.
  void SetUp() override {
    adp_ora_test::SetUp();
    ASSERT_TRUE(db_.run(extra_dictionary()));
    ASSERT_EQ(typ_sch_alloc(), 0);
    cid_ = opened();
    ASSERT_NE(cid_, nullptr);
    ASSERT_EQ(adp_sch_alloc(), 0);
    ASSERT_EQ(adp_sch_types_init(cid_, nullptr), 0);
    ASSERT_EQ(adp_sch_read_all(cid_, nullptr), 0);
    ASSERT_TRUE(db_.run(rows_script()));
  }

  // Finds a relation by the name of either of its ends and returns the shared record, so it
  // doesn't matter from which type it is looked up. Gives nullptr for an unknown type or name; the
  // schema must be loaded first.
  static typ_sch_rrec* relation(long type_id, const char* name) {
    typ_sch_srec* s = nullptr;
    adp_sch_shandle_find(type_id, &s);
    for (long i = 0; s != nullptr && i < s->nrels; ++i)
      if (s->rels[i].rel != nullptr &&
          (std::string(s->rels[i].rel->pname) == name || std::string(s->rels[i].rel->fname) == name))
        return s->rels[i].rel;
    return nullptr;
  }
  // Gives the position of a relation in the type's own list, which is what the relation queries
  // take. Unlike relation(), it matches the name of the entry's own end, chosen by its side, so
  // that a relation of a type with itself can be told apart by direction. Returns -1 when nothing
  // matches, which callers check where the position is used directly.
  static long rel_index(long type_id, const char* name) {
    typ_sch_srec* s = nullptr;
    adp_sch_shandle_find(type_id, &s);
    for (long i = 0; s != nullptr && i < s->nrels; ++i) {
      const typ_sch_rel_inst& e = s->rels[i];
      if (e.rel != nullptr && std::string(e.side == 'p' ? e.rel->pname : e.rel->fname) == name) return i;
    }
    return -1;
  }

  // A power-query type (its text in field 6) and a relation of site with
  // itself (parent / children).
  static std::string extra_dictionary() {
    std::string s =
        "insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, `sql`)"
        " values(40, 2, 'pwr_query', 'Saved queries', 'Support', null);\n"
        "insert into adp_tbl_oid(type_id, obj_num) values(40, 0);\n"
        "insert into adp_sch_info values(40, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);\n";
    // Six fields of which the sixth gets 70016 where the others have 80. AdpPowerEndToEnd::run
    // reads the built query text back from that field, number 6.
    for (int i = 1; i <= 6; ++i)
      s += "insert into adp_sch_info values(40, 'f" + std::to_string(i) + "', 516, 7, " +
           std::string(i == 6 ? "70016" : "80") + ", -1, -1, 0, -1, " + std::to_string(i) + ", null, null);\n";
    // Each of the two rows names the other as its opposite end. Paths such as parent:parent:name
    // in the power query test walk this relation.
    s += "insert into adp_sch_rel_info values(11, 'parent', 2, 'site', -1, 3, 'children', null, 0, 'parent', null,"
         " null, 0);\n"
         "insert into adp_sch_rel_info values(11, 'children', 1, 'site', -1, 4, 'parent', null, 0, 'children', null,"
         " null, 0);\n";
    return s;
  }

  // Sites 1-4, cases 1-12 (some on sites), contacts 1-5, site2contact
  // links named as the model names the link table and its columns.
  std::string rows_script() {
    // EXPECT and not ASSERT, since a function that returns a value can't use the fatal form. When
    // the relation isn't found the script still creates the other tables and leaves out the link
    // table.
    typ_sch_rrec* mtm = relation(kSite, "site2contact");
    EXPECT_NE(mtm, nullptr);
    // The values are chosen to separate neighbouring operators. Cases 1 and 6 share the second
    // 14:07:09 and case 8 is one second later, so equality on that time gives 1 and 6 while
    // "greater" gives 8 and not them. Titles 4 and 5 are null, amount 4 is null, and amounts 7 and
    // 8 are negative and zero.
    std::string s =
        "create table table_site(objid int, name varchar(80), S_name varchar(80), parent int, dev int);\n"
        "create table table_case(objid int, title varchar(80), status varchar(20), amount decimal(19,2),"
        " opened datetime, case2site int, dev int);\n"
        "create table table_contact(objid int, first_name varchar(30), last_name varchar(30), contact2employee int,"
        " dev int);\n"
        "insert into table_site values (1,'North','NORTH',null,1),(2,'south','SOUTH',1,1),(3,'East',null,2,1),"
        "(4,'',null,3,1);\n"
        "insert into table_case values"
        " (1,'Printer jam','open',10.50,'2004-03-05 14:07:09',1,1),"
        " (2,'Printer toner','closed',20.00,'2004-03-06 10:00:00',1,1),"
        " (3,'Network down','open',5.25,'2004-03-04 09:00:00',2,1),"
        " (4,null,'open',null,null,null,1),"
        " (5,null,'waiting',100.00,'2005-01-01 00:00:00',3,1),"
        " (6,'O''Brien call','open',7.00,'2004-03-05 14:07:09',2,1),"
        " (7,'Smith','closed',-3.00,'2003-12-31 23:59:59',null,1),"
        " (8,'Smyth','open',0.00,'2004-03-05 14:07:10',1,1),"
        " (9,'Network slow','open',12.00,'2004-02-01 00:00:00',2,1),"
        " (10,'100%_done','closed',1.00,'2004-03-05 00:00:00',null,1),"
        " (11,'Tape','open',2.00,'2004-03-07 00:00:00',4,1),"
        " (12,'tape','open',3.00,'2004-03-07 00:00:00',4,1);\n"
        "insert into table_contact values (1,'Ann','Lee',null,1),(2,'Bob','Ray',null,1),(3,'Cy','Lee',null,1),"
        "(4,'Di','Kay',null,1),(5,'Ed','Fox',null,1);\n";
    if (mtm != nullptr) {
      // The link table has one column per end, named after that end of the relation. Which of
      // pname and fname belongs to the site depends on which type the dictionary made primary, so
      // it is asked for and not assumed.
      const bool site_primary = mtm->pschema != nullptr && mtm->pschema->type_id == kSite;
      const std::string site_col = site_primary ? mtm->pname : mtm->fname;
      const std::string contact_col = site_primary ? mtm->fname : mtm->pname;
      s += "create table " + std::string(mtm->mtm_table) + "(" + site_col + " int, " + contact_col + " int);\n";
      // Site 1 gets contacts 1 and 2, site 2 gets 2 and 3, site 3 gets 4. Contact 2 is on two
      // sites, so queries from the contact's side have more than one answer; site 4 and contact 5
      // have no link.
      s += "insert into " + std::string(mtm->mtm_table) + "(" + site_col + ", " + contact_col +
           ") values (1,1),(1,2),(2,2),(2,3),(3,4);\n";
    }
    return s;
  }

  // Reads the first column of each row as a number, in the order the SQL gives, so callers that
  // compare with a sorted answer must add an "order by objid". It serves for count(*) as well.
  // std::stol throws on text that isn't a number.
  ids plain(const std::string& sql) {
    ids out;
    for (const auto& row : db_.query(sql)) out.push_back(std::stol(row.at(0)));
    return out;
  }
  // Column slots hold pointers to objects, so a slot is the address of a pointer and needs a
  // second dereference. The column's order is kept, which lets the ordering tests compare
  // directly; the others pass the result through sorted().
  static ids of_objects(utl_ty_col* col) {
    ids out;
    long n = 0;
    utl_col_num(col, &n);
    for (long i = 0; i < n; ++i) {
      void* slot = nullptr;
      utl_col_ith(col, i, &slot);
      obj_id id{};
      dbs_obj_oid_get(*static_cast<dbs_ty_lobj**>(slot), &id);
      out.push_back(id.num);
    }
    return out;
  }
  // The counterpart for columns made with kLongs: the slot is the address of the value itself.
  // Order is kept here too.
  static ids of_longs(utl_ty_col* col) {
    ids out;
    long n = 0;
    utl_col_num(col, &n);
    for (long i = 0; i < n; ++i) {
      void* slot = nullptr;
      utl_col_ith(col, i, &slot);
      out.push_back(*static_cast<long*>(slot));
    }
    return out;
  }
  // Takes its vector by value, so the caller's is left as it was. It is used where a query names
  // no ordering and the rows may come in any order.
  static ids sorted(ids v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // The caller owns the column. It is released with utl_col_free under the same "test" name, or
  // with dbs_obj_free_local_col when it holds objects.
  static utl_ty_col* make(long type) {
    utl_ty_col* c = nullptr;
    utl_col_make("test", type, 10, 10, 0, 0, &c);
    return c;
  }
  // Object and id answers of one description, sorted.
  void answers(adp_ty_qry& d, ids* objects, ids* id_list, long* status) {
    utl_ty_col* objs = make(kPtrs);
    utl_ty_col* idc = make(kLongs);
    *status = dbs_qry_simple(cid_, &d, nullptr, nullptr, objs);
    // The id form runs only when the object form succeeded, so the status is that of the first
    // failure and the id list then stays empty. Both columns are released whatever the outcome,
    // because their contents are copied into vectors first.
    if (*status == 0) *status = dbs_qry_simple_for_id(cid_, &d, nullptr, nullptr, idc);
    *objects = sorted(of_objects(objs));
    *id_list = sorted(of_longs(idc));
    dbs_obj_free_local_col(nullptr, objs);
    utl_col_free("test", idc);
  }

  // The connection under test, opened in SetUp. Expected answers come through db_ instead, so a
  // wrong translation by the store can't affect both sides of a comparison.
  KAdpConnId* cid_ = nullptr;
};

cmn_ty_decimal dec(const char* text, long scale) {
  cmn_ty_decimal d{};
  std::snprintf(d.text, sizeof(d.text), "%s", text);
  // The precision counts digits, so the point is taken off when there is a scale: "10.50" with
  // scale 2 has five characters and gives precision 4. The text must have no sign, which would be
  // counted as a digit.
  d.precision = static_cast<long>(std::strlen(text)) - (scale > 0 ? 1 : 0);
  d.scale = scale;
  return d;
}

TEST_F(AdpQueryEndToEnd, EveryOperatorOnEveryFieldTypeMatchesPlainSql) {
  // The values are kept in named variables because a condition carries the address of a text,
  // decimal, time or column, not the content. They must live until the query has run.
  static const char* kPrinter = "Printer jam";
  static const char* kEmpty = "";
  static const char* kLike = "Printer%";
  static const char* kSound = "Smith";
  static const char* kRaw = "status = 'open' and amount > 6";
  static const char* kQuote = "O'Brien call";
  static cmn_ty_decimal ten = dec("10.50", 2);
  static clktime when{};
  // The text is month first, so this is 5 March 2004, the same second as '2004-03-05 14:07:09' in
  // the expected SQL and in cases 1 and 6.
  ASSERT_EQ(clk_time_str_to_clk_adj(0, "03/05/2004 14:07:09", &when), 0);
  // The ids include 99, which no case has. The answer must then be 3, 5 and 11, without an error
  // for the id that matches nothing.
  utl_ty_col* in_ids = make(kLongs);
  for (long v : {3L, 5L, 99L, 11L}) utl_col_insert(in_ids, &v, nullptr);
  // A list of texts is a column of pointers, so the address of each pointer is inserted. "none"
  // matches no title, as 99 matched no id.
  utl_ty_col* in_titles = make(kPtrs);
  for (const char* t : {"Tape", "Smyth", "none"}) utl_col_insert(in_titles, &t, nullptr);
  // A nested query: the sites after the second, and the first.
  static char pattern[] = "%s OR %s ";
  // These conditions use the power queries' own operator numbers: 0 is "greater than" and 4 is
  // "equal", as the expected SQL of the nested row shows. The pattern joins them with OR, giving
  // sites 1, 3 and 4, and so the cases with those same ids.
  static dbs_ty_pwr_cond first_or_late[] = {{"objid", 0, "2"}, {"objid", 4, "1"}};
  static dbs_ty_pwr_list sites{kSite, 2, first_or_late, 0, pattern, 2};
  constexpr long kCaseToSite = 0;  // the relation case2site
  const struct {
    // The value is a plain number for object id tests and an address cast to long for the other
    // types, so a long must be as wide as a pointer. Operators that take no operand, such as the
    // null tests, get 0.
    long field, op, value;
    // The expected SQL spells out the store's rules for nulls: "not equal" to a text also accepts
    // a null title, equality with the empty text accepts null or empty, but "not like" leaves null
    // titles out. In the bit rows MariaDB applies & before the comparison, unlike C, so "objid & 5
    // != 0" tests the masked value. The row for bit 2147483648 must give no case at all.
    const char* where;
  } rows[] = {
      {kObjid, ADP_OPR_GT, 9, "objid > 9"},
      {kObjid, ADP_OPR_GE, 9, "objid >= 9"},
      {kObjid, ADP_OPR_LT, 3, "objid < 3"},
      {kObjid, ADP_OPR_LE, 3, "objid <= 3"},
      {kObjid, ADP_OPR_EQ, 7, "objid = 7"},
      {kObjid, ADP_OPR_NE, 7, "objid != 7"},
      {kObjid, ADP_OPR_IN, reinterpret_cast<long>(in_ids), "objid in (3,5,11)"},
      {kObjid, ADP_OPR_ANY_BIT, 5, "objid & 5 != 0"},
      {kObjid, ADP_OPR_NO_BIT, 6, "objid & 6 = 0"},
      {kObjid, ADP_OPR_ANY_BIT, static_cast<long>(0x80000000UL), "objid & 2147483648 != 0"},
      {kTitle, ADP_OPR_EQ, reinterpret_cast<long>(kPrinter), "title = 'Printer jam'"},
      {kTitle, ADP_OPR_EQ, reinterpret_cast<long>(kQuote), "title = 'O''Brien call'"},
      {kTitle, ADP_OPR_NE, reinterpret_cast<long>(kPrinter), "title != 'Printer jam' or title is null"},
      {kTitle, ADP_OPR_EQ, reinterpret_cast<long>(kEmpty), "title is null or title = ''"},
      {kTitle, ADP_OPR_NE, reinterpret_cast<long>(kEmpty), "title is not null and title != ''"},
      {kTitle, ADP_OPR_LIKE, reinterpret_cast<long>(kLike), "title like 'Printer%'"},
      {kTitle, ADP_OPR_NOT_LIKE, reinterpret_cast<long>(kLike), "title not like 'Printer%'"},
      {kTitle, ADP_OPR_GT, reinterpret_cast<long>(kSound), "title > 'Smith'"},
      {kTitle, ADP_OPR_SOUNDEX, reinterpret_cast<long>(kSound), "soundex(title) = soundex('Smith')"},
      {kTitle, ADP_OPR_IN, reinterpret_cast<long>(in_titles), "title in ('Tape','Smyth','none')"},
      {kTitle, ADP_OPR_NULL, 0, "title is null"},
      {kTitle, ADP_OPR_NOT_NULL, 0, "title is not null"},
      {kTitle, ADP_OPR_RAW, reinterpret_cast<long>(kRaw), "status = 'open' and amount > 6"},
      {kAmount, ADP_OPR_GE, reinterpret_cast<long>(&ten), "amount >= 10.50"},
      {kAmount, ADP_OPR_LT, reinterpret_cast<long>(&ten), "amount < 10.50"},
      {kAmount, ADP_OPR_NULL, 0, "amount is null"},
      {kOpened, ADP_OPR_EQ, reinterpret_cast<long>(&when), "opened = '2004-03-05 14:07:09'"},
      {kOpened, ADP_OPR_GT, reinterpret_cast<long>(&when), "opened > '2004-03-05 14:07:09'"},
      {kOpened, ADP_OPR_NOT_NULL, 0, "opened is not null"},
      {kCaseToSite, ADP_OPR_REL_SET, 0, "case2site is not null"},
      {kObjid, ADP_OPR_NESTED, reinterpret_cast<long>(&sites),
       "objid in (select objid from table_site where objid > 2 or objid = 1)"},
  };
  for (const auto& r : rows) {
    adp_ty_qry_cond c{r.field, r.op, r.value};
    adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
    ids objects, id_list;
    long st = -1;
    answers(d, &objects, &id_list, &st);
    // Ordered by objid to match the sorted answers. The text of the condition labels each failure,
    // since a single test runs the whole table.
    const ids expected = plain("select objid from table_case where " + std::string(r.where) + " order by objid");
    EXPECT_EQ(st, 0) << r.where;
    EXPECT_EQ(objects, expected) << r.where;
    EXPECT_EQ(id_list, expected) << r.where;
  }
  // The lists are released after the loop, because rows of the table hold their addresses.
  utl_col_free("test", in_ids);
  utl_col_free("test", in_titles);
}

// LIKE as Oracle runs it: "%" and "_" are the only wildcards and nothing
// escapes them, so a backslash in the value matches a backslash. The ids
// are Oracle's answers (MariaDB's own LIKE takes "\" as its escape).
TEST_F(AdpQueryEndToEnd, LikeHasNoEscapeCharacterAsOnOracle) {
  // Written on the plain connection, whose literals take "\\" for "\".
  ASSERT_TRUE(db_.run(R"(insert into table_case (objid, title, status, dev) values)"
                      R"( (20, 'a\\b', 'open', 1), (21, '100\\%', 'open', 1), (22, '100\\x', 'open', 1),)"
                      R"( (23, 'x\\_y', 'open', 1), (24, 'x_y', 'open', 1), (25, '\\', 'open', 1);)"));
  // Makes sure the backslashes reached the table before anything is asked of LIKE. Character 92 is
  // the backslash, and row 24, 'x_y', is the inserted row that has none.
  ASSERT_EQ(plain("select objid from table_case where instr(title, chr(92)) > 0 order by objid"),
            (ids{20, 21, 22, 23, 25}));
  // These are ordinary C++ literals, so "100\\%" reaches the store as 100\% with one backslash.
  // Read without an escape it matches '100\%' and '100\x', rows 21 and 22; read with one it would
  // mean exactly "100%" and match no row. Row 25, a lone backslash, is absent from the answer to
  // "%\\_%" because "_" needs one more character after it.
  const struct {
    long op;
    const char* pattern;
    ids expected;
  } rows[] = {
      {ADP_OPR_LIKE, "%\\%", {20, 21, 22, 23, 25}},  // contains "\"
      {ADP_OPR_LIKE, "\\", {25}},
      {ADP_OPR_LIKE, "100\\%", {21, 22}},            // "100\" and anything
      {ADP_OPR_LIKE, "100%", {10, 21, 22}},
      {ADP_OPR_LIKE, "x\\_y", {23}},                 // "_" one character, "\" itself
      {ADP_OPR_LIKE, "x_y", {24}},
      {ADP_OPR_LIKE, "%\\_%", {20, 21, 22, 23}},  // "\" and one character more
      {ADP_OPR_LIKE, "a\\b", {20}},
      {ADP_OPR_NOT_LIKE, "%\\%", {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 24}},  // a null title neither
  };
  for (const auto& r : rows) {
    adp_ty_qry_cond c{kTitle, r.op, reinterpret_cast<long>(r.pattern)};
    adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
    ids objects, id_list;
    long st = -1;
    answers(d, &objects, &id_list, &st);
    EXPECT_EQ(st, 0) << r.pattern;
    EXPECT_EQ(objects, r.expected) << r.pattern;
    EXPECT_EQ(id_list, r.expected) << r.pattern;
  }
  // An ESCAPE clause the statement names escapes as it says.
  const struct {
    // The first three statements make the wildcard after the escape character literal: x\_y finds
    // just 'x_y', row 24, and both spellings of "100%" followed by anything find case 10. In the
    // last the escape is "!", so the backslash is ordinary again and rows 21 and 22 match.
    const char* sql;
    std::vector<std::string> objids;
  } escaped[] = {
      {"select objid from table_case where title like 'x\\_y' escape '\\' order by objid", {"24"}},
      {"select objid from table_case where title like '100\\%%' escape '\\' order by objid", {"10"}},
      {"select objid from table_case where title like '100!%%' escape '!' order by objid", {"10"}},
      {"select objid from table_case where title like '100\\%' escape '!' order by objid", {"21", "22"}},
  };
  for (const auto& e : escaped) {
    std::vector<std::string> got;
    // The alert text is added to the message because the status alone doesn't say what the server
    // refused.
    EXPECT_EQ(adp_sql_texts(cid_, e.sql, &got), 0) << e.sql << ": " << core_top_alert_text();
    EXPECT_EQ(got, e.objids) << e.sql;
  }
}

TEST_F(AdpQueryEndToEnd, ObjectsCarryEveryFieldOfTheirOwnRow) {
  // Rows come from the service one at a time: a NULL after a value reads as
  // the empty value, never as the row before's. Cases 1 to 6 in id order.
  const struct {
    // Case 4 follows case 3, which has every field filled, and has a null title, amount and date
    // itself, so a value kept from the row before would show up there. A null title is expected as
    // "", a null amount as 0, and a nullptr date here stands for the null time.
    long id;
    const char *title, *status, *opened;
    double amount;
  } want[] = {
      {1, "Printer jam", "open", "03/05/2004 14:07:09", 10.5},
      {2, "Printer toner", "closed", "03/06/2004 10:00:00", 20.0},
      {3, "Network down", "open", "03/04/2004 09:00:00", 5.25},
      {4, "", "open", nullptr, 0.0},
      {5, "", "waiting", "01/01/2005 00:00:00", 100.0},
      {6, "O'Brien call", "open", "03/05/2004 14:07:09", 7.0},
  };
  adp_ty_qry_cond upto{kObjid, ADP_OPR_LE, 6};
  adp_ty_qry d{kCase, 1, &upto, ADP_QRY_JOIN_AND};
  // A limit of -1 reads all six rows and 2 stops after two. Both go through the same checks, so a
  // limited read must fill its objects as completely as a full one.
  for (long limit : {-1L, 2L}) {
    utl_ty_col* objs = make(kPtrs);
    ASSERT_EQ(adp_qry_simple(cid_, &d, nullptr, nullptr, limit, 0, 0, objs), 0);
    long n = 0;
    utl_col_num(objs, &n);
    EXPECT_EQ(n, limit < 0 ? 6 : limit);
    for (long i = 0; i < n; ++i) {
      void* slot = nullptr;
      utl_col_ith(objs, i, &slot);
      auto* o = *static_cast<dbs_ty_lobj**>(slot);
      obj_id id{};
      dbs_obj_oid_get(o, &id);
      // The query has no ordering, so the expected row is found by the object's id and not by
      // position. With the limit of 2 any two of the six would do.
      const auto* w = std::find_if(std::begin(want), std::end(want), [&](const auto& x) { return x.id == id.num; });
      ASSERT_NE(w, std::end(want)) << id.num;
      // dbs_fld_get hands back each field as a long. For these types it holds the address of a
      // text, a decimal or a clktime, hence the casts below. They are read before the objects are
      // released.
      long title = 0, status = 0, amount = 0, opened = 0;
      dbs_fld_get(o, kTitle, &title, nullptr);
      dbs_fld_get(o, kStatus, &status, nullptr);
      dbs_fld_get(o, kAmount, &amount, nullptr);
      dbs_fld_get(o, kOpened, &opened, nullptr);
      EXPECT_STREQ(reinterpret_cast<const char*>(title), w->title) << id.num;
      EXPECT_STREQ(reinterpret_cast<const char*>(status), w->status) << id.num;
      EXPECT_DOUBLE_EQ(cmn_cnum_strtod(reinterpret_cast<const cmn_ty_decimal*>(amount)->text, nullptr), w->amount)
          << id.num;
      // Starts as the null time and is replaced only when the row expects a date, so a case
      // without one must give exactly CLK_NULL_DAY with zero ticks.
      clktime at{CLK_NULL_DAY, 0};
      if (w->opened != nullptr) {
        ASSERT_EQ(adp_time_str_to_clk(w->opened, &at), 0);
      }
      const auto* got = reinterpret_cast<const clktime*>(opened);
      EXPECT_EQ(got->day, at.day) << id.num;
      EXPECT_EQ(got->ticks, at.ticks) << id.num;
    }
    dbs_obj_free_local_col(nullptr, objs);
  }
}

// A caller's condition text is ANDed after the described conditions, or is
// the whole WHERE clause when there are none.
TEST_F(AdpQueryEndToEnd, ACallersConditionTextJoinsTheDescribedOnes) {
  static const char* kOpen = "open";
  static char kCheap[] = "amount < 10";
  adp_ty_qry_cond open{kStatus, ADP_OPR_EQ, reinterpret_cast<long>(kOpen)};
  adp_ty_qry with_cond{kCase, 1, &open, ADP_QRY_JOIN_AND};
  adp_ty_qry none{kCase, 0, nullptr, ADP_QRY_JOIN_AND};
  // Joined to the described condition, the text leaves the open cases 3, 6, 8, 11 and 12. Alone it
  // also gives the closed cases 7 (-3.00) and 10 (1.00). Case 4 is in neither answer, its amount
  // being null.
  const struct {
    const char* what;
    adp_ty_qry* desc;
    const char* where;
  } rows[] = {{"after a condition", &with_cond, "status = 'open' and amount < 10"},
              {"alone", &none, "amount < 10"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    utl_ty_col* objs = make(kPtrs);
    EXPECT_EQ(dbs_qry_simple_with_cond(cid_, r.desc, kCheap, nullptr, nullptr, objs), 0);
    EXPECT_EQ(sorted(of_objects(objs)),
              plain(std::string("select objid from table_case where ") + r.where + " order by objid"));
    dbs_obj_free_local_col(nullptr, objs);
  }
}

// A test of several bits after another condition keeps that condition:
// the bits' tests are one condition, whatever joins it.
TEST_F(AdpQueryEndToEnd, BitTestsAfterAnotherConditionKeepIt) {
  // The third row shows the danger: 2 & 5 is 0, so the answer must be empty. If the tests of bits
  // 1 and 4 were joined by OR without brackets, "objid = 2 and bit 1 or bit 4" would let in 4, 5,
  // 6, 7 and 12. In the last row just case 2 is below 6 with both bits clear.
  const struct {
    long first_op, first_value, bits_op, bits;
    const char* where;
  } rows[] = {
      {ADP_OPR_EQ, 3, ADP_OPR_ANY_BIT, 5, "objid = 3 and objid & 5 != 0"},
      {ADP_OPR_LT, 4, ADP_OPR_ANY_BIT, 6, "objid < 4 and objid & 6 != 0"},
      {ADP_OPR_EQ, 2, ADP_OPR_ANY_BIT, 5, "objid = 2 and objid & 5 != 0"},
      {ADP_OPR_LT, 6, ADP_OPR_NO_BIT, 5, "objid < 6 and objid & 5 = 0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.where);
    adp_ty_qry_cond c[] = {{kObjid, r.first_op, r.first_value}, {kObjid, r.bits_op, r.bits}};
    adp_ty_qry d{kCase, 2, c, ADP_QRY_JOIN_AND};
    ids objects, id_list;
    long st = -1;
    answers(d, &objects, &id_list, &st);
    const ids expected = plain("select objid from table_case where " + std::string(r.where) + " order by objid");
    EXPECT_EQ(st, 0);
    EXPECT_EQ(objects, expected);
    EXPECT_EQ(id_list, expected);
  }
}

TEST_F(AdpQueryEndToEnd, JoinFlagsOrderingsAndRowLimits) {
  static const char* kOpen = "open";
  // The same two conditions serve both joins. With ADP_QRY_JOIN_AND they give cases 1 and 3; with
  // flag 0 they are ORed and give the eight open cases and also case 2, which is closed but below
  // 4.
  adp_ty_qry_cond c[] = {{kStatus, ADP_OPR_EQ, reinterpret_cast<long>(kOpen)}, {kObjid, ADP_OPR_LT, 4}};
  adp_ty_qry and_d{kCase, 2, c, ADP_QRY_JOIN_AND};
  adp_ty_qry or_d{kCase, 2, c, 0};
  ids objects, id_list;
  long st = -1;
  answers(and_d, &objects, &id_list, &st);
  EXPECT_EQ(objects, plain("select objid from table_case where status = 'open' and objid < 4 order by objid"));
  answers(or_d, &objects, &id_list, &st);
  EXPECT_EQ(objects, plain("select objid from table_case where status = 'open' or objid < 4 order by objid"));

  // The second member is the direction, 1 for descending and 0 for ascending. The open cases
  // therefore come first in id order and the closed case 2 last.
  qry_order by[] = {{kStatus, 1}, {kObjid, 0}};
  utl_ty_col* objs = make(kPtrs);
  // The number of orderings travels in a pointer-sized argument, so the 2 is a count and not an
  // address. It must match the length of the array that follows.
  ASSERT_EQ(dbs_qry_simple(cid_, &or_d, reinterpret_cast<void*>(intptr_t{2}), by, objs), 0);
  // Compared without sorting, because the order itself is being tested.
  EXPECT_EQ(of_objects(objs),
            plain("select objid from table_case where status = 'open' or objid < 4 order by status desc, objid asc"));
  dbs_obj_free_local_col(nullptr, objs);
  // A limit of 1 must give the first row of the ordering, case 1, and 0 must give no rows. Zero is
  // a real limit here, unlike -1, which other calls in these tests pass to read everything.
  for (long limit : {1L, 0L}) {
    objs = make(kPtrs);
    ASSERT_EQ(dbs_qry_simple_first(cid_, &or_d, reinterpret_cast<void*>(intptr_t{2}), by, limit, objs), 0);
    ids got = of_objects(objs);
    ids all = plain("select objid from table_case where status = 'open' or objid < 4 order by status desc, objid");
    // Nine rows match, so this cuts the full answer down to the limit and never pads it.
    all.resize(static_cast<size_t>(limit));
    EXPECT_EQ(got, all) << limit;
    dbs_obj_free_local_col(nullptr, objs);
  }
}

TEST_F(AdpQueryEndToEnd, CaseInsensitiveFieldsUseTheSearchColumn) {
  static const char* kUpper = "south";
  // Bit 1 of the connection header's flags turns case-insensitive searching on. Site 2 holds
  // 'south' in name and 'SOUTH' in S_name, so the lower-case value has to be matched against the
  // search column regardless of case. The ordering on the same field goes through this path too.
  cid_->GetHeader()->flags |= 1;
  adp_ty_qry_cond c{kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kUpper)};
  adp_ty_qry d{kSite, 1, &c, ADP_QRY_JOIN_AND};
  utl_ty_col* idc = make(kLongs);
  qry_order by{kSiteName, 0};
  ASSERT_EQ(dbs_qry_simple_for_id(cid_, &d, reinterpret_cast<void*>(intptr_t{1}), &by, idc), 0);
  EXPECT_EQ(of_longs(idc), ids{2});
  // The flag belongs to the connection, so it lasts until cleared. The second query runs the same
  // description without it.
  cid_->GetHeader()->flags &= ~1UL;
  // Empties the column so that the second answer is checked on its own and not together with the
  // first.
  utl_col_reset(idc);
  ASSERT_EQ(dbs_qry_simple_for_id(cid_, &d, nullptr, nullptr, idc), 0);
  EXPECT_EQ(of_longs(idc), ids{2});  // the plain column holds "south"
  utl_col_free("test", idc);
}

TEST_F(AdpQueryEndToEnd, CountsAndTheirMissingRow) {
  static const char* kOpen = "open";
  adp_ty_qry_cond c{kStatus, ADP_OPR_EQ, reinterpret_cast<long>(kOpen)};
  adp_ty_qry d{kCase, 1, &c, ADP_QRY_JOIN_AND};
  // Starts at -1, which no count can be, so a call that succeeds without setting it is noticed.
  long n = -1;
  ASSERT_EQ(dbs_qry_simple_num(cid_, &d, &n), 0);
  EXPECT_EQ(n, plain("select count(*) from table_case where status = 'open'").at(0));
  // No conditions means no restriction: the count is the twelve cases of rows_script().
  adp_ty_qry none{kCase, 0, nullptr, 0};
  ASSERT_EQ(dbs_qry_simple_num(cid_, &none, &n), 0);
  EXPECT_EQ(n, 12);
}

TEST_F(AdpQueryEndToEnd, IdListOfThreeHundredRunsInChunks) {
  std::string script = "insert into table_contact(objid, first_name) values ";
  for (long i = 100; i < 400; ++i) script += (i > 100 ? ",(" : "(") + std::to_string(i) + ",'x')";
  ASSERT_TRUE(db_.run(script + ";"));
  utl_ty_col* list = make(kLongs);
  // Filled from 399 down to 100, so position 0 holds the highest id. The first query names no
  // ordering and its answer is sorted before the comparison.
  for (long i = 399; i >= 100; --i) utl_col_insert(list, &i, nullptr);
  adp_ty_qry d{kContact, 0, nullptr, 0};
  utl_ty_col* objs = make(kPtrs);
  // The two numbers are the first and last positions in the list, both included, so 0 to 299
  // covers the 300 ids.
  ASSERT_EQ(dbs_qry_simple_with_id(cid_, &d, nullptr, nullptr, list, 0, 299, objs), 0);
  EXPECT_EQ(sorted(of_objects(objs)), plain("select objid from table_contact where objid >= 100 order by objid"));
  dbs_obj_free_local_col(nullptr, objs);
  objs = make(kPtrs);
  // Position 300 is one past the last, and in the next call the first position lies after the
  // last. Both are refused with ADP_QRY_BAD_RANGE.
  EXPECT_EQ(dbs_qry_simple_with_id(cid_, &d, nullptr, nullptr, list, 5, 300, objs), ADP_QRY_BAD_RANGE);
  EXPECT_EQ(dbs_qry_simple_with_id(cid_, &d, nullptr, nullptr, list, 6, 5, objs), ADP_QRY_BAD_RANGE);
  // A limit counts over every chunk.
  ASSERT_EQ(adp_qry_simple_with_id2(cid_, &d, nullptr, nullptr, list, 0, 299, 150, objs, 0), 0);
  // The limit of 150 is lower than the 300 ids asked for; if it were applied to each chunk afresh,
  // more than 150 objects could come back.
  EXPECT_EQ(of_objects(objs).size(), 150u);
  dbs_obj_free_local_col(nullptr, objs);
  // In the order of the ids (object ids, descending here).
  utl_ty_col* oids = make(kObjIds);
  // Here each element is a full object id with its type, in the same descending order as the list
  // above.
  for (long i = 399; i >= 100; --i) {
    obj_id id{kContact, i, 0};
    utl_col_insert(oids, &id, nullptr);
  }
  objs = make(kPtrs);
  ASSERT_EQ(dbs_obj_get_col_order_by_id2(cid_, kContact, oids, 10, 209, objs, 0), 0);
  utl_col_free("test", oids);
  ids expected;
  // Position 10 holds 399 - 10 = 389 and position 209 holds 190, so 200 objects are expected,
  // highest id first. The answer isn't sorted before the comparison, since keeping the order of
  // the ids is the point.
  for (long i = 389; i >= 190; --i) expected.push_back(i);
  EXPECT_EQ(of_objects(objs), expected);
  dbs_obj_free_local_col(nullptr, objs);
  utl_col_free("test", list);
}

TEST_F(AdpQueryEndToEnd, QueriesStoppedByTheirLimitLeaveTheConnectionToTheNext) {
  // Rows come as the server sends them: a query that stops early leaves
  // most of its rows unread (here more than the socket holds). They are let
  // go at once: the server, told to give up a blocked write after a second,
  // keeps the connection through a pause longer than that, and the next
  // statement sees none of them.
  ASSERT_TRUE(db_.run("insert into table_contact(objid, first_name, last_name) select seq, repeat('f', 30),"
                      " repeat('l', 30) from seq_1000_to_10999;"));
  KCLASSIC::tagPpmStats stats;
  long affected = 0;
  // The short timeout holds only for the queries that stop early: a full
  // read on a loaded machine may itself take longer than a second to drain.
  const auto write_timeout = [&](const char* seconds) {
    const std::string set = std::string("SET SESSION net_write_timeout = ") + seconds;
    ASSERT_EQ(cid_->ExecDmlStmt(&stats, set.c_str(), &affected), 0);
  };
  adp_ty_qry all{kContact, 0, nullptr, 0};
  // Read before the timeout is shortened, and over the plain connection, so the expected ids don't
  // depend on the state being tested.
  const ids every = plain("select objid from table_contact order by objid");
  // Longer than the one-second timeout, so a server still blocked on unread rows would have given
  // up the connection by the time the pause ends.
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1300)); };
  // The first round waits after each stopped query to outlast the timeout. The second goes
  // straight on, so the next statement follows while the abandoned rows may still be on their way.
  for (int round = 0; round < 2; ++round) {
    write_timeout("1");
    utl_ty_col* objs = make(kPtrs);
    ASSERT_EQ(dbs_qry_simple_first(cid_, &all, nullptr, nullptr, 3, objs), 0);
    EXPECT_EQ(of_objects(objs).size(), 3u);
    dbs_obj_free_local_col(nullptr, objs);
    if (round == 0) pause();
    utl_ty_col* idc = make(kLongs);
    ASSERT_EQ(adp_qry_simple_for_id(cid_, &all, nullptr, nullptr, 4, 0, idc), 0);
    EXPECT_EQ(of_longs(idc).size(), 4u);
    if (round == 0) pause();
    // This is itself the first statement after a stopped query, so it fails if the connection was
    // lost or still has rows of the query before. It must come ahead of the full reads below,
    // which need the longer timeout.
    write_timeout("600");
    long n = -1;
    ASSERT_EQ(dbs_qry_simple_num(cid_, &all, &n), 0);
    EXPECT_EQ(n, static_cast<long>(every.size()));
    // The column still holds the four ids of the limited query and is emptied before the full list
    // is read into it.
    utl_col_reset(idc);
    ASSERT_EQ(dbs_qry_simple_for_id(cid_, &all, nullptr, nullptr, idc), 0);
    EXPECT_EQ(sorted(of_longs(idc)), every);
    utl_col_free("test", idc);
    objs = make(kPtrs);
    ASSERT_EQ(dbs_qry_simple(cid_, &all, nullptr, nullptr, objs), 0);
    EXPECT_EQ(sorted(of_objects(objs)), every);
    dbs_obj_free_local_col(nullptr, objs);
  }
}

// A query of a multi-object read: its objects join the caller's list as
// one collection.
TEST_F(AdpQueryEndToEnd, AQueryOfAMultiObjectReadJoinsTheList) {
  adp_ty_qry all_cases{kCase, 0, nullptr, 0};
  utl_ty_col* results = make(kPtrs);
  ASSERT_EQ(adp_qry_simple_sql_batch(cid_, results, &all_cases, 0, nullptr, 0), 0);
  long n = 0;
  utl_col_num(results, &n);
  ASSERT_EQ(n, 1);
  void* e = nullptr;
  ASSERT_EQ(utl_col_ith(results, 0, &e), 0);
  // The one element added is the address of a column, not of an object, so there are two levels to
  // release: the inner column with its objects first, then the outer list.
  utl_ty_col* objs = *static_cast<utl_ty_col**>(e);
  EXPECT_EQ(sorted(of_objects(objs)), plain("select objid from table_case order by objid"));
  dbs_obj_free_local_col(nullptr, objs);
  utl_col_free("test", results);
}

TEST_F(AdpQueryEndToEnd, RelationQueriesInBothFormsFromBothSides) {
  adp_ty_qry all_cases{kCase, 0, nullptr, 0};
  adp_ty_qry all_sites{kSite, 0, nullptr, 0};
  adp_ty_qry all_contacts{kContact, 0, nullptr, 0};
  // Each row starts from one object and names the relation from that object's side. Site 1 leads
  // to cases 1, 2 and 8, case 3 leads back to its single site 2, and the last two rows cross the
  // link table in both directions: site 2 to contacts 2 and 3, contact 2 to sites 1 and 2.
  const struct {
    long from_type, from_num;
    const char* rel;
    adp_ty_qry* target;
    const char* sql;
  } rows[] = {
      {kSite, 1, "site2case", &all_cases, "select objid from table_case where case2site = 1"},
      {kSite, 4, "site2case", &all_cases, "select objid from table_case where case2site = 4"},
      {kCase, 3, "case2site", &all_sites, "select objid from table_site where objid = 2"},
      {kSite, 2, "site2contact", &all_contacts, "select objid from table_contact where objid in (2,3)"},
      {kContact, 2, "contact2site", &all_sites, "select objid from table_site where objid in (1,2)"},
  };
  for (const auto& r : rows) {
    obj_id from{r.from_type, r.from_num, 0};
    // Relation queries take a position in the from type's list, not a name, and that position
    // depends on the loaded dictionary. It is looked up for every row, and -1 stops the test
    // before it is used.
    const long rel = rel_index(r.from_type, r.rel);
    ASSERT_GE(rel, 0) << r.rel;
    const ids expected = plain(std::string(r.sql) + " order by objid");
    utl_ty_col* objs = make(kPtrs);
    EXPECT_EQ(dbs_qry_relation(cid_, &from, rel, r.target, nullptr, nullptr, objs), 0) << r.rel;
    EXPECT_EQ(sorted(of_objects(objs)), expected) << r.rel;
    dbs_obj_free_local_col(nullptr, objs);
    objs = make(kPtrs);
    // The second form must give the same objects as the first; -1 means no limit. The id and count
    // forms below are held to the same expected set, so the four can't drift apart.
    EXPECT_EQ(adp_qry_relation_with_id(cid_, &from, rel, r.target, nullptr, nullptr, -1, objs), 0) << r.rel;
    EXPECT_EQ(sorted(of_objects(objs)), expected) << r.rel;
    dbs_obj_free_local_col(nullptr, objs);
    utl_ty_col* idc = make(kLongs);
    EXPECT_EQ(dbs_qry_relation_for_id(cid_, &from, rel, r.target, nullptr, nullptr, idc), 0) << r.rel;
    EXPECT_EQ(sorted(of_longs(idc)), expected) << r.rel;
    utl_col_free("test", idc);
    long n = -1;
    EXPECT_EQ(dbs_qry_relation_num(cid_, &from, rel, r.target, &n), 0) << r.rel;
    EXPECT_EQ(n, static_cast<long>(expected.size())) << r.rel;
  }
}

TEST_F(AdpQueryEndToEnd, RelationQueriesFromDescribedObjects) {
  static const char* kLee = "Lee";
  // From the sites named "North" or "south" (a sub-select), and from the
  // objects 5 and 7 (the shortcut list).
  static const char* kNorth = "North";
  static const char* kSouth = "south";
  // The two conditions are on one field, so they only make sense ORed; flag 0 in the descriptions
  // below does that, giving sites 1 and 2. by_id gives sites 1 and 3 in the same way.
  adp_ty_qry_cond by_name[] = {{kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kNorth)},
                               {kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kSouth)}};
  adp_ty_qry_cond lee{2, ADP_OPR_EQ, reinterpret_cast<long>(kLee)};
  adp_ty_qry_cond by_id[] = {{kObjid, ADP_OPR_EQ, 1}, {kObjid, ADP_OPR_EQ, 3}};
  // Zero-filled, so members that aren't set below, parsed among them, stay 0 and the conditions
  // are read as the plain three-member kind.
  adp_ty_qry_rel e[3] = {};
  e[0].from = {kSite, 2, by_name, 0};
  e[0].rel_id = rel_index(kSite, "site2case");
  e[0].target = {kCase, 0, nullptr, 0};
  e[1].from = {kSite, 2, by_id, 0};
  e[1].rel_id = rel_index(kSite, "site2case");
  e[1].target = {kCase, 0, nullptr, 0};
  e[2].from = {kSite, 2, by_name, 0};
  e[2].rel_id = rel_index(kSite, "site2contact");
  // Sites 1 and 2 have contacts 1, 2 and 3. The target's condition on the last name then keeps 1
  // and 3, the two named Lee.
  e[2].target = {kContact, 1, &lee, 0};
  utl_ty_col* cols = make(kPtrs);
  // One id column per request, in the same order as the array: the answer to e[i] is read from
  // position i below. The columns are pushed by address because the outer column holds pointers.
  for (int i = 0; i < 3; ++i) {
    utl_ty_col* inner = make(kLongs);
    utl_col_push(cols, &inner, nullptr);
  }
  // The parameter is typed obj_id*, but what is passed is the array of adp_ty_qry_rel, hence the
  // cast. The count of 3 must match both the array and the number of columns.
  ASSERT_EQ(adp_qry_mult_rel_for_id(cid_, 3, reinterpret_cast<obj_id*>(e), 0, cols), 0);
  const char* expected[] = {"select objid from table_case where case2site in (1,2)",
                            "select objid from table_case where case2site in (1,3)",
                            "select objid from table_contact where objid in (1,3)"};
  for (long i = 0; i < 3; ++i) {
    void* slot = nullptr;
    utl_col_ith(cols, i, &slot);
    auto* inner = *static_cast<utl_ty_col**>(slot);
    EXPECT_EQ(sorted(of_longs(inner)), plain(std::string(expected[i]) + " order by objid")) << i;
    utl_col_free("test", inner);
  }
  utl_col_free("test", cols);
}

// A relation that does not join the two types asked for is refused before
// any statement is made.
TEST_F(AdpQueryEndToEnd, ARelationThatDoesNotJoinTheTypesIsRefused) {
  obj_id from{kSite, 1, 0};
  adp_ty_qry contacts{kContact, 0, nullptr, 0};
  const long rel = rel_index(kSite, "site2case");
  ASSERT_GE(rel, 0);
  // Alerts left by earlier calls are dropped first, so the code read from the top afterwards
  // belongs to the refused query.
  cmn_alrt_clear(nullptr);
  utl_ty_col* idc = make(kLongs);
  // site2case leads from sites to cases, while the description asks for contacts. The call must
  // report this in its status and in the alert, and leave the id column empty.
  EXPECT_EQ(adp_qry_relation_for_id(cid_, &from, rel, &contacts, nullptr, nullptr, -1, 0, idc), ADP_REL_NOT_JOINING);
  EXPECT_TRUE(of_longs(idc).empty());
  utl_col_free("test", idc);
  long code = 0;
  cmn_alrt_top(nullptr, &code, nullptr);
  EXPECT_EQ(code, ADP_REL_NOT_JOINING);
}

// The ids of a statement whose result the caller has fetched are taken
// from its rows, and the statement is released.
TEST_F(AdpQueryEndToEnd, IdsOfAFetchedResult) {
  void* stmt = nullptr;
  ASSERT_EQ(adp_sql_create(cid_, &stmt), 0);
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  // The result column is bound to this variable, so it must outlive the reading of the rows,
  // including those the store reads later.
  long id = 0;
  *b << "select objid from table_case where status = 'open'" << KAdpBindCol(id) << KAdpSqlBatch::kEndStmt;
  ASSERT_EQ(b->GetNextResult(nullptr), 0);
  // The first row has been read by the time the store takes over. The expected ids are still the
  // full set of open cases, so the call below has to take this current row before it fetches the
  // rest.
  ASSERT_EQ(b->GetNextRow(), 1);
  utl_ty_col* idc = make(kLongs);
  EXPECT_EQ(adp_qry_get_id_from_buf(stmt, -1, idc), 0);
  EXPECT_EQ(sorted(of_longs(idc)), plain("select objid from table_case where status = 'open' order by objid"));
  utl_col_free("test", idc);
}

// Parsed conditions carry their own joins: each is ANDed or ORed to the
// one before it, on both sides of a many-to-many relation.
TEST_F(AdpQueryEndToEnd, ParsedRelationConditionsJoinOneByOne) {
  static const char* kNorth = "North";
  static const char* kEast = "East";
  static const char* kLee = "Lee";
  static const char* kDi = "Di";
  static const char* kAnn = "Ann";
  // The fourth member joins a condition to the one before it: 0 for OR, ADP_QRY_JOIN_AND for AND.
  // In the first condition there is nothing before it to join.
  adp_ty_qry_pcond north_or_east[] = {{kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kNorth), 0},
                                      {kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kEast), 0}};
  adp_ty_qry_pcond lee_or_di[] = {{2, ADP_OPR_EQ, reinterpret_cast<long>(kLee), 0},
                                  {1, ADP_OPR_EQ, reinterpret_cast<long>(kDi), 0}};
  adp_ty_qry_pcond lee_and_ann[] = {{2, ADP_OPR_EQ, reinterpret_cast<long>(kLee), 0},
                                    {1, ADP_OPR_EQ, reinterpret_cast<long>(kAnn), ADP_QRY_JOIN_AND}};
  // Sites 1 and 3 have contacts 1, 2 and 4. "Lee or Di" keeps 1 and 4, since contact 3 is a Lee
  // but not on these sites; "Lee and Ann" keeps 1.
  const struct {
    adp_ty_qry_pcond* target;
    const char* sql;  // the contacts linked to sites North (1) and East (3)
  } rows[] = {
      {lee_or_di, "select objid from table_contact where (last_name = 'Lee' or first_name = 'Di')"
                  " and objid in (1, 2, 4)"},
      {lee_and_ann, "select objid from table_contact where last_name = 'Lee' and first_name = 'Ann'"
                    " and objid in (1, 2, 4)"},
  };
  for (const auto& r : rows) {
    adp_ty_qry_rel e{};
    e.from = {kSite, 2, north_or_east, 0};
    e.rel_id = rel_index(kSite, "site2contact");
    e.target = {kContact, 2, r.target, 0};
    // Tells the store that the conditions of both sides are of the four-member kind. The join
    // flags of the two descriptions stay 0 even for the row that expects AND, so it is the
    // conditions' own joins that decide.
    e.parsed = 1;
    utl_ty_col* cols = make(kPtrs);
    utl_ty_col* inner = make(kLongs);
    utl_col_push(cols, &inner, nullptr);
    EXPECT_EQ(adp_qry_mult_rel_for_id(cid_, 1, reinterpret_cast<obj_id*>(&e), 0, cols), 0) << r.sql;
    EXPECT_EQ(sorted(of_longs(inner)), plain(std::string(r.sql) + " order by objid")) << r.sql;
    utl_col_free("test", inner);
    utl_col_free("test", cols);
  }
}

// The relation texts written into a statement of the caller, run and read
// by the caller: ids row by row, objects through the object reader.
TEST_F(AdpQueryEndToEnd, RelationTextsRunByTheCaller) {
  static const char* kLee = "Lee";
  static const char* kNorth = "North";
  static const char* kSouth = "south";
  adp_ty_qry_cond site1{kObjid, ADP_OPR_EQ, 1}, site2{kObjid, ADP_OPR_EQ, 2}, contact2{kObjid, ADP_OPR_EQ, 2};
  adp_ty_qry_cond case3{kObjid, ADP_OPR_EQ, 3}, lee{2, ADP_OPR_EQ, reinterpret_cast<long>(kLee)};
  adp_ty_qry_cond by_name[] = {{kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kNorth)},
                               {kSiteName, ADP_OPR_EQ, reinterpret_cast<long>(kSouth)}};
  adp_ty_qry one_site{kSite, 1, &site1, ADP_QRY_JOIN_AND}, site_two{kSite, 1, &site2, ADP_QRY_JOIN_AND};
  adp_ty_qry one_contact{kContact, 1, &contact2, ADP_QRY_JOIN_AND}, one_case{kCase, 1, &case3, ADP_QRY_JOIN_AND};
  adp_ty_qry named_sites{kSite, 2, by_name, 0}, lees{kContact, 1, &lee, ADP_QRY_JOIN_AND};
  adp_ty_qry contacts{kContact, 0, nullptr, 0}, sites{kSite, 0, nullptr, 0}, cases{kCase, 0, nullptr, 0};
  // Last name, descending. Contacts 1 (Lee) and 2 (Ray) then come as 2, 1, the opposite of id
  // order, so an ordering that was dropped would be noticed.
  qry_order by_last_name{2, 1};
  const struct {
    adp_ty_qry* from;
    const char* rel;
    adp_ty_qry* target;
    // The number of orderings passed with by_last_name. With 0 the array is still handed over but
    // must have no effect, and the answer is compared as a sorted set.
    long norder;
    bool objects;
    const char* sql;  // in the order expected when norder is set
  } rows[] = {
      {&one_site, "site2contact", &contacts, 0, false, "select objid from table_contact where objid in (1,2)"},
      {&site_two, "site2contact", &lees, 0, false, "select objid from table_contact where objid = 3"},
      {&one_site, "site2contact", &contacts, 1, false,
       "select objid from table_contact where objid in (1,2) order by last_name desc"},
      {&one_contact, "contact2site", &sites, 0, false, "select objid from table_site where objid in (1,2)"},
      {&named_sites, "site2case", &cases, 0, false, "select objid from table_case where case2site in (1,2)"},
      {&named_sites, "site2contact", &lees, 0, false, "select objid from table_contact where objid in (1,3)"},
      {&one_case, "case2site", &sites, 0, true, "select objid from table_site where objid = 2"},
      {&named_sites, "site2case", &cases, 0, true, "select objid from table_case where case2site in (1,2)"},
      {&site_two, "site2contact", &contacts, 0, true, "select objid from table_contact where objid in (2,3)"},
  };
  for (const auto& r : rows) {
    const long rel = rel_index(r.from->type_id, r.rel);
    ASSERT_GE(rel, 0) << r.rel;
    const std::string sql = r.sql;
    const ids expected = plain(r.norder > 0 ? sql : sql + " order by objid");
    void* stmt = nullptr;
    // A new statement for each row. One call writes the relation's text into it and a second runs
    // it and collects the answer, so the two must follow each other on the same statement.
    ASSERT_EQ(adp_sql_create(cid_, &stmt), 0);
    if (r.objects) {
      typ_sch_srec* target = nullptr;
      ASSERT_EQ(adp_sch_shandle_find(r.target->type_id, &target), 0);
      // The object rows use this call for the many-to-many relation of site 2 as well, in spite of
      // its name. adp_qry_process then needs the target's schema record to turn the rows into
      // objects.
      ASSERT_EQ(adp_qry_relation_non_mtm_sql(cid_, stmt, r.from, rel, r.target, r.norder, &by_last_name, 0, 0), 0)
          << r.sql;
      utl_ty_col* objs = make(kPtrs);
      EXPECT_EQ(adp_qry_process(cid_, stmt, r.target->type_id, target, -1, objs), 0) << r.sql;
      EXPECT_EQ(sorted(of_objects(objs)), expected) << r.sql;
      dbs_obj_free_local_col(nullptr, objs);
    } else {
      ASSERT_EQ(adp_qry_sql_rel_for_id(cid_, stmt, r.from, rel, r.target, r.norder, &by_last_name, 0), 0) << r.sql;
      utl_ty_col* idc = make(kLongs);
      EXPECT_EQ(adp_qry_non_block_results(stmt, -1, idc, 0), 0) << r.sql;
      // Compared in the order received when an ordering was asked for, and sorted otherwise.
      EXPECT_EQ(r.norder > 0 ? of_longs(idc) : sorted(of_longs(idc)), expected) << r.sql;
      utl_col_free("test", idc);
    }
  }
  // On Oracle the SQL-batch form runs at once: one collection of objects
  // joins the caller's list.
  utl_ty_col* results = make(kPtrs);
  ASSERT_EQ(adp_qry_relation_sql(cid_, results, &named_sites, rel_index(kSite, "site2case"), &cases, 0, nullptr, 0, 1),
            0);
  // The answer comes as one element holding a column of objects, so it is unpacked and released in
  // two steps, inner column first.
  ASSERT_EQ(results->count, 1);
  void* slot = nullptr;
  utl_col_ith(results, 0, &slot);
  auto* objs = *static_cast<utl_ty_col**>(slot);
  EXPECT_EQ(sorted(of_objects(objs)), plain("select objid from table_case where case2site in (1,2) order by objid"));
  dbs_obj_free_local_col(nullptr, objs);
  utl_col_free("test", results);
}

TEST_F(AdpQueryEndToEnd, AggregatesWithGroupBy) {
  // The first entry is checked below as the count of object ids. The second, on the amount, is
  // checked only for taking up a column of its own.
  adp_ty_qry_agg aggs[] = {{5, nullptr, kObjid, 512, 8}, {4, nullptr, kAmount, 766, 64}};
  adp_ty_qry_agg_list list{2, aggs};
  long group_field = kStatus;
  qry_order by{kStatus, 0};
  adp_ty_qry_group group{1, &group_field, 1, &by};
  adp_ty_qry d{kCase, 0, nullptr, 0};
  utl_ty_col* result = nullptr;
  utl_col_make("test", kPtrs, 4, 4, 0, 0, &result);
  ASSERT_EQ(dbs_qry_aggregate(cid_, &d, &list, &group, result), 0);
  long ncols = 0;
  utl_col_num(result, &ncols);
  // One column per aggregate and one for the group field, with the aggregates first: position 0 is
  // the count.
  ASSERT_EQ(ncols, 3);
  void* slot = nullptr;
  utl_col_ith(result, 0, &slot);
  // Ordered by status, the groups are closed with 3 cases, open with 8 and waiting with 1, which
  // adds up to the twelve cases. The order is part of the check.
  EXPECT_EQ(of_longs(*static_cast<utl_ty_col**>(slot)),
            plain("select count(objid) from table_case group by status order by status"));
}

// Power queries through the store: the text built into the query object,
// its ids compared with plain SQL.
class AdpPowerEndToEnd : public AdpQueryEndToEnd {
 protected:
  // The type that extra_dictionary() adds. It exists to hold a built query in an object.
  static constexpr long kQueryType = 40;
  // Builds and runs one power query: the conditions go into a list, dbs_pwr_qry_construct2 writes
  // the query text into a new local object, and dbs_pwr_qry_execute runs that object and collects
  // the ids. The ids are returned in the order they came, so a caller that asks for no sort has to
  // sort them. With no pattern in the list, and_flag alone says how the conditions are joined.
  ids run(long type, std::vector<dbs_ty_pwr_cond> conds, long and_flag, const std::vector<const char*>& sorts,
          std::string* text, long* status) {
    dbs_ty_pwr_list list{type, static_cast<long>(conds.size()), conds.data(), and_flag, nullptr,
                         static_cast<long>(conds.size())};
    adp_ty_pwr_sort s{static_cast<long>(sorts.size()), const_cast<const char**>(sorts.data()), 0};
    dbs_ty_lobj* q = nullptr;
    EXPECT_EQ(dbs_obj_make(nullptr, kQueryType, &q), 0);
    *status = dbs_pwr_qry_construct2(cid_, &list, nullptr, sorts.empty() ? nullptr : &s, q, 2);
    // The text belongs to the object, so it is copied into the caller's string before the object
    // is released. Callers print it when a comparison fails; it is empty if nothing was built.
    long v = 0;
    dbs_fld_get(q, 6, &v, nullptr);
    *text = v != 0 ? reinterpret_cast<const char*>(v) : "";
    utl_ty_col* idc = make(kLongs);
    // Runs only if the text could be built. Otherwise the status of the construction is kept and
    // the id list stays empty.
    if (*status == 0) *status = dbs_pwr_qry_execute(cid_, q, idc);
    ids out = of_longs(idc);
    utl_col_free("test", idc);
    dbs_obj_free_local(nullptr, q);
    return out;
  }
};

TEST_F(AdpPowerEndToEnd, PathsAliasesRecursionsLinkTablesAndOrGroups) {
  // A path goes from type to type by relation names and ends in a field; "(2)" asks for a second
  // alias of the same relation. Two IN lists on one path are merged into one, even with and_flag
  // set: ANDed literally, ('North','East') and ('south') would never match. parent:parent:name
  // joins the site table to itself twice and finds site 3, whose parent is 2 and whose grandparent
  // is North. Every site has a case, so the row for sites without one expects no ids.
  const struct {
    long type;
    std::vector<dbs_ty_pwr_cond> conds;
    long and_flag;
    const char* sql;
  } rows[] = {
      {kCase, {{"status", 4, "open"}, {"amount", 1, "7"}}, 1,
       "select objid from table_case where status = 'open' and amount >= 7"},
      {kCase, {{"case2site:name", 4, "North"}}, 1,
       "select c.objid from table_case c join table_site s on s.objid = c.case2site where s.name = 'North'"},
      {kCase, {{"case2site(2):name", 6, "Nor"}, {"case2site:objid", 4, "1"}}, 1,
       "select c.objid from table_case c join table_site s on s.objid = c.case2site where s.objid = 1"},
      {kCase, {{"case2site:name", 9, "('North','East')"}, {"case2site:name", 9, "('south')"}, {"title", 8, "a"}}, 1,
       "select c.objid from table_case c join table_site s on s.objid = c.case2site"
       " where s.name in ('North','East','south') and c.title like '%a%'"},
      {kSite, {{"parent:parent:name", 4, "North"}}, 1,
       "select s.objid from table_site s join table_site p on p.objid = s.parent join table_site g on g.objid = "
       "p.parent where g.name = 'North'"},
      {kSite, {{"site2contact:last_name", 4, "Lee"}}, 1,
       "select distinct l.objid from table_site l join @LINK where k.last_name = 'Lee'"},
      {kSite, {{"site2case", 18, ""}}, 1,
       "select objid from table_site s where not exists (select 1 from table_case c where c.case2site = s.objid)"},
      {kCase, {{"title", 16, "Smith"}, {"amount", 10, "1 and 10"}}, 0,
       "select objid from table_case where soundex(title) = soundex('Smith') or amount between 1 and 10"},
  };
  typ_sch_rrec* mtm = relation(kSite, "site2contact");
  ASSERT_NE(mtm, nullptr);
  // The link table and its columns are named as in rows_script(), from the primary end, and put in
  // place of @LINK. In that SQL l is the site, m the link and k the contact.
  const bool site_p = mtm->pschema != nullptr && mtm->pschema->type_id == kSite;
  const std::string link = std::string(mtm->mtm_table) + " m on m." + (site_p ? mtm->pname : mtm->fname) +
                           " = l.objid join table_contact k on k.objid = m." + (site_p ? mtm->fname : mtm->pname);
  for (const auto& r : rows) {
    std::string sql = r.sql;
    if (size_t at = sql.find("@LINK"); at != std::string::npos) sql.replace(at, 5, link);
    std::string text;
    long st = -1;
    const ids got = sorted(run(r.type, r.conds, r.and_flag, {}, &text, &st));
    EXPECT_EQ(st, 0) << text;
    EXPECT_EQ(got, sorted(plain(sql))) << text;
  }
}

TEST_F(AdpPowerEndToEnd, SortKeysKeepTheOrderWithoutDuplicates) {
  std::string text;
  long st = -1;
  // Site 1 has two open cases, 1 and 8, and site 4 has 11 and 12. Joining through the relation
  // would repeat those sites, yet each must come once, and still in the order of the name.
  const ids got = run(kSite, {{"site2case:status", 4, "open"}}, 1, {"name"}, &text, &st);
  ASSERT_EQ(st, 0) << text;
  // rfind with position 0 is a test for a prefix: the sorted query must start by selecting the id
  // from the alias tta.
  EXPECT_EQ(text.rfind("select tta.objid", 0), 0u) << text;
  EXPECT_EQ(got, plain("select s.objid from table_site s where exists (select 1 from table_case c where "
                       "c.case2site = s.objid and c.status = 'open') order by s.name"));
  long count = -1;
  // The same text is counted by another call, so the count must agree with the number of ids
  // returned, duplicates removed.
  ASSERT_EQ(adp_pwr_trend_qry_execute(cid_, text.c_str(), &count), 0);
  EXPECT_EQ(count, static_cast<long>(got.size()));
}

// The relative dates under each host locale: the days the Oracle texts
// write (3 hours are 0.125 days) keep their '.' on the way to the server.
class AdpPowerRelativeDates : public AdpPowerEndToEnd, public ::testing::WithParamInterface<const char*> {};

// The region's locale as login takes it from the host: every category, and
// the name the region's own switches to plain numbers go back to.
class region_locale {
 public:
  // Both the region's name and the full setting of all categories are saved before anything
  // changes. They are copied into strings because the text setlocale returns may be overwritten by
  // a later call.
  explicit region_locale(const char* name)
      : saved_(osl_loc_locale_name()), saved_all_(std::setlocale(LC_ALL, nullptr)) {
    loc_ty_region r{};
    EXPECT_EQ(osl_loc_init_region_option(&r, name), 0) << name;
  }
  // The region is put back first, which may change every category; the saved LC_ALL setting goes
  // last so that it has the final word.
  ~region_locale() {
    loc_ty_region r{};
    osl_loc_init_region_option(&r, saved_.c_str());
    std::setlocale(LC_ALL, saved_all_.c_str());
  }
  // A copy would restore the locale a second time when destroyed, possibly after another one had
  // been set.
  region_locale(const region_locale&) = delete;
  region_locale& operator=(const region_locale&) = delete;

 private:
  std::string saved_;
  std::string saved_all_;
};

TEST_P(AdpPowerRelativeDates, MatchPlainSql) {
  // Declared before the number locale and so destroyed after it: the inner change is undone first,
  // then the region, and the process gets back the locale it started with.
  const region_locale region(GetParam());
  core_num_locale locale(GetParam());
  // Without this check a locale the host doesn't have would leave the numbers in plain form, and
  // the test would pass without trying the decimal comma.
  ASSERT_TRUE(locale.taken());
  // The rows are placed relative to the server's clock, since fixed dates would leave the windows.
  // Row 103 lies at noon two days ago, outside the two-day window; row 104 is inside both hour
  // windows, while 105, five hours old, is inside only the six-hour one.
  ASSERT_TRUE(db_.run("insert into table_case(objid, title, opened) values"
                      " (101,'today noon', curdate() + interval 12 hour),"
                      " (102,'yesterday noon', curdate() - interval 12 hour),"
                      " (103,'two days ago', curdate() - interval 36 hour),"
                      " (104,'an hour ago', now() - interval 1 hour),"
                      " (105,'five hours ago', now() - interval 5 hour);"));
  // 19 is today, 20 yesterday, 21 a number of days counting today, so "2" begins at yesterday's
  // midnight, and 22 a number of hours up to now. Six hours are 0.25 of a day, which a German
  // format would write as 0,25 and so break the statement.
  const struct {
    long op;
    const char* value;
    const char* sql;
  } rows[] = {
      {19, "", "opened >= curdate() and opened < curdate() + interval 1 day"},
      {20, "", "opened >= curdate() - interval 1 day and opened < curdate()"},
      {21, "2", "opened >= curdate() - interval 1 day and opened < curdate() + interval 1 day"},
      {22, "3", "opened >= now() - interval 3 hour and opened <= now()"},
      {22, "6", "opened >= now() - interval 6 hour and opened <= now()"},
  };
  for (const auto& r : rows) {
    std::string text;
    long st = -1;
    const ids got = sorted(run(kCase, {{"opened", r.op, r.value}}, 1, {}, &text, &st));
    EXPECT_EQ(st, 0) << text;
    EXPECT_EQ(got, plain(std::string("select objid from table_case where ") + r.sql + " order by objid")) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, AdpPowerRelativeDates, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           // Test names must be unique and made of letters and digits, so the
                           // locale's own name can't be used. Whatever doesn't begin with de_DE is
                           // called "C"; another locale in kCoreNumLocales would need a name of
                           // its own here.
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
