// The interactive adders through the scripted service: new fields (their
// columns, every row set to the default, the printed check and the type's
// dictionary rows), the refusals before anything is sent, a failure after
// the first column taking it away again, new relations with their key
// column and both types' relation rows, and the names offered for a choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_model.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_usr.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_num_locale.h"
#include "core/osl/osl_file.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

using ds_script::cell;
using texts = std::vector<std::string>;

// The expected statements below spell these ids out as literals, 4201 for the case type and 4203
// for the user type, so a change here has to be made in those texts too.
constexpr long kCase = 4201, kSite = 4202, kUser = 4203;
// These are the cmn_type numbers of the dictionary rows: a "long integer" field is written with
// 512 and the string kinds with 516. kText also serves as the element type of the list that
// receives the type names.
constexpr long kLong = 512, kText = 516;
// The db_type numbers that go with them in the rows: 0 for the int column of 'priority', 7 for the
// varchar column of 'note'. The large string 'body' shares cmn_type 516 but gets db_type 8.
constexpr long kDbInt = 0, kDbText = 7;
constexpr long kObjidGen = 3;
// The rel_type numbers as stored. The two ends of one relation carry opposite kinds, so a new MTO
// relation writes 2 in its own type's row and 1 in the target's row.
constexpr long kMto = 2, kOtm = 1;
// The result of a spec refused with a printed message. A name that is not a plain name comes back
// as ADP_NO_SUCH_DB instead, and nothing is printed for it.
constexpr long kRefused = 1;
constexpr long kRevision = 13;

