// Relations written and tested one at a time through the scripted service:
// the texts the direct unrelates send on SQL Server (a pair, everything
// related to one id; offline feature off and on; one column, the pair of
// physical-name and focus columns, link rows), Oracle's block, the
// transaction step, whether foreign rows point to an object, and the forms
// that take local objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_rel_texts.h"
#include "adapter/adp_trn.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

using namespace adp_qry_model;

// The common start of the change row written with the offline feature on. It selects from the row
// about to change, so it must run ahead of the update: dev is still the old version there, and
// dev+1 is the version the update is going to write. Each expected text adds the table name, the
// detail text and the condition.
constexpr const char* kChangeRow =
    " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ";

// Keeps the local objects a test makes, so that they are freed even when an assertion ends the
// test early.
class AdpRelDirect : public adp_rel_texts {
 protected:
  static long level() {
    // Starting at -1 keeps a call that writes nothing from passing for level 0.
    long l = -1;
    adp_trn_appl_level(&l);
    return l;
  }
  // A local object of the type with its number.
  dbs_ty_lobj* local(long type, long number) {
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_make(nullptr, type, &o), 0);
    // The number goes in as a generic field, which gives the object an identity without a
    // database. The calls that take local objects need it to build an id.
    EXPECT_EQ(dbs_fld_set_local(o, TYP_GENERIC | 3, &number, 1), 0);
    objects_.push_back(o);
    return o;
  }
  void TearDown() override {
    // The objects go first, while the base fixture is still set up.
    for (dbs_ty_lobj* o : objects_) dbs_obj_free_local("test", o);
    adp_rel_texts::TearDown();
  }
  std::vector<dbs_ty_lobj*> objects_;
};

TEST_F(AdpRelDirect, TheUnrelateOfAPairOnSqlServer) {
  // A zeroed id stands for a side that is not given. Site and case share the number 1234, and case
  // and note share 55, so a text can be right only if the relation chose the table and column, not
  // the number.
  obj_id none{};
  obj_id s = rel_site(1234), c = rel_case(55), cs = rel_case(1234), n = rel_note(55), k = rel_contact(7);
  // The detail text gives the number of columns, then the column name and the length of its value,
  // then the value. One column set to NULL therefore reads "1 case2site 4 NULL", 4 being the
  // length of the word NULL.
  const std::string case_row = std::string(kChangeRow) + "'table_case', '1 case2site 4 NULL'\n";
  // With two columns the names and lengths come first and the values follow without a gap: 4 and 4
  // characters, hence "NULLNULL".
  const std::string note_row = std::string(kChangeRow) + "'table_note', '2 note_owner 4 owner_type 4 NULLNULL'\n";
  // The type and name of a row give the relation as seen from that type, while the ids stay in
  // primary, foreign order. That is why "case2site" and "note2case" are used where the primary is
  // absent. The texts are compared character by character, blanks and line ends included.
  const adp_rel_pair_row rows[] = {
      {"key", 0, &s, kSite, "site2case", &c, {"update table_case set case2site = NULL where objid = 55"}},
      {"key offline", kRoamer, &s, kSite, "site2case", &c,
       {case_row + " from table_case where objid = 55; \nUPDATE table_case SET dev = dev + 1, case2site = NULL "
                   "WHERE objid = 55\n"}},
      // The focus condition: the pointer is cleared only when it points to
      // a case.
      {"pair", 0, &cs, kCase, "case2note", &n,
       {"update table_note set note_owner = NULL, owner_type = NULL  where objid = 55 AND owner_type = 10"}},
      {"pair offline", kRoamer, &cs, kCase, "case2note", &n,
       {note_row + " from table_note where objid = 55 and owner_type = 10 ;\n UPDATE table_note SET dev = dev + 1, "
                   "note_owner = NULL, owner_type = NULL WHERE objid = 55 and owner_type = 10"}},
      {"link row", 0, &s, kSite, "site2contact", &k,
       {"DELETE mtm_site1_contact0 WHERE site2contact = 1234 AND contact2site = 7"}},
      {"link row offline", kRoamer, &s, kSite, "site2contact", &k,
       {"DELETE mtm_site1_contact0 WHERE site2contact = 1234 AND contact2site = 7"}},
      // Without one side: everything related to the other.
      {"no primary", 0, &none, kCase, "case2site", &c, {"UPDATE table_case SET case2site = NULL WHERE objid = 55;\n"}},
      {"no foreign", 0, &s, kSite, "site2case", &none,
       {"UPDATE table_case SET case2site = NULL WHERE case2site = 1234;\n"}},
      {"no foreign offline", kRoamer, &s, kSite, "site2case", &none,
       {case_row + " from table_case where case2site = 1234; \nUPDATE table_case SET dev = dev + 1, case2site = NULL "
                   "WHERE case2site = 1234\n"}},
      {"no primary of a pair", 0, &none, kNote, "note2case", &n,
       {"UPDATE table_note SET note_owner = NULL ,owner_type = NULL WHERE objid = 55 AND owner_type = 10"}},
      {"no foreign of a pair offline", kRoamer, &cs, kCase, "case2note", &none,
       {note_row + " from table_note where note_owner = 1234AND owner_type = 10; \nUPDATE table_note SET dev = dev + 1, "
                   "note_owner = NULL , owner_type = NULL WHERE note_owner = 1234 and owner_type = 10;\n"}},
  };
  for (const auto& r : rows) {
    // Clears what earlier rows sent and counted, so that the checks below see this call alone.
    ds_script::reset();
    adp_db_set_flags(r.flags);
    ASSERT_EQ(adp_rel_unrelate_remote_id(con_, r.primary, rel(r.type, r.name), r.foreign), 0) << r.what;
    EXPECT_EQ(sent(), r.expected) << r.what;
    // Its own transaction step, ended by a commit.
    EXPECT_EQ(level(), 0) << r.what;
    EXPECT_EQ(ds_script::count("EndTransaction 0"), 0) << r.what;
    // At least one commit is asked for, not exactly one; the strict part is that no rollback was
    // seen and the level is back at 0.
    EXPECT_GE(ds_script::count("EndTransaction 1"), 1) << r.what;
  }
}

