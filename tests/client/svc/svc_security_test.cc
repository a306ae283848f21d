// Row-level security on the real stack: the privilege class and its
// restrictions read from the database, power queries and the simple id
// queries of a secured view narrowed to what the class may see, and the
// errors of a badly set-up class. What each query finds is compared with
// what plain SQL finds.
#include <string>
#include <vector>

#include "client/oab/oab_glb.h"
#include "client/oab/oab_main.h"
#include "client/oab/oab_msg.h"
#include "client/oab/oab_qry.h"
#include "client/oab/oab_sec.h"
#include "client/svc/svc_session.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"
#include "store/dbs_pwr.h"
#include "store/dbs_qry.h"

namespace {

constexpr long kSite = 52;
constexpr long kSiteView = 88;
constexpr long kViewName = 2;  // the view's field "name"
constexpr long kPwrQuery = 203;
// The sum is 10; the two flag values differ only in the bit of value 8, so the flag-off case
// changes that one bit and nothing else.
constexpr long kFlagsWithSecurity = 2 | 8;
constexpr long kFlagsWithout = 2;

// A restriction of class 1 "Field Sales", as a row.
struct restriction {
  long start;              // start object selector (0 for a text restriction)
  const char* path;        // on the site, or the text of a text restriction
  const char* value_path;  // on the start object
  const char* op;
  const char* prefix = "";
  const char* suffix = "";
};

// A start selector other than 0 makes the row a condition, written as 1 in the last column but
// one; a text restriction gets 0 there and carries its text in the path column. The last column
// ties each row to class 1.
std::string insert(long number, const restriction& r) {
  const bool cond = r.start != 0;
  return "insert into table_restriction values(" + std::to_string(number) + ", 52, " + std::to_string(r.start) + ", '" +
         r.path + "', '" + r.prefix + "', '" + r.value_path + "', '" + r.suffix + "', '" + r.op + "', 0, " +
         (cond ? "1" : "0") + ", 1);\n";
}

// The employee's office is site 1 (S-0001), whose branches are sites 3 and
// 4; site 2 is another company's.
const restriction kOwnOffice{OAB_SEC_SITE, "site_id", "site_id", "is equal to"};
// The value path leads to several sites, so the condition compares with a set: the tests expect
// "is equal to" to act as SQL's "in" and "is not equal to" as "not in".
const restriction kBranches{OAB_SEC_SITE, "site_id", "child_site2site:site_id", "is equal to"};
const restriction kNotBranches{OAB_SEC_SITE, "site_id", "child_site2site:site_id", "is not equal to"};
// Each %s takes the place of one condition, so the text must be listed with as many conditions as
// it has slots: one here, two in kTwoConditions.
const restriction kOneCondition{0, "%s", "", ""};
const restriction kTwoConditions{0, "%s OR %s", "", ""};

class SecurityOnMariaDb : public svc::Services {
 protected:
  // The tests share one database, so this puts back everything they change: the flags, the
  // restrictions, the user's class and the site of the contact's role.
  std::string before_login() override {
    return "update adp_db_header set flags = " + std::to_string(kFlagsWithSecurity) +
           ";\ndelete from table_restriction;\nupdate table_user set user2privclass = 1 where objid = 1;\n"
           "update table_contact_role set contact_role2site = 1 where objid = 1;\n";
  }
  // Rows are numbered from 1 in the order given. With no rows no script is run.
  static void restrict(const std::vector<restriction>& rows) {
    std::string script;
    long number = 1;
    for (const restriction& r : rows) script += insert(number++, r);
    if (!script.empty()) exec(script);
  }
  // The ids a power query on sites finds (its conditions joined by AND or
  // OR); -1 entries when it fails.
  long site_ids(std::vector<dbs_ty_pwr_cond> conds, long and_flag, std::string* ids) {
    // The list only points into conds, which is this function's own copy and so lives until the
    // query has run.
    dbs_ty_pwr_list list{
        kSite, static_cast<long>(conds.size()), conds.empty() ? nullptr : conds.data(), and_flag, nullptr, 0};
    dbs_ty_lobj* pwr = nullptr;
    EXPECT_EQ(dbs_obj_make(nullptr, kPwrQuery, &pwr), 0);
    keep(pwr);
    // Returning here leaves *ids as the caller set it, which lets a test tell a query that could
    // not be built from one that ran and found nothing.
    if (long st = dbs_pwr_qry_construct2(con(), &list, nullptr, nullptr, pwr, 0)) return st;
    utl_ty_col* col = new_longs();
    long st = dbs_pwr_qry_execute(con(), pwr, col);
    *ids = sorted_longs_of(col);
    return st;
  }
  // The ids a simple id query of the site view finds, in the order asked
  // (ascending when none is).
  long view_ids(dbs_ty_qry_cond* conds, long count, oab_ty_qry_order* order, std::string* ids, long join = 1) {
    utl_ty_col* col = new_longs();
    dbs_ty_qry_desc desc{kSiteView, count, conds, join};
    long num_orders = order != nullptr ? 1 : 0;
    // With no order asked, a null order goes with a count of 0, and the ids are sorted afterwards
    // because the database then promises no order of its own.
    long st = dbs_qry_simple_for_id(con(), &desc, order, &num_orders, col);
    *ids = order != nullptr ? longs_of(col) : sorted_longs_of(col);
    return st;
  }
  // The ids come in ascending order, so the text can be compared directly with what
  // sorted_longs_of() gives.
  static std::string sites_where(const std::string& where) {
    return sql("select objid from table_site where " + where + " order by objid");
  }
};

const char* const kBranchIds = "(select site_id from table_site where parent_site2site = 1)";

TEST_F(SecurityOnMariaDb, PowerQueriesFindOnlyTheRowsTheClassMaySee) {
  // Each case gives the same narrowing twice, as restriction rows and as a plain SQL condition,
  // and the two must find the same sites.
  struct query_case {
    const char* name;
    std::vector<restriction> rows;
    std::vector<dbs_ty_pwr_cond> own;
    // 1 joins the query's own conditions by AND, 0 by OR. AND binds tighter than OR, so without
    // parentheses "North or Head and office" would let through every site starting with North,
    // whatever its office.
    long and_flag;
    std::string where;  // what plain SQL must find
  } cases[] = {
      {"own office", {kOwnOffice, kOneCondition}, {}, 1, "site_id = 'S-0001'"},
      {"branches", {kBranches, kOneCondition}, {}, 1, std::string("site_id in ") + kBranchIds},
      {"not the branches", {kNotBranches, kOneCondition}, {}, 1, std::string("site_id not in ") + kBranchIds},
      {"own condition and branches",
       {kBranches, kOneCondition},
       {{"name", OAB_PQ_CONTAINS, "North"}},
       1,
       std::string("name like '%North%' and site_id in ") + kBranchIds},
      {"own OR-joined conditions stay inside their parentheses",
       {kOwnOffice, kOneCondition},
       {{"name", OAB_PQ_STARTS, "North"}, {"name", OAB_PQ_STARTS, "Head"}},
       0,
       "(name like 'North%' or name like 'Head%') and site_id = 'S-0001'"},
      {"two conditions in one text",
       {kOwnOffice, kBranches, kTwoConditions},
       {},
       1,
       std::string("site_id = 'S-0001' or site_id in ") + kBranchIds},
      {"no value path: prefix and suffix alone",
       {{OAB_SEC_SITE, "site_id", "", "ends with", "", "3"}, kOneCondition},
       {},
       1,
       "site_id like '%3'"},
      {"a text restriction alone", {{0, "1 = 0", "", ""}}, {{"type", OAB_PQ_EQ, "2"}}, 1, "1 = 0"},
  };
  for (const query_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A session keeps the restrictions it has read, so each case needs a new login. The rows may
    // be added after the login because they are read only at the first secured query.
    relogin("delete from table_restriction");
    restrict(c.rows);
    std::string ids;
    ASSERT_EQ(site_ids(c.own, c.and_flag, &ids), 0) << alerts();
    EXPECT_EQ(ids, sites_where(c.where));
    // If the expected condition matched every site, a query that ignored the restrictions would
    // pass too, so each case must leave out at least one site.
    EXPECT_NE(sites_where("1 = 1"), ids) << "the restriction narrowed nothing";
  }
}

TEST_F(SecurityOnMariaDb, TheClassAndTheStartObjectsAreReadOnceAtTheFirstSecuredQuery) {
  restrict({kBranches, kOneCondition});
  char on = 0;
  ASSERT_EQ(oab_qry_is_there_security(&on), 0) << alerts();
  EXPECT_EQ(on, 1);
  obj_id class_id{};
  ASSERT_EQ(oab_glb_main_get_variable(OAB_GLB_CLASS_ID, OAB_GLB_OID, &class_id), 0);
  // The type is compared under the mask, so other bits kept in the same field do not matter.
  EXPECT_EQ(class_id.type & OAB_TYPE_MASK, 33);
  EXPECT_EQ(class_id.num, 1);
  // The session has an employee, so there is no contact as start object. A selector that names
  // none, such as 3, is no error either: the call returns 0 and leaves the object null, which
  // number_of() turns into -1.
  const struct {
    long selector;
    long number;  // -1: none
  } starts[] = {{OAB_SEC_USER, 1}, {OAB_SEC_EMPLOYEE, 1}, {OAB_SEC_SITE, 1}, {OAB_SEC_CONTACT, -1}, {3, -1}};
  for (const auto& s : starts) {
    dbs_ty_lobj* o = nullptr;
    ASSERT_EQ(oab_qry_startobj_byflag(s.selector, &o), 0);
    EXPECT_EQ(number_of(o), s.number) << s.selector;
  }
  // Restrictions added later in the session are not seen by it.
  exec("delete from table_restriction");
  std::string ids;
  ASSERT_EQ(site_ids({}, 1, &ids), 0) << alerts();
  // The table is empty by now, so the narrowing to the branches can only come from what the
  // session read earlier.
  EXPECT_EQ(ids, sites_where(std::string("site_id in ") + kBranchIds));
}

// Without an employee, the user's contact and the site of the contact's
// primary role are the start objects (Carol's primary role is moved to the
// north branch for the test).
TEST_F(SecurityOnMariaDb, WithoutAnEmployeeTheContactsPrimarySiteIsTheStartSite) {
  exec("update table_contact_role set contact_role2site = 3 where objid = 1");
  restrict({kOwnOffice, kOneCondition});
  // This must come before the first secured query, which settles the start objects for the rest of
  // the session.
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_EMPLOYEE, OAB_GLB_OBJ, nullptr), 0);
  std::string ids;
  ASSERT_EQ(site_ids({}, 1, &ids), 0) << alerts();
  EXPECT_EQ(ids, sites_where("site_id = 'S-0003'"));
  const struct {
    long selector;
    long number;  // -1: none
  } starts[] = {{OAB_SEC_USER, 1}, {OAB_SEC_CONTACT, 1}, {OAB_SEC_SITE, 3}, {OAB_SEC_EMPLOYEE, -1}};
  for (const auto& s : starts) {
    dbs_ty_lobj* o = nullptr;
    ASSERT_EQ(oab_qry_startobj_byflag(s.selector, &o), 0);
    EXPECT_EQ(number_of(o), s.number) << s.selector;
  }
  exec("update table_contact_role set contact_role2site = 1 where objid = 1");
}

