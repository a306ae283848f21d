// Dictionary rows and table DDL by exact text through the scripted service:
// a type's rows replaced, its table, object-id index and grants when it is
// new, relation rows of each kind, the offline feature's row ids, CREATE
// TABLE texts of both dialects, link tables and foreign-key columns, the
// catalogue probes, and the names the DDL script is given.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj_model.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sch_write_int.h"
#include "adapter/adp_script_answers.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_usr.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_db.h"
#include "store/dbs_ids.h"

namespace {

using namespace adp_obj_model;
using ds_script::cell;
using texts = std::vector<std::string>;

// Header flag given to open(): with it the dictionary rows end in a new row id and version 1.
constexpr long kRoamer = 32;
// Header flag given to open(): on Oracle the CREATE TABLE text then has an S_title column after
// title.
constexpr long kUpperColumns = 1;
constexpr long kRefused = 0x8B0014F;

using adp_script_answers::found;
using adp_script_answers::none;

// A test calls open() first, then queues the answers its call will read, makes the call and
// compares the statements the scripted service recorded. The schema records and relations are
// shared and edited in place, so a test that changes one puts the old value back or calls open()
// again, which runs build() anew.
class AdpSchWrite : public adp_test {
 protected:
  // Brings the model, the connection and the adapter's settings to a known state, and may run
  // several times in one test. Pointers from schema() or relation() are fetched after it, because
  // it builds the model again. The revision is set for both arguments of SetRevisions; 13 is the
  // newest layout these tests expect.
  void open(const char* driver, long header_flags = 0, long revision = 13) {
    // Text collections copy their elements by the types' methods.
    ASSERT_EQ(cmn_meth_install_all(), 0);
    // The model is built after the methods are installed and before the connection is made.
    build();
    dbs_obj_ids_reset();  // no ids kept from an earlier case
    con_ = connect(driver);
    // Values written inline, so the texts show them.
    con_->GetConfig().SetPropertyBool(adp_cfg::kBindParams, 0);
    con_->GetConfig().SetPropertyBool(adp_cfg::kManagesUsers, 0);
    con_->SetRevisions(revision, revision);
    adp_db_set_head_read(1);
    adp_db_set_site_id(0);
    // The flags go both to the adapter's own setting and to the connection's header, so code
    // reading either one sees the same features.
    adp_db_set_flags(header_flags);
    con_->GetHeader()->flags = header_flags;
    // Comes last so that calls recorded while connecting are dropped and the compared lists start
    // with the test's own first statement.
    ds_script::reset();
  }
  // Runs even when a fatal assertion left the test early, so the DDL file is closed and the
  // head-read mark cleared here whatever the test reached. The base class's part comes last, after
  // the model and ids are gone.
  void TearDown() override {
    release();
    dbs_obj_ids_reset();
    adp_db_set_head_read(0);
    adp_sch_close_ddl_file();
    adp_test::TearDown();
  }
  // Keeps the order of sending. The comparison is case-sensitive, and the statements differ in
  // case: field rows begin with "insert into", relation rows with "INSERT INTO", so the prefix
  // must be spelt as the writer spells it.
  static texts matching(const std::string& prefix) {
    texts out;
    for (const std::string& s : adp_script_sent()) {
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    }
    return out;
  }
  // Linear search by the relation's pname, passing over entries that have none; null when nothing
  // matches. The result points into typ_sch_relations itself, so a change through it alters the
  // shared table, and subtracting the array's start gives the relation's index, as make_view does.
  static typ_sch_rrec* relation(const char* pname) {
    for (long i = 0; i < typ_sch_num_rels; ++i) {
      if (typ_sch_relations[i].pname != nullptr && std::string(typ_sch_relations[i].pname) == pname) {
        return &typ_sch_relations[i];
      }
    }
    return nullptr;
  }

  // Null until open() has run; a further open() replaces it.
  KAdpConnId* con_ = nullptr;
};

// Compares the full list, so the order counts as well: probe, name row, table, grants, index,
// field rows, then relation rows. An empty probe means no deletes for the name and field rows, yet
// the old relation rows are deleted all the same. The third argument, 1, asks for the table.
TEST_F(AdpSchWrite, ANewTypeGetsItsRowsTableIndexAndGrants) {
  open("oledb");
  ds_script::push_result(none());  // not in the dictionary yet
  // Starts at a value that is neither answer, so the check for 0 proves that the call wrote it.
  char existed = 7;
  ASSERT_EQ(adp_sch_write(con_, schema(kTag), 1, &existed), 0);
  EXPECT_EQ(existed, 0);
  EXPECT_EQ(adp_script_sent(),
            (texts{
                "SELECT type_id FROM adp_tbl_name_map where type_id=42",
                "INSERT INTO adp_tbl_name_map (type_id, type_flags, type_name, comments, obj_group, sql)VALUES "
                "(42,66,'tag','','','NULL')",
                "CREATE TABLE table_tag ( objid int NOT NULL  , label varchar(80) NOT NULL  )",
                "grant SELECT, UPDATE, INSERT, DELETE on table_tag to group orb_user",
                "grant ALL on table_tag to group administrator",
                "grant SELECT on table_tag to group reporter",
                "create unique clustered index objindex on table_tag (objid)",
                "insert into adp_sch_info (type_id, field_name, cmn_type, db_type, array_size, flags, gen_field_id, "
                "spec_field_id, fld_default, comments , dec_p, dec_s ) VALUES (42,'objid',512,0,1,16,3,0, NULL, "
                "NULL,-1,-1)",
                "insert into adp_sch_info (type_id, field_name, cmn_type, db_type, array_size, flags, gen_field_id, "
                "spec_field_id, fld_default, comments , dec_p, dec_s ) VALUES (42,'label',516,7,80,0,-1,1, NULL, "
                "NULL,-1,-1)",
                "delete adp_sch_rel_info where type_id=42",
                "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
                "inv_rel_name, comments, rel_flags, rel_phy_name, focus_fldname, flags, exclusive_set) VALUES "
                // The type stands on the link's foreign side.
                "(42,'tag2ticket',5,'ticket',-1,0,'ticket2tag', '',0, '', '',0, '')",
            }));
  // The caller holds the transaction when it asks for the table.
  EXPECT_EQ(ds_script::count("BeginTransaction"), ds_script::count("EndTransaction"));
}

// A row from the probe marks the type as known: its field rows and its name row are deleted before
// the new ones are inserted. With 0 as third argument no table or index is made.
TEST_F(AdpSchWrite, WritingATypeAgainReplacesItsRows) {
  open("oledb");
  ds_script::push_result(found());
  char existed = 0;
  ASSERT_EQ(adp_sch_write(con_, schema(kTag), 0, &existed), 0);
  EXPECT_EQ(existed, 1);
  const texts sent = adp_script_sent();
  // Guards the slice below, which would run past the end of a shorter list. Entry 0 is the probe,
  // so entries 1 and 2 are the two deletes.
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(texts(sent.begin() + 1, sent.begin() + 3),
            (texts{"DELETE FROM adp_sch_info where type_id = 42", "DELETE FROM adp_tbl_name_map where type_id = 42"}));
  EXPECT_TRUE(matching("CREATE TABLE").empty());
  EXPECT_TRUE(matching("create unique").empty());
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 1);  // this call's own transaction
}

