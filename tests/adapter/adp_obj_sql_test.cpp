// Object-row statements as the server receives them, through the scripted
// service: SQL Server's exact texts of create, locked read, delete with
// change rows, updates (plain and stamp-checked), increments and the
// id-table statements, the foreign-key reads' names on both dialects, and
// Oracle's blocks compared whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_obj_model.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_time.h"
#include "adapter/adp_trn.h"
#include "core/clk/clk_srv.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"
#include "store/dbs_db.h"
#include "store/dbs_fld.h"
#include "store/dbs_main.h"
#include "store/dbs_obj.h"
#include "store/dbs_rdb.h"

namespace {

using namespace adp_obj_model;
using ds_script::cell;

// With this bit in the database flags, a create or a plain update writes the searchable title a
// second time, to S_title; the create below shows the upper-case copy, 'HELLO' for 'Hello'.
constexpr long kSearchFlag = 1;

// Shared setup of the statement tests. A test opens a connection for one driver and one set of
// flags, queues the answers the server is to give, calls the adapter, and compares the texts that
// reached the scripted service character by character, so blanks and line breaks in the expected
// strings count. The flags matter as much as the driver: DBS_HDR_ROAMER adds the DE_UPDATES change
// rows and the dev version column to the statements.
class AdpObjSql : public adp_test {
 protected:
  // Has to come before any make() or ticket() whose row is still needed, because build() frees all
  // rows made so far. Tests that loop over flags therefore make their rows anew after each open().
  void open(const char* driver, long flags) {
    build();
    con_ = connect(driver);
    adp_db_set_head_read(1);
    adp_db_set_site_id(0);
    adp_db_set_flags(flags);
    // The change dates come from the process's clock.
    clk_time_diff_cache_set(0);
    // Reset comes last, so that nothing recorded while connecting shows up among the sent texts
    // and no answer queued earlier is used up by the test.
    ds_script::reset();
  }
  // The rows go first, while the base fixture is still up, and the head-read setting made by
  // open() is put back to 0 for the tests that follow.
  void TearDown() override {
    release();
    adp_db_set_head_read(0);
    adp_test::TearDown();
  }
  // A ticket with number 7: title, notes, opened, amount, ratio, count set;
  // dirty marks as given.
  dbs_ty_lobj* ticket(bool dirty) {
    // make() leaves all fields clean and each set below marks its field. A create wants those
    // marks, an update test does not: with dirty false they are cleared at the end, so that only
    // what the test changes afterwards appears in the statement.
    dbs_ty_lobj* o = make(kTicket, 7);
    text(o, kTitle, "Hello");
    text(o, kNotes, "long");
    clktime at{};
    EXPECT_EQ(adp_time_str_to_clk("03/04/2021 10:20:30", &at), 0);
    boxed(o, kOpened, at);
    // The stamp gets the same moment as the opened date. It is the value the stamp-checked updates
    // compare with the server's row, hence '2021-03-04 10:20:30' in their conditions.
    boxed(o, kStamp, at);
    cmn_ty_decimal d{};
    std::strcpy(d.text, "12.50");
    d.precision = 4;
    d.scale = 2;
    boxed(o, kAmount, d);
    boxed(o, kRatio, 0.25);
    EXPECT_EQ(dbs_fld_set(o, kCount, &kFortyTwo), 0);
    if (!dirty) {
      EXPECT_EQ(dbs_obj_mark_dirty(o, 0), 0);
    }
    return o;
  }
  // dbs_fld_set takes the address of the value. For a string the value is the pointer itself, so
  // the address of v is passed and not v.
  static void text(dbs_ty_lobj* o, long field, const char* v) { EXPECT_EQ(dbs_fld_set(o, field, &v), 0); }
  template <class T>
  static void boxed(dbs_ty_lobj* o, long field, const T& v) {
    // Dates, decimals and doubles go in with one more level of indirection than a long: the setter
    // gets the address of a pointer to the value.
    const void* p = &v;
    EXPECT_EQ(dbs_fld_set(o, field, &p), 0);
  }
  // Records a change relative to the server's value instead of a new value. The amount is given
  // without a sign and up picks the direction: 2 with true becomes count = count+2, and 3 with
  // false becomes count = count-3.
  static void step(dbs_ty_lobj* o, long field, long amount, bool up) {
    EXPECT_EQ(dbs_fld_set_relative(o, field, &amount, up ? 1 : 0), 0);
  }
  // A static member, because dbs_fld_set needs an address to read the number from.
  static constexpr long kFortyTwo = 42;
  KAdpConnId* con_ = nullptr;
};

// The binding switch and the texts of a create, per server feature.
TEST_F(AdpObjSql, SqlServerCreateWritesLiteralsAndTemporaryKeys) {
  const struct {
    long flags;
    const char* text;
  } rows[] = {
      {kSearchFlag,
       "insert into table_ticket ( objid, title, S_title, notes, opened, amount, ratio, count, mod_stamp)\n"
       " values(7,'Hello','HELLO','long','2021-03-04 10:20:30',12.50,0.250000,42,'2021-03-04 10:20:30')"},
      {DBS_HDR_ROAMER,
       "insert into table_ticket ( objid, dev, title, notes, opened, amount, ratio, count, mod_stamp)\n"
       " values(7,0,'Hello','long','2021-03-04 10:20:30',12.50,0.250000,42,'2021-03-04 10:20:30')"},
  };
  for (const auto& r : rows) {
    open("oledb", r.flags);
    // Binding is switched on before the call, yet the expected texts hold literals: a create has
    // to write its values into the text whatever this setting says.
    con_->GetConfig().SetPropertyBool(adp_cfg::kBindParams, 1);
    obj_id id{kTicket, 7, 0};
    EXPECT_EQ(adp_obj_create(con_, &id, ticket(true)), 0);
    EXPECT_EQ(adp_script_sent(), std::vector<std::string>{r.text});
    // The test opened no transaction, so the one that is ended here belongs to the create itself.
    EXPECT_EQ(ds_script::count("EndTransaction 1"), 1);
    // The switch is back as it was.
    EXPECT_EQ(con_->GetConfig().GetPropertyBool(adp_cfg::kBindParams), 1);
  }
  // A note's relation columns hold the temporary key; the pair also the
  // ticket's type.
  dbs_ty_lobj* note = make(kNote, 9);
  // The connection is still the one of the last row, opened with DBS_HDR_ROAMER, which is why dev
  // appears in the note's insert. Position 2 is the note's text field. It is the only field set
  // here, but objid and dev are written as well.
  text(note, 2, "n");
  obj_id id{kNote, 9, 0};
  ASSERT_EQ(adp_obj_create(con_, &id, note), 0);
  // The key depends on the note's number, so it is computed by the same function and not written
  // out. It fills both note2ticket and owner_id, while owner_type gets 40, the type at the other
  // end of the relation.
  const std::string key = std::to_string(dbs_rdb_temp_unique_key(9));
  EXPECT_EQ(adp_script_sent().back(), "insert into table_note ( objid, dev, text, note2ticket, owner_id, owner_type)\n"
                                      " values(9,0,'n', " + key + ", " + key + ", 40)");
}

TEST_F(AdpObjSql, SqlServerLockedReadAndExistence) {
  open("oledb", 0);
  const long super = dbs_main_get_super_flag();
  // The super flag is a setting of the whole process. Its bit 8 is cleared for this test and the
  // saved value goes back at the end, so that later tests find it unchanged.
  dbs_main_set_super_flag(super & ~8L);
  const std::string columns = "select  objid, dev, title, notes, opened, amount, ratio, count, mod_stamp\n";
  // Both passes make the same calls with the same arguments. Only the open transaction differs,
  // and it alone decides whether HOLDLOCK is written: SQL Server keeps such a lock until the
  // transaction ends, so outside of one it would hold nothing for the caller.
  for (bool in_transaction : {true, false}) {
    ds_script::reset();
    ds_script::push_result({{"objid", "dev", "title", "notes", "opened", "amount", "ratio", "count", "mod_stamp"},
                            {{cell::l(7), cell::l(1), cell::t("Hello"), cell::t("x"), cell::t("2021-03-04 10:20:30"),
                              cell::t("12.50"), cell::t("0.25"), cell::l(42), cell::t("2021-03-04 10:20:30")}}});
    if (in_transaction) {
      ASSERT_EQ(adp_trn_begin(con_), 0);
    }
    // The row starts with number 0, and the number to read is passed separately. The slot check
    // below shows that the values come from the scripted answer: count turns from unset to 42.
    dbs_ty_lobj* o = make(kTicket, 0);
    ASSERT_EQ(adp_obj_get(con_, kTicket, 7, 1, o), 0);
    EXPECT_EQ(adp_script_sent(), std::vector<std::string>{columns + (in_transaction ? " from table_ticket HOLDLOCK"
                                                                                    : " from table_ticket ") +
                                                          "\n where objid = @V0"});
    EXPECT_EQ(o->slots[kCount].l, 42);
    EXPECT_EQ(o->flags & DBS_OBJ_PERM, DBS_OBJ_PERM);
    // The existence check runs inside the same transaction as the read, which is why it follows
    // the same HOLDLOCK rule. Its number stands in the text as a literal, where the read binds it.
    ds_script::reset();
    ds_script::push_result({{"objid"}, {{cell::l(7)}}});
    char found = 0;
    ASSERT_EQ(adp_obj_exist(con_, kTicket, 7, 1, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(adp_script_sent(), std::vector<std::string>{in_transaction
                                                              ? "select objid from table_ticket HOLDLOCK where objid = 7"
                                                              : "select objid from table_ticket where objid = 7"});
    if (in_transaction) {
      ASSERT_EQ(adp_trn_commit(con_), 0);
    }
  }
  dbs_main_set_super_flag(super);
}

TEST_F(AdpObjSql, SqlServerDeleteClearsReferencesWithChangeRows) {
  // Expected with DBS_HDR_ROAMER. In each reference step the change row is inserted before the
  // update, and that order matters: the insert finds its notes by the reference the update clears,
  // and reads dev before it is raised. A note with dev 4 is logged as ROW_VER 5 and PREV_ROW_VER
  // 4, then the update sets dev to 5.
  const std::vector<std::string> offline = {
      "DELETE FROM table_ticket WHERE objid = 7",
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1, dev, @V0, @V1\n from table_note where note2ticket = @V2; \n"
      "UPDATE table_note SET dev = dev + 1, note2ticket = NULL WHERE note2ticket = 7\n",
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1, dev, @V0, @V1\n from table_note where owner_id = @V2 and owner_type = 40; \n"
      "UPDATE table_note SET dev = dev + 1, owner_id = NULL, owner_type = NULL WHERE owner_id = 7 AND owner_type = "
      "40\n",
      "DELETE FROM mtm_ticket2_tag0 WHERE ticket2tag = 7"};
  // Expected without the flag: the same four steps in the same order, the ticket, the single
  // column, the pair and the link table, but no change rows and no dev. The pair is cleared by id
  // and type together, since owner_id = 7 alone could also mean row 7 of another type.
  const std::vector<std::string> online = {
      "DELETE FROM table_ticket WHERE objid = 7",
      "UPDATE table_note SET note2ticket = NULL WHERE note2ticket = 7",
      "update table_note set owner_id = NULL, owner_type = NULL where owner_id = @V0 and owner_type = @V1",
      "DELETE FROM mtm_ticket2_tag0 WHERE ticket2tag = 7"};
  for (long flags : {0L, DBS_HDR_ROAMER}) {
    open("oledb", flags);
    obj_id id{kTicket, 7, 0};
    // No answers are queued here; the scripted service lets a statement without one succeed.
    ASSERT_EQ(adp_obj_delete(con_, &id, 1), 0);
    EXPECT_EQ(adp_script_sent(), flags != 0 ? offline : online);
  }
}

TEST_F(AdpObjSql, SqlServerUpdatesWithChangeRows) {
  // The change row for the fields that get a new value. It takes the first version step, from dev
  // to dev + 1.
  const std::string plain_row =
      "INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev + 1, dev, @V0 , @V1 from table_ticket where objid = @V2\n if (@@error=0)\n";
  // The change row for the increment takes the second step, from dev+1 to dev+1+1. Its detail text
  // is a 1, the field, the length of the new value and the new value: a count of 42 raised by 2
  // gives '1 count 2 44'.
  const std::string step_row =
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1+1, dev+1, @V3, '1 count ' + convert(varchar, LEN(convert(varchar, count+2))) + ' ' + "
      "convert(varchar, count+2) \nFROM table_ticket WHERE objid = @V4 \n";
  // With change rows the two inserts travel as one text and the update follows as another. The
  // update adds 2 to dev because two change rows were written: from dev 4 they record 5 after 4
  // and 6 after 5, and the row ends at 6. Without the flag there is a single statement and dev is
  // left alone.
  const struct {
    long flags;
    std::vector<std::string> texts;
  } rows[] = {
      {kSearchFlag | DBS_HDR_ROAMER,
       {plain_row + step_row,
        "UPDATE table_ticket SET dev = dev + 2, title = @V0, S_title = @V1,notes = '',count = count+2\n"
        " where objid = @V2"}},
      {kSearchFlag,
       {"update table_ticket \n set title = @V0, S_title = @V1,notes = '',count = count+2\n where objid = @V2"}},
  };
  for (const auto& r : rows) {
    open("oledb", r.flags);
    dbs_ty_lobj* o = ticket(false);
    text(o, kTitle, "Hi");
    // The emptied notes are dirty and have to be written, as a literal '' in the text, while the
    // title goes in as a bound value.
    text(o, kNotes, "");
    step(o, kCount, 2, true);
    ASSERT_EQ(adp_obj_put(con_, o), 0);
    EXPECT_EQ(adp_script_sent(), r.texts);
  }
  // Nothing dirty: nothing sent.
  ds_script::reset();
  // ticket(false) has all its values set but no marks, so this also shows that the marks decide
  // what is written, not the values. The check looks at all recorded calls, not just at statement
  // texts.
  ASSERT_EQ(adp_obj_put(con_, ticket(false)), 0);
  EXPECT_EQ(ds_script::calls(), std::vector<std::string>{});
}

TEST_F(AdpObjSql, SqlServerStampCheckedUpdates) {
  // In the updates the stamp is written into the text as a literal, although the row's number
  // beside it is bound.
  const std::string stamp = "mod_stamp = '2021-03-04 10:20:30'";
  // With change rows the first text reads dev into @dev under the stamp condition, then logs
  // @dev+1 after @dev. The row for the increment and the update itself repeat the condition, so a
  // row whose stamp has moved on matches neither of them.
  const struct {
    long flags;
    std::vector<std::string> texts;
  } rows[] = {
      {DBS_HDR_ROAMER,
       {" DECLARE @dev INTEGER; BEGIN SELECT @dev =  dev FROM table_ticket WHERE objid = @V0 AND mod_stamp = @V1 "
        "INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) VALUES ( @V2, @dev+1, @dev, "
        "@V3, @V4 ); \n END;\n INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n "
        "SELECT objid, dev+1+1, dev+1, @V5, '1 count ' + convert(varchar, LEN(convert(varchar, count-3))) + ' ' + "
        "convert(varchar, count-3) \nFROM table_ticket WHERE objid = @V6 and " + stamp + " \n",
        "UPDATE table_ticket SET dev = dev + 2, title = @V0,count = count-3\n where objid = @V1\n and " + stamp + "\n"}},
      {kSearchFlag, {" update table_ticket\n set title = @V0,count = count-3\n where objid = @V1\n and " + stamp + "\n"}},
  };
  for (const auto& r : rows) {
    open("oledb", r.flags);
    // One pass for a row that still has the expected stamp and one for a row that does not. The
    // scripted number of changed rows is the only difference between them.
    for (long rows_changed : {1L, 0L}) {
      ds_script::reset();
      dbs_ty_lobj* o = ticket(false);
      text(o, kTitle, "Hi");
      step(o, kCount, 3, false);
      // Every queued answer carries the same row count, so it does not matter which statement of
      // the update is checked. At most two texts are sent, and what is left over is dropped by the
      // next reset.
      for (int i = 0; i < 3; ++i) ds_script::push_result({{}, {}, rows_changed});
      // A stale stamp changes no row: the object is reported missing.
      EXPECT_EQ(adp_obj_put_commit(con_, o, 32), rows_changed == 1 ? 0 : ADP_OBJ_NOT_FOUND);
      // The texts have to be equal in both passes: the verdict comes from the row count after
      // sending, not from a different statement.
      EXPECT_EQ(adp_script_sent(), r.texts);
      // Ends the pass without a commit, so that no transaction reaches the next one.
      adp_trn_rollback(con_);
    }
  }
}

TEST_F(AdpObjSql, SqlServerIncrements) {
  const std::string expr =
      "'1 count ' + convert(varchar, LEN(convert(varchar, count+1))) + ' '+ convert(varchar, count+1)";
  // An empty key selects the row by its number, 7; any other key selects it by the title column.
  // Number and column name are passed in both cases, and the one that is not needed leaves no
  // trace in the text. In the change-row cases the insert precedes the update, so its count+1 is
  // worked out from the old value.
  const struct {
    long flags;
    const char* key;
    std::vector<std::string> texts;
  } rows[] = {
      {0, "", {"UPDATE table_ticket SET count = count + 1 where objid = @V0", "select count from table_ticket where objid = 7\n"}},
      {0, "'T-1'", {"update table_ticket set count = count + 1 where title = @V0\n", "select count from table_ticket where title = @V0\n"}},
      {DBS_HDR_ROAMER, "",
       {" INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, "
        "@V0, " + expr + "FROM table_ticket WHERE objid = 7; \nUPDATE table_ticket SET dev = dev + 1, count = count + 1 "
        "WHERE objid = 7\n",
        "select count from table_ticket where objid = 7\n"}},
      {DBS_HDR_ROAMER, "'T-1'",
       {" INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, "
        "@V0, " + expr + " FROM table_ticket WHERE title = @V1; \nUPDATE table_ticket SET dev = dev + 1, count = "
        "count + 1 WHERE title = @V2",
        "select count from table_ticket where title = @V0\n"}},
  };
  for (const auto& r : rows) {
    open("oledb", r.flags);
    // Two answers, in the order they are used up: one changed row for the increment, then the new
    // value for the select that reads it back. With change rows the insert and the update share
    // one text and so one answer.
    ds_script::push_result({{}, {}, 1});
    ds_script::push_result({{"count"}, {{cell::l(43)}}});
    long out = 0;
    ASSERT_EQ(adp_obj_incr_field(con_, kTicket, r.key, "title", 7, "count", &out), 0) << r.key;
    // The result is what the select returned, not a sum made by the adapter, so out has to be the
    // scripted 43.
    EXPECT_EQ(out, 43);
    EXPECT_EQ(adp_script_sent(), r.texts);
  }
  // No row: 0x600004.
  ds_script::reset();
  // The answers a server without ticket 8 would give: no row changed, and no row to read back.
  ds_script::push_result({{}, {}, 0});
  ds_script::push_result({{"count"}, {}});
  long out = 0;
  EXPECT_EQ(adp_obj_incr_field(con_, kTicket, "", "", 8, "count", &out), ADP_SQL_NEXTROW_FAIL);
}

// The key column and the field of an increment are names of the type's
// schema; before, each text below went into the update as it stood.
TEST_F(AdpObjSql, IncrementNamesAreSchemaNames) {
  // The last row is a well-formed name that the ticket type does not have, so looking at the
  // characters alone would not be enough to pass this test. The second row has an empty key, which
  // leaves the field as the only thing to refuse.
  const struct {
    const char* key;
    const char* key_column;
    const char* field;
    const char* before;  // the update the server was sent
  } rows[] = {
      {"'T-1'", "title = title or 1", "count", "update table_ticket set count = count + 1 where title = title or 1 = @V0"},
      {"", "", "count = 0, title", "UPDATE table_ticket SET count = 0, title = count = 0, title + 1 where objid = @V0"},
      {"'T-1'", "title", "count; drop table table_ticket --",
       "update table_ticket set count; drop table table_ticket -- = count; drop ..."},
      {"'T-1'", "no_such", "count", "update table_ticket set count = count + 1 where no_such = @V0"},
  };
  for (const auto& r : rows) {
    // The text in before is never compared; it only shows up in the message when a row fails.
    SCOPED_TRACE(std::string(r.key_column) + " / " + r.field + " before: " + r.before);
    open("oledb", 0);
    cmn_alrt_clear(nullptr);
    // The -1 lets the check below tell an untouched result from one that was set to 0.
    long out = -1;
    EXPECT_NE(adp_obj_incr_field(con_, kTicket, r.key, r.key_column, 7, r.field, &out), 0);
    EXPECT_GT(core_num_alerts(), 0);
    // The refusal has to come before any statement is sent. An error after sending would return
    // the same kind of status, and only the empty list tells the two apart.
    EXPECT_TRUE(adp_script_sent().empty());
    EXPECT_EQ(out, -1);
  }
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpObjSql, SqlServerIdStatements) {
  open("oledb", 0);
  ASSERT_EQ(adp_obj_oid_init(con_, 40, 0), 0);
  ASSERT_EQ(adp_obj_set_number(con_, 40, 500), 0);
  // The dummy number sends nothing: the expected list below holds just one update for the two
  // adp_obj_set_number calls, the one for 500.
  ASSERT_EQ(adp_obj_set_number(con_, 40, adp_obj_dummy_objid()), 0);
  // This update names the old obj_num in its condition, so it changes the row only while that
  // value still stands. The queued count of 1 says that it did.
  ds_script::push_result({{}, {}, 1});
  ASSERT_EQ(adp_obj_set_negative_number(con_, 40, 500, 0, 0), 0);
  ds_script::push_result({{"obj_num"}, {{cell::l(12)}}});
  long current = 0;
  ASSERT_EQ(adp_obj_get_cur_obj_num(con_, "40", &current), 0);
  EXPECT_EQ(current, 12);
  // Initialising a type deletes its row before inserting the new one, so a repeated call does not
  // leave two. The update for 500 carries obj_num < 500 and can therefore only raise the number: a
  // row already at 600 stays as it is.
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{
                "DELETE FROM adp_tbl_oid WHERE type_id = 40",
                "INSERT INTO adp_tbl_oid (type_id, obj_num) values (40,0)",
                "UPDATE adp_tbl_oid with (ROWLOCK, UPDLOCK) SET obj_num = 500                 WHERE type_id = 40 AND "
                "obj_num < 500",
                "UPDATE adp_tbl_oid SET obj_num = @V0 WHERE type_id = @V1 AND obj_num = @V2",
                "select obj_num from adp_tbl_oid where type_id = @V0\n"}));
  ds_script::reset();
  utl_ty_col* ranges = nullptr;
  ASSERT_EQ(utl_col_make("test", 594, 4, 4, 0, 0, &ranges), 0);
  // Two ranges of ten numbers, starting at 4000 for type 40 and at 4100 for type 41. Each is given
  // back by an insert of its own, hence the two equal texts below.
  for (long t : {40L, 41L}) {
    adp_ty_oid_range r{t, 100 * t, 10};
    utl_col_push(ranges, &r, nullptr);
  }
  ASSERT_EQ(adp_obj_return_cache(con_, ranges), 0);
  const std::string give_back = "insert into adp_tbl_oid_unused (type_id, min_obj, num_obj) values (";
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{give_back + "@V0,@V1,@V2)", give_back + "@V0,@V1,@V2)"}));
  ds_script::reset();
  // The same two elements are used again, now with base and count at -1, as requests for a range
  // of each type.
  for (long i = 0; i < 2; ++i) {
    void* e = nullptr;
    utl_col_ith(ranges, i, &e);
    static_cast<adp_ty_oid_range*>(e)->base = -1;
    static_cast<adp_ty_oid_range*>(e)->count = -1;
  }
  // Only type 41 gets a range. Both types are asked for in a single select, but one delete
  // follows, for the row that was found. UPDLOCK matters between the two: it keeps another session
  // from taking the same range before the delete.
  ds_script::push_result({{"type_id", "min_obj", "num_obj"}, {{cell::l(41), cell::l(300), cell::l(5)}}});
  ds_script::push_result({{}, {}, 1});
  ASSERT_EQ(adp_obj_numbers_atou(con_, ranges), 0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{
                "select type_id, min_obj, num_obj from adp_tbl_oid_unused with (ROWLOCK, UPDLOCK) where \n"
                "type_id = @V0 and min_obj = (select min(b.min_obj) from adp_tbl_oid_unused b where type_id = @V1) or \n"
                "type_id = @V2 and min_obj = (select min(b.min_obj) from adp_tbl_oid_unused b where type_id = @V3)",
                "delete from adp_tbl_oid_unused where type_id = @V0 and min_obj = @V1"}));
  ds_script::reset();
  // An empty answer is a valid start: no type has unused ranges, and the call still returns 0.
  ds_script::push_result({{"type_id", "count"}, {}});
  utl_ty_col* counts = nullptr;
  ASSERT_EQ(utl_col_make("test", 594, 4, 4, 0, 0, &counts), 0);
  ASSERT_EQ(adp_obj_atou_init(con_, counts), 0);
  EXPECT_EQ(adp_script_sent(),
            std::vector<std::string>{"select type_id, count(*) from adp_tbl_oid_unused  (NOLOCK) group by type_id"});
  utl_col_free("test", counts);
  utl_col_free("test", ranges);
}

