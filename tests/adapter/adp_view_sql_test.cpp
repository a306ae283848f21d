// CREATE VIEW texts of both dialects by exact text, from views compiled in
// the schema language: the worked example, aliases, each join kind,
// many-to-many and exclusive relations, joins reduced to a foreign-key test,
// line breaks of long lists, search columns, DISTINCT and storage text,
// SQL-defined views and the failures; a view written whole (rows, drop,
// create, grants, synonym).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sch_write_int.h"
#include "adapter/adp_script_answers.h"
#include "adapter/adp_view_model.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "core/utl/utl_estr.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_msg.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "schema/typ_stor.h"

namespace {

// Set in a view field's flags, this asks for a second column named with the prefix S_ beside the
// field, as in first and S_first. It has no effect on the text while the connection's header lacks
// kHeaderSearch.
constexpr unsigned long kSearchableField = 0x100;
// A flag of the view record, not of a field. The Oracle text turns it into DISTINCT after
// "select", while the SQL Server text stays as it is without the flag.
constexpr unsigned long kDistinctView = 0x20;
// A bit of the connection header's flags, so the same model can give texts with or without search
// columns depending on the connection that asks.
constexpr long kHeaderSearch = 1;

// Holds one compiled model and two connections, one for each dialect, so a test can ask for the
// same view twice and compare both texts. The texts depend on state outside the model too: the
// current connection, its header flags and the loaded storage parameters. Tests that change a view
// record, a header or a map entry work on what this fixture's SetUp made.
class AdpViewSql : public adp_test {
 protected:
  // The order matters: the base fixture comes first, and the collection methods must be installed
  // before the compile, which fills collections with texts. A failed step ends SetUp at once, and
  // the top alert then tells why the views did not compile.
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);  // texts of any length in collections
    ASSERT_EQ(model_.compile(kAdpViews), 0) << core_top_alert_text();
    ora_ = connect("oracle");
    mssql_ = connect("oledb");
  }
  // The storage parameters are loaded through calls that take no model or connection, so they
  // would outlive the test and put their clause into a later test's Oracle text. They are dropped
  // here, also after tests that loaded none.
  void TearDown() override {
    typ_free_physical_storage_params();
    adp_test::TearDown();
  }
  // Goes through current() so that the connection is switched before the text is built. A caller
  // that passes st gets the status of the build; without it the text alone has to tell.
  std::string ora(const char* view, long* st = nullptr) { return current(ora_)->sql(ora_, view, st); }
  std::string mssql(const char* view, long* st = nullptr) { return current(mssql_)->sql(mssql_, view, st); }
  // The connection made current (its header decides the search columns).
  adp_view_model* current(KAdpConnId* con) {
    // The connection is handed to sql() as well, but passing it there does not replace this call.
    // Tests that call SchViewDefSql themselves make the same switch first.
    adp_db_set_conn(con);
    return &model_;
  }

  // Shared by both dialects within a test, so a change to a record, such as a flag or a reduced
  // join, shows in the texts of both.
  adp_view_model model_;
  KAdpConnId* ora_ = nullptr;
  KAdpConnId* mssql_ = nullptr;
};

// The smallest join in both forms. Oracle lists the column names after the view's name and puts
// the join into the where clause; SQL Server names columns with AS and puts the join into FROM.
// The two blanks after table_T1 in the SQL Server text are the empty place of an alias: with an
// alias it reads "table_site table_s INNER JOIN".
TEST_F(AdpViewSql, TheWorkedExample) {
  ASSERT_EQ(model_.compile(kAdpWorkedExample), 0) << core_top_alert_text();
  EXPECT_EQ(ora("V"),
            "create view table_V\n (a, b)\n as select table_T1.x, table_T2.y\n from table_T1, table_T2\n"
            " where table_T1.objid = table_T2.fk\n ");
  EXPECT_EQ(mssql("V"),
            "CREATE VIEW table_V AS SELECT \n table_T1.x AS a \n, table_T2.y AS b \nFROM \n"
            "table_T1  INNER JOIN table_T2  ON table_T1.objid = table_T2.fk \n ");
}