TEST_F(SecurityOnMariaDb, SimpleIdQueriesOfTheSiteViewAreRewrittenOnTheSites) {
  restrict({kBranches, kOneCondition});
  // The 1 asks for descending order, matching "order by name desc" in the plain SQL below.
  oab_ty_qry_order by_name_desc{kViewName, 1};
  struct view_case {
    long op;
    const char* value;
    oab_ty_qry_order* order;
    const char* where;  // with the order plain SQL gives
  } cases[] = {
      {OAB_SQ_LIKE, "%Branch", nullptr, "name like '%Branch'"},
      {OAB_SQ_LIKE, "%Branch", &by_name_desc, "name like '%Branch'"},
      {OAB_SQ_LIKE, "North%", nullptr, "name like 'North%'"},
      {OAB_SQ_EQ, "Head Office", nullptr, "name = 'Head Office'"},
  };
  for (const view_case& c : cases) {
    SCOPED_TRACE(c.value);
    // The condition carries its text as a pointer cast to long, so the text must outlive the
    // query; the literals here do.
    dbs_ty_qry_cond cond{kViewName, c.op, reinterpret_cast<long>(c.value)};
    std::string ids;
    ASSERT_EQ(view_ids(&cond, 1, c.order, &ids), 0) << alerts();
    const std::string where = std::string(c.where) + " and site_id in " + kBranchIds;
    // When an order was asked, the ids are compared in the order found, so a wrong order fails the
    // test as well as a wrong set.
    EXPECT_EQ(ids, c.order != nullptr ? sql("select objid from table_site where " + where + " order by name desc")
                                      : sites_where(where));
  }
}