TEST_F(AdpObjSql, SqlServerForeignKeyProcedureText) {
  open("oledb", 0);
  const char* columns[] = {"note2ticket", "owner_id"};
  char out[512];
  // With a procedure name the text takes the row as the parameter @the_id, and the 9 passed here
  // appears nowhere in it.
  ASSERT_EQ(adp_obj_get_fk_cols_sql(con_, kNote, 9, 2, columns, "get_note_fk", 1, out, sizeof out), 0);
  EXPECT_STREQ(out, "create proc get_note_fk @the_id int as\nselect  note2ticket,owner_id\n from table_note HOLDLOCK\n"
                    " where objid=@the_id\n");
  // Without a name the result is a plain select with the 9 written in. The column count of 1 cuts
  // the list after note2ticket, though the array holds two names.
  ASSERT_EQ(adp_obj_get_fk_cols_sql(con_, kNote, 9, 1, columns, nullptr, 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "select  note2ticket\n from table_note \n where objid=9");
  // Too small a buffer is refused, not overrun.
  char small[16];
  EXPECT_EQ(adp_obj_get_fk_cols_sql(con_, kNote, 9, 1, columns, nullptr, 0, small, sizeof small), ADP_BAD_VALUE_TYPE);
  EXPECT_STREQ(small, "");
  // Oracle writes nothing.
  open("oracle", 0);
  // out still holds the select from before, so the empty string also shows that the call cleared
  // it.
  ASSERT_EQ(adp_obj_get_fk_cols_sql(con_, kNote, 9, 1, columns, "p", 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

// The id column of a pair is read only where its type column holds the
// wanted type: SQL Server's CASE form.
TEST_F(AdpObjSql, SqlServerForeignKeyPairRead) {
  open("oledb", 0);
  // The four arrays run in parallel, one entry per value wanted. A null type column marks a plain
  // column, for which the id column is null too and the wanted type plays no part. For a pair, the
  // name in columns is just the label of the result.
  const char* columns[] = {"note2ticket", "owner"};
  const char* type_columns[] = {nullptr, "owner_type"};
  const char* id_columns[] = {nullptr, "owner_id"};
  const long wanted[] = {0, kTicket};
  ds_script::push_result({{"note2ticket", "owner"}, {{ds_script::cell::l(3), ds_script::cell::l(5)}}});
  long values[2] = {-1, -1};
  ASSERT_EQ(adp_obj_get_fk_cols_ex(con_, kNote, 9, 2, columns, type_columns, id_columns, wanted, values), 0);
  EXPECT_EQ(values[0], 3);
  EXPECT_EQ(values[1], 5);
  const std::vector<std::string> sent = adp_script_sent();
  ASSERT_FALSE(sent.empty());
  // Searching backwards from position 0 can only match at the start, so this compares the
  // beginning of the text. How the number after objid = is written is left open.
  EXPECT_EQ(sent.back().rfind(" select note2ticket,owner = (CASE when owner_type = 40 then owner_id else NULL END)\n"
                              " from table_note\n where objid = ",
                              0),
            0u)
      << sent.back();
}

// The foreign-key read's names come from the relation's schema: each is
// written as the dialect writes a name ([x] on SQL Server, "x" on Oracle,
// where "#" is not plain), or refused before anything is sent.
TEST_F(AdpObjSql, ForeignKeyReadsWriteTheirColumnsAsNames) {
  // Each of the three names is tried in turn with characters that need quoting and with ones that
  // are refused. A refused name is refused on both dialects, even where the character would end
  // only one kind of quoting, such as ] on Oracle.
  const struct {
    const char* column;
    const char* type_column;  // null: a plain column
    const char* id_column;
    const char* mssql;  // the select list; null: refused
    const char* oracle;
  } rows[] = {
      {"note2ticket", nullptr, nullptr, "note2ticket", "note2ticket"},
      {"a) from table_ticket --", nullptr, nullptr, "[a) from table_ticket --]", "\"a) from table_ticket --\""},
      {"a#b", nullptr, nullptr, "a#b", "\"a#b\""},
      {"owner", "owner_type", "owner_id", "owner = (CASE when owner_type = 40 then owner_id else NULL END)",
       "DECODE(owner_type, 40, owner_id, NULL) AS owner"},
      {"owner", "t /* x", "owner_id", "owner = (CASE when [t /* x] = 40 then owner_id else NULL END)",
       "DECODE(\"t /* x\", 40, owner_id, NULL) AS owner"},
      {"owner", "owner_type", "i(d", "owner = (CASE when owner_type = 40 then [i(d] else NULL END)",
       "DECODE(owner_type, 40, \"i(d\", NULL) AS owner"},
      {"o x", "owner_type", "owner_id", "[o x] = (CASE when owner_type = 40 then owner_id else NULL END)",
       "DECODE(owner_type, 40, owner_id, NULL) AS \"o x\""},
      {"o'x", nullptr, nullptr, nullptr, nullptr},
      {"owner", "t;x", "owner_id", nullptr, nullptr},
      {"owner", "owner_type", "i\"d", nullptr, nullptr},
      {"o]x", "owner_type", "owner_id", nullptr, nullptr},
  };
  for (const char* driver : {"oledb", "oracle"}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(driver) + " " + r.column + "/" + (r.type_column ? r.type_column : "-") + "/" +
                   (r.id_column ? r.id_column : "-"));
      open(driver, 0);
      const char* expected = std::string(driver) == "oledb" ? r.mssql : r.oracle;
      const char* columns[] = {r.column};
      const char* type_columns[] = {r.type_column};
      const char* id_columns[] = {r.id_column};
      const long wanted[] = {kTicket};
      long value = -1;
      // A refused read gets no answer queued, as it must not reach the server.
      if (expected != nullptr) ds_script::push_result({{"v"}, {{ds_script::cell::l(5)}}});
      cmn_alrt_clear(nullptr);
      const long st = adp_obj_get_fk_cols_ex(con_, kNote, 9, 1, columns, type_columns, id_columns, wanted, &value);
      const std::vector<std::string> sent = adp_script_sent();
      if (expected == nullptr) {
        EXPECT_EQ(st, ADP_NO_SUCH_DB);
        // Exactly one alert is expected, which works only because the list was cleared just before
        // the call.
        EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_NO_SUCH_DB});
        EXPECT_TRUE(sent.empty());
        continue;
      }
      ASSERT_EQ(st, 0);
      EXPECT_EQ(value, 5);
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back().rfind(" select " + std::string(expected) + "\n from table_note\n where objid = ", 0), 0u)
          << sent.back();
      // Pairs end here, because the second read function takes column names only and has no place
      // for a type or an id column.
      if (r.type_column != nullptr) continue;
      // The plain list of the other read is the same.
      ds_script::reset();
      ds_script::push_result({{"v"}, {{ds_script::cell::l(5)}}});
      ASSERT_EQ(adp_obj_get_fk_cols(con_, kNote, 9, 1, columns, &value), 0);
      ASSERT_FALSE(adp_script_sent().empty());
      EXPECT_EQ(adp_script_sent().back().rfind(" select " + std::string(expected) + "\n from table_note", 0), 0u);
    }
  }
}