// A view whose sides are all aliased but whose alias block is gone: its
// FROM list holds the link table alone, with no separator after it.
TEST_F(AdpViewSql, AFromListOfLinkTablesAloneEndsWithoutASeparator) {
  // Both sides have an alias, c and t, so neither table can enter the FROM list under its plain
  // name. The join is many-to-many and brings in the link table mtm_contact1_tag0, which is what
  // remains once the alias block is taken away.
  const std::string view =
      "VIEW tag_links 60 ALIAS contact c, tag t FIELDS first FROM c.first_name, label FROM t.label FIELDS_END\n"
      " JOINS c.contact2tag = t.tag2contact JOINS_END VIEW_END;\n";
  ASSERT_EQ(model_.compile(view), 0) << core_top_alert_text();
  typ_sch_srec* v = model_.view("tag_links");
  ASSERT_NE(v, nullptr);
  void* block = nullptr;
  ASSERT_EQ(typ_sch_uptr_get(v, &block), 0);
  // Only the pointer is taken off the view record; the block itself stays reachable through the
  // local variable, so it can be put back below.
  ASSERT_EQ(typ_sch_uptr_set(v, nullptr), 0);
  const std::string text = ora("tag_links");
  // Put back before the text is checked, so the record is whole again whatever the check finds.
  typ_sch_uptr_set(v, block);
  // The line break directly after the link table's name is the point: a separator left behind
  // would give "mtm_contact1_tag0," here, as it rightly stands in contact_tags, where two more
  // tables follow.
  EXPECT_NE(text.find("\n from mtm_contact1_tag0\n where "), std::string::npos) << text;
}

// A view written as a whole: its dictionary rows, then the view made again
// (dropped when the server has it), granted, and on Oracle given a public
// synonym, whose failure is forgotten.
TEST_F(AdpViewSql, AViewWrittenWholeIsDroppedMadeGrantedAndNamed) {
  ASSERT_EQ(model_.compile(kAdpWorkedExample), 0) << core_top_alert_text();
  typ_sch_srec* v = model_.view("V");
  ASSERT_NE(v, nullptr);
  // Built before the script is reset and filled, so that making the expected text cannot disturb
  // the scripted results or the list of sent statements.
  const std::string create = ora("V");
  ds_script::reset();
  adp_db_set_conn(ora_);
  const ds_script::result row = adp_script_answers::found();
  const ds_script::result done{};
  // Rows: two fields, two origins, one join; then the view is there, and so
  // are the three groups.
  for (int i = 0; i < 5; ++i) ds_script::push_result(done);
  // Results are used up in the order of the statements: found for the look-up of the view, done
  // for DROP and CREATE, found for three roles, done for three grants. With the five row inserts
  // that makes 14, and the synonym is the fifteenth statement. A change in the number or order of
  // statements shifts the answers and must be followed here.
  for (const auto& r : {row, done, done, row, row, row, done, done, done}) ds_script::push_result(r);
  ds_script::fail({"FetchNextSet", 11, 0x8B0014F, "refused", "synonym"});  // the synonym
  // Alerts left from the set-up would spoil the last check of this test, which wants the list
  // empty after the write.
  cmn_alrt_clear(nullptr);
  // The result is 0 although the synonym is refused, so that step does not decide the outcome of
  // the write.
  ASSERT_EQ(adp_sch_write_view(ora_, v, 1), 0) << core_top_alert_text();
  std::vector<std::string> sent = adp_script_sent();
  // Must stop the test when the count is wrong, because the lines below index up to sent[4] and
  // erase five entries.
  ASSERT_EQ(sent.size(), 15u);
  EXPECT_EQ(sent[0].rfind("insert into adp_sch_info ", 0), 0u) << sent[0];
  EXPECT_EQ(sent[2].rfind("INSERT INTO adp_view_field_info ", 0), 0u) << sent[2];
  EXPECT_EQ(sent[4].rfind("INSERT INTO adp_view_join_info ", 0), 0u) << sent[4];
  // The five inserts are checked by their beginnings alone. What is left is ten statements,
  // compared whole and in order: the view must be dropped before it is created, and created before
  // anything is granted on it.
  sent.erase(sent.begin(), sent.begin() + 5);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "select object_name from user_objects where object_name = UPPER('table_V')",
                      "DROP VIEW table_V",
                      create,
                      "select role from dba_roles where role = upper('orbisan_user')",
                      "select role from dba_roles where role = upper('orbisan_administrator')",
                      "select role from dba_roles where role = upper('orbisan_reporter')",
                      "grant SELECT, UPDATE, INSERT, DELETE on table_V to  orbisan_user",
                      "grant ALL on table_V to  orbisan_administrator",
                      "grant SELECT on table_V to  orbisan_reporter",
                      "create public synonym table_V for table_V",
                  }));
  // The synonym was refused (the server log has it) and that is forgotten.
  EXPECT_NE(file_text("server.log").find("synonym"), std::string::npos);
  // An alert still standing here would make a successful write look failed to a caller that reads
  // the alerts instead of the status.
  EXPECT_TRUE(core_alert_codes().empty());
}