// The type's flags are masked before they are stored: the two extra bits set here vanish and 2 is
// written, while the unchanged type stores 66, which is 64 + 2. A kind that cannot be stored ends
// in an error and a rollback.
TEST_F(AdpSchWrite, StoredFlagsSqlTextAndBadKinds) {
  open("oledb");
  typ_sch_srec* tag = schema(kTag);
  // The record is shared, so its flags are kept here and put back at the end.
  const unsigned long saved = tag->flags;
  tag->flags = TYP_SCH_OBJECT | 0x1000 | 0x10;  // neither kept
  ds_script::push_result(found());
  ASSERT_EQ(adp_sch_write(con_, tag, 0, nullptr), 0);
  ASSERT_EQ(matching("INSERT INTO adp_tbl_name_map").size(), 1u);
  EXPECT_NE(matching("INSERT INTO adp_tbl_name_map")[0].find("(42,2,'tag',"), std::string::npos);

  // Drops the first write's calls, so the count of ended transactions below belongs to the refused
  // write alone.
  ds_script::reset();
  tag->flags = TYP_SCH_CONSTRUCT;
  ds_script::push_result(found());
  // The error comes back as the result and also stands as the top alert; both are checked. The
  // last argument may be null when the caller does not need to know whether the type existed.
  EXPECT_EQ(adp_sch_write(con_, tag, 0, nullptr), ADP_BAD_SCHEMA);
  EXPECT_EQ(core_top_alert_code(), ADP_BAD_SCHEMA);
  EXPECT_EQ(ds_script::count("EndTransaction 0"), 1);  // rolled back
  tag->flags = saved;
}

// One relation gives two rows, one from each type, with the relation's name and its inverse
// exchanged. note2ticket is kind 10 (2 + 8) seen from the note and kind 1 seen from the ticket,
// while the link to tag is kind 5 on both its sides. The spec ids count up within each type: 0 and
// 1 for the note, 0 to 2 for the ticket. The owner relation sets rel_flags to 1 and names its two
// columns.
TEST_F(AdpSchWrite, RelationRowsOfEachKindAndSide) {
  open("oledb");
  ASSERT_EQ(adp_sch_write_rels(con_, schema(kNote)), 0);
  ASSERT_EQ(adp_sch_write_rels(con_, schema(kTicket)), 0);
  const std::string head =
      "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
      "inv_rel_name, comments, rel_flags, rel_phy_name, focus_fldname, flags, exclusive_set) VALUES (";
  // Both calls were made on one log, so the note's two rows must come before the ticket's three.
  EXPECT_EQ(matching("INSERT INTO adp_sch_rel_info"),
            (texts{
                // The foreign side of a many-to-one relation, its index mark stored as the kind plus 8.
                head + "41,'note2ticket',10,'ticket',-1,0,'ticket2note', '',0, '', '',0, '')",
                head + "41,'note_owner2ticket',10,'ticket',-1,1,'ticket2note_owner', '',1,'owner_id','owner_type',0,'')",
                head + "40,'ticket2note',1,'note',-1,0,'note2ticket', '',0, '', '',0, '')",
                head + "40,'ticket2note_owner',1,'note',-1,1,'note_owner2ticket', '',1,'owner_id','owner_type',0,'')",
                head + "40,'ticket2tag',5,'tag',-1,2,'tag2ticket', '',0, '', '',0, '')",
            }));
}

