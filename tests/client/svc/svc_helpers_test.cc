// The application services' object lists, query helpers and relation maps
// on the real stack: objects read from the database matched, sorted,
// filtered and copied; queries of all objects of a type, unique objects and
// field paths followed through relations; generic relations mapped to the
// schema's and related, read and unrelated in the database. Orders and
// counts are those plain SQL gives.
#include <string>
#include <vector>

#include "client/oab/oab_msg.h"
#include "client/oab/oab_obj.h"
#include "client/oab/oab_qry.h"
#include "client/oab/oab_rel.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_state.h"
#include "client/svc/svc_session.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"
#include "store/dbs_qry.h"

namespace {

// Asks the query, list and relation calls for something and sets the answer beside what plain SQL
// says of the same rows. sql() gives its result as text with a ';' after each row, so numbers and
// names are put into that form before they are compared. Objects come in through read() or in a
// collection from new_objects(). The relation tests work on one shared link, site2cal_hdr of site
// 2: it starts as null, and a step that sets it is followed by one that clears it, so the order of
// the steps matters.
constexpr long kSite = 52;
constexpr long kAddress = 47;
constexpr long kCalHdr = 258;
constexpr long kEmployee = 44;
constexpr long kSiteId = 1;
constexpr long kSiteName = 2;
constexpr long kSiteType = 3;
constexpr long kParentSite = 4;  // site's relation parent_site2site
constexpr long kGenCalHdr = -98;
constexpr long kGenSchedule = -95;

class HelpersOnMariaDb : public svc::Services {
 protected:
  // Leaves site 2 without a calendar header, so that a "1;" read after a relate can only come from
  // that relate, and "<null>;" after an unrelate is the starting state again.
  std::string before_login() override { return "update table_site set site2cal_hdr = null where objid = 2"; }
  // Checks with EXPECT because gtest's ASSERT macros return without a value and do not compile in
  // a function that returns one. A failed query therefore still hands back the collection, and the
  // test goes on with it.
  utl_ty_col* all_sites() {
    utl_ty_col* col = new_objects();
    EXPECT_EQ(oab_qry_all_of_a_kind(kSite, col), 0) << alerts();
    return col;
  }
  // Reads one stored object by type and number with no state. The result goes through keep(), so
  // the caller must not release it or hand it to another owner. A failed read is recorded but does
  // not stop the test.
  dbs_ty_lobj* read(long type, long number) {
    obj_id id{type, number, 0};
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_get(con(), &id, 0, &o), 0) << alerts();
    return keep(o);
  }
};

TEST_F(HelpersOnMariaDb, QueriesOfAKindFindWhatSqlFinds) {
  utl_ty_col* col = new_objects();
  // A 0 beside the field goes with ascending order: the SQL it is compared with has no "desc".
  oab_ty_qry_order by_name{kSiteName, 0};
  ASSERT_EQ(oab_qry_all_of_a_kind_w_order(kSite, col, nullptr, 0, 1, &by_name, 1), 0) << alerts();
  EXPECT_EQ(numbers_of(col), sql("select objid from table_site order by name"));
  utl_ty_col* ids = new_longs();
  ASSERT_EQ(oab_qry_all_id_of_a_kind_w_orde(kSite, ids, nullptr, 0, 1, &by_name, 1), 0) << alerts();
  EXPECT_EQ(longs_of(ids), sql("select objid from table_site order by name"));
  // The collection already holds the ids of the ordered query. The comparison only succeeds if
  // this call replaces them; appended ids would show up twice. No order is asked for here, so the
  // ids are sorted before comparing.
  ASSERT_EQ(oab_qry_all_id_of_a_kind(kSite, ids), 0) << alerts();
  EXPECT_EQ(sorted_longs_of(ids), sql("select objid from table_site order by objid"));
  const struct {
    long field, op;
    // Holds either a number or the address of a text cast to long, depending on the field. The
    // text must outlive the query, which string literals do.
    long value;
    const char* where;
  } conds[] = {
      {kSiteType, OAB_SQ_EQ, 2, "type = 2"},
      {kSiteName, OAB_SQ_LIKE, reinterpret_cast<long>("%Branch"), "name like '%Branch'"},
      {kSiteId, OAB_SQ_GT, reinterpret_cast<long>("S-0002"), "site_id > 'S-0002'"},
  };
  for (const auto& c : conds) {
    SCOPED_TRACE(c.where);
    dbs_ty_qry_cond cond{c.field, c.op, c.value};
    utl_ty_col* found = new_longs();
    ASSERT_EQ(oab_qry_all_id_of_a_kind_w_cond(kSite, found, &cond, 1, 1), 0) << alerts();
    // The id query names no order, so both sides are put in objid order. The object query below
    // does name one and is compared in the order it returns.
    EXPECT_EQ(sorted_longs_of(found),
              sql(std::string("select objid from table_site where ") + c.where + " order by objid"));
    utl_ty_col* objs = new_objects();
    ASSERT_EQ(oab_qry_all_of_a_kind_w_order(kSite, objs, &cond, 1, 1, &by_name, 1), 0) << alerts();
    EXPECT_EQ(numbers_of(objs), sql(std::string("select objid from table_site where ") + c.where + " order by name"));
  }
}