// In both dialects the side holding objid is written first in a direct join, whatever order the
// view lists its fields in. That is why the SQL Server direction varies: contact_any_site keeps
// contacts without a site, and with table_site on the left this needs RIGHT OUTER JOIN;
// site_any_contact keeps sites without contacts and gets LEFT.
TEST_F(AdpViewSql, EachJoinKindInBothDialects) {
  struct row {
    const char* view;
    const char* oracle;
    const char* mssql;
  };
  // Oracle marks the optional side with (+). In an exclusive relation the key group2g is shared by
  // several types, and gr_type_g tells which one is meant: 10 for contact, 11 for site. When the
  // note is optional the type test needs the mark as well, or it would drop the rows that have no
  // note. In note_contacts the contact is optional, so the test on the note stays unmarked. In
  // "wide" the breaks come after five column names, two selected columns and four tables.
  const row rows[] = {
      {"contact_site",
       "create view table_contact_site\n (first, site)\n as select table_c.first_name, table_s.name\n"
       " from table_contact table_c, table_site table_s\n where table_s.objid = table_c.contact2site\n ",
       "CREATE VIEW table_contact_site AS SELECT \n table_c.first_name AS first \n, table_s.name AS site \nFROM \n"
       "table_site table_s INNER JOIN table_contact table_c ON table_s.objid = table_c.contact2site \n "},
      {"contact_any_site",
       "create view table_contact_any_site\n (first, site)\n as select table_contact.first_name, table_site.name\n"
       " from table_contact, table_site\n where table_site.objid (+) = table_contact.contact2site\n ",
       "CREATE VIEW table_contact_any_site AS SELECT \n table_contact.first_name AS first \n"
       ", table_site.name AS site \nFROM \n"
       "table_site  RIGHT OUTER JOIN table_contact  ON table_site.objid = table_contact.contact2site \n "},
      {"site_any_contact",
       "create view table_site_any_contact\n (site, first)\n as select table_site.name, table_contact.first_name\n"
       " from table_site, table_contact\n where table_site.objid = table_contact.contact2site (+)\n ",
       "CREATE VIEW table_site_any_contact AS SELECT \n table_site.name AS site \n"
       ", table_contact.first_name AS first \nFROM \n"
       "table_site  LEFT OUTER JOIN table_contact  ON table_site.objid = table_contact.contact2site \n "},
      {"contact_tags",
       "create view table_contact_tags\n (first, label)\n as select table_contact.first_name, table_tag.label\n"
       " from mtm_contact1_tag0, table_contact, table_tag\n"
       " where table_contact.objid = mtm_contact1_tag0.contact2tag\n"
       " AND mtm_contact1_tag0.tag2contact = table_tag.objid \n ",
       "CREATE VIEW table_contact_tags AS SELECT \n table_contact.first_name AS first \n"
       ", table_tag.label AS label \nFROM \n"
       "table_contact  INNER JOIN mtm_contact1_tag0  ON table_contact.objid = mtm_contact1_tag0.contact2tag \n"
       " INNER JOIN table_tag  ON mtm_contact1_tag0.tag2contact = table_tag.objid \n "},
      {"site_notes",  // exclusive, the foreign side optional: its type test is marked too
       "create view table_site_notes\n (site, memo)\n as select table_site.name, table_note.memo\n"
       " from table_site, table_note\n where table_site.objid = table_note.group2g (+)\n"
       " AND table_note.gr_type_g (+) = 11\n ",
       "CREATE VIEW table_site_notes AS SELECT \n table_site.name AS site \n, table_note.memo AS memo \nFROM \n"
       "table_site  LEFT OUTER JOIN table_note  ON table_site.objid = table_note.group2g "
       " AND table_note.gr_type_g = 11 \n "},
      {"contact_notes",
       "create view table_contact_notes\n (first, memo)\n as select table_c.first_name, table_n.memo\n"
       " from table_contact table_c, table_note table_n\n where table_c.objid = table_n.group2g \n"
       " AND table_n.gr_type_g = 10\n ",
       "CREATE VIEW table_contact_notes AS SELECT \n table_c.first_name AS first \n, table_n.memo AS memo \n"
       "FROM \ntable_contact table_c INNER JOIN table_note table_n ON table_c.objid = table_n.group2g "
       " AND table_n.gr_type_g = 10 \n "},
      {"note_contacts",
       "create view table_note_contacts\n (memo, first)\n as select table_note.memo, table_contact.first_name\n"
       " from table_note, table_contact\n where table_contact.objid (+) = table_note.group2g\n"
       " AND table_note.gr_type_g = 10\n ",
       "CREATE VIEW table_note_contacts AS SELECT \n table_note.memo AS memo \n"
       ", table_contact.first_name AS first \nFROM \n"
       "table_contact  RIGHT OUTER JOIN table_note  ON table_contact.objid = table_note.group2g "
       " AND table_note.gr_type_g = 10 \n "},
      {"site_contact_note",
       "create view table_site_contact_note\n (site, first, memo)\n as select table_s.name, table_c.first_name,\n"
       " table_n.memo\n from table_site table_s, table_contact table_c, table_note table_n\n"
       " where table_s.objid = table_c.contact2site\n AND table_c.objid = table_n.group2g (+)\n"
       " AND table_n.gr_type_g (+) = 10\n ",
       "CREATE VIEW table_site_contact_note AS SELECT \n table_s.name AS site \n, table_c.first_name AS first \n"
       ", table_n.memo AS memo \nFROM \n"
       "table_site table_s INNER JOIN table_contact table_c ON table_s.objid = table_c.contact2site \n"
       " LEFT OUTER JOIN table_note table_n ON table_c.objid = table_n.group2g  AND table_n.gr_type_g = 10 \n "},
      {"wide",  // line breaks in the column, select and FROM lists
       "create view table_wide\n (f1, f2, f3, f4, f5,\n  f6, f7)\n"
       " as select table_contact.first_name, table_contact.last_name,\n table_site.name, table_tag.label,\n"
       " table_note.memo, table_contact.objid,\n table_site.objid\n"
       " from mtm_contact1_tag0, table_contact, table_site, table_tag,\n  table_note\n"
       " where table_site.objid = table_contact.contact2site\n"
       " AND table_contact.objid = mtm_contact1_tag0.contact2tag\n"
       " AND mtm_contact1_tag0.tag2contact = table_tag.objid \n"
       " AND table_contact.objid = table_note.group2g \n AND table_note.gr_type_g = 10\n ",
       "CREATE VIEW table_wide AS SELECT \n table_contact.first_name AS f1 \n, table_contact.last_name AS f2 \n"
       ", table_site.name AS f3 \n, table_tag.label AS f4 \n, table_note.memo AS f5 \n"
       ", table_contact.objid AS f6 \n, table_site.objid AS f7 \nFROM \n"
       "table_site  INNER JOIN table_contact  ON table_site.objid = table_contact.contact2site \n"
       " INNER JOIN mtm_contact1_tag0  ON table_contact.objid = mtm_contact1_tag0.contact2tag \n"
       " INNER JOIN table_tag  ON mtm_contact1_tag0.tag2contact = table_tag.objid \n"
       " INNER JOIN table_note  ON table_contact.objid = table_note.group2g  AND table_note.gr_type_g = 10 \n "},
      {"contacts",  // no joins
       "create view table_contacts\n (first, last)\n as select table_contact.first_name, table_contact.last_name\n"
       " from table_contact",
       "CREATE VIEW table_contacts AS SELECT \n table_contact.first_name AS first \n"
       ", table_contact.last_name AS last \nFROM \n table_contact "},
  };
  // The comparison covers blanks and line ends too, so a change in spacing fails here even where
  // the server would read the statement alike. A failed row does not stop the others, and the
  // view's name is printed with it.
  for (const row& r : rows) {
    EXPECT_EQ(ora(r.view), r.oracle) << r.view;
    EXPECT_EQ(mssql(r.view), r.mssql) << r.view;
  }
}