// The column list grows with the database's revision: 9 ends at comments, 10 adds rel_flags,
// rel_phy_name and focus_fldname, 12 adds flags, and 13, open()'s default, adds exclusive_set as
// well. Columns and values must grow together, so the whole text is compared.
TEST_F(AdpSchWrite, RelationRowsBelowRevisionElevenLeaveTheirNewerColumnsOut) {
  const struct {
    long revision;
    const char* text;
  } rows[] = {
      {9,
       "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
       "inv_rel_name, comments) VALUES (42,'tag2ticket',5,'ticket',-1,0,'ticket2tag', '')"},
      {10,
       "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
       "inv_rel_name, comments, rel_flags, rel_phy_name, focus_fldname) VALUES (42,'tag2ticket',5,'ticket',-1,0,"
       "'ticket2tag', '',0, '', '')"},
      {12,
       "INSERT INTO adp_sch_rel_info (type_id, rel_name, rel_type, target_name, gen_rel_id, spec_rel_id, "
       "inv_rel_name, comments, rel_flags, rel_phy_name, focus_fldname, flags) VALUES (42,'tag2ticket',5,'ticket',-1,"
       "0,'ticket2tag', '',0, '', '',0)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.revision);
    // Opening again for each row sets the revision on a new connection and empties the log, so one
    // row is found per pass.
    open("oledb", 0, r.revision);
    ASSERT_EQ(adp_sch_write_rels(con_, schema(kTag)), 0);
    EXPECT_EQ(matching("INSERT INTO adp_sch_rel_info"), texts{r.text});
  }
}

// 'x' stands for neither side of a relation. The alert names the entry by position and type, here
// entry 0 of tag, and the transaction ends with 0, a rollback.
TEST_F(AdpSchWrite, ARelationEntryWithoutASideIsRefused) {
  open("oledb");
  typ_sch_srec* tag = schema(kTag);
  // Kept because the entry is edited in place. The checks that follow are EXPECTs, which do not
  // leave the test, so the value is put back even when one fails.
  const char saved = tag->rels[0].side;
  tag->rels[0].side = 'x';
  EXPECT_EQ(adp_sch_write_rels(con_, tag), ADP_REL_BAD_SIDE);
  EXPECT_NE(core_top_alert_text().find("Rel_def of rels 0 of object type tag"), std::string::npos);
  EXPECT_EQ(ds_script::count("EndTransaction 0"), 1);
  tag->rels[0].side = saved;
}

// Replacing tag writes four rows: one name row, two field rows and one relation row. Each takes an
// id of its own, so four ids are queued. The test asks that the ids differ and are not 0, not
// which row gets which.
TEST_F(AdpSchWrite, WithTheOfflineFeatureEveryRowCarriesANewIdAndVersionOne) {
  open("oledb", kRoamer);
  ds_script::push_result(found());
  ds_script::push_ids({501, 502, 503, 504});
  ASSERT_EQ(adp_sch_write(con_, schema(kTag), 0, nullptr), 0);
  // Each row ends with its own new id and version 1.
  const std::regex tail(",([0-9]+), ?1\\)$");
  // A set, so an id used twice would leave fewer than four entries.
  std::set<std::string> ids;
  texts rows = matching("INSERT INTO adp_tbl_name_map");
  for (const char* prefix : {"insert into adp_sch_info", "INSERT INTO adp_sch_rel_info"}) {
    for (const std::string& t : matching(prefix)) rows.push_back(t);
  }
  // The order is fixed by the way the list was filled: 0 is the name row, 1 and 2 the fields, 3
  // the relation. The indexes below rely on it.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("INSERT INTO adp_tbl_name_map (type_id, type_flags, type_name, comments, obj_group, sql, "
                          "objid, dev) VALUES (42,66,'tag','','','NULL',",
                          0),
            0u)
      << rows[0];
  EXPECT_NE(rows[1].find(", objid, dev ) VALUES (42,'objid',512,0,1,16,3,0, NULL, NULL,-1,-1,"), std::string::npos)
      << rows[1];
  EXPECT_NE(rows[3].find("flags, objid, dev, exclusive_set) VALUES"), std::string::npos) << rows[3];
  // In the relation row exclusive_set follows the version, so the row ends in ", 1, ''" and the
  // pattern for the other rows would not match its end.
  const std::regex rel_tail(",([0-9]+), 1, ''\\)$");
  for (size_t i = 0; i < rows.size(); ++i) {
    std::smatch m;
    // Fatal because the match's first group is read straight after it.
    ASSERT_TRUE(std::regex_search(rows[i], m, i == 3 ? rel_tail : tail)) << rows[i];
    EXPECT_NE(m[1].str(), "0") << rows[i];
    ids.insert(m[1].str());
  }
  EXPECT_EQ(ids.size(), 4u);
  // Every id is asked for the dictionary rows' own type.
  for (const std::string& c : ds_script::calls()) {
    if (c.rfind("ObjidRequest ", 0) == 0) {
      // "ObjidRequest " takes 13 characters and the type number follows. Ten characters are
      // compared, nine digits and a space, so a longer number that starts with the same digits
      // does not pass.
      EXPECT_EQ(c.substr(13, 10), "100000001 ") << c;
    }
  }
}