TEST_F(AdpRelDirect, TheUnrelateOfEverythingRelatedToOneIdOnSqlServer) {
  obj_id cs = rel_case(1234), n = rel_note(55), k = rel_contact(7), s = rel_site(1234);
  // The side tells which end of the relation the id is: 0 for the foreign, 1 for the primary. Note
  // 55 as a foreign is found by its own objid, while case 1234 as a primary is found through the
  // notes whose note_owner is 1234. Both keep the owner_type condition, so pointers to other types
  // of owner survive.
  const struct {
    const char* what;
    long flags;
    char side;
    obj_id* id;
    long type;
    const char* name;
    const char* expected;
  } rows[] = {
      {"links of a foreign", 0, 0, &k, kContact, "contact2site", "DELETE mtm_site1_contact0 WHERE contact2site = 7"},
      {"links of a primary", kRoamer, 1, &s, kSite, "site2contact", "DELETE mtm_site1_contact0 WHERE site2contact = 1234"},
      {"pointers to a primary", 0, 1, &s, kSite, "site2case", "UPDATE table_case SET case2site = NULL WHERE case2site = 1234;\n"},
      {"pair of a foreign", 0, 0, &n, kNote, "note2case",
       "UPDATE table_note SET note_owner = NULL ,owner_type = NULL WHERE objid = 55 AND owner_type = 10"},
      {"pair pointers to a primary", 0, 1, &cs, kCase, "case2note",
       "UPDATE table_note SET note_owner = NULL ,owner_type = NULL WHERE note_owner = 1234 AND owner_type = 10"},
  };
  for (const auto& r : rows) {
    ds_script::reset();
    adp_db_set_flags(r.flags);
    // The relation is looked up on the type of the id given, so the two link rows reach the same
    // table through its two names and differ in the column they test.
    ASSERT_EQ(adp_rel_unrelate_from_id(con_, r.side, r.id, rel(r.type, r.name)), 0) << r.what;
    // Comparing with a list of one also proves that a single statement was sent, including for the
    // link row run with the offline flag on.
    EXPECT_EQ(sent(), std::vector<std::string>{r.expected}) << r.what;
    // No transaction step of its own.
    EXPECT_EQ(level(), 0) << r.what;
    EXPECT_EQ(ds_script::count("EndTransaction 0"), 0) << r.what;
  }
}