TEST_F(SecurityOnMariaDb, ASimpleQueryJoinedByOrKeepsItsJoinInsideTheRestriction) {
  restrict({kBranches, kOneCondition});
  dbs_ty_qry_cond either[] = {{kViewName, OAB_SQ_LIKE, reinterpret_cast<long>("North%")},
                              {kViewName, OAB_SQ_LIKE, reinterpret_cast<long>("Head%")}};
  std::string ids;
  // The last argument, 0, joins the two conditions by OR; view_ids() uses 1, AND, by default.
  ASSERT_EQ(view_ids(either, 2, nullptr, &ids, 0), 0) << alerts();
  EXPECT_EQ(ids, sites_where(std::string("(name like 'North%' or name like 'Head%') and site_id in ") + kBranchIds));
}

TEST_F(SecurityOnMariaDb, WithoutRestrictionsOrWithoutTheHeaderFlagNothingIsNarrowed) {
  const struct {
    const char* name;
    // Both scripts add restrictions of class 1 that would narrow the query. The first moves the
    // user to class 2, which has none; the second leaves the class and turns the flag off.
    std::string script;
  } cases[] = {
      {"class without restrictions",
       "update table_user set user2privclass = 2 where objid = 1;\n" + insert(1, kBranches) + insert(2, kOneCondition)},
      {"flag off", "update adp_db_header set flags = " + std::to_string(kFlagsWithout) + ";\n" + insert(1, kBranches) +
                       insert(2, kOneCondition)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // before_login() goes first to undo the case before: without it the flag-off case would still
    // run with class 2 and prove nothing about the flag. The case's own script follows, so its
    // settings win.
    relogin(before_login() + c.script);
    // Starts at 1 so that the call has to clear it.
    char on = 1;
    ASSERT_EQ(oab_qry_is_there_security(&on), 0) << alerts();
    EXPECT_EQ(on, 0);
    std::string ids;
    ASSERT_EQ(site_ids({}, 1, &ids), 0) << alerts();
    EXPECT_EQ(ids, sites_where("1 = 1"));
  }
}

TEST_F(SecurityOnMariaDb, ABadlySetUpClassFailsTheQueryWithTheTypesName) {
  const struct {
    const char* name;
    // The first five cases pair one bad condition with a good text, so only the condition can be
    // at fault; the last two have a good condition and a missing or empty text.
    std::vector<restriction> rows;
  } cases[] = {
      {"path to a number", {{OAB_SEC_SITE, "type", "site_id", "is equal to"}, kOneCondition}},
      {"value path to a number", {{OAB_SEC_SITE, "site_id", "type", "is equal to"}, kOneCondition}},
      {"unknown path", {{OAB_SEC_SITE, "no_such_field", "site_id", "is equal to"}, kOneCondition}},
      {"operator name unknown", {{OAB_SEC_SITE, "site_id", "site_id", "is between"}, kOneCondition}},
      {"start object the session lacks", {{OAB_SEC_CONTACT, "site_id", "first_name", "is equal to"}, kOneCondition}},
      {"condition without a text", {kOwnOffice}},
      {"empty text", {kOwnOffice, {0, "", "", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relogin("delete from table_restriction");
    restrict(c.rows);
    std::string ids = "untouched";
    EXPECT_EQ(site_ids({}, 1, &ids), OAB_BAD_RESTRICTION);
    // relogin() cleared the alerts, so the top one comes from this case's query.
    EXPECT_EQ(top_alert(),
              "Invalid restrictions (on 'site') set up for your privilege class. See your OrbisanCRM admin.");
  }
}

TEST_F(SecurityOnMariaDb, ASetUpThatCannotReadTheRestrictionsFailsTheQueryAndIsTriedAgain) {
  restrict({kBranches, kOneCondition});
  exec("rename table table_restriction to table_restriction_away");
  std::string ids = "untouched";
  // The checks up to the rename back are EXPECT, not ASSERT: leaving the test here would keep the
  // table away, and the delete in before_login() would fail for the tests after it.
  EXPECT_NE(site_ids({}, 1, &ids), 0);
  EXPECT_EQ(ids, "untouched");
  cpi_alert_clear();
  exec("rename table table_restriction_away to table_restriction");
  // The session is the same, with no new login, so the failed read must not have been remembered
  // as a class without restrictions.
  ASSERT_EQ(site_ids({}, 1, &ids), 0) << alerts();
  EXPECT_EQ(ids, sites_where(std::string("site_id in ") + kBranchIds));
}

}  // namespace