// A view that takes nothing but the object id from the primary side can read it from the foreign
// key instead, since the join makes both equal. contact2site then stands in for site's objid, and
// the site table can leave the FROM list.
TEST_F(AdpViewSql, JoinsReducedToTheForeignKeyColumn) {
  ASSERT_EQ(model_.compile(std::string(kAdpViews) + kAdpIdViews), 0) << core_top_alert_text();
  // Changes the compiled views themselves, so it has to run after the compile and before the first
  // text is asked for.
  ASSERT_EQ(model_.eliminate_joins(), 0);
  struct row {
    const char* view;
    const char* oracle;
    const char* mssql;
  };
  // What remains of a join depends on its optional side. An inner join drops contacts without a
  // site, so IS NOT NULL has to keep doing that. With an optional site those contacts stay and no
  // condition is needed. In site_id_kept the contact is the optional side: sites without contacts
  // must still give a row, so table_site and the outer join remain.
  const row rows[] = {
      {"site_id_inner",
       "create view table_site_id_inner\n (first, site_id)\n"
       " as select table_contact.first_name, table_contact.contact2site\n from table_contact\n"
       " where table_contact.contact2site IS NOT NULL\n ",
       "CREATE VIEW table_site_id_inner AS SELECT \n table_contact.first_name AS first \n"
       ", table_contact.contact2site AS site_id \nFROM \n table_contact WHERE(table_contact.contact2site IS NOT NULL)"},
      // The optional primary side adds nothing: no condition, no "AND", no
      // table.
      {"site_id_optional",
       "create view table_site_id_optional\n (first, site_id, label)\n"
       " as select table_contact.first_name, table_contact.contact2site,\n table_tag.label\n"
       " from mtm_contact1_tag0, table_contact, table_tag\n"
       " where table_contact.objid = mtm_contact1_tag0.contact2tag\n"
       " AND mtm_contact1_tag0.tag2contact = table_tag.objid \n ",
       "CREATE VIEW table_site_id_optional AS SELECT \n table_contact.first_name AS first \n"
       ", table_contact.contact2site AS site_id \n, table_tag.label AS label \nFROM \n"
       "table_contact  INNER JOIN mtm_contact1_tag0  ON table_contact.objid = mtm_contact1_tag0.contact2tag \n"
       " INNER JOIN table_tag  ON mtm_contact1_tag0.tag2contact = table_tag.objid \n "},
      {"site_id_kept",
       "create view table_site_id_kept\n (first, site_id)\n"
       " as select table_contact.first_name, table_contact.contact2site\n from table_contact, table_site\n"
       " where table_site.objid = table_contact.contact2site (+)\n ",
       "CREATE VIEW table_site_id_kept AS SELECT \n table_contact.first_name AS first \n"
       ", table_contact.contact2site AS site_id \nFROM \n"
       "table_site  LEFT OUTER JOIN table_contact  ON table_site.objid = table_contact.contact2site \n "},
      {"note_owner",
       "create view table_note_owner\n (memo, contact_id)\n as select table_note.memo, table_note.group2g\n"
       " from table_note\n where table_note.group2g IS NOT NULL\n AND table_note.gr_type_g = 10\n ",
       "CREATE VIEW table_note_owner AS SELECT \n table_note.memo AS memo \n, table_note.group2g AS contact_id \n"
       "FROM \n table_note WHERE(table_note.group2g IS NOT NULL)"},
      {"note_owner_kept",
       "create view table_note_owner_kept\n (memo, site_id)\n as select table_note.memo, table_note.group2g\n"
       " from table_note, table_site\n where table_site.objid = table_note.group2g (+)\n"
       " AND table_note.gr_type_g (+) = 11\n ",
       "CREATE VIEW table_note_owner_kept AS SELECT \n table_note.memo AS memo \n, table_note.group2g AS site_id \n"
       "FROM \ntable_site  LEFT OUTER JOIN table_note  ON table_site.objid = table_note.group2g "
       " AND table_note.gr_type_g = 11 \n "},
  };
  for (const row& r : rows) {
    EXPECT_EQ(ora(r.view), r.oracle) << r.view;
    EXPECT_EQ(mssql(r.view), r.mssql) << r.view;
  }
}