// The text breaks after every third field. S_title does not count towards the three: on Oracle the
// first line holds objid, dev, title and S_title. SQL Server's columns say NOT NULL, while
// Oracle's carry no null rule here.
TEST_F(AdpSchWrite, CreateTableTextsOfBothDialects) {
  const struct {
    const char* driver;
    long flags;
    const char* text;
  } rows[] = {
      {"oledb", 0,
       "create table table_ticket\n (\n  objid int NOT NULL , dev int NOT NULL , title varchar(80) NOT NULL ,\n  "
       "notes text NOT NULL , opened datetime NOT NULL , amount decimal(19, 2) NOT NULL ,\n  ratio float NOT NULL , "
       "count int NOT NULL , mod_stamp datetime NOT NULL )\n"},
      // The search column follows its field on the same line.
      {"oracle", kUpperColumns,
       "create table table_ticket\n (\n  objid number, dev number, title varchar2(80), S_title varchar2(80) ,\n  "
       "notes clob, opened date, amount number(19, 2),\n  ratio number, count number, mod_stamp date)\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.driver);
    open(r.driver, r.flags);
    utl_ty_estr* text = nullptr;
    // With no table name the type's own is used, and with no script file the text is only handed
    // back. The caller frees it.
    ASSERT_EQ(adp_sch_table_def(con_, schema(kTicket), nullptr, nullptr, 0, &text), 0);
    EXPECT_EQ(std::string(utl_estr_get(text)), r.text);
    utl_estr_free("test", text);
    // Making the text sends nothing to the server.
    EXPECT_EQ(adp_script_sent(), texts{});
  }
}

// The same field flag gives different text by column type: under 0x80 on Oracle the clob gets
// DEFAULT EMPTY_CLOB() and the number gets null. On SQL Server 0x04 turns title's NOT NULL into
// NULL.
TEST_F(AdpSchWrite, NullRulesOfTheCreateTableText) {
  open("oracle");
  typ_sch_srec* t = schema(kTicket);
  t->fields[kNotes].flags |= 0x80;
  t->fields[kCount].flags |= 0x80;
  utl_ty_estr* text = nullptr;
  // A given table name is used as it stands, without the "table_" that the type's own name gets.
  ASSERT_EQ(adp_sch_table_def(con_, t, "other", nullptr, 0, &text), 0);
  const std::string oracle = utl_estr_get(text);
  utl_estr_free("test", text);
  EXPECT_EQ(oracle.rfind("create table other\n (", 0), 0u) << oracle;
  EXPECT_NE(oracle.find("notes clob  DEFAULT EMPTY_CLOB()"), std::string::npos) << oracle;
  EXPECT_NE(oracle.find("count number null"), std::string::npos) << oracle;
  open("oledb");
  // Fetched again, since open() has just built the model anew.
  t = schema(kTicket);
  t->fields[kTitle].flags |= 0x04;
  ASSERT_EQ(adp_sch_table_def(con_, t, nullptr, nullptr, 0, &text), 0);
  const std::string mssql = utl_estr_get(text);
  utl_estr_free("test", text);
  EXPECT_NE(mssql.find("title varchar(80) NULL "), std::string::npos) << mssql;
}

// The relation's kind decides what is made. A many-to-many relation gets a link table, followed by
// grants and a unique index on SQL Server or a public synonym on Oracle. A relation with a single
// foreign side gets its column added to table_note, and the owner relation gets two, of which only
// owner_id is looked up. If the probe returns a row, nothing follows it.
TEST_F(AdpSchWrite, LinkTablesAndForeignKeyColumns) {
  const struct {
    const char* driver;
    const char* relation;
    std::vector<ds_script::result> answers;
    texts sent;
  } rows[] = {
      {"oledb", "ticket2tag", {none()},
       {"select name from sysobjects where name='mtm_ticket2_tag0'",
        "CREATE TABLE mtm_ticket2_tag0 (ticket2tag int NOT NULL, tag2ticket int NOT NULL)",
        "grant SELECT, UPDATE, INSERT, DELETE on mtm_ticket2_tag0 to group orb_user",
        "grant ALL on mtm_ticket2_tag0 to group administrator", "grant SELECT on mtm_ticket2_tag0 to group reporter",
        "CREATE UNIQUE INDEX imtm_ticket2_tag0 ON mtm_ticket2_tag0 ( ticket2tag , tag2ticket)"}},
      {"oracle", "ticket2tag", {none()},
       {"select table_name from user_tables where table_name= UPPER('mtm_ticket2_tag0')",
        "CREATE TABLE mtm_ticket2_tag0 (ticket2tag number NOT NULL, tag2ticket number NOT NULL)",
        "create public synonym mtm_ticket2_tag0 for mtm_ticket2_tag0"}},
      {"oledb", "ticket2tag", {found()}, {"select name from sysobjects where name='mtm_ticket2_tag0'"}},
      {"oledb", "ticket2note", {none()},
       {"select colid from sysobjects, syscolumns \t\t\t\t\t\twhere sysobjects.name='table_note' \t\t\t\t\t\tand "
        "sysobjects.id=syscolumns.id \t\t\t\t\t\tand syscolumns.name='note2ticket'",
        "ALTER TABLE table_note ADD note2ticket int null"}},
      {"oracle", "ticket2note_owner", {none()},
       {"select column_name from user_tab_columns \t\t\t\t\t\t\t\twhere table_name = upper('table_note') "
        "\t\t\t\t\t\t\t\tand column_name = upper('owner_id')",
        "ALTER TABLE table_note ADD (owner_id number null, owner_type number null)"}},
      {"oledb", "ticket2note_owner", {none()},
       {"select colid from sysobjects, syscolumns \t\t\t\t\t\twhere sysobjects.name='table_note' \t\t\t\t\t\tand "
        "sysobjects.id=syscolumns.id \t\t\t\t\t\tand syscolumns.name='owner_id'",
        "ALTER TABLE table_note ADD owner_id int null, owner_type int null"}},
      {"oracle", "ticket2note", {found()},
       {"select column_name from user_tab_columns \t\t\t\t\t\t\t\twhere table_name = upper('table_note') "
        "\t\t\t\t\t\t\t\tand column_name = upper('note2ticket')"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.driver) + " " + r.relation);
    open(r.driver);
    // Queued after open(), whose reset would otherwise come between them and the call. One answer
    // serves the probe, the one query in each of these lists.
    for (const auto& a : r.answers) ds_script::push_result(a);
    typ_sch_rrec* rel = relation(r.relation);
    // Fatal, because a null relation would be passed on to the call below.
    ASSERT_NE(rel, nullptr);
    ASSERT_EQ(adp_sch_rel_create(con_, rel), 0);
    EXPECT_EQ(adp_script_sent(), r.sent);
  }
}

// With 1 as second argument the table also gets objid and dev, placed first and allowing null,
// while the two link columns stay NOT NULL. The function takes no connection, so its dialect comes
// from what open() set up; hence the second open() for SQL Server.
TEST_F(AdpSchWrite, TheLinkTableTextWithAndWithoutRowVersions) {
  open("oracle");
  typ_sch_rrec* rel = relation("ticket2tag");
  ASSERT_NE(rel, nullptr);
  EXPECT_STREQ(adp_sch_mtm_table_def(rel, 1),
               "CREATE TABLE mtm_ticket2_tag0 (objid number NULL, dev number NULL, ticket2tag number NOT NULL, "
               "tag2ticket number NOT NULL)");
  open("oledb");
  rel = relation("ticket2tag");
  EXPECT_STREQ(adp_sch_mtm_table_def(rel, 0),
               "CREATE TABLE mtm_ticket2_tag0 (ticket2tag int NOT NULL, tag2ticket int NOT NULL)");
  EXPECT_STREQ(adp_sch_mtm_table_def(rel, 1),
               "CREATE TABLE mtm_ticket2_tag0 (objid int NULL, dev int NULL, ticket2tag int NOT NULL, tag2ticket int "
               "NOT NULL)");
}

// The link table's names are checked: a column that is no name gives no
// text (the table change then stops with the alert), and creating the
// relation sends nothing.
TEST_F(AdpSchWrite, TheLinkTableTextChecksItsNames) {
  // A comma, a space or a bracket can stand inside a quoted name, so such a name is quoted in the
  // dialect's way: [..] on SQL Server, "..." on Oracle. The names holding a semicolon or a double
  // quote give no text.
  const struct {
    const char* driver;
    // A pointer to member, so one loop can replace either of the link table's column names: fname
    // is the second column, pname the first.
    char* typ_sch_rrec::*slot;
    const char* name;
    // Shows in the trace when a check fails and is not compared: the text with the name put in
    // unquoted.
    const char* before;
    const char* now;  // null: refused
  } cases[] = {
      {"oledb", &typ_sch_rrec::fname, "tag2ticket int, evil",
       "CREATE TABLE mtm_ticket2_tag0 (ticket2tag int NOT NULL, tag2ticket int, evil int NOT NULL)",
       "CREATE TABLE mtm_ticket2_tag0 (ticket2tag int NOT NULL, [tag2ticket int, evil] int NOT NULL)"},
      {"oracle", &typ_sch_rrec::pname, "ticket2tag number)--",
       "CREATE TABLE mtm_ticket2_tag0 (ticket2tag number)-- number NOT NULL, tag2ticket number NOT NULL)",
       "CREATE TABLE mtm_ticket2_tag0 (\"ticket2tag number)--\" number NOT NULL, tag2ticket number NOT NULL)"},
      {"oledb", &typ_sch_rrec::fname, "tag2ticket int); drop table table_case --",
       "CREATE TABLE mtm_ticket2_tag0 (ticket2tag int NOT NULL, tag2ticket int); drop table table_case -- int NOT "
       "NULL)",
       nullptr},
      {"oracle", &typ_sch_rrec::pname, "ticket2tag\" number, x",
       "CREATE TABLE mtm_ticket2_tag0 (ticket2tag\" number, x number NOT NULL, tag2ticket number NOT NULL)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.name + "; before: " + c.before);
    open(c.driver);
    typ_sch_rrec* rel = relation("ticket2tag");
    ASSERT_NE(rel, nullptr);
    // Only the pointer is exchanged, and the old one goes back at the end of the pass, so the
    // literal is not written to here.
    char* kept = rel->*c.slot;
    rel->*c.slot = const_cast<char*>(c.name);
    // Cleared first, so that the alert checked below must come from this call.
    cmn_alrt_clear(nullptr);
    const char* text = adp_sch_mtm_table_def(rel, 0);
    if (c.now != nullptr) {
      EXPECT_STREQ(text, c.now);
    } else {
      EXPECT_EQ(text, nullptr);
      EXPECT_EQ(core_top_alert_code(), ADP_NO_SUCH_DB);
      ds_script::reset();
      // The probe has to report no link table. With a row the relation would count as made, and
      // the call would return before it needed the text.
      ds_script::push_result(none());
      cmn_alrt_clear(nullptr);
      EXPECT_EQ(adp_sch_rel_create(con_, rel), ADP_NO_SUCH_DB);
      // The probe may still have gone out, so the log need not be empty; it must merely hold no
      // CREATE TABLE.
      for (const std::string& sent : adp_script_sent()) EXPECT_EQ(sent.find("CREATE TABLE"), std::string::npos);
    }
    rel->*c.slot = kept;
  }
  // The last cases leave an alert behind on purpose, and it is dropped before the test ends.
  cmn_alrt_clear(nullptr);
}

// Both probes find their column, so no ALTER is sent, as the last check shows. With the DDL file
// open the statement is still written there, for the owner relation's two columns and for the
// single one.
TEST_F(AdpSchWrite, OracleDdlFileReceivesTheKeyColumnEvenWhenItExists) {
  open("oracle");
  ASSERT_EQ(adp_sch_open_ddl_file(), 0);
  ASSERT_NE(adp_sch_ddl, nullptr);
  ds_script::push_result(found());
  ASSERT_EQ(adp_sch_rel_create(con_, relation("ticket2note_owner")), 0);
  ds_script::push_result(found());
  ASSERT_EQ(adp_sch_rel_create(con_, relation("ticket2note")), 0);
  // Closed before its text is read, so that buffered output is in the file; closing also sets
  // adp_sch_ddl back to null.
  ASSERT_EQ(adp_sch_close_ddl_file(), 0);
  EXPECT_EQ(adp_sch_ddl, nullptr);
  EXPECT_EQ(file_text("sql.ddl"),
            "alter table table_note add owner_id number NULL, owner_type number NULL\n\n"
            "alter table table_note add note2ticket number NULL\n\n");
  EXPECT_EQ(matching("ALTER"), texts{});
}

// The caller's column list of a clustered index is a list of names: each
// is checked (and quoted when it must be), and a list holding SQL of its
// own is refused before anything is sent.
TEST_F(AdpSchWrite, AClusteredIndexTakesItsColumnsAsNames) {
  // The list is split at commas, spaces around a name are dropped, and the names are joined again
  // with ", ": "objid,dev" becomes (objid, dev). A space inside a name stays and makes it quoted.
  // A trailing comma leaves an empty last name, which is refused like one with a quote or
  // semicolon.
  const struct {
    const char* columns;
    const char* sent;  // null: refused
  } rows[] = {
      {"objid,dev", "create unique clustered index ticket_objindexx on table_ticket (objid, dev)"},
      {" objid ", "create unique clustered index ticket_objindexx on table_ticket (objid)"},
      {"nick name", "create unique clustered index ticket_objindexx on table_ticket ([nick name])"},
      {"objid); drop table table_ticket; --", nullptr},
      {"objid, 'x'", nullptr},
      {"objid,", nullptr},
  };
  open("oledb");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.columns);
    // One connection serves all rows, so the log and the alert are cleared for each; otherwise a
    // refused row would show the previous row's statement.
    ds_script::reset();
    cmn_alrt_clear(nullptr);
    const long st = adp_sch_create_cluster_index(con_, "ticket", r.columns, 0, 0, 0);
    if (r.sent != nullptr) {
      EXPECT_EQ(st, 0) << core_top_alert_text();
      EXPECT_EQ(adp_script_sent(), texts{r.sent});
    } else {
      EXPECT_EQ(st, ADP_NO_SUCH_DB);
      EXPECT_EQ(adp_script_sent(), texts{});
    }
  }
  cmn_alrt_clear(nullptr);
}