TEST_F(AdpRelDirect, OracleRunsTheChangeRowAndTheUpdateInOneBlock) {
  // This connection speaks the Oracle dialect; the fixture's con_ is used by the SQL Server tests.
  KAdpConnId* con = connect("oracle");
  literals(con);
  adp_db_set_head_read(1);
  obj_id s = rel_site(1234), c = rel_case(55), none{};
  // A block is needed where change row and update must travel together. The single update of a
  // known pair goes out bare, without block or closing semicolon, whereas clearing everything of a
  // primary is wrapped although it holds one update.
  const struct {
    const char* what;
    long flags;
    obj_id* foreign;
    const char* expected;
  } rows[] = {
      {"offline", kRoamer, &c,
       "BEGIN\n INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 NULL'\n from table_case where objid = 55; \n"
       "UPDATE table_case SET dev = dev + 1, case2site = NULL WHERE objid = 55\n;\nEND;"},
      {"one statement", 0, &c, "update table_case set case2site = NULL where objid = 55"},
      {"everything of a primary", 0, &none,
       "BEGIN\nUPDATE table_case SET case2site = NULL WHERE case2site = 1234;\nEND;"},
  };
  for (const auto& r : rows) {
    ds_script::reset();
    adp_db_set_flags(r.flags);
    ASSERT_EQ(adp_rel_unrelate_remote_id(con, &s, rel(kSite, "site2case"), r.foreign), 0) << r.what;
    EXPECT_EQ(sent(), std::vector<std::string>{r.expected}) << r.what;
  }
}

TEST_F(AdpRelDirect, AFailingUnrelateIsNeverCommitted) {
  // The code the scripted service reports; the test asks only that the unrelate does not return 0,
  // not that this very value comes back.
  constexpr long kServerError = 0x8B0014F;
  obj_id s = rel_site(1234), c = rel_case(55);
  // The unrelate began the transaction, so its failure rolls it back: with
  // the statement alone as with the batch of the change row and the update.
  // (The statement alone used to leave its level raised.)
  const struct {
    long flags;
    long level;
    long rollbacks;
  } rows[] = {{0, 0, 1}, {kRoamer, 0, 1}};
  for (const auto& r : rows) {
    ds_script::reset();
    adp_db_set_flags(r.flags);
    // The failure is placed on the first fetch of a result set, so the statement has already been
    // sent when the error shows.
    ds_script::fail({"FetchNextSet", 1, kServerError, "no such table", "208"});
    EXPECT_NE(adp_rel_unrelate_remote_id(con_, &s, rel(kSite, "site2case"), &c), 0) << r.flags;
    // One fetch means that the unrelate stopped at the failure and did not go on to further result
    // sets.
    EXPECT_EQ(ds_script::count("FetchNextSet"), 1) << r.flags;
    EXPECT_EQ(ds_script::count("EndTransaction 1"), 0) << r.flags;
    EXPECT_EQ(ds_script::count("EndTransaction 0"), r.rollbacks) << r.flags;
    EXPECT_EQ(level(), r.level) << r.flags;
    // A rollback at level 0 must leave the level at 0. It also brings down a level left raised by
    // a failed check, so the next row starts clean.
    adp_trn_rollback(con_);
    EXPECT_EQ(level(), 0);
  }
}

TEST_F(AdpRelDirect, WhetherForeignRowsPointToAnObject) {
  obj_id s = rel_site(1234), cs = rel_case(1234), c = rel_case(55);
  const struct {
    const char* what;
    obj_id* id;
    long type;
    const char* name;
    bool row;
    long status;
    std::vector<std::string> expected;
    char related;
  } rows[] = {
      {"a row", &s, kSite, "site2case", true, 0, {"select case2site from table_case where case2site = 1234"}, 1},
      {"no row", &s, kSite, "site2case", false, 0, {"select case2site from table_case where case2site = 1234"}, 0},
      {"the pair", &cs, kCase, "case2note", true, 0,
       {"select note_owner from table_note where note_owner = 1234 AND owner_type = 10"}, 1},
      // Only the primary side of a foreign-key relation is pointed to.
      {"the foreign side", &c, kCase, "case2site", true, ADP_REL_BAD_SIDE, {}, 0},
      {"a link relation", &s, kSite, "site2contact", true, ADP_REL_BAD_SIDE, {}, 0},
  };
  // The answer depends on whether a row comes back. A refused relation must set the answer to 0 as
  // well as return its status, and it must send nothing, although a result is waiting.
  for (const auto& r : rows) {
    ds_script::reset();
    if (r.row) ds_script::push_result({{"c"}, {{ds_script::cell::l(1234)}}});
    else ds_script::push_result({{"c"}, {}});
    // 9 is neither answer, so the check below fails if the call leaves the value untouched.
    char related = 9;
    EXPECT_EQ(adp_rel_pk_related_id_non_mtm(con_, r.id, rel(r.type, r.name), &related), r.status) << r.what;
    EXPECT_EQ(sent(), r.expected) << r.what;
    EXPECT_EQ(related, r.related) << r.what;
  }
}