// Both switches are needed for a search column: the flag of the field and the flag of the
// connection's header. The first half sets the field's flag alone and expects no S_ name in either
// text.
TEST_F(AdpViewSql, SearchColumnsOnlyWithTheHeaderFlag) {
  typ_sch_srec* v = model_.view("contact_any_site");
  v->fields[0].flags |= kSearchableField;
  // Cleared explicitly, so the check does not depend on the flags the connections came with.
  for (KAdpConnId* con : {ora_, mssql_}) con->GetHeader()->flags &= ~kHeaderSearch;
  EXPECT_EQ(ora("contact_any_site").find("S_"), std::string::npos);
  EXPECT_EQ(mssql("contact_any_site").find("S_"), std::string::npos);
  for (KAdpConnId* con : {ora_, mssql_}) con->GetHeader()->flags |= kHeaderSearch;
  // The search column follows its field in both lists. The select list breaks after two view
  // fields, and the search column is not counted: first, S_first and site stay on one line,
  // although a third field of its own would have started a new one, as in site_contact_note.
  EXPECT_EQ(ora("contact_any_site"),
            "create view table_contact_any_site\n (first, S_first, site)\n"
            " as select table_contact.first_name, table_contact.S_first_name, table_site.name\n"
            " from table_contact, table_site\n where table_site.objid (+) = table_contact.contact2site\n ");
  EXPECT_EQ(mssql("contact_any_site"),
            "CREATE VIEW table_contact_any_site AS SELECT \n table_contact.first_name AS first \n"
            ", table_contact.S_first_name AS S_first \n, table_site.name AS site \nFROM \n"
            "table_site  RIGHT OUTER JOIN table_contact  ON table_site.objid = table_contact.contact2site \n ");
}