TEST_F(HelpersOnMariaDb, UniqueQueriesNameTheOneObjectOrCountTheMany) {
  const struct {
    long field;
    const char* value;
    long found;
    long number;  // of the unique id, 0 when not unique
  } cases[] = {{kSiteId, "S-0003", 1, 3}, {kSiteName, "No such site", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    dbs_ty_qry_cond cond{c.field, OAB_SQ_EQ, reinterpret_cast<long>(c.value)};
    // The -1 here and the nines in the id are values no correct answer has. They show that the
    // call writes both results even when nothing matches: for "No such site" the count and the
    // id's number must both become 0.
    long found = -1;
    obj_id id{9, 9, 9};
    ASSERT_EQ(oab_qry_unique_oid_w_cond(kSite, &cond, 1, 1, &found, &id), 0) << alerts();
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(id.num, c.number);
    dbs_ty_lobj* o = nullptr;
    // Finding nothing is not an error for this call: the status is 0 and the object stays null,
    // which number_of() reports as -1.
    ASSERT_EQ(oab_qry_find_obj_by_one_fld(kSite, c.field, OAB_SQ_EQ, reinterpret_cast<long>(c.value), &o, 0), 0);
    EXPECT_EQ(number_of(keep(o)), c.number == 0 ? -1 : c.number);
  }
  // Three sites of type 2: counted, no unique id, the first object given.
  dbs_ty_qry_cond type2{kSiteType, OAB_SQ_EQ, 2};
  // With several matches the three calls differ: the id query gives the count and a zero id, the
  // object query gives the count and an object, and the one-field lookup gives status 0 and no
  // object.
  long found = 0;
  obj_id id{};
  ASSERT_EQ(oab_qry_unique_oid_w_cond(kSite, &type2, 1, 1, &found, &id), 0) << alerts();
  EXPECT_EQ(std::to_string(found) + ";", sql("select count(*) from table_site where type = 2"));
  EXPECT_EQ(id.num, 0);
  dbs_ty_lobj* first = nullptr;
  ASSERT_EQ(oab_qry_unique_obj_w_cond(kSite, &type2, 1, 1, &found, &first), 0) << alerts();
  EXPECT_NE(keep(first), nullptr);
  dbs_ty_lobj* none = nullptr;
  ASSERT_EQ(oab_qry_find_obj_by_one_fld(kSite, kSiteType, OAB_SQ_EQ, 2, &none, 0), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(HelpersOnMariaDb, FieldPathsAreFollowedThroughTheRelationsInTheDatabase) {
  dbs_ty_lobj* head = read(kSite, 1);
  const struct {
    // Relation names followed by a field name, separated by colons.
    // "site2sec_employee:employee2user:login_name" takes two relations from the site and ends on
    // field 1 of type 20; "site_id" takes none and reads the head object itself.
    const char* path;
    const char* values;  // of the final field, as SQL reads them
    long type, field, data_type;
  } cases[] = {
      {"child_site2site:name", "North Branch;South Branch;", kSite, kSiteName, 516},
      {"cust_primaddr2address:city", "Springfield;", kAddress, 2, 516},
      {"site_id", "S-0001;", kSite, kSiteId, 516},
      {"site2sec_employee:employee2user:login_name", "orbisan;", 20, 1, 516},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    dbs_ty_lobj* first = nullptr;
    utl_ty_col* col = new_objects();
    long type = 0, field = 0, data_type = 0;
    ASSERT_EQ(oab_qry_traverse_path(nullptr, head, c.path, &first, col, &type, &field, &data_type, 0), 0) << alerts();
    // The first object comes back beside the collection and is kept on its own account.
    keep(first);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(data_type, c.data_type);
    // Related objects may come back in any order. Sorting by the final field gives the two
    // branches the fixed order "North Branch;South Branch;" that the table expects.
    oab_obj_sort_col_by_field(col, c.field);
    std::string values;
    for (long i = 0; i < col->count; ++i)
      values += text_field(reinterpret_cast<dbs_ty_lobj**>(col->array)[i], c.field) + ";";
    EXPECT_EQ(values, c.values);
  }
  dbs_ty_lobj* none = nullptr;
  long type = 0, field = 0, data_type = 0;
  // An unknown relation name must fail the whole call. The alert is cleared afterwards because
  // this failure is expected.
  EXPECT_NE(oab_qry_traverse_path(nullptr, head, "no_such_rel:name", &none, nullptr, &type, &field, &data_type, 0), 0);
  cpi_alert_clear();
}

TEST_F(HelpersOnMariaDb, ListsOfStoredObjectsAreMatchedSortedFilteredAndCopied) {
  utl_ty_col* sites = all_sites();
  ASSERT_EQ(oab_obj_sort_col_by_field(sites, kSiteName), 0);
  EXPECT_EQ(numbers_of(sites), sql("select objid from table_site order by name"));
  ASSERT_EQ(oab_obj_rev_sort_col_by_field(sites, kSiteName), 0);
  EXPECT_EQ(numbers_of(sites), sql("select objid from table_site order by name desc"));
  // The field list carries no count, so OAB_OBJ_END must close it. The site id as second key
  // settles the order of the sites that share a type.
  const long by_type_then_id[] = {kSiteType, kSiteId, OAB_OBJ_END};
  ASSERT_EQ(oab_obj_sort_col_by_fields(sites, by_type_then_id), 0);
  EXPECT_EQ(numbers_of(sites), sql("select objid from table_site order by type, site_id"));
  // Reversing applies to both keys, not just the first, hence "desc" on each column of the SQL.
  ASSERT_EQ(oab_obj_rev_sort_col_by_fields(sites, by_type_then_id), 0);
  EXPECT_EQ(numbers_of(sites), sql("select objid from table_site order by type desc, site_id desc"));

  long index = -2;
  dbs_ty_lobj* found = nullptr;
  // A text is passed by its address, while the number in the next match is passed as the pointer's
  // own value. Which form is right depends on the type of the field.
  ASSERT_EQ(oab_obj_match_field_in_col(sites, kSiteName, "North Branch", &index, &found), 0);
  EXPECT_EQ(number_of(found), 3);
  // Relies on the reverse sort above: type 2 is the highest type among the sites, so the first
  // match stands at index 0. Another order of the list would change the index.
  ASSERT_EQ(oab_obj_match_field_in_col(sites, kSiteType, reinterpret_cast<const void*>(2L), &index, &found), 0);
  EXPECT_EQ(index, 0);  // the first of the three in the list's order
  const obj_id branch{kSite, 2, 0};
  ASSERT_EQ(oab_obj_match_oid_in_col(sites, &branch, &index, &found), 0);
  EXPECT_EQ(number_of(found), 2);

  // Only the branches of the head office stay.
  obj_id head{kSite, 1, 0};
  // Shortens the list in place by comparing the parent relation of its sites with the head
  // office's id. The matches that need the full list therefore have to come before this.
  ASSERT_EQ(oab_obj_filter_col_with_oid(sites, kSite, kParentSite, &head, 0), 0) << alerts();
  ASSERT_EQ(oab_obj_sort_col_by_field(sites, kSiteId), 0);
  EXPECT_EQ(numbers_of(sites), sql("select objid from table_site where parent_site2site = 1 order by site_id"));

  dbs_ty_lobj* copy = nullptr;
  // A freshly made object has no stored row and its number is 0, which is what shows below that
  // the copy did not bring site 3's id along.
  ASSERT_EQ(dbs_obj_make(nullptr, kSite, &copy), 0);
  keep(copy);
  ASSERT_EQ(oab_obj_copy_data_fields(read(kSite, 3), copy), 0) << alerts();
  EXPECT_EQ(text_field(copy, kSiteName), "North Branch");
  EXPECT_EQ(number_of(copy), 0);  // the id is not a data field
  dbs_ty_lobj* address = read(kAddress, 1);
  // Source and target must be of one type. The refusal names both types in its alert, source
  // first.
  EXPECT_EQ(oab_obj_copy_data_fields(read(kSite, 3), address), 0xE00060);
  EXPECT_EQ(top_alert(), "You cannot copy fields from one type (Site) to another (Address).");
}

TEST_F(HelpersOnMariaDb, GenericRelationsReachTheSchemasRelationsInTheDatabase) {
  // Site and employee reach their calendar header through -98 (site2cal_hdr
  // 20, employee2cal_hdr 25) and the employee his schedule through -95.
  const struct {
    long type, number, gen, target;
    const char* sql;
  } reads[] = {
      {kSite, 1, kGenCalHdr, kCalHdr, "select site2cal_hdr from table_site where objid = 1"},
      {kEmployee, 2, kGenSchedule, 259, "select employee2schedule from table_employee where objid = 2"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.gen);
    obj_id id{r.type, r.number, 0};
    obj_id out{};
    // The same generic number works for different types: it is looked up together with the type in
    // the id, so the caller needs no schema number.
    ASSERT_EQ(oab_rel_get_one_oid_byid_gen(&id, r.gen, 0, &out), 0) << alerts();
    // Only the low 17 bits of the type are compared, and whatever stands above them is ignored.
    // 258 and 259 both fit in those bits unchanged.
    EXPECT_EQ(out.type & 0x1ffff, r.target);
    EXPECT_EQ(std::to_string(out.num) + ";", sql(r.sql));
    utl_ty_col* cols = nullptr;
    ASSERT_EQ(oab_rel_get_relatives_gen(nullptr, read(r.type, r.number), r.gen, 0, &cols), 0) << alerts();
    ASSERT_NE(cols, nullptr);
    EXPECT_EQ(cols->count, 1);
    // The collection was made by the call, not by new_objects(), so it goes back through its own
    // release function.
    oab_rel_release_relatives(nullptr, cols);
  }
  // The one branch of the head office whose name starts with "North".
  dbs_ty_qry_cond north{kSiteName, OAB_SQ_LIKE, reinterpret_cast<long>("North%")};
  long found = 0;
  dbs_ty_lobj* branch_found = nullptr;
  // The 3 after the object is the relation to follow. The 3 expected for the result is the objid
  // of the North Branch, and the two have nothing to do with each other.
  ASSERT_EQ(oab_rel_get_one_obj_w_cond(read(kSite, 1), 3, kSite, &north, 1, 1, &found, &branch_found), 0) << alerts();
  EXPECT_EQ(found, 1);
  EXPECT_EQ(number_of(keep(branch_found)), 3);
  // Relating and unrelating in the database.
  dbs_ty_lobj* branch = read(kSite, 2);
  dbs_ty_lobj* header = read(kCalHdr, 1);
  // Without a state the link is written at once, so SQL sees it on the next line with no save
  // between.
  ASSERT_EQ(oab_rel_relate(nullptr, branch, header, kGenCalHdr), 0) << alerts();
  EXPECT_EQ(sql("select site2cal_hdr from table_site where objid = 2"), "1;");
  ASSERT_EQ(oab_rel_unrelate(nullptr, branch, header, kGenCalHdr), 0) << alerts();
  EXPECT_EQ(sql("select site2cal_hdr from table_site where objid = 2"), "<null>;");
  dbs_ty_lobj* unsaved = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kSite, &unsaved), 0);
  keep(unsaved);
  // A made but unsaved site has no id a relation could use, so the call is refused. The count
  // below shows that no row was linked: site 2 was unlinked just before, so the one site counted
  // is another.
  EXPECT_EQ(oab_rel_relate(nullptr, unsaved, header, kGenCalHdr), 0xE00007);
  EXPECT_EQ(top_alert(), "The objects are not permanent.");
  EXPECT_EQ(sql("select count(*) from table_site where site2cal_hdr = 1"), "1;");
}

TEST_F(HelpersOnMariaDb, InListOperandsBecomeSqlTheServerRuns) {
  const struct {
    const char* path;
    const char* operand;
    // The exact text expected. Numbers lose their spaces and get no quotes; texts are each put in
    // single quotes, with an inner apostrophe doubled, as O'Hare becomes 'O''Hare'. In the last
    // case a double quote opens the first value, an apostrophe ends it, and a space alone
    // separates the two.
    const char* sql_operand;
    const char* where;  // the same list written by hand
  } cases[] = {
      {"type", "(1, 2,3)", "(1,2,3)", "type in (1, 2, 3)"},
      {"name", "Branch, 'North Branch', O'Hare", "('Branch','North Branch','O''Hare')",
       "name in ('Branch', 'North Branch', 'O''Hare')"},
      {"site_id", "\"S-0001' S-0004", "('S-0001','S-0004')", "site_id in ('S-0001', 'S-0004')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operand);
    const char* out = nullptr;
    ASSERT_EQ(oab_qry_in_operand_tokenize(kSite, "label", c.path, c.operand, &out), 0) << alerts();
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, c.sql_operand);
    // Runs the built list on the server as well, since a text that looks right could still be
    // rejected or select other rows than the handwritten one.
    EXPECT_EQ(sql(std::string("select objid from table_site where ") + c.path + " in " + out + " order by objid"),
              sql(std::string("select objid from table_site where ") + c.where + " order by objid"));
  }
  const char* out = nullptr;
  // One bad value refuses the whole list although "1" before it is valid. The label argument is
  // used only for the alert's wording, which is why it differs from the field name.
  EXPECT_EQ(oab_qry_in_operand_tokenize(kSite, "Site type", "type", "1, two", &out), 0x700027);
  EXPECT_EQ(top_alert(), "The value 'two' for Site type is not valid.\n");
}

TEST_F(HelpersOnMariaDb, RelationsAreWrittenByIdsInAStateAndByTheSchemasNumberAtOnce) {
  const obj_id branch{kSite, 2, 0};
  const obj_id header{kCalHdr, 1, 0};
  const char* const link = "select site2cal_hdr from table_site where objid = 2";
  // The order matters: the unrelate step needs the link the relate step has left in the database.
  const struct {
    const char* name;
    bool relate;
    const char* after;
  } steps[] = {{"relate by ids", true, "1;"}, {"unrelate by ids", false, "<null>;"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ost_ty_state* s = nullptr;
    ASSERT_EQ(ost_state_create("relations", con(), 0, nullptr, nullptr, 0, &s), 0) << alerts();
    const long st = step.relate ? oab_rel_relate_id_byid(s, &branch, &header, kGenCalHdr)
                                : oab_rel_unrelate_id_byid(s, &branch, &header, kGenCalHdr);
    // EXPECT instead of ASSERT lets the test reach ost_state_abort() after a failure, so the state
    // is closed either way. The abort also follows a successful save, and the SQL after it shows
    // that it does not undo what was saved.
    EXPECT_EQ(st, 0) << alerts();
    EXPECT_EQ(ost_state_save(s, 0), 0) << alerts();
    ost_state_abort(s, 0);
    EXPECT_EQ(sql(link), step.after);
  }
  dbs_ty_lobj* site = read(kSite, 2);
  dbs_ty_lobj* hdr = read(kCalHdr, 1);
  for (bool relate : {true, false}) {
    SCOPED_TRACE(relate ? "relate by handle and id" : "unrelate by handle and id");
    ost_ty_state* s = nullptr;
    ASSERT_EQ(ost_state_create("relations", con(), 0, nullptr, nullptr, 0, &s), 0) << alerts();
    dbs_ty_lobj* in_state = nullptr;
    // The site read above belongs to the fixture, so the state is given a copy. The copy is not
    // passed to keep(), and the relation call must get this same object because it looks for the
    // handle in the state.
    ASSERT_EQ(dbs_obj_copy(site, &in_state), 0);
    ASSERT_EQ(ost_obj_add(s, in_state, OST_OBJ_GET_CHANGE), 0) << alerts();
    const long st = relate ? oab_rel_relate_id_byhndl(s, in_state, &header, kGenCalHdr)
                           : oab_rel_unrelate_id_byhndl(s, in_state, &header, kGenCalHdr);
    EXPECT_EQ(st, 0) << alerts();
    EXPECT_EQ(ost_state_save(s, 0), 0) << alerts();
    ost_state_abort(s, 0);
    EXPECT_EQ(sql(link), relate ? "1;" : "<null>;");
  }
  // Takes 20, the schema's own number for site2cal_hdr, where the generic call takes -98. Both end
  // in the same column.
  ASSERT_EQ(oab_rel_relate_sp(nullptr, site, hdr, 20), 0) << alerts();
  EXPECT_EQ(sql(link), "1;");
  ASSERT_EQ(oab_rel_unrelate_sp(nullptr, site, hdr, 20), 0) << alerts();
  EXPECT_EQ(sql(link), "<null>;");
  // Objects that are not in the state are not related in it.
  ost_ty_state* s = nullptr;
  ASSERT_EQ(ost_state_create("relations", con(), 0, nullptr, nullptr, 0, &s), 0) << alerts();
  // Neither object was added to this state. Handles read from the database are not enough once a
  // state is given, and the link stays null.
  EXPECT_EQ(oab_rel_relate(s, site, hdr, kGenCalHdr), 0xE0000B);
  EXPECT_EQ(top_alert(), "The subject object is not in state.");
  ost_state_abort(s, 0);
  EXPECT_EQ(sql(link), "<null>;");
}

}  // namespace
