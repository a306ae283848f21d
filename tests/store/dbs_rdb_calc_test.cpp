// Calculating table changes from hand-made difference lists over the small
// dictionary: the change records and print texts of each difference, the
// upgrade journal, USE_LARGER_SIZE and USE_OLD_CASE, folding and the
// add-table shortcut, the bulk-copy probe and failures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_sch_load.h"
#include "adpdouble/adp_double_sce.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/utl/utl_col.h"
#include "schema/typ_acc.h"
#include "schema/typ_diff.h"
#include "schema/typ_rec.h"
#include "store/dbs_rdb.h"
#include "store/dbs_db.h"
#include "store/dbs_upg.h"
#include "rdb_fixture.h"

namespace {

// Fixture that turns a hand-made vector of differences into table changes and reads them back. A
// test calls calc() first; listed(), at() and printed() then show the latest result, which
// changes_ holds until the next calc() or TearDown().
class rdb_calc_test : public table_change_test {
 protected:
  void TearDown() override {
    // changes_ is still null when a test produced no collection, so it is tested before being
    // freed.
    if (changes_) utl_col_free("rdb_calc_test", changes_);
    // One test ends with build options still set, and clearing them here keeps them out of the
    // tests that follow.
    typ_sch_set_bld_options(0);
    table_change_test::TearDown();
  }
  // Hands back the pointer the lookup gives, not a copy. A test that writes a flag through it
  // changes the loaded dictionary and has to undo the write itself.
  static typ_sch_srec* schema(long type_id) {
    typ_sch_srec* s = nullptr;
    EXPECT_EQ(adp_sch_shandle_find(type_id, &s), 0);
    return s;
  }
  // Returns the field record by value, so a test can change its name, type or length without
  // touching the dictionary. The strings inside are still shared, which is why tests point them at
  // other text instead of writing into them.
  static typ_sch_frec field(long type_id, const char* name) {
    typ_sch_srec* s = schema(type_id);
    for (long i = 0; i < s->nfields; ++i)
      if (std::strcmp(s->fields[i].name, name) == 0) return s->fields[i];
    // An unknown name fails the test but does not stop it: the caller goes on with a zeroed
    // record.
    ADD_FAILURE() << name;
    return {};
  }
  // Starts from zeroed memory with the old and new schema equal, which means the type keeps its
  // table. Tests of a renamed type replace old_schema afterwards.
  static typ_sch_diff_rec diff(long op, long type_id) {
    typ_sch_diff_rec d{};
    d.op = op;
    d.type_id = type_id;
    d.schema = schema(type_id);
    d.old_schema = d.schema;
    return d;
  }
  // The record keeps the pointers it is given, so the strings must outlive the calculation; the
  // literals used in the tests do. The casts are needed because the fields are plain char
  // pointers.
  static typ_sch_diff_rel_info rel(const char* name, char side, long type, const char* inverse = "inv",
                                   const char* mtm = "") {
    typ_sch_diff_rel_info r{};
    r.name = const_cast<char*>(name);
    r.side = side;
    r.rel_type = type;
    r.inv_name = const_cast<char*>(inverse);
    r.mtm_table = const_cast<char*>(mtm);
    return r;
  }
  // Runs one calculation and returns its status. The connection is a made-up address, 1, so
  // nothing reached from here may dereference it.
  long calc(std::vector<typ_sch_diff_rec> diffs, unsigned long options = 0, long revision = 1,
            utl_ty_col* events = nullptr) {
    // A test may calculate several times. The earlier result is freed and the pointer cleared
    // first, so a failed call cannot leave a freed collection for TearDown() to free again.
    if (changes_) utl_col_free("rdb_calc_test", changes_);
    changes_ = nullptr;
    // The records move into the fixture so that the array passed on stays alive after the call,
    // until the next calculation replaces it.
    diffs_ = std::move(diffs);
    return dbs_rdb_calc_changes(reinterpret_cast<KAdpConnId*>(1), static_cast<long>(diffs_.size()), diffs_.data(), options, &changes_,
                                revision, events);
  }
  // Each change as "table|op|name|second|default".
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    long n = 0;
    utl_col_num(changes_, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      utl_col_ith(changes_, i, &e);
      auto* c = static_cast<dbs_ty_tbl_change*>(e);
      // A null string is shown as empty text, so "table_case|1|notes||" does not tell whether the
      // second name was null or "".
      auto t = [](const char* s) { return std::string(s ? s : ""); };
      out.push_back(t(c->table_name) + "|" + std::to_string(c->op) + "|" + t(c->name) + "|" + t(c->second_name) +
                    "|" + t(c->default_text));
    }
    return out;
  }
  // Zero-based position in the result, while the printed text counts from one: at(6) is the change
  // printed as "7)". The pointer lasts until the next calc().
  const dbs_ty_tbl_change* at(long i) const {
    void* e = nullptr;
    utl_col_ith(changes_, i, &e);
    return static_cast<const dbs_ty_tbl_change*>(e);
  }
  // Prints the changes into a memory stream, so the text can be searched without a file on disk.
  std::string printed() const {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    long n = 0;
    utl_col_num(changes_, &n);
    for (long i = 0; i < n; ++i) dbs_rdb_print_change(f, 0, at(i), DBS_TY_TBL_CHANGE, i);
    // The stream has to be closed before data and size are read, as they are brought up to date
    // only by a flush or close. The buffer then belongs to the caller, who frees it.
    std::fclose(f);
    std::string out(data, size);
    std::free(data);
    return out;
  }