// Each test calls open itself, because the driver decides the SQL dialect and SetUp could not know
// it. After that the tests drive an adder and compare three things: the texts sent to the scripted
// service, the text printed, and the names the model now holds.
class AdpSceAdd : public adp_test {
 protected:
  void open(const char* driver) {
    ASSERT_EQ(cmn_meth_install_all(), 0);
    adp_usr_group_exist_forget();
    model_ = new adp_model;
    case_ = adp_model_object("case", kCase);
    adp_model_field(case_, "objid", kLong, kDbInt, kObjidGen);
    adp_model_field(case_, "title", kText, kDbText);
    typ_sch_srec* s = adp_model_object("site", kSite);
    adp_model_field(s, "objid", kLong, kDbInt, kObjidGen);
    typ_sch_srec* u = adp_model_object("user", kUser);
    adp_model_field(u, "objid", kLong, kDbInt, kObjidGen);
    adp_model_relation(kCase, "case2site", kMto, "site", "site2case");
    // The relation is declared from both ends, each naming the other as its inverse. The refusal
    // test for relations depends on this end, since it expects 'site2case' to be taken on the site
    // type.
    adp_model_relation(kSite, "site2case", kOtm, "case", "case2site");
    // Up to here case_ served to attach fields to the type. From now on it is the record that
    // finish returns, which is the one handed to the adders.
    case_ = model_->finish(kCase);
    ASSERT_NE(case_, nullptr);
    con_ = connect(driver);
    con_->GetConfig().SetPropertyBool(adp_cfg::kManagesUsers, 0);
    // Values written inline, so the texts show them.
    con_->GetConfig().SetPropertyBool(adp_cfg::kBindParams, 0);
    con_->SetRevisions(kRevision, kRevision);
    // Both of these are settings outside the fixture; TearDown switches the head read off again so
    // that it does not stay on for later tests.
    adp_db_set_head_read(1);
    adp_db_set_flags(0);
    // Mode "w" empties the file, so text printed by an earlier test cannot show up in this one's
    // comparison.
    out_ = std::fopen("printed.txt", "w");
    osl_file_set_stdout(out_);
    // This comes last so that calls made while connecting are not counted: the tests compare the
    // complete list of texts sent and exact numbers of transactions.
    ds_script::reset();
  }
  // Output is directed away from the file before the file is closed, so nothing can be printed to
  // a closed stream. The null check covers a test whose open stopped at a failed assertion before
  // the file was made; deleting a null model_ is harmless for the same case.
  void TearDown() override {
    osl_file_set_stdout(nullptr);
    if (out_ != nullptr) std::fclose(out_);
    adp_db_set_head_read(0);
    adp_usr_group_exist_forget();
    delete model_;
    adp_test::TearDown();
  }
  // The file is still open for writing while it is read by name, hence the flush. The text
  // accumulates over the whole test, so the loops below note its size before a call and compare
  // just what was added after it.
  std::string printed() {
    std::fflush(out_);
    return file_text("printed.txt");
  }
  // Looks the type up by id in the schema at the time of the call, so the tests see what an adder
  // left there and need not rely on the pointer kept in case_. The result is null if the lookup
  // sets nothing.
  static typ_sch_srec* type(long id) {
    typ_sch_srec* s = nullptr;
    typ_sch_find_handle(id, nullptr, &s);
    return s;
  }
  static texts field_names(const typ_sch_srec* s) {
    texts out;
    for (long i = 0; i < s->nfields; ++i) out.emplace_back(s->fields[i].name);
    return out;
  }
  // A relation record carries a name for each of its two ends, and the side of the type's entry
  // tells which one belongs to this type. An entry without a record shows as "?", so a half-made
  // relation makes the comparison fail instead of crashing the test.
  static texts rel_names(const typ_sch_srec* s) {
    texts out;
    for (long i = 0; i < s->nrels; ++i) {
      const typ_sch_rrec* r = s->rels[i].rel;
      out.emplace_back(r == nullptr ? "?" : s->rels[i].side == 'p' ? r->pname : r->fname);
    }
    return out;
  }
  // The sent texts that begin with the prefix, in sending order. rfind with position 0 can match
  // at the very start only, so a text containing the prefix further on is left out.
  static texts starting(const std::string& prefix) {
    texts out;
    for (const std::string& s : adp_script_sent())
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  // Owned by the fixture: made in open and deleted in TearDown, before the base class is torn
  // down.
  adp_model* model_ = nullptr;
  typ_sch_srec* case_ = nullptr;
  KAdpConnId* con_ = nullptr;
  FILE* out_ = nullptr;
};

// The expected insert for one field, with the values in the order of the column list. For
// "4201,'priority',512,0,1,28,-1,2,'7', NULL,-1,-1" the array size is 1, the flags 28, the
// spec_field_id 2 and the default '7'. The texts are compared whole, so the uneven spaces in the
// column list matter.
std::string field_row(const std::string& values) {
  return "insert into adp_sch_info (type_id, field_name, cmn_type, db_type, array_size, flags, gen_field_id, "
         "spec_field_id, fld_default, comments , dec_p, dec_s ) VALUES (" +
         values + ")";
}

TEST_F(AdpSceAdd, NewFieldsGetTheirColumnsTheirDefaultsAndTheirDictionaryRows) {
  open("oledb");
  // A spec holds the name, the type's index (-1 until the adder finds it), the type's name, the
  // array size, the mandatory and variable length switches, and the default as text.
  adp_sce_field_spec specs[] = {
      {"priority", -1, "long integer", 1, 1, 0, "7"},
      {"note", -1, "small var string", 40, 0, 1, "it's"},
      {"ratio", -1, "large float", 1, 0, 0, "2.5"},
      {"due", -1, "date/time", 1, 0, 0, "03/05/2004 14:07:09"},
      {"body", -1, "large var string", 100000, 0, 1, nullptr},
  };
  // The columns come first, each followed by the update that fills it, and the dictionary rows
  // come after all of them. The spec_field_id runs from 2 to 6 because objid and title hold 0 and
  // 1. The field 'body' has no default: its rows are set to an empty text while its fld_default is
  // NULL.
  ASSERT_EQ(adp_sce_add_fields(con_, "case", case_, 5, specs), 0) << core_top_alert_text();
  // Only the new fields' rows are written: the type's other rows stay.
  EXPECT_EQ(adp_script_sent(),
            (texts{"alter table table_case add priority int NULL", "UPDATE table_case SET priority=7",
                   "alter table table_case add note varchar(40) NULL", "UPDATE table_case SET note='it''s'",
                   "alter table table_case add ratio float NULL", "UPDATE table_case SET ratio=2.5",
                   "alter table table_case add due datetime NULL", "UPDATE table_case SET due='2004-03-05 14:07:09'",
                   "alter table table_case add body text NULL", "UPDATE table_case SET body=''",
                   field_row("4201,'priority',512,0,1,28,-1,2,'7', NULL,-1,-1"),
                   field_row("4201,'note',516,7,40,4,-1,3,'it''s', NULL,-1,-1"),
                   field_row("4201,'ratio',613,4,1,4,-1,4,'2.5', NULL,-1,-1"),
                   field_row("4201,'due',609,9,1,4,-1,5,'03/05/2004 14:07:09', NULL,-1,-1"),
                   field_row("4201,'body',516,8,100000,4,-1,6, NULL, NULL,-1,-1")}));
  // One transaction is begun and it is ended with 1, the committing end; the rollback test further
  // down looks for an end with 0.
  EXPECT_EQ(ds_script::count("BeginTransaction"), 1);
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 1);
  EXPECT_EQ(field_names(type(kCase)), (texts{"objid", "title", "priority", "note", "ratio", "due", "body"}));
  // Index 2 is 'priority', the first field after objid and title and the one spec that asked for a
  // mandatory field. Bit 0x8 marks that: its flags are 28 (16+8+4), where the optional fields have
  // 4.
  EXPECT_EQ(type(kCase)->fields[2].flags & 0x8, 0x8u);
  // The adder writes the index it found back into the caller's spec. "date/time" is the seventh of
  // the offered type names, so -1 has become 6, which is why the specs array is not const.
  EXPECT_EQ(specs[3].type_index, 6);
  const std::string text = printed();
  // Checks that the printed text starts with these lines. The datatype shown is the index in the
  // list of type names, 0 for "long integer" and 2 for "small var string", not the stored
  // cmn_type.
  EXPECT_EQ(text.rfind("VERIFIED field 'priority', datatype=0\n CMN DTYPE=512, SYBASE DTYPE=0\n MANDATORY: 1, ARRAY "
                       "SIZE: 1\nVERIFIED field 'note', datatype=2\n CMN DTYPE=516, SYBASE DTYPE=7\n MANDATORY: 0, "
                       "ARRAY SIZE: 40\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("New Field Schema"), std::string::npos) << text;
}

// The date keeps the operator's text and gets a format mask, where the SQL Server connection in
// the test above rewrites it as 2004-03-05 14:07:09.
TEST_F(AdpSceAdd, OracleSetsADateDefaultThroughToDate) {
  open("oracle");
  adp_sce_field_spec specs[] = {{"due", -1, "date/time", 1, 0, 0, "03/05/2004 14:07:09"},
                                {"code", -1, "small fixed string", 8, 0, 0, "A1"}};
  ASSERT_EQ(adp_sce_add_fields(con_, "case", case_, 2, specs), 0) << core_top_alert_text();
  const texts sent = adp_script_sent();
  // The size is asserted first because the comparison takes an iterator four past the start. Those
  // four are the two columns with their updates; the dictionary rows after them are not compared
  // here.
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(texts(sent.begin(), sent.begin() + 4),
            (texts{"alter table table_case add due date NULL",
                   "UPDATE table_case SET due=TO_DATE('03/05/2004 14:07:09', 'MM/DD/YYYY HH24:MI:SS')",
                   "alter table table_case add code varchar2(8) NULL", "UPDATE table_case SET code='A1'"}));
}

// Every spec is checked before anything is sent: a refused one, even after
// good ones, changes nothing.
TEST_F(AdpSceAdd, ARefusedSpecStopsTheCallBeforeAnythingIsSent) {
  open("oledb");
  // Each row is the second spec of a call whose first spec, 'fresh', is good. The row that is
  // named 'fresh' itself therefore shows that a name used twice within one call is refused like
  // one already in the type, and 'TITLE' shows that names are compared without regard to case.
  const struct {
    adp_sce_field_spec spec;
    long result;
    const char* message;
  } cases[] = {
      {{"", -1, "long integer", 1, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: an empty field name is not allowed\n"},
      {{nullptr, -1, "long integer", 1, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: an empty field name is not allowed\n"},
      {{"title", -1, "long integer", 1, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: field 'title' already exists in object 'case'\n"},
      {{"TITLE", -1, "long integer", 1, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: field 'TITLE' already exists in object 'case'\n"},
      {{"fresh", -1, "long integer", 1, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: field 'fresh' already exists in object 'case'\n"},
      {{"x", -1, "blob", 1, 0, 0, nullptr}, kRefused, "adp_sce_add_fields: invalid data type 'blob'\n"},
      {{"x", -1, nullptr, 1, 0, 0, nullptr}, kRefused, "adp_sce_add_fields: invalid data type ''\n"},
      {{"x", -1, "small fixed string", 256, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: max length of data type 'small fixed string' is 255 (256 given is too large)\n"},
      {{"x", -1, "long integer", 2, 0, 0, nullptr}, kRefused,
       "adp_sce_add_fields: max length of data type 'long integer' is 1 (2 given is too large)\n"},
      {{"x", -1, "small var string", 0, 0, 1, nullptr}, kRefused,
       "adp_sce_add_fields: min length of data type 'small var string' is 1 (max 0 given is too small)\n"},
      {{"x", -1, "large var string", -5, 0, 1, nullptr}, kRefused,
       "adp_sce_add_fields: min length of data type 'large var string' is 1 (max -5 given is too small)\n"},
      {{"x", -1, "small fixed string", 10, 0, 1, nullptr}, kRefused,
       "adp_sce_add_fields: data type 'small fixed string' cannot be variable length\n"},
      {{"x", -1, "date/time", 1, 0, 1, nullptr}, kRefused,
       "adp_sce_add_fields: data type 'date/time' cannot be variable length\n"},
      // A name that is no plain name never reaches the DDL.
      {{"x; drop table y", -1, "long integer", 1, 0, 0, nullptr}, ADP_NO_SUCH_DB, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    // Clears the record of calls, so the check for nothing sent speaks about this row alone.
    ds_script::reset();
    const long before = printed().size();
    adp_sce_field_spec specs[] = {{"fresh", -1, "long integer", 1, 0, 0, "1"}, k.spec};
    EXPECT_EQ(adp_sce_add_fields(con_, "case", case_, 2, specs), k.result);
    EXPECT_TRUE(adp_script_sent().empty());
    EXPECT_EQ(printed().substr(static_cast<size_t>(before)), k.message);
    // 'fresh' must be absent as well: a good spec ahead of the refused one may not stay in the
    // model.
    EXPECT_EQ(field_names(type(kCase)), (texts{"objid", "title"}));
  }
  // A date default that cannot be read is refused before anything is sent.
  adp_sce_field_spec bad_date[] = {{"due", -1, "date/time", 1, 0, 0, "the day after"}};
  ds_script::reset();
  // Just a failure is required here, not a particular code or message, unlike in the rows above.
  EXPECT_NE(adp_sce_add_fields(con_, "case", case_, 1, bad_date), 0);
  EXPECT_TRUE(adp_script_sent().empty());
  EXPECT_EQ(field_names(type(kCase)), (texts{"objid", "title"}));
}

// A failure after the first column: the columns made are dropped again and
// the fields leave the model; no dictionary row is touched.
TEST_F(AdpSceAdd, AFailureAfterTheFirstColumnTakesItAwayAgain) {
  open("oledb");
  adp_sce_field_spec specs[] = {{"priority", -1, "long integer", 1, 0, 0, "7"},
                                {"note", -1, "small var string", 40, 0, 1, "x"}};
  // The second ExecStatement fails, which is the alter for 'note'. By then the column 'priority'
  // exists and its rows are filled, so there is something to take back.
  ds_script::fail({"ExecStatement", 2, 0x8B0014F, "no room", "alter"});
  EXPECT_NE(adp_sce_add_fields(con_, "case", case_, 2, specs), 0);
  // The failed alter is in the list because it was sent, but the drop names 'priority' alone:
  // 'note' never got its column.
  EXPECT_EQ(adp_script_sent(),
            (texts{"alter table table_case add priority int NULL", "UPDATE table_case SET priority=7",
                   "alter table table_case add note varchar(40) NULL",
                   "ALTER TABLE table_case DROP COLUMN priority"}));
  EXPECT_EQ(field_names(type(kCase)), (texts{"objid", "title"}));
  // No transaction was begun although a column and an update had gone through, so the adder opens
  // its transaction after the column work, for the dictionary rows.
  EXPECT_EQ(ds_script::count("BeginTransaction"), 0);
}

TEST_F(AdpSceAdd, ANewRelationGetsItsKeyColumnAndBothTypesRows) {
  open("oledb");
  // A relation spec holds the name, the kind, the target type, the comment and the name of the
  // inverse relation on the target.
  const adp_sce_rel_spec specs[] = {{"case2user", "MTO", "user", "the case's user", "user2case"}};
  ds_script::push_result({{"name"}, {}});  // the key column is not there yet
  // The type is given by its id with a null record here, while the other relation tests pass case_
  // as well; both ways must work.
  ASSERT_EQ(adp_sce_add_relations(con_, kCase, nullptr, 1, specs), 0) << core_top_alert_text();
  const texts sent = adp_script_sent();
  ASSERT_GE(sent.size(), 2u);
  // The first text sent is the probe for the key column, answered by the empty result above. It is
  // not compared; the column follows it because the probe found none.
  EXPECT_EQ(sent[1], "ALTER TABLE table_case ADD case2user int null");
  // The relation's row of each type; their other rows stay.
  const std::string head =
      "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
      "inv_rel_name, comments, rel_flags, rel_phy_name, focus_fldname, flags, exclusive_set) VALUES ";
  // The second row is the first one seen from the target: the names change places and kind 2
  // becomes 1. The spec_rel_id counts per type, so it is 1 on the case type, after 'case2site' at
  // 0, and 0 on the user type, which had no relation. Both rows carry the same comment, its
  // apostrophe doubled.
  EXPECT_EQ(texts(sent.begin() + 2, sent.end()),
            (texts{head + "(4201,'case2user',2,'user',-1,1,'user2case','the case''s user',0, '', '',131072, '')",
                   head + "(4203,'user2case',1,'case',-1,0,'case2user','the case''s user',0, '', '',131072, '')"}));
  EXPECT_EQ(ds_script::count("BeginTransaction"), 1);
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 1);
  EXPECT_EQ(rel_names(type(kCase)), (texts{"case2site", "case2user"}));
  EXPECT_EQ(rel_names(type(kUser)), (texts{"user2case"}));
}

// An "OTO Secondary" end makes this type the primary side: the key column
// goes to the target's table.
TEST_F(AdpSceAdd, OracleMakesTheKeyColumnAsANumberAndWritesBothRows) {
  open("oracle");
  const adp_sce_rel_spec specs[] = {{"case2user", "OTO Secondary", "user", nullptr, "user2case"}};
  ds_script::push_result({{"name"}, {}});  // the key column is not there yet
  ASSERT_EQ(adp_sce_add_relations(con_, kCase, case_, 1, specs), 0) << core_top_alert_text();
  const texts sent = adp_script_sent();
  // Four texts: the probe, the key column and the two rows.
  ASSERT_EQ(sent.size(), 4u);
  const std::string head =
      "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
      "inv_rel_name, comments, rel_flags, rel_phy_name, focus_fldname, flags, exclusive_set) VALUES ";
  // The column takes the inverse relation's name, 'user2case', since it stands in the target's
  // table. The kinds stored are 4 for this end and 3 for the other, and a null comment is written
  // as an empty text.
  EXPECT_EQ(texts(sent.begin() + 1, sent.end()),
            (texts{"ALTER TABLE table_user ADD user2case number null",
                   head + "(4201,'case2user',4,'user',-1,1,'user2case', '',0, '', '',131072, '')",
                   head + "(4203,'user2case',3,'case',-1,0,'case2user', '',0, '', '',131072, '')"}));
}

TEST_F(AdpSceAdd, ARefusedRelationSpecChangesNothing) {
  open("oledb");
  // Several rows reuse 'case2user', the name of the good spec placed before them, yet report their
  // bad kind, their unknown target or their improper inverse name. Those checks thus come before
  // the one for a name already taken. Names are again compared without case, and the inverse name
  // is checked against the target type's relations.
  const struct {
    adp_sce_rel_spec spec;
    long result;
    const char* message;
  } cases[] = {
      {{"case2user", "MTM", "user", nullptr, "user2case"}, kRefused,
       "adp_sce_add_relations: invalid relation type 'MTM'\n"},
      {{"case2user", nullptr, "user", nullptr, "user2case"}, kRefused,
       "adp_sce_add_relations: invalid relation type ''\n"},
      {{"case2user", "OTM", "nobody", nullptr, "user2case"}, kRefused,
       "adp_sce_add_relations: cannot find object type 'nobody' for inverse of new relation\n"},
      {{"Case2Site", "MTO", "site", nullptr, "site2case_b"}, kRefused,
       "adp_sce_add_relations: relation 'Case2Site' already exists in object 'case'\n"},
      {{"case2site_b", "MTO", "site", nullptr, "site2case"}, kRefused,
       "adp_sce_add_relations: relation 'site2case' already exists in object 'site'\n"},
      {{"case2user", "MTO", "user", nullptr, "user2case x"}, ADP_NO_SUCH_DB, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    ds_script::reset();
    const long before = printed().size();
    // The good relation goes first, so the checks after the call also show that it was neither
    // sent nor left in the model.
    const adp_sce_rel_spec specs[] = {{"case2user", "MTO", "user", nullptr, "user2case"}, k.spec};
    EXPECT_EQ(adp_sce_add_relations(con_, kCase, case_, 2, specs), k.result);
    EXPECT_TRUE(adp_script_sent().empty());
    EXPECT_EQ(printed().substr(static_cast<size_t>(before)), k.message);
    EXPECT_EQ(rel_names(type(kCase)), (texts{"case2site"}));
  }
}

// Rows that cannot be written: the message, the failure returned (not 0),
// nothing committed and the relation gone from the model again.
TEST_F(AdpSceAdd, RelationRowsThatCannotBeWrittenAreRolledBackAndReported) {
  open("oledb");
  const adp_sce_rel_spec specs[] = {{"case2user", "MTO", "user", nullptr, "user2case"}};
  // The probe needs its empty answer here too, so that the adder goes on to make the column and
  // reaches the rows.
  ds_script::push_result({{"name"}, {}});
  // The key column's probe, the column, this type's row, then the target's
  // row fails.
  ds_script::fail({"FetchNextSet", 4, 0x8B0014F, "no room", "insert"});
  EXPECT_NE(adp_sce_add_relations(con_, kCase, case_, 1, specs), 0);
  EXPECT_EQ(printed(), "adp_sce_add_relations: cannot write relation schema for relation 'case2user'\n");
  // No committing end may appear. The rollback is counted as at least one, so the test does not
  // fix how many times the adder ends the transaction with 0.
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 0);
  EXPECT_GE(ds_script::count("EndTransaction 0"), 1);
  // The relation has to leave both types, since adding it had entered it under the target as well.
  EXPECT_EQ(rel_names(type(kCase)), (texts{"case2site"}));
  EXPECT_TRUE(rel_names(type(kUser)).empty());
}

TEST_F(AdpSceAdd, TheTypeAndKindNamesAreOfferedInTheirOrder) {
  open("oledb");
  utl_ty_col* names = nullptr;
  // The caller makes this list and the function fills it, whereas the relation kinds below come in
  // a list the function makes itself. The caller frees both.
  ASSERT_EQ(utl_col_make("test", kText, 4, 4, 0, 0, &names), 0);
  ASSERT_EQ(adp_sce_get_type_names(names), 0);
  // The order is part of the contract: the type_index written into a field spec is a position in
  // this list.
  EXPECT_EQ(adp_col_texts(names),
            (texts{"long integer", "small fixed string", "small var string", "large var string", "small float",
                   "large float", "date/time", "elapsed time", "currency", "currency type"}));
  utl_col_free("test", names);
  utl_ty_col* kinds = nullptr;
  ASSERT_EQ(adp_sce_get_rel_type_names(&kinds), 0);
  // Here the position is not the stored number: "OTO Secondary" is second in the list but is
  // stored as 4, and "OTM" is last but is stored as 1.
  EXPECT_EQ(adp_col_texts(kinds), (texts{"OTO Primary", "OTO Secondary", "MTO", "OTM"}));
  utl_col_free("test", kinds);
}

// The defaults the operator writes for new number fields, on both servers
// and whatever the process locale: every row gets the number written, with
// a '.', and a number the field's type cannot hold is refused before
// anything is sent.
class AdpSceAddNumbers : public AdpSceAdd,
                         public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(AdpSceAddNumbers, DefaultsReachEveryRowAsWritten) {
  // Taken before anything else, so that the model, the connection and the adder all run under it.
  // The assertion keeps the test from passing under some other locale when the wanted one is not
  // there.
  core_num_locale locale(std::get<1>(GetParam()));
  ASSERT_TRUE(locale.taken());
  open(std::get<0>(GetParam()));
  adp_sce_field_spec specs[] = {
      {"ratio", -1, "large float", 1, 0, 0, "1.5"},        {"share", -1, "small float", 1, 0, 0, "0.25"},
      {"price", -1, "currency type", 1, 0, 0, "2.75"},     {"visits", -1, "long integer", 1, 0, 0, "42"},
      {"big", -1, "large float", 1, 0, 0, "1234567.125"},  {"tiny", -1, "large float", 1, 0, 0, "-0.000125"},
      {"wide", -1, "long integer", 1, 0, 0, "2147483647"}, {"blank", -1, "large float", 1, 0, 0, " "},
      {"top", -1, "small float", 1, 0, 0, "3.4028235e38"},  // the largest float's shortest text
      // A whole number is read from its digits: an exponent or a point of
      // zeros only is the number.
      {"kilo", -1, "long integer", 1, 0, 0, "1e3"},        {"even", -1, "long integer", 1, 0, 0, " 7.00 "},
  };
  // The count is given by hand and has to follow the table when a row is added or removed.
  ASSERT_EQ(adp_sce_add_fields(con_, "case", case_, 11, specs), 0) << core_top_alert_text();
  // The numbers are written from their value, not copied from the spec: 1e3 becomes 1000, " 7.00 "
  // becomes 7 and 3.4028235e38 gains a plus sign in its exponent. A default of blanks counts as 0.
  EXPECT_EQ(starting("UPDATE"),
            (texts{"UPDATE table_case SET ratio=1.5", "UPDATE table_case SET share=0.25",
                   "UPDATE table_case SET price=2.75", "UPDATE table_case SET visits=42",
                   "UPDATE table_case SET big=1234567.125", "UPDATE table_case SET tiny=-0.000125",
                   "UPDATE table_case SET wide=2147483647", "UPDATE table_case SET blank=0",
                   "UPDATE table_case SET top=3.4028235e+38", "UPDATE table_case SET kilo=1000",
                   "UPDATE table_case SET even=7"}));
}

TEST_P(AdpSceAddNumbers, NumbersTheTypeCannotHoldAreRefused) {
  core_num_locale locale(std::get<1>(GetParam()));
  ASSERT_TRUE(locale.taken());
  open(std::get<0>(GetParam()));
  // The bounds are tested from just outside. A float's largest value is about 3.40282347e38 and
  // texts from about 3.40282357e38 upwards round to infinity, so 3.4028235e38 is accepted in the
  // test above and 3.4028236e38 is refused. "currency" has the limit of a long integer,
  // 2147483647, while "currency type" takes fractions and fails only beyond a double's range.
  const adp_sce_field_spec cases[] = {
      {"x", -1, "large float", 1, 0, 0, "1e400"},
      {"x", -1, "currency type", 1, 0, 0, "-1e400"},
      {"x", -1, "large float", 1, 0, 0, "inf"},
      {"x", -1, "small float", 1, 0, 0, "3.4028236e38"},  // rounds to a float's infinity
      {"x", -1, "small float", 1, 0, 0, "1e39"},
      {"x", -1, "long integer", 1, 0, 0, "99999999999999999999"},
      // A long integer holds 32 bits.
      {"x", -1, "long integer", 1, 0, 0, "3000000000"},
      {"x", -1, "long integer", 1, 0, 0, "99999999999"},
      {"x", -1, "long integer", 1, 0, 0, "-2147483649"},
      {"x", -1, "currency", 1, 0, 0, "2147483648"},
      // A fraction or a text after the digits is no whole number.
      {"x", -1, "long integer", 1, 0, 0, "2.5"},
      {"x", -1, "long integer", 1, 0, 0, "-0.75"},
      {"x", -1, "long integer", 1, 0, 0, "12abc"},
      {"x", -1, "long integer", 1, 0, 0, "1,000"},
  };
  for (const adp_sce_field_spec& c : cases) {
    // The default text is used here and in the expected message as a plain C string, so a row of
    // this table must not leave it null.
    SCOPED_TRACE(c.default_text);
    ds_script::reset();
    const size_t before = printed().size();
    adp_sce_field_spec specs[] = {{"fresh", -1, "long integer", 1, 0, 0, "1"}, c};
    EXPECT_EQ(adp_sce_add_fields(con_, "case", case_, 2, specs), kRefused);
    EXPECT_TRUE(adp_script_sent().empty());
    // The message quotes the default exactly as the operator wrote it, not as a number read from
    // it.
    EXPECT_EQ(printed().substr(before), std::string("adp_sce_add_fields: default '") + c.default_text +
                                            "' of field 'x' does not fit data type '" + c.type_name + "'\n");
    EXPECT_EQ(field_names(type(kCase)), (texts{"objid", "title"}));
  }
}

// Every test above runs once for each pair of server and locale, under names such as oledbGerman
// and oracleC.
INSTANTIATE_TEST_SUITE_P(ServersAndLocales, AdpSceAddNumbers,
                         ::testing::Combine(::testing::Values("oledb", "oracle"), ::testing::ValuesIn(kCoreNumLocales)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& i) {
                           // Matching the start lets any spelling of the German locale through,
                           // whatever encoding follows it. The other locales are all named "C",
                           // and since the test names must differ, a further locale in the list
                           // would need a name of its own here.
                           const std::string locale = std::get<1>(i.param);
                           return std::string(std::get<0>(i.param)) + (locale.rfind("de_DE", 0) == 0 ? "German" : "C");
                         });

}  // namespace