// The two index calls name their index differently: objindex for the type's object-id index,
// ticket_objindexx for the one with a column list. A column added to an existing table is declared
// NULL.
TEST_F(AdpSchWrite, ObjidIndexesAndAddedColumns) {
  open("oledb");
  ASSERT_EQ(adp_sch_create_objid_index(con_, schema(kTicket), nullptr, 0), 0);
  ASSERT_EQ(adp_sch_field_create(con_, "ticket", "closed", 9, 0, 0, 0), 0);
  ASSERT_EQ(adp_sch_create_cluster_index(con_, "ticket", "objid, dev", 0, 0, 0), 0);
  EXPECT_EQ(adp_script_sent(), (texts{"create unique clustered index objindex ON table_ticket (objid)",
                                      "alter table table_ticket add closed datetime NULL",
                                      "create unique clustered index ticket_objindexx on table_ticket (objid, dev)"}));
  // Only written: the statement goes to the script, not to the server.
  ds_script::reset();
  FILE* script = std::fopen("script.sql", "w");
  // The file together with 1 as last argument sends the statement to the script, where it ends in
  // a newline that the sent text does not have.
  ASSERT_EQ(adp_sch_create_objid_index(con_, schema(kTicket), script, 1), 0);
  // Closed before file_text() reads it, since the statement may still be in the stream's buffer.
  std::fclose(script);
  EXPECT_EQ(adp_script_sent(), texts{});
  EXPECT_EQ(file_text("script.sql"), "create unique clustered index objindex ON table_ticket (objid)\n");
  // Names that could carry SQL are refused.
  EXPECT_EQ(adp_sch_field_create(con_, "ticket", "x int; drop table y", 9, 0, 0, 0), ADP_NO_SUCH_DB);
}