  // Owned by the fixture; null before the first calculation.
  utl_ty_col* changes_ = nullptr;
  std::vector<typ_sch_diff_rec> diffs_;
};

}  // namespace

// Eight differences give eight changes, but not in the order given: the added columns come first,
// sorted by name, then the delete, the modify and the rename.
TEST_F(rdb_calc_test, FieldDifferencesGiveColumnChangesWithDefaults) {
  typ_sch_frec count = field(17, "count");
  typ_sch_frec added_text = field(17, "title");
  added_text.name = const_cast<char*>("motto");
  added_text.db_type = 6;
  // The quote has to be doubled inside the SQL literal: it's becomes 'it''s' in the expected
  // change.
  added_text.def = const_cast<char*>("it's");
  typ_sch_frec plain_text = added_text;
  plain_text.name = const_cast<char*>("remark");
  // A text column without a default is still given one, the empty literal ''.
  plain_text.def = nullptr;
  typ_sch_frec stamp = field(17, "when");
  stamp.name = const_cast<char*>("stamp");
  // The two copies of "when" part ways here: stamp, with flag 0x80 set, is expected to default to
  // NULL, while due gets a fixed quoted date.
  stamp.flags |= 0x80;
  typ_sch_frec date = field(17, "when");
  date.name = const_cast<char*>("due");
  date.gen_id = -1;
  // Renamed only now, after the other copies were made. Its default, 7, comes from the
  // dictionary's "count" and shows up in the change unquoted.
  count.name = const_cast<char*>("extra");
  typ_sch_diff_rec modify = diff(TYP_DIFF_MODIFY_FIELD, 17);
  modify.old_field = field(17, "title");
  modify.new_field = field(17, "title");
  // The length is all that differs, 25 against 40, so the change carries both lengths and its
  // printed text names them.
  modify.new_field.array_size = 40;
  typ_sch_diff_rec rename = diff(TYP_DIFF_RENAME_FIELD, 17);
  rename.old_field = field(17, "title");
  rename.new_field = field(17, "title");
  rename.new_field.name = const_cast<char*>("subject");
  typ_sch_diff_rec del = diff(TYP_DIFF_DELETE_FIELD, 17);
  del.old_field = field(17, "notes");
  std::vector<typ_sch_diff_rec> diffs{modify, rename, del};
  for (const typ_sch_frec& f : {count, added_text, plain_text, stamp, date}) {
    typ_sch_diff_rec d = diff(TYP_DIFF_ADD_FIELD, 17);
    // An added column travels in old_field, just as a deleted one does; new_field is filled in
    // only for modify and rename.
    d.old_field = f;
    diffs.push_back(d);
  }
  ASSERT_EQ(calc(diffs), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{
                          "table_case|0|due||'01/01/1753 00:00:00'", "table_case|0|extra||7",
                          "table_case|0|motto||'it''s'", "table_case|0|remark||''", "table_case|0|stamp||NULL",
                          "table_case|1|notes||", "table_case|2|title|title|", "table_case|3|title|subject|"}));
  // The seventh change is the modified title, after five adds and one delete.
  EXPECT_EQ(at(6)->old_length, 25);
  EXPECT_EQ(at(6)->new_length, 40);
  const std::string text = printed();
  EXPECT_NE(text.find("2) table_case: add column 'extra' a t0(0).\n"), std::string::npos) << text;
  EXPECT_NE(text.find("6) table_case: delete column 'notes'.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("7) table_case: modify t3(40) column 'title'.\n  Change length from 25 to 40.\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("8) table_case: rename column from 'title' to 'subject'.\n"), std::string::npos) << text;
  // The existing table was probed once, for its first column change.
  EXPECT_EQ(adp_double::calls_of("adp_sch_does_tbl_exist").size(), 1u);
}