// A relation index the type does not have, or a relation that does not
// join the two types given, is refused naming the index and the type, and
// nothing is sent.
TEST_F(AdpRelDirect, RelationsTheTypesDoNotHaveAreRefusedByName) {
  obj_id s = rel_site(1234), other = rel_site(7);
  // The index is a position in the site's own relations, so it is looked up by name and not
  // written as a number.
  const long site2case = rel(kSite, "site2case");
  const struct {
    const char* what;
    std::function<long()> call;
    long index;
  } rows[] = {
      {"no such index", [&] { char r = 9; return adp_rel_pk_related_id_non_mtm(con_, &s, 99, &r); }, 99},
      {"two sites", [&] { char r = 9; return adp_rel_related_remote_id(con_, &s, site2case, &other, 0, &r); },
       site2case},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ds_script::reset();
    // Alerts pile up across calls; without this the text of the first row could satisfy the
    // second.
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(r.call(), ADP_REL_BAD_SIDE);
    const std::string text = core_alert_texts_joined();
    EXPECT_NE(text.find(std::to_string(r.index)), std::string::npos) << text;
    EXPECT_NE(text.find("site"), std::string::npos) << text;
    EXPECT_TRUE(sent().empty());
  }
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpRelDirect, LocalObjectsAreTurnedIntoIdsFirst) {
  dbs_ty_lobj* site = local(kSite, 1234);
  dbs_ty_lobj* a_case = local(kCase, 55);
  const long site2case = rel(kSite, "site2case");
  // Shared by the lambdas that ask a question, which write it by reference. It is set back to 0
  // for every row, so the relate and unrelate rows also show that it stays 0.
  char related = 0;
  // The pair flag says whether the second object takes part. The "pointed to" call ignores it, so
  // passing null there would be no failure and is not tried.
  const struct {
    const char* what;
    std::function<long(dbs_ty_lobj*, dbs_ty_lobj*)> call;
    bool pair;
    const char* expected;
    char related;
  } rows[] = {
      {"relate", [&](dbs_ty_lobj* p, dbs_ty_lobj* f) { return adp_rel_relate_remote(con_, p, site2case, f); }, true,
       "update table_case set case2site = 1234 where objid = 55", 0},
      {"unrelate", [&](dbs_ty_lobj* p, dbs_ty_lobj* f) { return adp_rel_unrelate_remote(con_, p, site2case, f); },
       true, "update table_case set case2site = NULL where objid = 55", 0},
      {"related",
       [&](dbs_ty_lobj* p, dbs_ty_lobj* f) { return adp_rel_related_remote(con_, p, site2case, f, 0, &related); },
       true, "select case2site from table_case where objid = 55", 1},
      {"pointed to",
       [&](dbs_ty_lobj* p, dbs_ty_lobj*) { return adp_rel_pk_related_non_mtm(con_, p, site2case, &related); }, false,
       "select case2site from table_case where case2site = 1234", 1},
  };
  for (const auto& r : rows) {
    ds_script::reset();
    // One result serves all rows. For "related" the key read from case 55 is 1234, the number of
    // the site, so the answer is 1; for "pointed to" the mere presence of the row gives 1.
    ds_script::push_result({{"case2site"}, {{ds_script::cell::l(1234)}}});
    related = 0;
    ASSERT_EQ(r.call(site, a_case), 0) << r.what;
    EXPECT_EQ(sent(), std::vector<std::string>{r.expected}) << r.what;
    EXPECT_EQ(related, r.related) << r.what;
    EXPECT_EQ(level(), 0) << r.what;
    // A conversion that fails is the result, and nothing is sent.
    ds_script::reset();
    // Null stands for an object that cannot be turned into an id. Each side is tried alone, to
    // show that either one stops the call before any text is sent.
    EXPECT_NE(r.call(nullptr, a_case), 0) << r.what;
    if (r.pair) {
      EXPECT_NE(r.call(site, nullptr), 0) << r.what;
    }
    EXPECT_TRUE(sent().empty()) << r.what;
  }
}

}  // namespace