// In LIKE an underscore matches any character, so those in the name are escaped: my_case becomes
// table\_my\_case\_array\_%. Unescaped, the pattern would also find tables of other types. A quote
// in the name is doubled, and on Oracle both sides are put in upper case.
TEST_F(AdpSchWrite, BinaryArrayTablesOfAType) {
  const struct {
    const char* driver;
    const char* type;
    const char* query;
  } rows[] = {
      {"oledb", "my_case",
       "select name from sysobjects where type = 'U' and name like 'table\\_my\\_case\\_array\\_%' escape '\\'"},
      {"oracle", "o'x",
       "select name from user_tables \t\t   where upper(table_name) like upper('table\\_o''x\\_array\\_%') escape "
       "'\\'"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.driver);
    open(r.driver);
    // The same two rows answer both dialects, whatever type was asked for; the collection takes
    // the names from the rows, in their order.
    ds_script::push_result({{"name"}, {{cell::t("TABLE_MY_CASE_ARRAY_1")}, {cell::t("TABLE_MY_CASE_ARRAY_2")}}});
    utl_ty_col* tables = nullptr;
    ASSERT_EQ(adp_sch_get_barray_tables(con_, r.type, &tables), 0);
    EXPECT_EQ(adp_script_sent(), texts{r.query});
    long n = 0;
    utl_col_num(tables, &n);
    ASSERT_EQ(n, 2);
    void* second = nullptr;
    utl_col_ith(tables, 1, &second);
    EXPECT_STREQ(static_cast<const char*>(second), "TABLE_MY_CASE_ARRAY_2");
    // The caller owns the collection and frees it.
    utl_col_free("test", tables);
  }
}

// The change record is written before the update: it selects the row's dev, and dev+1 as the new
// version, from the name row itself. That row is updated in place and keeps its id, so three new
// ids are enough for the two field rows and the relation row inserted again.
TEST_F(AdpSchWrite, RenamingATypeRewritesItsRows) {
  open("oledb", kRoamer);
  ds_script::push_ids({1, 2, 3});
  typ_sch_srec* tag = schema(kTag);
  ASSERT_EQ(adp_sch_update(con_, tag), 0);
  const texts sent = adp_script_sent();
  // Guards the slice of the first three statements.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(texts(sent.begin(), sent.begin() + 3),
            (texts{"insert into de_updates \t       (row_id, row_ver, prev_row_ver, table_name, tx_detail) \t       "
                   "select objid, dev+1, dev, 'adp_tbl_name_map', \t       '1 type_name 3 tag' from "
                   "adp_tbl_name_map \t       where type_id = 42",
                   "update adp_tbl_name_map set type_name='tag' where type_id=42",
                   "DELETE FROM adp_sch_info WHERE type_id=42"}));
  EXPECT_EQ(matching("insert into adp_sch_info").size(), 2u);
  EXPECT_EQ(matching("INSERT INTO adp_sch_rel_info").size(), 1u);
}

}  // namespace

// A view over tickets made by hand: a field from the ticket's title, one
// from its notes relation, one without origin, and two joins; optimised
// views keep their earlier definition (one field, one join) beside.
class AdpSchWriteView : public AdpSchWrite {
 protected:
  // Needs open() first, for the model's ticket and relations. The view is built from the fixture's
  // own members, so its pointers stay valid for the whole test. With with_earlier set, the earlier
  // definition is reached through info_.uptr, block_ and earlier_.
  void make_view(bool with_earlier) {
    ticket_ = schema(kTicket);
    // The view's title field has an empty comment of its own, and its row is expected to carry
    // this text from the ticket's field.
    ticket_->fields[kTitle].comment = const_cast<char*>("Title text");
    // An origin holds the type's position in typ_sch_schemas beside its type id, so the position
    // is looked up here.
    long index = -1;
    for (long i = 0; i < typ_sch_num_schs; ++i) {
      if (typ_sch_schemas[i].type_id == kTicket) index = i;
    }
    // The distance between two pointers into one array is the relation's index. This holds only if
    // the relation was found.
    long rel_index = relation("ticket2note") - typ_sch_relations;
    origins_[0] = {kTicket, index, kTitle, 0, const_cast<char*>("t"), 0, nullptr, nullptr};
    // A relation's origin has -1 for the field and the relation's index raised by TYP_VINFO_REL,
    // which keeps it apart from plain field numbers. The writer stores the relation's fspec plus
    // the same offset, not this index.
    origins_[1] = {kTicket, index, -1, rel_index + TYP_VINFO_REL, const_cast<char*>("t"), 0, nullptr, nullptr};
    const char* names[] = {"title", "note_id", "computed"};
    for (long i = 0; i < 3; ++i) {
      fields_[i] = typ_sch_frec{};
      fields_[i].name = const_cast<char*>(names[i]);
      fields_[i].comment = const_cast<char*>("");
      fields_[i].spec_id = i;
      // "computed" has no origin, and so no row in adp_view_field_info: three fields give two
      // rows.
      fields_[i].uptr = i < 2 ? &origins_[i] : nullptr;
    }
    fields_[1].comment = const_cast<char*>("own");  // not written for a relation's field
    joins_[0] = {const_cast<char*>("t"), const_cast<char*>("n"), const_cast<char*>("t.objid = n.note2ticket")};
    joins_[1] = {const_cast<char*>("t"), const_cast<char*>("g"), const_cast<char*>("")};
    entries_[0] = typ_sch_rel_inst{};
    entries_[0].rel = relation("ticket2note");
    entries_[0].join = &joins_[0];
    entries_[0].join_kind = 1;
    entries_[1] = typ_sch_rel_inst{};
    entries_[1].rel = relation("ticket2tag");
    entries_[1].join = &joins_[1];
    entries_[1].flags = 0x10000000;  // an eliminated join
    std::snprintf(info_.name, sizeof info_.name, "%s", "tv");
    view_ = typ_sch_srec{};
    view_.flags = TYP_SCH_VIEW;
    view_.type_id = 70;
    view_.nfields = 3;
    view_.fields = fields_;
    view_.nrels = 2;
    view_.rels = entries_;
    view_.info = &info_;
    // A plain view ends here, without the TYP_SCH_VIEW_OPT flag and with no earlier definition
    // attached.
    if (!with_earlier) return;
    // Copied before TYP_SCH_VIEW_OPT is added, so the earlier definition is not marked as
    // optimised itself. It shares the field and join arrays with the view, and its counts of 1
    // limit it to the first entry of each.
    earlier_ = view_;
    earlier_.nfields = 1;
    earlier_.nrels = 1;
    block_ = typ_sch_alias_blk{nullptr, nullptr, &earlier_};
    info_.uptr = &block_;
    view_.flags |= TYP_SCH_VIEW_OPT;
  }