// A number column's default goes into the change as its value only when
// it is a number or NULL; any other text (SQL of its own) refuses the
// change with the default named.
TEST_F(rdb_calc_test, ANumberColumnsDefaultIsANumberOrTheChangeIsRefused) {
  // Accepted defaults must come through exactly as written: 2E3 stays 2E3 and is not turned into
  // 2000. A quoted number such as '7' is refused, since the quotes make it text.
  const struct {
    const char* def;
    const char* listed;  // null: refused
  } rows[] = {
      {"7", "table_case|0|extra||7"},
      {"-1.5", "table_case|0|extra||-1.5"},
      {"2E3", "table_case|0|extra||2E3"},
      {"NULL", "table_case|0|extra||NULL"},
      {"0, title = (select max(login_name) from table_user)", nullptr},
      {"0; delete from table_case", nullptr},
      {"0 -- rest", nullptr},
      {"0 # rest", nullptr},
      {"sysdate", nullptr},
      {"'7'", nullptr},
      {"1.2.3", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.def);
    typ_sch_frec extra = field(17, "count");
    extra.name = const_cast<char*>("extra");
    extra.def = const_cast<char*>(r.def);
    typ_sch_diff_rec d = diff(TYP_DIFF_ADD_FIELD, 17);
    d.old_field = extra;
    // Alerts are cleared before each row, so that the one on top after the call can only come from
    // this row's default.
    cmn_alrt_clear(nullptr);
    const long st = calc({d});
    if (r.listed != nullptr) {
      ASSERT_EQ(st, 0);
      EXPECT_EQ(listed(), std::vector<std::string>{r.listed});
      continue;
    }
    // A refusal has to show in three places: the returned status, the code of the top alert, and
    // that alert's text, which quotes the default.
    EXPECT_EQ(st, CMN_DEC_NOT_A_NUMBER);
    long code = 0;
    const char* text = nullptr;
    ASSERT_EQ(cmn_alrt_top(nullptr, &code, &text), 0);
    EXPECT_EQ(code, CMN_DEC_NOT_A_NUMBER);
    EXPECT_NE(std::string(text != nullptr ? text : "").find(r.def), std::string::npos) << text;
    cmn_alrt_clear(nullptr);
  }
}