TEST_F(AdpViewSql, DistinctAndStorageTextAreOracles) {
  {
    // The inner block closes the stream, so the line is on disk before the parameters are loaded
    // from the file.
    std::ofstream def("storage.def");
    def << "table_contacts ::tablespace views_ts\n";
  }
  ASSERT_EQ(typ_load_physical_storage_params(), 0);
  // Set on the record itself, which both calls below share, so the missing DISTINCT in the SQL
  // Server text comes from the dialect and not from the view.
  model_.view("contacts")->flags |= kDistinctView;
  EXPECT_EQ(ora("contacts"),
            "create view table_contacts\n (first, last)\n"
            " as select DISTINCT tablespace views_ts table_contact.first_name, table_contact.last_name\n"
            " from table_contact");
  EXPECT_EQ(mssql("contacts"),
            "CREATE VIEW table_contacts AS SELECT \n table_contact.first_name AS first \n"
            ", table_contact.last_name AS last \nFROM \n table_contact ");
}

// Aliases that are no plain names are quoted as each dialect quotes names,
// in the select and FROM lists and in the outer join; a storage clause's
// name holding "#" is quoted on Oracle, and SQL Server writes none.
TEST_F(AdpViewSql, QuotedAliasesAndAStorageNameHoldingAHashInBothDialects) {
  // Both aliases hold a blank, so they cannot be written bare. The prefix table_ belongs to the
  // name and goes inside the quotes: the contact becomes "table_the contact" on Oracle and
  // [table_the contact] on SQL Server. The view's own name is plain and stays unquoted.
  ASSERT_EQ(model_.compile("VIEW quoted_any_site 33 ALIAS contact \"the contact\", site \"its site\"\n"
                           " FIELDS first FROM \"the contact\".first_name, site FROM \"its site\".name FIELDS_END\n"
                           " JOINS \"the contact\".contact2site = OUTER \"its site\".site2contact JOINS_END VIEW_END;\n"),
            0)
      << core_top_alert_text();
  {
    std::ofstream def("storage.def");
    // The name is written in lower case here and expected as "APP#DATA". Oracle folds unquoted
    // names to upper case but takes quoted ones as they are, so quoting without the change of case
    // would name a different tablespace.
    def << "table_quoted_any_site ::tablespace app#data\n";
  }
  ASSERT_EQ(typ_load_physical_storage_params(), 0);
  EXPECT_EQ(ora("quoted_any_site"),
            "create view table_quoted_any_site\n (first, site)\n"
            " as select tablespace \"APP#DATA\" \"table_the contact\".first_name, \"table_its site\".name\n"
            " from table_contact \"table_the contact\", table_site \"table_its site\"\n"
            " where \"table_its site\".objid (+) = \"table_the contact\".contact2site\n ");
  EXPECT_EQ(mssql("quoted_any_site"),
            "CREATE VIEW table_quoted_any_site AS SELECT \n [table_the contact].first_name AS first \n"
            ", [table_its site].name AS site \nFROM \ntable_site [table_its site] RIGHT OUTER JOIN table_contact"
            " [table_the contact] ON [table_its site].objid = [table_the contact].contact2site \n ");
}