  typ_sch_srec* ticket_ = nullptr;
  // The view's fields, entries and info block point into these members, so they must outlive each
  // call that reads the view.
  typ_sch_vinfo origins_[2]{};
  typ_sch_frec fields_[3]{};
  typ_sch_join_blk joins_[2]{};
  typ_sch_rel_inst entries_[2]{};
  typ_sch_iblk info_{};
  typ_sch_srec view_{};
  typ_sch_srec earlier_{};
  typ_sch_alias_blk block_{};
};

// Each join row names the type at the far end, 41 for the note and 42 for the tag. The eliminated
// join carries its relation number with TYP_VINFO_REL added and join_flag 0, while the ordinary
// one has the plain number and its join_kind, 1.
TEST_F(AdpSchWriteView, FieldOriginsAndJoinsOfAView) {
  open("oledb");
  make_view(false);
  ASSERT_EQ(adp_sch_write_view_fields(con_, &view_), 0);
  ASSERT_EQ(adp_sch_write_view_joins(con_, &view_), 0);
  // The expected numbers are worked out from the model's fspec, so the test does not depend on the
  // value of the offset.
  const std::string spec = std::to_string(relation("ticket2note")->fspec + TYP_VINFO_REL);
  const std::string tag_spec = std::to_string(relation("ticket2tag")->fspec + TYP_VINFO_REL);
  EXPECT_EQ(adp_script_sent(),
            (texts{
                "INSERT INTO adp_view_field_info (view_type_id, view_spec_field_id,from_obj_type, from_field_id, "
                "alias, flags, comments )VALUES (70,0,40,2,'t',0,'Title text')",
                "INSERT INTO adp_view_field_info (view_type_id, view_spec_field_id,from_obj_type, from_field_id, "
                "alias, flags, comments )VALUES (70,1,40," + spec + ",'t',0,'')",
                "INSERT INTO adp_view_join_info (view_type_id, obj_type_id, obj_spec_rel_id, palias, falias, "
                "comments, flags, join_flag) VALUES (70,41,0,'t','n','t.objid = n.note2ticket',0,1)",
                "INSERT INTO adp_view_join_info (view_type_id, obj_type_id, obj_spec_rel_id, palias, falias, "
                "comments, flags, join_flag) VALUES (70,42," + tag_spec + ",'t','g','',0,0)",
            }));
}

// The flags column tells the two definitions apart: 0 for the earlier, 1 for the current. One
// earlier field and two current ones with an origin make three rows, and one join and two joins
// make three again. Two sets in each of two calls give the four committed transactions.
TEST_F(AdpSchWriteView, AnOptimisedViewWritesItsEarlierDefinitionFirst) {
  open("oledb", 0, 9);  // before join_flag
  make_view(true);
  ASSERT_EQ(adp_sch_write_view_fields(con_, &view_), 0);
  ASSERT_EQ(adp_sch_write_view_joins(con_, &view_), 0);
  const texts fields = matching("INSERT INTO adp_view_field_info");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_NE(fields[0].find("VALUES (70,0,40,2,'t',0,"), std::string::npos) << fields[0];
  EXPECT_NE(fields[1].find("VALUES (70,0,40,2,'t',1,"), std::string::npos) << fields[1];
  const texts joins = matching("INSERT INTO adp_view_join_info");
  ASSERT_EQ(joins.size(), 3u);
  EXPECT_EQ(joins[0],
            "INSERT INTO adp_view_join_info (view_type_id, obj_type_id, obj_spec_rel_id, palias, falias, comments, "
            "flags) VALUES (70,41,0,'t','n','t.objid = n.note2ticket',0)");
  EXPECT_NE(joins[1].find(",1)"), std::string::npos) << joins[1];
  // Each set in a transaction of its own.
  EXPECT_EQ(ds_script::count("EndTransaction 1"), 4);
}