// Nine differences are worked out together. The relation between case and site is described from
// both its sides, add_rel and add_p, yet gives a single added column, case2site on table_case.
TEST_F(rdb_calc_test, TypeRelationAndViewDifferences) {
  typ_sch_diff_rec add_rel = diff(TYP_DIFF_ADD_REL, 17);
  add_rel.rel = rel("case2site", 'f', TYP_REL_MTO, "site2case");
  typ_sch_diff_rec add_p = diff(TYP_DIFF_ADD_REL, 18);
  add_p.rel = rel("site2case", 'p', TYP_REL_OTM, "case2site");
  // The side 'p' record sits on type 18, but the key column belongs to the other table, so the
  // target schema has to be supplied.
  add_p.rel.target = schema(17);
  typ_sch_diff_rec del_f = diff(TYP_DIFF_DELETE_REL, 17);
  del_f.rel = rel("old2site", 'f', TYP_REL_MTO);
  typ_sch_diff_rec del_p = diff(TYP_DIFF_DELETE_REL, 18);
  // Deleting the relation from side 'p' removes no column: old2site, from the 'f' side, is the one
  // column delete in the result.
  del_p.rel = rel("site2old", 'p', TYP_REL_OTM);
  typ_sch_diff_rec del_mtm = diff(TYP_DIFF_DELETE_REL, 17);
  del_mtm.rel = rel("tags", 'p', TYP_REL_MTM, "inv", "mtm_case_tag");
  typ_sch_diff_rec add_type = diff(TYP_DIFF_ADD_TYPE, 18);
  typ_sch_diff_rec del_type = diff(TYP_DIFF_DELETE_TYPE, 18);
  // A deleted type has no current schema, so the table name table_site must be found without it.
  del_type.schema = nullptr;
  typ_sch_diff_rec indexes = diff(TYP_DIFF_INDEXES, 17);
  typ_sch_diff_rec attr = diff(TYP_DIFF_ATTRIBUTE, 17);
  // Set on the dictionary's own record, because the attribute change reports the schema's flag in
  // its operand. It is taken off again after the calculation.
  schema(17)->flags |= 0x80000;
  utl_ty_col* events = nullptr;
  ASSERT_EQ(utl_col_make("rdb_calc_test", 512, 4, 4, 0, 0, &events), 0);
  ASSERT_EQ(calc({add_rel, add_p, del_f, del_p, del_mtm, add_type, del_type, indexes, attr}, 0, 1, events), 0) << core_top_alert_text();
  schema(17)->flags &= ~0x80000UL;
  EXPECT_EQ(listed(), (std::vector<std::string>{"mtm_case_tag|5|||",
                                                "table_case|0|case2site||", "table_case|1|old2site||",
                                                "table_case|11|||", "table_case|21|||",
                                                "table_site|4|create table table_site (...)||",
                                                "table_site|5|||", "table_site|12|||"}));
  // The primary side's relation adds the key column on the foreign side's table, once.
  EXPECT_EQ(at(1)->old_db_type, 0);
  // The fifth change is the one with op 21; the flag set above arrives in it as its operand.
  EXPECT_EQ(at(4)->operand, 0x80000UL);
  long n = 0;
  utl_col_num(events, &n);
  EXPECT_EQ(n, 1);  // the added type's id
  utl_col_free("rdb_calc_test", events);
  EXPECT_NE(printed().find("6) table_site: add table with definition:\n  'create table table_site (...)'\n"),
            std::string::npos);
}

// Two differences, modify_rel and rename_rel, both move mtm_a to mtm_b, but the table is renamed
// once. The later column rename and the delete are filed under mtm_b, although their differences
// start from mtm_a.
TEST_F(rdb_calc_test, RenamedTablesAndLinkTablesNameLaterChangesByTheirNewNames) {
  typ_sch_diff_rec modify_type = diff(TYP_DIFF_MODIFY_TYPE, 17);
  // With the old schema named "site" and the new one "case", the type difference becomes a rename
  // of table_site to table_case.
  modify_type.old_schema = schema(18);  // a type once named "site", now "case"
  typ_sch_diff_rec modify_rel = diff(TYP_DIFF_MODIFY_REL, 17);
  modify_rel.rel = rel("tags", 'p', TYP_REL_MTM, "cases", "mtm_a");
  modify_rel.new_rel = rel("tags", 'p', TYP_REL_MTM, "cases", "mtm_b");
  typ_sch_diff_rec drop_link = diff(TYP_DIFF_DELETE_REL, 17);
  drop_link.rel = rel("tags", 'p', TYP_REL_MTM, "cases", "mtm_a");
  typ_sch_diff_rec rename_rel = diff(TYP_DIFF_RENAME_REL, 17);
  rename_rel.rel = rel("tags", 'p', TYP_REL_MTM, "cases", "mtm_a");
  // Both the relation's name and its link table change, so this gives a column rename from tags to
  // labels besides the table rename.
  rename_rel.new_rel = rel("labels", 'p', TYP_REL_MTM, "cases", "mtm_b");
  typ_sch_diff_rec rename_fk = diff(TYP_DIFF_RENAME_REL, 17);
  rename_fk.rel = rel("case2site", 'f', TYP_REL_MTO);
  rename_fk.new_rel = rel("case2place", 'f', TYP_REL_MTO);
  // The link table is still under its old name while the changes are worked out.
  adp_double::set_table_exists("mtm_a", true);
  adp_double::set_table_has_rows("mtm_a", true);
  ASSERT_EQ(calc({modify_type, modify_rel, drop_link, rename_rel, rename_fk}), 0);
  // Within a table, op 7 comes ahead of ops 3 and 5 although its number is larger: the table must
  // have its new name before changes that use that name can run.
  EXPECT_EQ(listed(), (std::vector<std::string>{"mtm_b|7|mtm_a|mtm_b|", "mtm_b|3|tags|labels|", "mtm_b|5|||",
                                                "table_case|7|table_site|table_case|",
                                                "table_case|3|case2site|case2place|"}));
  EXPECT_NE(printed().find("1) mtm_b: rename table from 'mtm_a' to 'mtm_b'.\n"), std::string::npos);
}