// The table an object is written to: its type's, or a table and / or a
// database of its own.
TEST_F(AdpObjSql, DestinationTableOfAnObject) {
  open("oracle", 0);
  dbs_ty_lobj* o = make(kTicket, 7);
  const char* table = nullptr;
  ASSERT_EQ(adp_sch_dest_tbl_find(o, &table), 0);
  EXPECT_STREQ(table, "table_ticket");
  // Null and the empty string both mean that the object has nothing of its own, and the type's
  // table is used. A database is joined to the table by two dots, leaving the part between them
  // empty: arch and own_tickets give arch..own_tickets.
  const struct {
    const char* db;
    const char* table;
    const char* out;
  } rows[] = {{nullptr, nullptr, "table_ticket"},
              {"", "", "table_ticket"},
              {"arch", nullptr, "arch..table_ticket"},
              {nullptr, "own_tickets", "own_tickets"},
              {"arch", "own_tickets", "arch..own_tickets"}};
  for (const auto& r : rows) {
    const char* out = nullptr;
    ASSERT_EQ(adp_sch_dest_tbl_compose(o, r.db, r.table, &out), 0) << r.out;
    EXPECT_STREQ(out, r.out);
  }
}

TEST_F(AdpObjSql, OracleBlocksWhole) {
  // Both flags are on for all blocks, so the plain update shows S_title and change rows at once.
  // The connection is opened once, and the rows made by one block stay alive until the end of the
  // test.
  open("oracle", kSearchFlag | DBS_HDR_ROAMER);
  const std::string insert = "INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n";
  const std::string reference_row = " " + insert + " SELECT objid, dev+1, dev, :B0, :B1\n from table_note where ";
  // The Oracle form of the increment's detail text. CONCAT is nested because each call joins two
  // strings. For "+2" and a count of 42 the pieces are '1 count ', the length 2, a blank and 44.
  auto step_of = [](const char* sign) {
    return std::string("CONCAT(CONCAT(CONCAT('1 count ', TO_CHAR(LENGTH(TO_CHAR(count") + sign +
           ")))), ' '), TO_CHAR(count" + sign + "))";
  };
  auto increment = [&](const char* key) {
    long out = 0;
    return adp_obj_incr_field(con_, kTicket, key, "title", 7, "count", &out);
  };
  struct block {
    const char* what;
    std::function<long()> run;
    std::vector<std::string> texts;
  };
  // On Oracle the change rows and the update travel in one BEGIN ... END text, where SQL Server
  // got two, so the :B numbers run on through the whole block. The stamp-checked block tests
  // SQL%ROWCOUNT right after its update and raises an error if no row was met, which also undoes
  // the change rows of that block.
  const block blocks[] = {
      {"update",
       [&] {
         dbs_ty_lobj* o = ticket(false);
         text(o, kTitle, "Hi");
         step(o, kCount, 2, true);
         return adp_obj_put(con_, o);
       },
       {"BEGIN \n" + insert + " SELECT objid, dev + 1, dev, :B0 , :B1 from table_ticket where objid = :B2 ;  " + insert +
        " SELECT objid, dev+1+1, dev+1, :B3, " + step_of("+2") + " \nFROM table_ticket WHERE objid = :B4 \n ; "
        "UPDATE table_ticket SET dev = dev + 2, title = :B5, S_title = :B6,count = count+2\n where objid = :B7; END;\n"}},
      {"stamp-checked update",
       [&] {
         dbs_ty_lobj* o = ticket(false);
         text(o, kTitle, "Hi");
         step(o, kCount, 3, false);
         return adp_obj_put_commit(con_, o, 32);
       },
       {"BEGIN\n DECLARE \n   dev INTEGER; \n BEGIN \n   SELECT dev INTO dev FROM table_ticket WHERE objid = :B0 AND "
        "mod_stamp =  TO_DATE( :B1, 'MM/DD/YYYY HH24:MI:SS')  ; \n  INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, "
        "PREV_ROW_VER, TABLE_NAME, TX_DETAIL) VALUES ( :B2, dev+1, dev, :B3, :B4 ); \n END;\n " + insert +
        " SELECT objid, dev+1+1, dev+1, :B5, " + step_of("-3") +
        " \nFROM table_ticket WHERE objid = :B6 and mod_stamp = TO_DATE('03/04/2021 10:20:30', 'MM/DD/YYYY "
        "HH24:MI:SS') \n ; UPDATE table_ticket SET dev = dev + 2, title = :B7,count = count-3\n where objid = :B8\n"
        " and mod_stamp =  TO_DATE( :B9, 'MM/DD/YYYY HH24:MI:SS') \n;\nif SQL%ROWCOUNT <=0 THEN \n"
        "raise_application_error(-20899,'The record may have been changed, please refresh and try again.');\n"
        "END IF ; END;"}},
      {"delete",
       [&] {
         obj_id id{kTicket, 7, 0};
         return adp_obj_delete(con_, &id, 1);
       },
       {"DELETE FROM table_ticket WHERE objid = 7",
        "BEGIN \n " + reference_row + "note2ticket = :B2; \n"
        "UPDATE table_note SET dev = dev + 1, note2ticket = NULL WHERE note2ticket = 7\n ; END ; ",
        " BEGIN \n " + reference_row + "owner_id = :B2 and owner_type = 40; \n"
        "UPDATE table_note SET dev = dev + 1, owner_id = NULL, owner_type = NULL WHERE owner_id = 7 AND owner_type = "
        "40\n ; END; ",
        "DELETE FROM mtm_ticket2_tag0 WHERE ticket2tag = 7"}},
      {"increment by number", [&] { return increment(""); },
       {"BEGIN  " + insert + " SELECT objid, dev+1, dev, :B0, " + step_of("+1") +
            "FROM table_ticket WHERE objid = 7; \nUPDATE table_ticket SET dev = dev + 1, count = count + 1 WHERE "
            "objid = 7\n; END;",
        "select count from table_ticket where objid = 7\n"}},
      {"increment by key", [&] { return increment("'T-1'"); },
       {"BEGIN  " + insert + " SELECT objid, dev+1, dev, :B0, " + step_of("+1") +
            " FROM table_ticket WHERE title = :B1; \nUPDATE table_ticket SET dev = dev + 1, count = count + 1 WHERE "
            "title = :B2 ; END;",
        "select count from table_ticket where title = :B0\n"}},
      {"locked read",
       [&] {
         // Clearing bit 8 is followed by setting it again after the last step. The steps are
         // chained through st and do not return early, so the bit is set even when one of them
         // fails.
         dbs_main_set_super_flag(dbs_main_get_super_flag() & ~8L);
         long st = adp_trn_begin(con_);
         if (st == 0) st = adp_obj_get(con_, kTicket, 7, 1, make(kTicket, 0));
         if (st == 0) st = adp_trn_commit(con_);
         dbs_main_set_super_flag(dbs_main_get_super_flag() | 8L);
         return st;
       },
       {"select  objid, dev, title, notes, TO_CHAR(opened, 'MM/DD/YYYY HH24:MI:SS'), amount, ratio, count, "
        "TO_CHAR(mod_stamp, 'MM/DD/YYYY HH24:MI:SS')\n from table_ticket \n where objid = :B0 for update"}},
  };
  for (const block& b : blocks) {
    ds_script::reset();
    // The same two answers serve all blocks but the last: one changed row, then the count that an
    // increment reads back. Blocks that send fewer statements leave an answer over, and the next
    // reset drops it.
    ds_script::push_result({{}, {}, 1});
    ds_script::push_result({{"count"}, {{cell::l(43)}}});
    // The locked read fetches a row with its first statement, so the row-count answer queued above
    // would be the wrong one for it and is replaced.
    if (std::string(b.what) == "locked read") {
      ds_script::reset();
      ds_script::push_result({{"objid"}, {{cell::l(7)}}});
    }
    ASSERT_EQ(b.run(), 0) << b.what;
    EXPECT_EQ(adp_script_sent(), b.texts) << b.what;
  }
}