namespace {

// The DDL script is SQL the user runs: a field's or table's name from the
// schema file is written there as in the statements ([x] on SQL Server,
// "x" on Oracle, where "#" is not plain), and a name that cannot be one is
// refused with its alert.
TEST_F(AdpSchWrite, DdlScriptWritesNamesAsTheStatementsDo) {
  // The script's text differs from the one handed back: the columns stand on one line without null
  // rules, and a blank line ends the statement. Brackets and "--" are harmless inside quotes and
  // go through quoted, while a semicolon, a single quote or a double quote is refused in both
  // dialects.
  const struct {
    const char* driver;
    const char* field;  // the title field's name
    const char* table;  // null: the type's
    const char* script;  // null: refused
  } rows[] = {
      {"oledb", "title", nullptr, "create table table_ticket\n ( objid int,dev int,title varchar(80),notes text,opened datetime,amount decimal(19, 2),ratio float,count int,mod_stamp datetime)\n\n"},
      {"oracle", "title", nullptr, "create table table_ticket\n ( objid number,dev number,title varchar2(80),notes clob,opened date,amount number(19, 2),ratio number,count number,mod_stamp date)\n\n"},
      {"oledb", "ti tle", nullptr, "create table table_ticket\n ( objid int,dev int,[ti tle] varchar(80),notes text,opened datetime,amount decimal(19, 2),ratio float,count int,mod_stamp datetime)\n\n"},
      {"oracle", "ti tle", nullptr, "create table table_ticket\n ( objid number,dev number,\"ti tle\" varchar2(80),notes clob,opened date,amount number(19, 2),ratio number,count number,mod_stamp date)\n\n"},
      {"oledb", "a) select password from table_user --", nullptr, "create table table_ticket\n ( objid int,dev int,[a) select password from table_user --] varchar(80),notes text,opened datetime,amount decimal(19, 2),ratio float,count int,mod_stamp datetime)\n\n"},
      {"oracle", "a) select password from table_user --", nullptr, "create table table_ticket\n ( objid number,dev number,\"a) select password from table_user --\" varchar2(80),notes clob,opened date,amount number(19, 2),ratio number,count number,mod_stamp date)\n\n"},
      {"oledb", "a#b", nullptr, "create table table_ticket\n ( objid int,dev int,a#b varchar(80),notes text,opened datetime,amount decimal(19, 2),ratio float,count int,mod_stamp datetime)\n\n"},
      {"oracle", "a#b", nullptr, "create table table_ticket\n ( objid number,dev number,\"a#b\" varchar2(80),notes clob,opened date,amount number(19, 2),ratio number,count number,mod_stamp date)\n\n"},
      {"oledb", "title", "other (x", "create table [other (x]\n ( objid int,dev int,title varchar(80),notes text,opened datetime,amount decimal(19, 2),ratio float,count int,mod_stamp datetime)\n\n"},
      {"oracle", "title", "other (x", "create table \"other (x\"\n ( objid number,dev number,title varchar2(80),notes clob,opened date,amount number(19, 2),ratio number,count number,mod_stamp date)\n\n"},
      {"oledb", "a;b", nullptr, nullptr},
      {"oledb", "a'b", nullptr, nullptr},
      {"oledb", "a\"b", nullptr, nullptr},
      {"oledb", "title", "t;x", nullptr},
      {"oracle", "a;b", nullptr, nullptr},
      {"oracle", "a'b", nullptr, nullptr},
      {"oracle", "a\"b", nullptr, nullptr},
      {"oracle", "title", "t;x", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.driver) + " " + r.field);
    open(r.driver);
    typ_sch_srec* t = schema(kTicket);
    char* kept = t->fields[kTitle].name;
    // Gives a writable char* for the record's name. The string must live until the old name is put
    // back.
    std::string name = r.field;
    t->fields[kTitle].name = name.data();
    FILE* script = std::fopen("script.sql", "w");
    ASSERT_NE(script, nullptr);
    utl_ty_estr* text = nullptr;
    cmn_alrt_clear(nullptr);
    const long st = adp_sch_table_def(con_, t, r.table, script, 0, &text);
    std::fclose(script);
    // Put back before the checks, because a fatal one leaves the test and would let the shared
    // record point at a destroyed string.
    t->fields[kTitle].name = kept;
    if (r.script == nullptr) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB);
      EXPECT_EQ(core_top_alert_code(), ADP_NO_SUCH_DB);
      // The columns before the refused one may already be in the file, so only the name itself
      // must be missing. For the table name "t;x" the field is still title, which shows that
      // writing stopped before the columns.
      EXPECT_EQ(file_text("script.sql").find(r.field), std::string::npos) << file_text("script.sql");
      continue;
    }
    ASSERT_EQ(st, 0);
    // Freed on success alone; the refused rows have gone on to the next pass by then.
    utl_estr_free("test", text);
    EXPECT_EQ(file_text("script.sql"), r.script);
  }
}

// The DDL file gets the new table's column list, beginning with a comma before objid. Names follow
// the Oracle rules, so a#b is quoted here too.
TEST_F(AdpSchWrite, OracleDdlFileWritesTheCreatedTablesNames) {
  const struct {
    const char* field;
    const char* script;  // null: refused
  } rows[] = {
      {"title", ", objid number , dev number , title varchar2(80) , notes clob , opened date , amount number(19, 2) , ratio number , count number , mod_stamp date )"},
      {"ti tle", ", objid number , dev number , \"ti tle\" varchar2(80) , notes clob , opened date , amount number(19, 2) , ratio number , count number , mod_stamp date )"},
      {"a) --", ", objid number , dev number , \"a) --\" varchar2(80) , notes clob , opened date , amount number(19, 2) , ratio number , count number , mod_stamp date )"},
      {"a#b", ", objid number , dev number , \"a#b\" varchar2(80) , notes clob , opened date , amount number(19, 2) , ratio number , count number , mod_stamp date )"},
      {"a;b", nullptr},
      {"a'b", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.field);
    open("oracle");
    typ_sch_srec* t = schema(kTicket);
    char* kept = t->fields[kTitle].name;
    std::string name = r.field;
    // Lent to the record for this one call; the old name returns before the results are checked.
    t->fields[kTitle].name = name.data();
    ASSERT_EQ(adp_sch_open_ddl_file(), 0);
    cmn_alrt_clear(nullptr);
    const long st = adp_sch_create_table(con_, t, "table_ticket");
    // Closed ahead of the check on st, so the file is complete and shut for refused rows as well.
    ASSERT_EQ(adp_sch_close_ddl_file(), 0);
    t->fields[kTitle].name = kept;
    if (r.script == nullptr) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB);
      EXPECT_EQ(file_text("sql.ddl").find(r.field), std::string::npos) << file_text("sql.ddl");
      // A refused name also stops the statement for the server, not just the line in the file.
      EXPECT_EQ(matching("CREATE"), texts{});
      continue;
    }
    ASSERT_EQ(st, 0);
    EXPECT_EQ(file_text("sql.ddl"), r.script);
  }
}

}  // namespace