TEST_F(rdb_calc_test, ARenamedTableIsLookedUpUnderItsOldName) {
  // The type once named "site" is now "case": its table is renamed before
  // its columns change, so only table_site is in the database yet.
  typ_sch_diff_rec modify_type = diff(TYP_DIFF_MODIFY_TYPE, 17);
  // From here on table_case is the new name and table_site the one in the database. Asking for
  // table_case would find nothing and wrongly suggest building the table afresh.
  modify_type.old_schema = schema(18);
  typ_sch_diff_rec del = diff(TYP_DIFF_DELETE_FIELD, 17);
  del.old_field = field(17, "notes");
  struct row {
    bool rows;
    std::vector<std::string> changes;
  } rows[] = {
      {true, {"table_case|7|table_site|table_case|", "table_case|1|notes||"}},
      {false, {"table_case|7|table_site|table_case|", "table_case|10|create table table_case (...)||"}},
  };
  for (const row& r : rows) {
    // Also forgets the calls recorded for the previous row, so the probe count below covers one
    // calculation.
    adp_double::reset();
    adp_double::set_table_exists("table_case", false);
    adp_double::set_table_exists("table_site", true);
    adp_double::set_table_has_rows("table_site", r.rows);
    ASSERT_EQ(calc({modify_type, del}), 0);
    EXPECT_EQ(listed(), r.changes);
    auto probes = adp_double::calls_of("adp_sch_does_tbl_exist");
    // A single lookup, under the old name, serves both the rename and the column change.
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].args[0], "table_site");
  }
}

// With the stored flag 32 and option 0x80, differences are also written to the upgrade journal.
// Each expected row reads number, revision, operation, type name, member name and default.
TEST_F(rdb_calc_test, JournalRowsWithTheOfflineFeature) {
  adp_store::st().stored.flags = 32;
  adp_store::st().stored.cust_int_rev = 4;
  // The header is read after the stored values are changed, so that the calculation works with
  // flags 32 and revision 4.
  ASSERT_EQ(dbs_db_find_header(nullptr), 0);
  // Numbering goes on from the last one used: 10 here, so the seven rows run from 11 to 17.
  adp_double::set_journal_sequence(10);
  // Two existing index names make the one index difference fill three rows: 13 for idx1, 13 for
  // idx2, then 12 for the type.
  adp_double::set_index_names(17, {"idx1", "idx2"});
  typ_sch_frec motto = field(17, "title");
  motto.name = const_cast<char*>("motto");
  motto.db_type = 6;
  motto.def = const_cast<char*>("it's");
  typ_sch_diff_rec add = diff(TYP_DIFF_ADD_FIELD, 17);
  add.old_field = motto;
  typ_sch_diff_rec modify = diff(TYP_DIFF_MODIFY_FIELD, 17);
  modify.old_field = field(17, "title");
  modify.new_field = field(17, "title");
  modify.new_field.array_size = 40;
  typ_sch_diff_rec add_rel = diff(TYP_DIFF_ADD_REL, 17);
  add_rel.rel = rel("case2site", 'f', TYP_REL_MTO);
  typ_sch_diff_rec add_type = diff(TYP_DIFF_ADD_TYPE, 18);
  typ_sch_diff_rec indexes = diff(TYP_DIFF_INDEXES, 17);
  utl_ty_col* events = nullptr;
  ASSERT_EQ(utl_col_make("rdb_calc_test", 512, 4, 4, 0, 0, &events), 0);
  ASSERT_EQ(calc({add, modify, add_rel, add_type, indexes}, 0x80, 3, events), 0) << core_top_alert_text();
  // The rows follow the order in which the differences were given, not the sorted order of the
  // changes. The number 3000005 is revision 3 times 1000000, plus the stored 4 and one more.
  EXPECT_EQ(adp_double::journal(),
            (std::vector<std::string>{"11|3000005|5|case|motto|'it''s'", "12|3000005|7|case|title|''",
                                      "13|3000005|9|case|case2site|''", "14|3000005|0|site||''",
                                      "15|3000005|13|case|idx1|''", "16|3000005|13|case|idx2|''",
                                      "17|3000005|12|case||''"}));
  long n = 0;
  void* e = nullptr;
  utl_col_num(events, &n);
  ASSERT_EQ(n, 1);
  utl_col_ith(events, 0, &e);
  // The events collection holds plain type ids; the added type, 18, is the one entry.
  EXPECT_EQ(*static_cast<long*>(e), 18);
  utl_col_free("rdb_calc_test", events);
  // Without the commit option nothing is journalled.
  adp_double::reset();
  ASSERT_EQ(calc({add}, 0, 3), 0);
  EXPECT_TRUE(adp_double::journal().empty());
  adp_store::st().stored.flags = 0;
}