// Such a view carries its own query, so the column names come from its fields and the query
// follows unchanged after AS. Its six columns give one break, which falls before the comma: e ends
// the first line and ",f" starts the next.
TEST_F(AdpViewSql, SqlDefinedViewsBreakTheColumnListAfterEveryFifth) {
  const std::string sql =
      "select objid, first_name, last_name, contact2site, objid + 1, upper(first_name) from table_contact";
  EXPECT_EQ(ora("sqlv"), "create view table_sqlv\n ( a ,b ,c ,d ,e\n,f )\n AS \n" + sql + "\n");
  EXPECT_EQ(mssql("sqlv"), "CREATE VIEW table_sqlv\n(a ,b ,c ,d ,e\n,f )\n AS \n" + sql + "\n");
}

// A view's own query is written as it stands only as one statement
// without a comment outside its literals.
TEST_F(AdpViewSql, ASqlDefinedViewWithASecondStatementOrACommentIsRefused) {
  // The first row holds a semicolon, a double dash and a hash inside a literal and must pass, so a
  // plain search for these characters would be too strict. The other rows have one such mark
  // outside a literal.
  const struct {
    const char* sql;
    bool written;
  } rows[] = {
      {"select objid from table_contact where first_name = 'a;b -- c # d'", true},
      {"select objid from table_contact -- rest", false},
      {"select objid from table_contact # rest", false},
      {"select objid from table_contact /* rest */", false},
      {"select objid from table_contact; delete from table_contact", false},
  };
  // Counts up from 60 to 64, giving the views the names sqlq60 to sqlq64, so no row meets the id
  // or name of an earlier one.
  long id = 60;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sql);
    const std::string name = "sqlq" + std::to_string(id);
    // The compile has to succeed for the refused queries as well: the schema language takes the
    // text as it is, and the refusal comes when the CREATE VIEW text is built.
    ASSERT_EQ(model_.compile("VIEW " + name + " " + std::to_string(id) + " BASE_TABLE=contact SQL=\"" + r.sql +
                             "\" FIELDS a CMN_DATA_TYPE=512 DB_DATA_TYPE=0 GEN_FIELD_ID=3 FIELDS_END VIEW_END;\n"),
              0)
        << core_top_alert_text();
    ++id;
    for (KAdpConnId* con : {ora_, mssql_}) {
      // Starts at a value other than 0, so a build that leaves the status unset cannot pass for a
      // success.
      long st = -1;
      const std::string text = current(con)->sql(con, name.c_str(), &st);
      if (r.written) {
        EXPECT_EQ(st, 0) << core_top_alert_text();
        EXPECT_NE(text.find(r.sql), std::string::npos) << text;
      } else {
        EXPECT_EQ(st, ADP_QRY_REFUSED);
        // Matters for the last row, the one query containing that word: a refusal must not hand
        // back a text with the second statement in it.
        EXPECT_EQ(text.find("delete"), std::string::npos) << text;
      }
      // Keeps the alert of a refused row from being printed as the reason for a failure in the
      // next round.
      cmn_alrt_clear(nullptr);
    }
  }
}