// An update of a commit names its row in the check that it met one by a
// bound value, so that its text is the same for every row of the table (the
// data service prepares it once, not once per row).
TEST_F(AdpObjSql, OracleCommitUpdateTextIsTheSameForEveryRow) {
  open("oracle", 0);
  // Builds the update into a statement of its own without running it, and returns the text. The
  // text is taken over into a string before adp_sql_free, since the pointer from GetCurrentStmt
  // belongs to the batch.
  auto text_of = [&](long number) {
    void* stmt = nullptr;
    EXPECT_EQ(adp_sql_create(con_, &stmt), 0);
    auto* b = static_cast<KAdpSqlBatch*>(stmt);
    dbs_ty_lobj* o = make(kTicket, number);
    text(o, kTitle, "Hi");
    char wrote = 0, cond = 0;
    EXPECT_EQ(adp_obj_put_sql(con_, b, o, adp_obj_batch_cols{}, nullptr, &wrote, &cond), 0);
    EXPECT_EQ(wrote, 1);
    std::string text = b->GetCurrentStmt() != nullptr ? b->GetCurrentStmt() : "";
    EXPECT_EQ(adp_sql_free(con_, stmt), 0);
    return text;
  };
  const std::string seven = text_of(7), eight = text_of(8);
  // The raised error has a fixed number, and its message has to begin with a bound value: the text
  // goes on with :B and not with a quoted string. A number inside the message would make the text
  // differ from row to row.
  EXPECT_NE(seven.find("raise_application_error(" + std::to_string(ADP_GONE_ROW_ERROR) + ",:B"), std::string::npos)
      << seven;
  EXPECT_EQ(seven.find("/7"), std::string::npos) << seven;
  // The two tickets differ only in their number, so any place where 7 or 8 were written into the
  // text would show up here.
  EXPECT_EQ(seven, eight);
}

}  // namespace