// Each row offers a new column type or length that the option turns down. No change may result,
// the reason must be printed, and the loaded schema must go back to the old column.
TEST_F(rdb_calc_test, UseLargerSizeKeepsTheLargerColumn) {
  struct row {
    const char* why;
    long server;
    long old_type, new_type, old_length, new_length;
    const char* text;
    long kept_type, kept_length;
  } rows[] = {
      {"float on flag-1 server", 1, 4, 3, 25, 25, "because it is a 8 byte float and USE_LARGER_SIZE is on.", 4, 25},
      {"float elsewhere", 2, 4, 3, 25, 25, "in schema only\n  because they are both numbers.", 4, 25},
      {"single to double float on flag-2 server", 2, 3, 4, 25, 25, "in schema only", 4, 25},
      {"long text", 2, 8, 7, -1, 80, "because it is a text field and USE_LARGER_SIZE is on.", 8, -1},
      {"shorter text", 2, 3, 3, 40, 20, "previous size (40) is longer than new (20)", 3, 40},
  };
  for (const row& r : rows) {
    adp_store::st().server_type = r.server;
    typ_sch_diff_rec d = diff(TYP_DIFF_MODIFY_FIELD, 17);
    d.old_field = field(17, "title");
    d.new_field = field(17, "title");
    d.old_field.db_type = r.old_type;
    d.new_field.db_type = r.new_type;
    d.old_field.array_size = r.old_length;
    d.new_field.array_size = r.new_length;
    // 0x8000 in these options is USE_LARGER_SIZE. It is unrelated to the schema flag of the same
    // value tested at the end.
    std::string out = store_stdout_of([&] { ASSERT_EQ(calc({d}, 0x8000 | 0x400), 0); });
    EXPECT_NE(out.find(r.text), std::string::npos) << r.why << "\n" << out;
    EXPECT_TRUE(listed().empty()) << r.why;
    // Read again from the dictionary, because the calculation writes the kept values there: for
    // the shorter text, 40 stays and the new 20 is dropped.
    typ_sch_frec now = field(17, "title");
    EXPECT_EQ(now.db_type, r.kept_type) << r.why;
    EXPECT_EQ(now.array_size, r.kept_length) << r.why;
    // The calculation altered the loaded schema, so the dictionary is built and loaded again
    // before the next row, and before the check after the loop.
    small_dictionary();
    load_model();
  }
  // Without the option the change is made, and leaving long text forces a dump.
  typ_sch_diff_rec d = diff(TYP_DIFF_MODIFY_FIELD, 17);
  d.old_field = field(17, "notes");
  d.new_field = field(17, "notes");
  d.old_field.db_type = 8;
  d.new_field.db_type = 7;
  ASSERT_EQ(calc({d}), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"table_case|2|notes|notes|"}));
  // This schema flag is the one the rebuild reads as FORCE, which sends the table's data through a
  // dump file.
  EXPECT_TRUE(schema(17)->flags & 0x8000);
}

TEST_F(rdb_calc_test, CaseChanges) {
  typ_sch_diff_rec d = diff(TYP_DIFF_MODIFY_FIELD, 17);
  d.old_field = field(17, "title");
  d.new_field = field(17, "title");
  // The flag is on the old field alone. Since the change reads "make case-sensitive", 0x100 marks
  // a column that ignores case.
  d.old_field.flags |= 0x100;
  ASSERT_EQ(calc({d}), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"table_case|15|title|title|"}));
  EXPECT_NE(printed().find("make column 'title' case-sensitive."), std::string::npos);
  ASSERT_EQ(dbs_db_find_header(nullptr), 0);
  // USE_OLD_CASE keeps the old case: without the commit option nothing more.
  std::string out = store_stdout_of([&] { ASSERT_EQ(calc({d}, 0x20000 | 0x400), 0); });
  EXPECT_NE(out.find("Ignoring change of case for field 'title' of 'case' because USE_OLD_CASE is on"),
            std::string::npos);
  EXPECT_TRUE(listed().empty());
  // The old flag is put back into the loaded schema. The difference d holds copies taken earlier,
  // so the same case change can be calculated again below.
  EXPECT_TRUE(field(17, "title").flags & 0x100);
  // With the commit option 0x80 the column is still modified, as op 2, but no longer as a change
  // of case, op 15.
  ASSERT_EQ(calc({d}, 0x20000 | 0x80), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"table_case|2|title|title|"}));
  // 0x200000 switches USE_OLD_CASE off.
  ASSERT_EQ(calc({d}, 0x20000 | 0x200000), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"table_case|15|title|title|"}));
}