TEST_F(AdpViewSql, SqlServerTextsHaveNoLengthLimit) {
  std::string fields;
  // Builds "c0 FROM contact.first_name, c1 FROM ..." up to c199, with no comma before the first
  // field. At about 36 characters for a column in the result, the text comes to roughly 7000, well
  // over the 5000 asked for below.
  for (int i = 0; i < 200; ++i) fields += (i ? ", c" : "c") + std::to_string(i) + " FROM contact.first_name";
  ASSERT_EQ(model_.compile("VIEW many 60 FIELDS " + fields + " FIELDS_END VIEW_END;\n"), 0) << core_top_alert_text();
  const std::string text = mssql("many");
  EXPECT_GT(text.size(), 5000u);
  // The last field and the FROM list after it show that the end was not cut off; the length alone
  // would not prove that.
  const std::string tail = ", table_contact.first_name AS c199 \nFROM \n table_contact ";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.compare(0, 56, "CREATE VIEW table_many AS SELECT \n table_contact.first_n"), 0);
}

// A many-to-many relation is written as two joins through the link table, and both dialects refuse
// to make that pair an outer join. The messages differ in how they name the sides: c and t on
// Oracle, contact and tag on SQL Server.
TEST_F(AdpViewSql, OuterJoinsOverALinkTableFail) {
  struct row {
    KAdpConnId** con;
    const char* text;
  };
  const row rows[] = {
      {&ora_, "Join c.objid = t.objid on view (contact_any_tag) calls for an outer join on a relation with MTM "
              "cardinality.\n"},
      {&mssql_, "Join contact.objid = tag.objid on view (contact_any_tag) calls for an outer join on a relation "
                "with MTM cardinality.\n"},
  };
  for (const row& r : rows) {
    cmn_alrt_clear(nullptr);
    utl_ty_estr* text = nullptr;
    adp_db_set_conn(*r.con);
    // Called directly and not through the model's sql(), because the test has to see the result
    // pointer: on failure it must still be null, so a caller has nothing to release.
    EXPECT_EQ((*r.con)->GetDbOperation()->SchViewDefSql(*r.con, model_.view("contact_any_tag"), &text),
              ADP_VIEW_MTM_OUTER);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(core_top_alert_text(), r.text);
  }
}

// The join condition needs the name of site's object id column, which is looked up by generic id 3
// in the type's field map. With that entry gone neither dialect can write the condition, and the
// alert names the type and gives the id as 1000003.
TEST_F(AdpViewSql, AJoinOverATypeWithoutAnObjectIdFieldFailsNamingIt) {
  typ_sch_srec* site = model_.view("site");
  ASSERT_NE(site, nullptr);
  // Site's object id loses its generic id.
  typ_ty_map* map = site->info->fmap;
  // Stays -1 when no entry has the id; the assertion after the loop then ends the test before the
  // map is indexed with it.
  long at = -1;
  for (long i = 0; i < map->count; ++i)
    if (map->entries[i].gen == 3) at = i;
  ASSERT_GE(at, 0);
  map->entries[at].gen = 99;
  for (KAdpConnId* con : {ora_, mssql_}) {
    cmn_alrt_clear(nullptr);
    utl_ty_estr* text = nullptr;
    adp_db_set_conn(con);
    EXPECT_EQ(con->GetDbOperation()->SchViewDefSql(con, model_.view("contact_any_site"), &text), TYP_BAD_GEN_FIELD);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(core_top_alert_text(), "Generic field ID 1000003 of object schema site is invalid.\n");
  }
  // The map belongs to the site type and not to the view, so the id is restored for whatever uses
  // the type afterwards. The loop above holds no assertion that returns early, so this line is
  // reached even when a check fails.
  map->entries[at].gen = 3;
}

// A null view and a null result address give the same status, and the call with the null view
// leaves the caller's pointer as it was. No connection is made current here, as the arguments are
// refused in either case.
TEST_F(AdpViewSql, AMissingViewOrResultAddressIsRefused) {
  utl_ty_estr* text = nullptr;
  for (KAdpConnId* con : {ora_, mssql_}) {
    EXPECT_EQ(con->GetDbOperation()->SchViewDefSql(con, nullptr, &text), TYP_BAD_HANDLE);
    EXPECT_EQ(con->GetDbOperation()->SchViewDefSql(con, model_.view("contacts"), nullptr), TYP_BAD_HANDLE);
    EXPECT_EQ(text, nullptr);
  }
}

}  // namespace