TEST_F(rdb_calc_test, UnchangedColumnsAreDroppedUnlessTheUpgradeChangesTextStorage) {
  typ_sch_diff_rec d = diff(TYP_DIFF_MODIFY_FIELD, 17);
  d.old_field = field(17, "notes");
  d.new_field = field(17, "notes");
  d.new_field.flags |= 0x40;  // not compared
  // Both sides get the same type, so nothing that is compared differs and the change is dropped.
  d.old_field.db_type = d.new_field.db_type = 8;
  ASSERT_EQ(calc({d}), 0);
  EXPECT_TRUE(listed().empty());
  // The same unchanged column now has to be modified, since its storage moves to a large object;
  // the default becomes EMPTY_CLOB().
  typ_sch_set_bld_options(0x1000000);  // large-object upgrade
  ASSERT_EQ(calc({d}), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"table_case|2|notes|notes|EMPTY_CLOB()"}));
  typ_sch_set_bld_options(0x400000 | 0x100);  // Unicode upgrade
  // The Unicode upgrade is tried on type 7, where the column is modified without a default.
  d.old_field.db_type = d.new_field.db_type = 7;
  ASSERT_EQ(calc({d}), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"table_case|2|notes|notes|"}));
}

// A table without rows can be built whole instead of altered: op 4 when it does not exist, op 10
// when it exists but is empty. All its column changes fold into that one change.
TEST_F(rdb_calc_test, ColumnChangesOnMissingOrEmptyTablesBecomeWholeTables) {
  typ_sch_diff_rec del = diff(TYP_DIFF_DELETE_FIELD, 17);
  del.old_field = field(17, "notes");
  typ_sch_diff_rec del2 = diff(TYP_DIFF_DELETE_FIELD, 17);
  del2.old_field = field(17, "count");
  typ_sch_diff_rec site = diff(TYP_DIFF_DELETE_FIELD, 18);
  site.old_field = field(18, "name");
  struct row {
    bool exists, rows;
    std::vector<std::string> changes;
  } rows[] = {
      {false, false, {"table_case|4|create table table_case (...)||", "table_site|1|name||"}},
      {true, false, {"table_case|10|create table table_case (...)||", "table_site|1|name||"}},
      {true, true, {"table_case|1|count||", "table_case|1|notes||", "table_site|1|name||"}},
  };
  for (const row& r : rows) {
    // Only table_case varies. table_site keeps its column delete in every row, so the shortcut
    // must be decided table by table.
    adp_double::set_table_exists("table_case", r.exists);
    adp_double::set_table_has_rows("table_case", r.rows);
    // The deletes for table_case are split by one for table_site, and notes is given twice. In the
    // last row notes is still listed once, and the changes are grouped by table.
    std::string out = store_stdout_of([&] { ASSERT_EQ(calc({del, site, del2, del}, 0x400), 0); });
    EXPECT_EQ(listed(), r.changes);
    EXPECT_EQ(out.find("Table 'table_case' has no data or does not exist; optimizing modification") !=
                  std::string::npos,
              !r.rows);
  }
}

TEST_F(rdb_calc_test, BulkCopyProbeAndFailures) {
  typ_sch_diff_rec del = diff(TYP_DIFF_DELETE_FIELD, 17);
  del.old_field = field(17, "notes");
  const char* path = std::getenv("PATH");
  // Copied into a string at once, because the pointer from getenv may not survive the setenv
  // below.
  const std::string saved = path ? path : "";
  // With no usable directory in PATH the bulk-copy program cannot be started, so each calculation
  // that tries it fails with status 1.
  setenv("PATH", "/nonexistent", 1);
  adp_store::st().server_type = 1;
  osl_sys_set_config_string("UPGRADE_MAX_COPY_SIZE", "100", 0);
  std::string out = store_stdout_of([&] { EXPECT_EQ(calc({del}), 1); });
  EXPECT_NE(out.find("Error in invoking BCP: "), std::string::npos) << out;
  // A negative size means no limit, so the program is not needed and the same calculation
  // succeeds.
  osl_sys_set_config_string("UPGRADE_MAX_COPY_SIZE", "-5", 0);
  EXPECT_EQ(calc({del}), 0);
  osl_sys_set_config_string("UPGRADE_MAX_COPY_SIZE", "100", 0);
  // Adding server flag 4 also skips the probe, even with a limit of 100 configured.
  adp_store::st().server_type = 1 | 4;
  EXPECT_EQ(calc({del}), 0);
  setenv("PATH", saved.c_str(), 1);

  // A failing adapter call returns its status at once.
  adp_store::st().server_type = 2;
  // Forgets the table lookups recorded so far; the last check needs an empty record.
  adp_double::reset();
  adp_double::script("adp_sch_table_def", {0x600006});
  // The failing add comes first in the list, so the column delete after it never gets as far as
  // looking up its table.
  EXPECT_EQ(calc({diff(TYP_DIFF_ADD_TYPE, 18), del}), 0x600006);
  EXPECT_TRUE(adp_double::calls_of("adp_sch_does_tbl_exist").empty());
}

TEST_F(rdb_calc_test, StoredIndexRowsBecomeMemberLists) {
  // Stands in for the query: the second argument is the output collection, filled with one
  // collection per selected column. Names, field lists and flags belong together by position.
  adp_double::hook("adp_sql_select", [](const std::vector<void*>& raw) -> long {
    auto* out = static_cast<utl_ty_col*>(raw[1]);
    utl_ty_col *names = nullptr, *fields = nullptr, *flags = nullptr;
    utl_col_make("test", 516, 2, 2, 0, 0, &names);
    utl_col_make("test", 516, 2, 2, 0, 0, &fields);
    utl_col_make("test", 512, 2, 2, 0, 0, &flags);
    const long one = 1, zero = 0;
    utl_col_push(names, "idx1", nullptr);
    utl_col_push(fields, "a:b:c", nullptr);
    utl_col_push(flags, &one, nullptr);
    utl_col_push(names, "idx2", nullptr);
    utl_col_push(fields, "d", nullptr);
    utl_col_push(flags, &zero, nullptr);
    // What is pushed is the collection pointer itself, in the order of the selected columns, so
    // the reader must fetch them in that same order.
    for (utl_ty_col* c : {names, fields, flags}) utl_col_push(out, &c, nullptr);
    return 0;
  });
  utl_ty_col* list = nullptr;
  ASSERT_EQ(dbs_rdb_get_indexes(nullptr, 17, &list), 0);
  EXPECT_EQ(adp_double::calls_of("adp_sql_select")[0].args[1],
            "select index_name, field_names, flags from adp_sch_index where type_id=17");
  std::vector<std::string> rows;
  long n = 0;
  utl_col_num(list, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(list, i, &e);
    // Each element is a pointer to an inner collection, hence the second level of indirection.
    auto* member = *static_cast<utl_ty_col**>(e);
    long m = 0, ext = -1;
    utl_col_num(member, &m);
    // The index flags are not a member of the list but its extension value. Starting ext at -1
    // would let a value that was never set show up as "/-1".
    utl_col_get_ext(member, &ext);
    std::string row;
    for (long j = 0; j < m; ++j) {
      void* t = nullptr;
      utl_col_ith(member, j, &t);
      row += std::string(j ? "," : "") + static_cast<const char*>(t);
    }
    rows.push_back(row + "/" + std::to_string(ext));
  }
  // The name comes first and the stored field list is split at its colons: idx1 with "a:b:c" and
  // flag 1 reads "idx1,a,b,c/1".
  EXPECT_EQ(rows, (std::vector<std::string>{"idx1,a,b,c/1", "idx2,d/0"}));
  EXPECT_EQ(dbs_rdb_free_ind_col(nullptr, list), 0);
  adp_double::script("adp_sql_select", {0x600004});
  EXPECT_EQ(dbs_rdb_get_indexes(nullptr, 17, &list), 0x600004);
  // list still held the freed collection before this call, so the check proves that a failing call
  // sets it to null.
  EXPECT_EQ(list, nullptr);
}
