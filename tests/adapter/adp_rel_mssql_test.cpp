// Relation texts through the scripted service: every relate and unrelate
// form on SQL Server (offline feature off and on, one column and the pair
// of physical-name and focus columns, link rows), the four forms of the
// relate by id, a sub-batch of the write batch, and Oracle's block of the
// same sub-batch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_cfg.h"
#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_main.h"
#include "adapter/adp_qry_model.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_rel_texts.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_trn.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"
#include "store/dbs_fld.h"
#include "store/dbs_main.h"
#include "store/dbs_obj.h"

namespace {

using namespace adp_qry_model;

// Compares SQL text, character by character, with what the adapter builds or sends for relation
// and object changes. Two paths lead to a text: text() runs one builder on a batch and returns
// what was written, while the other tests run real calls against ds_script and read the statements
// back through sent(). Adapter flags, the script, the transaction level and the change queue
// outlive a single call, so the loops set flags or reset the script before each row. Scripted
// results and failures have to be in place before the call that consumes them. Several tests
// finish by checking that no transaction is left open.
class AdpRelTexts : public adp_rel_texts {};

// In the offline texts the INSERT into DE_UPDATES comes before the UPDATE because it reads dev
// from the row itself. With dev = 3 it records ROW_VER 4 and PREV_ROW_VER 3, and the update then
// raises dev to 4; in the opposite order it would record 5 and 4.
TEST_F(AdpRelTexts, EveryRelateAndUnrelateFormOnSqlServer) {
  // An id of zeros stands for a missing side. The unrelate builders then put just the side they
  // have in the WHERE clause: objid = 55 without a primary, case2site = 1234 without a foreign.
  obj_id none{};
  struct row {
    const char* what;
    long flags;
    // The call is deferred so that the loop can set the row's flags first; a text built while the
    // table is initialised would see the flags of whatever ran before.
    std::function<long(KAdpSqlBatch*)> call;
    const char* expected;
  };
  // The 9 in link is the link row's own objid. It shows up in the offline insert, which writes
  // objid and dev as well; the plain insert names just the two key columns and leaves it out.
  obj_id s = rel_site(1234), c = rel_case(55), k = rel_contact(7), n = rel_note(55), link{100000002, 9, 0};
  // A case as primary of note2case makes the pair form visible: its number goes to note_owner and
  // its type to owner_type, here 1234 and 10. The type is needed because a number alone does not
  // tell which table the owner is in.
  obj_id cs = rel_case(1234);
  // TX_DETAIL holds the number of columns, then each column name with the length of its value,
  // then the values run together. '2 note_owner 4 owner_type 2 123410' is two columns with values
  // of 4 and 2 characters, so 123410 splits into 1234 and 10. NULL is written as a word of length
  // 4, which gives NULLNULL for a cleared pair. A '|' in the expected text marks the end of a
  // statement in the batch; the relates by key and by pair come back without one.
  const std::vector<row> rows = {
      {"relate by key", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_relate_remote_id_sql(con_, b, record(kCase, "case2site"), &s, &c); },
       "update table_case set case2site = 1234 where objid = 55\n"},
      {"relate by key offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_relate_remote_id_sql(con_, b, record(kCase, "case2site"), &s, &c); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 1234'\n"
       " from table_case where objid = 55; \n"
       "UPDATE table_case SET dev = dev + 1, case2site = 1234 WHERE objid = 55"},
      {"relate by the pair", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_relate_remote_id_sql(con_, b, record(kNote, "note2case"), &cs, &n); },
       "update table_note set note_owner = 1234, owner_type = 10 where objid = 55; \n"},
      {"relate by the pair offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_relate_remote_id_sql(con_, b, record(kNote, "note2case"), &cs, &n); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_note', '2 note_owner 4 owner_type 2 123410'\n"
       " from table_note where objid = 55; \n"
       "update table_note set dev = dev + 1, note_owner = 1234, owner_type = 10 WHERE objid = 55;\n"},
      {"link row", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_relate_mtm_sql(con_, &s, record(kSite, "site2contact"), &k, &link, b); },
       "if not exists (select site2contact from mtm_site1_contact0 where site2contact = 1234 AND contact2site = 7)\n"
       "insert into mtm_site1_contact0 (site2contact, contact2site)\n"
       " values(1234,7)|"},
      {"link row offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_relate_mtm_sql(con_, &s, record(kSite, "site2contact"), &k, &link, b); },
       "if not exists (select site2contact from mtm_site1_contact0 where site2contact = 1234 AND contact2site = 7)\n"
       "insert into mtm_site1_contact0 (objid, dev, site2contact, contact2site) values (9, 1, 1234, 7)|"},
      {"unrelate by key", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &s, record(kCase, "case2site"), &c); },
       "update table_case set case2site = NULL where objid = 55\n"
       "|"},
      {"unrelate by key offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &s, record(kCase, "case2site"), &c); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 NULL'\n"
       " from table_case where objid = 55; \n"
       "UPDATE table_case SET dev = dev + 1, case2site = NULL WHERE objid = 55\n"
       "|"},
      {"unrelate by the pair", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &cs, record(kNote, "note2case"), &n); },
       "update table_note set note_owner = NULL , owner_type = NULL where objid = 55 and owner_type = 10|"},
      {"unrelate by the pair offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &cs, record(kNote, "note2case"), &n); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_note', '2 note_owner 4 owner_type 4 NULLNULL'\n"
       " from table_note where objid = 55 and owner_type = 10; \n"
       "UPDATE table_note SET dev = dev + 1, note_owner = NULL , owner_type = NULL WHERE objid = 55 and owner_type = 10|"},
      // The commit's unrelate: a key column cleared only while it names the
      // pair's primary; the offline feature's texts and link rows as above.
      {"the commit's unrelate by key", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_pair_sql(con_, b, &s, record(kCase, "case2site"), &c); },
       "update table_case set case2site = NULL where objid = 55 and case2site = 1234\n"
       "|"},
      {"the commit's unrelate by the pair", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_pair_sql(con_, b, &cs, record(kNote, "note2case"), &n); },
       "update table_note set note_owner = NULL , owner_type = NULL where objid = 55 and owner_type = 10 and "
       "note_owner = 1234|"},
      {"the commit's unrelate by key offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_pair_sql(con_, b, &s, record(kCase, "case2site"), &c); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 NULL'\n"
       " from table_case where objid = 55; \n"
       "UPDATE table_case SET dev = dev + 1, case2site = NULL WHERE objid = 55\n"
       "|"},
      {"the commit's unrelate of a link row", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_pair_sql(con_, b, &s, record(kSite, "site2contact"), &k); },
       "DELETE mtm_site1_contact0 WHERE site2contact = 1234 AND contact2site = 7 \n"
       "|"},
      {"the commit's unrelate without primary", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_pair_sql(con_, b, &none, record(kCase, "case2site"), &c); },
       "UPDATE table_case SET case2site = NULL WHERE objid = 55\n"
       "|"},
      {"unrelate a link row", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &s, record(kSite, "site2contact"), &k); },
       "DELETE mtm_site1_contact0 WHERE site2contact = 1234 AND contact2site = 7 \n"
       "|"},
      {"unrelate without primary", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &none, record(kCase, "case2site"), &c); },
       "UPDATE table_case SET case2site = NULL WHERE objid = 55\n"
       "|"},
      {"unrelate without foreign", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_remote_id_sql(con_, b, &s, record(kCase, "case2site"), &none); },
       "UPDATE table_case SET case2site = NULL WHERE case2site = 1234\n"
       "|"},
      {"unrelate all of a primary offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_from_id_sql(con_, b, 1, &s, record(kCase, "case2site")); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 NULL'\n"
       " from table_case where case2site = 1234; \n"
       "UPDATE table_case SET dev = dev + 1, case2site = NULL WHERE case2site = 1234\n"
       "|"},
      {"unrelate all of a pair's primary", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_from_id_sql(con_, b, 1, &cs, record(kNote, "note2case")); },
       "UPDATE table_note SET note_owner = NULL, owner_type = NULL WHERE note_owner = 1234 and owner_type = 10|"},
      {"unrelate all of a pair's primary offline", kRoamer,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_from_id_sql(con_, b, 1, &cs, record(kNote, "note2case")); },
       " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_note', '2 note_owner 4 owner_type 4 NULLNULL'\n"
       " from table_note where note_owner = 1234 and owner_type = 10; \n"
       "UPDATE table_note SET dev = dev + 1, note_owner = NULL, owner_type = NULL WHERE note_owner = 1234 and owner_type = 10|"},
      {"unrelate all links of a foreign", 0,
       [&](KAdpSqlBatch* b) { return adp_rel_unrelate_from_id_sql(con_, b, 0, &k, record(kSite, "site2contact")); },
       "DELETE  mtm_site1_contact0 WHERE contact2site = 7\n"
       "|"},
  };
  for (const row& r : rows) {
    // Set for the plain rows too, since a 0 has to clear the kRoamer left by the row before.
    adp_db_set_flags(r.flags);
    EXPECT_EQ(text(r.call), r.expected) << r.what;
  }
}

// These calls send their statement at once instead of writing into a batch. The relation is named
// from the primary's side, site2case, yet the column written is the foreign row's case2site, so
// the call has to go through the inverse relation. Spacing and letter case differ slightly from
// the batch builders' texts, and the comparison is exact, so the two sets of expected texts can't
// be shared.
TEST_F(AdpRelTexts, TheFourFormsOfTheRelateByIdOnSqlServer) {
  obj_id s = rel_site(1234), c = rel_case(55), cs = rel_case(1234), n = rel_note(55);
  const adp_rel_pair_row rows[] = {
      {"one column", 0, &s, kSite, "site2case", &c, {"update table_case set case2site = 1234 where objid = 55"}},
      {"two columns", 0, &cs, kCase, "case2note", &n, {"update table_note set note_owner = 1234 , owner_type = 10 where objid = 55;\n"}},
      {"one column offline", kRoamer, &s, kSite, "site2case", &c, {" INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 1234'\n"
       " from table_case where objid = 55; \n"
       "UPDATE table_case SET dev = dev + 1, case2site = 1234 where objid = 55"}},
      {"two columns offline", kRoamer, &cs, kCase, "case2note", &n, {" INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
       " SELECT objid, dev+1, dev, 'table_note', '2 note_owner 4 owner_type 2 123410'\n"
       " from table_note where objid = 55; \n"
       "UPDATE table_note SET dev = dev + 1, note_owner = 1234 , owner_type = 10 where objid = 55"}},
  };
  for (const auto& r : rows) {
    // Drops the statements of the row before, so that sent() returns those of this call alone.
    ds_script::reset();
    adp_db_set_flags(r.flags);
    EXPECT_EQ(adp_rel_new_relate_remote_id(con_, r.primary, "", rel(r.type, r.name), r.foreign), 0) << r.what;
    EXPECT_EQ(sent(), r.expected) << r.what;
    // Starts at -1 so that a call that leaves the variable untouched can't pass for level 0, which
    // means that no transaction is open.
    long level = -1;
    adp_trn_appl_level(&level);
    EXPECT_EQ(level, 0) << r.what;
  }
}

// The changes are queued as relate, link row, unrelate, but both expected results have the link
// row last: the run puts the key updates ahead of the link rows. A change to that order shows up
// here even if each single text stays the same.
TEST_F(AdpRelTexts, OneSubBatchOnSqlServerAndOraclesBlock) {
  // SQL Server: one statement per change; Oracle: the whole sub-batch in
  // one block.
  const std::vector<std::string> relate = {
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 1234'\n"
      " from table_case where objid = 55; \n"
      "UPDATE table_case SET dev = dev + 1, case2site = 1234 WHERE objid = 55",
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 NULL'\n"
      " from table_case where objid = 56; \n"
      "UPDATE table_case SET dev = dev + 1, case2site = NULL WHERE objid = 56\n",
      "if not exists (select site2contact from mtm_site1_contact0 where site2contact = 1234 AND contact2site = 7)\n"
      "insert into mtm_site1_contact0 (objid, dev, site2contact, contact2site) values (9, 1, 1234, 7)"};
  // Oracle has no "if not exists" statement, so the link row is guarded by a SELECT INTO. If the
  // row is there, nothing more happens; if not, NO_DATA_FOUND is raised and its handler does the
  // insert. That needs a DECLARE and a nested BEGIN/END of its own, inside the outer block that
  // holds all three changes.
  const std::vector<std::string> block = {
      "BEGIN\n\nBEGIN \n INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 1234'\n"
      " from table_case where objid = 55; \n"
      "UPDATE table_case SET dev = dev + 1, case2site = 1234 WHERE objid = 55 ; \nEND;\n"
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n"
      " SELECT objid, dev+1, dev, 'table_case', '1 case2site 4 NULL'\n"
      " from table_case where objid = 56; \n"
      "UPDATE table_case SET dev = dev + 1, case2site = NULL WHERE objid = 56\n;\n"
      "DECLARE exist_obj NUMBER;\nBEGIN\n"
      "select site2contact into exist_obj from mtm_site1_contact0 \n where site2contact = 1234 AND contact2site = 7;\n"
      "EXCEPTION\n WHEN NO_DATA_FOUND THEN\n"
      "insert into mtm_site1_contact0 (objid, dev, site2contact, contact2site) values (9, 1, 1234, 7);\nEND;END;"};
  obj_id none{};
  // The rows refer to the two vectors above instead of copying them, so these have to live as long
  // as the loop.
  const struct {
    const char* driver;
    const std::vector<std::string>& expected;
  } rows[] = {{"oledb", relate}, {"oracle", block}};
  for (const auto& r : rows) {
    KAdpConnId* con = connect(r.driver);
    literals(con);
    adp_db_set_head_read(1);
    adp_db_set_flags(kRoamer);
    // Well above the three changes queued below, so they all fall into one sub-batch and Oracle
    // sends a single block.
    adp_rel_set_max_per_batch(25);
    ds_script::reset();
    obj_id s = rel_site(1234), c = rel_case(55), c2 = rel_case(56), k = rel_contact(7), link{100000002, 9, 0};
    // The last argument picks the kind of change: 1 relates, 0 unrelates. The link id is passed
    // here as well, but a relation kept in a key column has no link row, so the 9 does not appear
    // in this change's text.
    ASSERT_EQ(adp_rel_add_to_batch(&c, &s, &link, rel(kCase, "case2site"), 1), 0);
    ASSERT_EQ(adp_rel_add_to_batch(&s, &k, &link, rel(kSite, "site2contact"), 1), 0);
    ASSERT_EQ(adp_rel_add_to_batch(&c2, &s, &none, rel(kCase, "case2site"), 0), 0);
    ASSERT_EQ(adp_rel_do_batch(con, 1, 0), 0) << r.driver;
    EXPECT_EQ(sent(), r.expected) << r.driver;
    long level = -1;
    adp_trn_appl_level(&level);
    EXPECT_EQ(level, 0) << r.driver;
  }
}

// The SQL log's lines of one batch run.
std::vector<std::string> logged(const std::function<void()>& run) {
  // mkstemp overwrites the six X's with the name it picks, so this must be a writable array and
  // not a pointer to a literal.
  char path[] = "/tmp/adp_rel_logXXXXXX";
  const int fd = mkstemp(path);
  // The log is given the path and not this descriptor, which would otherwise stay open.
  if (fd >= 0) close(fd);
  adp_sql_log_file(path);
  run();
  FILE* log = nullptr;
  // The stream is fetched before the reset, while the log still knows it, and closed after it,
  // when the log has let go of it. Closing also flushes buffered lines; without that, the read
  // below could miss the end of the log.
  adp_sql_get_log(&log);
  adp_sql_log_reset();
  if (log != nullptr) std::fclose(log);
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  std::remove(path);
  return out;
}

// Looks for a part of a line, so the expected text need not cover whatever else the log puts on
// that line.
bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Covers how queued changes are merged before anything is sent: two relates of one key become one,
// a relate joins the update of its own row, and an update with nothing to set still goes out. Each
// case must end in exactly one statement, and the log line shows which path was taken.
TEST_F(AdpRelTexts, SupersededChangesAbsorbedRelatesAndUpdatesWithoutChanges) {
  obj_id none{};
  obj_id c = rel_case(55), s1 = rel_site(1), s2 = rel_site(2);
  dbs_ty_lobj* object = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kCase, &object), 0);
  long number = 55;
  // Gives the object its objid, 55, and nothing else. The objid goes into the WHERE clause, so the
  // update has no column of its own to set: what follows "set" is either the folded case2site=1 or
  // the filler objid=objid.
  ASSERT_EQ(dbs_fld_set_local(object, TYP_GENERIC | 3, &number, 1), 0);
  struct {
    const char* what;
    std::function<void()> queue;
    std::vector<std::string> statements;
    const char* line;
  } rows[] = {
      {"the later relate of one key wins",
       [&] {
         adp_rel_add_to_batch(&c, &s1, &none, rel(kCase, "case2site"), 1);
         adp_rel_add_to_batch(&c, &s2, &none, rel(kCase, "case2site"), 1);
       },
       {"update table_case set case2site = 2 where objid = 55\n"},
       " NOT doing DUPL RELATE rel_id=0, pk=1, fk=55"},
      {"a relate goes into the row's own update",
       [&] {
         // The update meets its row.
         ds_script::result met;
         // The scripted row count is what the update gets back. It has to be 1, because an update
         // that counts 0 rows fails the run.
         met.count = 1;
         ds_script::push_result(met);
         adp_obj_add_to_batch(object, 0);
         adp_rel_add_to_batch(&c, &s1, &none, rel(kCase, "case2site"), 1);
       },
       {" update table_case\n set case2site=1\n where objid = 55"},
       "SINGLE SQL BATCH DONE"},
      {"an update without changes still meets its row",
       [&] {
         // The filler objid=objid changes no value but still yields a row count, which is how the
         // run learns whether row 55 exists.
         ds_script::result met;
         met.count = 1;
         ds_script::push_result(met);
         adp_obj_add_to_batch(object, 0);
       },
       {" update table_case\n set objid=objid\n where objid = 55"},
       "SINGLE SQL BATCH DONE"},
  };
  for (const auto& r : rows) {
    ds_script::reset();
    long status = -1;
    // Queueing and running both happen while the log is redirected, so the line is caught
    // whichever of the two steps writes it.
    const std::vector<std::string> lines = logged([&] {
      r.queue();
      status = adp_rel_do_batch(con_, 1, 0);
    });
    EXPECT_EQ(status, 0) << r.what;
    EXPECT_EQ(sent(), r.statements) << r.what;
    EXPECT_TRUE(has(lines, r.line)) << r.what;
    // The own transaction is always ended by a commit.
    EXPECT_EQ(ds_script::count("BeginTransaction"), 1) << r.what;
    EXPECT_EQ(ds_script::count("EndTransaction 1"), 1) << r.what;
    long level = -1;
    adp_trn_appl_level(&level);
    EXPECT_EQ(level, 0) << r.what;
  }
  // Freed after the loop because the last two rows share it. The third text has no case2site,
  // which shows that the relate folded in by the second row does not stay behind in the object.
  dbs_obj_free_local("test", object);
}

// An update whose row count is 0 fails the run, with a queued condition
// (and a relate folded into it) and without a change at all.
TEST_F(AdpRelTexts, AnUpdateCountingNoRowFailsOnSqlServer) {
  obj_id none{};
  obj_id c = rel_case(55), s1 = rel_site(1);
  dbs_ty_lobj* object = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kCase, &object), 0);
  long number = 55;
  ASSERT_EQ(dbs_fld_set_local(object, TYP_GENERIC | 3, &number, 1), 0);
  static const char* kTitle = "x";
  // The condition carries the address of the title pointer's text as a long, so the string and the
  // condition itself have to stay alive until the batch has run.
  adp_ty_qry_pcond cond{kCaseTitle, ADP_OPR_EQ, reinterpret_cast<long>(kTitle), 0};
  const std::string conditional = " update table_case\n set case2site=1\n where objid = 55 AND   (  title = 'x' ) ";
  const std::string unchanged = " update table_case\n set objid=objid\n where objid = 55";
  // Both kinds of update are tried with a count of 1 and of 0. The count alone decides the status:
  // 1 gives 0, and 0 gives 0x70002d.
  const struct {
    bool condition;
    long rows;
    long status;
  } rows[] = {{true, 1, 0}, {true, 0, 0x70002d}, {false, 1, 0}, {false, 0, 0x70002d}};
  for (const auto& r : rows) {
    ds_script::reset();
    ds_script::result counted;
    counted.count = r.rows;
    // Pushed after the reset, which would discard it, and before the run, whose single statement
    // takes it as its answer.
    ds_script::push_result(counted);
    if (r.condition) {
      // One entry of the column is three longs, with the object and its condition passed as
      // addresses.
      long entry[3] = {reinterpret_cast<long>(object), 1, reinterpret_cast<long>(&cond)};
      utl_ty_col* conds = nullptr;
      ASSERT_EQ(utl_col_make("test", 594, 1, 1, 0, 0, &conds), 0);
      ASSERT_EQ(utl_col_push(conds, entry, nullptr), 0);
      // The condition, the object and the relate are queued by three separate calls, yet the run
      // must join them into one update: sent() is compared with a list of exactly one text.
      ASSERT_EQ(adp_obj_cond_add_to_batch(conds), 0);
      // The column can go before the run; the queue no longer needs it once the call above has
      // returned. The object and the condition that its entry points to are still in use.
      utl_col_free("test", conds);
    }
    ASSERT_EQ(adp_obj_add_to_batch(object, 0), 0);
    // Without a condition there is no relate either, so those rows send the update that sets
    // objid=objid.
    if (r.condition) {
      ASSERT_EQ(adp_rel_add_to_batch(&c, &s1, &none, rel(kCase, "case2site"), 1), 0);
    }
    EXPECT_EQ(adp_rel_do_batch(con_, 1, 0), r.status) << r.condition << r.rows;
    EXPECT_EQ(sent(), std::vector<std::string>{r.condition ? conditional : unchanged}) << r.condition << r.rows;
    // "EndTransaction 0" is the rollback: one when the run fails, none when it succeeds.
    EXPECT_EQ(ds_script::count("EndTransaction 0"), r.status != 0 ? 1 : 0) << r.condition << r.rows;
    // The queue must be empty after a failed run too, or the next run would send the same changes
    // again.
    EXPECT_EQ(adp_rel_queue(), nullptr);
  }
  dbs_obj_free_local("test", object);
}

// The row counts sit at the edges of the list size. On Oracle 100 ids fit in one list and 101 need
// two, so the limit is exactly 100. On SQL Server 255 ids need two lists. With no ids, an IN list
// would be empty and invalid SQL, so the text uses WHERE 1=2, which returns no rows.
TEST_F(AdpRelTexts, PrimaryIdsOfForeignRowsInInListsOfTheDialectsSize) {
  const struct {
    const char* driver;
    long n;
    const char* head;
    long lists;
  } rows[] = {
      {"oracle", 0, "SELECT case2site FROM table_case WHERE 1=2", 0},
      {"oracle", 101, "SELECT DISTINCT case2site FROM table_case WHERE objid IN (1, 2, 3", 2},
      {"oracle", 100, "SELECT DISTINCT case2site FROM table_case WHERE objid IN (1, 2, 3", 1},
      {"oledb", 255, "SELECT DISTINCT case2site FROM table_case WHERE objid IN (1, 2, 3", 2},
  };
  for (const auto& r : rows) {
    KAdpConnId* con = connect(r.driver);
    ds_script::reset();
    utl_ty_col* ids = nullptr;
    utl_ty_col* out = nullptr;
    ASSERT_EQ(utl_col_make("test", 594, 8, 8, 0, 0, &ids), 0);
    ASSERT_EQ(utl_col_make("test", 594, 8, 8, 0, 0, &out), 0);
    // The ids run from 1 to n, so the start of the text is the same for each filled list and the
    // last id is n itself.
    for (long i = 1; i <= r.n; ++i) {
      obj_id id = rel_case(i);
      utl_col_push(ids, &id, nullptr);
    }
    if (r.n == 0) {
      // An empty list names no type: the relation is found through a
      // number list of the foreign type.
      ASSERT_EQ(adp_rel_pk_oid_col(con, ids, record(kCase, "case2site"), out, 0), 0);
    } else {
      ASSERT_EQ(adp_rel_get_pk_oid_col(con, ids, rel(kCase, "case2site"), out, 0), 0) << r.n;
    }
    const std::vector<std::string> texts = sent();
    ASSERT_EQ(texts.size(), 1u) << r.n;
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(texts[0].rfind(r.head, 0), 0u) << texts[0];
    long ors = 0;
    // Counts the joints between lists: k lists have k - 1 of them, so 101 ids on Oracle give one
    // joint and two lists.
    for (size_t at = texts[0].find(") OR objid IN ("); at != std::string::npos; at = texts[0].find(") OR objid IN (", at + 1))
      ++ors;
    EXPECT_EQ(ors, r.lists > 0 ? r.lists - 1 : 0) << r.driver << " " << r.n;
    if (r.n > 0) {
      // The last id must close the last list, as in "101) ", which shows that the remainder after
      // the full lists was not dropped.
      EXPECT_NE(texts[0].find(std::to_string(r.n) + ") "), std::string::npos) << texts[0];
    }
    utl_col_free("test", ids);
    utl_col_free("test", out);
  }
}

// Outside a transaction the read is repeated after a deadlock, up to 21 runs in all: 3 deadlocks
// end in success on run 4, while 21 use up every run and the call fails. Inside a transaction
// there is one run, because SQL Server rolls back the whole transaction of a deadlock victim, and
// repeating the read alone would not bring back the work done before it.
TEST_F(AdpRelTexts, ThePrimaryObjectReadRetriesDeadlocksOutsideATransaction) {
  constexpr long kDeadlock = 0x8B0014E;
  dbs_ty_lobj* object = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kCase, &object), 0);
  long number = 55;
  ASSERT_EQ(dbs_fld_set_local(object, TYP_GENERIC | 3, &number, 1), 0);
  const struct {
    long deadlocks;
    bool in_transaction;
    long runs;
    bool ok;
  } rows[] = {{3, false, 4, true}, {21, false, 21, false}, {1, true, 1, false}};
  for (const auto& r : rows) {
    ds_script::reset();
    // Makes fetches 1 to deadlocks fail one by one; the next fetch, if the call gets that far,
    // succeeds.
    for (long i = 1; i <= r.deadlocks; ++i) ds_script::fail({"FetchNextSet", i, kDeadlock, "deadlock victim", "1205"});
    if (r.in_transaction) {
      ASSERT_EQ(adp_trn_begin(con_), 0);
    }
    utl_ty_col* objs = nullptr;
    ASSERT_EQ(utl_col_make("test", 517, 4, 4, 0, 0, &objs), 0);
    const long st = adp_rel_get_pk_obj(con_, object, rel(kCase, "case2site"), 0, objs);
    EXPECT_EQ(st == 0, r.ok) << r.deadlocks;
    // Each run fetches once, so the number of fetches is the number of runs.
    EXPECT_EQ(ds_script::count("FetchNextSet"), r.runs) << r.deadlocks;
    const std::vector<std::string> texts = sent();
    ASSERT_FALSE(texts.empty());
    // Every run sends its statement again, so the last one is checked. The key is looked up in a
    // subselect, which reads the primary object in a single statement.
    EXPECT_EQ(texts.back(), "select  objid, name\n from table_site \n where objid = (select case2site from table_case "
                            "where objid = 55 )");
    dbs_obj_free_local_col(nullptr, objs);
    long level = 0;
    // The transaction opened for the last row may still be open after the failed read. It is
    // rolled back if so, so that it can't leak into what runs next.
    adp_trn_appl_level(&level);
    if (level > 0) adp_trn_rollback(con_);
  }
  dbs_obj_free_local("test", object);
}

// The lock clause needs both an open transaction and row locks switched on; if either is missing,
// the plain select is sent. Such a lock lasts until the transaction ends, so outside one it would
// protect nothing after the read. The dialects place it differently: HOLDLOCK follows the table
// name on SQL Server, "for update" ends the statement on Oracle.
TEST_F(AdpRelTexts, LockedReadsOnlyInsideATransaction) {
  constexpr long kNoRowLocks = 8;
  obj_id s = rel_site(1234), c = rel_case(55);
  // The super flag is shared by the whole process, so its value is kept here and put back at the
  // end.
  const long super = dbs_main_get_super_flag();
  const struct {
    const char* driver;
    bool in_transaction;
    bool row_locks;
    const char* text;
  } rows[] = {
      {"oledb", false, true, "select case2site from table_case where objid = 55"},
      {"oledb", true, false, "select case2site from table_case where objid = 55"},
      {"oledb", true, true, "select case2site from table_case HOLDLOCK where objid = 55"},
      {"oracle", true, true, "select case2site from table_case where objid = 55 for update "},
  };
  for (const auto& r : rows) {
    KAdpConnId* con = connect(r.driver);
    literals(con);
    // Switches the one bit and leaves the others as they were: with super = 1 the flag becomes 9
    // without row locks and 1 with them.
    dbs_main_set_super_flag(r.row_locks ? super & ~kNoRowLocks : super | kNoRowLocks);
    ds_script::reset();
    // The script answers with 1234, the number of the site asked about, so the call must report
    // the two as related.
    ds_script::push_result({{"case2site"}, {{ds_script::cell::l(1234)}}});
    if (r.in_transaction) {
      ASSERT_EQ(adp_trn_begin(con), 0);
    }
    char related = 0;
    ASSERT_EQ(adp_rel_related_remote_id(con, &s, rel(kSite, "site2case"), &c, 1, &related), 0) << r.text;
    EXPECT_EQ(related, 1) << r.text;
    EXPECT_EQ(sent(), std::vector<std::string>{r.text});
    // Ends the transaction before the next row opens its own, as that row relies on starting
    // outside one.
    if (r.in_transaction) adp_trn_rollback(con);
  }
  dbs_main_set_super_flag(super);
}

// The delete removes the site's own row first and then deals with what pointed to it: case2site in
// its cases, its link rows, and parent in other sites. With option 1 both key columns keep their
// values, but the link rows are still deleted.
TEST_F(AdpRelTexts, BatchTextsOfObjectRows) {
  obj_id s = rel_site(1);
  dbs_ty_lobj* a_case = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, kCase, &a_case), 0);
  long number = 55;
  ASSERT_EQ(dbs_fld_set_local(a_case, TYP_GENERIC | 3, &number, 1), 0);
  const char* title = "T";
  ASSERT_EQ(dbs_fld_set_by_name(a_case, "title", &title), 0);
  // Columns and values are matched by position: case2site takes 1234 from the first id, and
  // case_kind takes the first extra value. An extra value of -1 is written as NULL.
  adp_obj_batch_cols folded;
  folded.id_cols = {"case2site"};
  folded.ids = {rel_site(1234)};
  folded.extra_cols = {"case_kind"};
  folded.extra_values = {-1};
  std::vector<dbs_ty_lobj*> long_texts;
  const struct {
    const char* what;
    std::function<long(KAdpSqlBatch*)> call;
    const char* expected;
  } rows[] = {
      // The folded key and an extra column in the insert.
      {"create", [&](KAdpSqlBatch* b) { return adp_obj_create_sql(con_, b, a_case, folded, &long_texts); },
       " insert into table_case (objid,title,status,amount,opened,flags,case2site,case_kind)\n"
       " values(55,'T','',0.0,'1753-01-01 00:00:00',0, 1234,  NULL )\n|"},
      // A site's delete clears the cases' key and deletes its link rows.
      {"delete", [&](KAdpSqlBatch* b) { return adp_obj_delete_sql(con_, b, &s, 1, 0); }, "DELETE FROM table_site WHERE objid = 1|UPDATE table_case SET case2site = NULL WHERE case2site = 1|"
       "DELETE FROM mtm_site1_contact0 WHERE site2contact = 1|UPDATE table_site SET parent = NULL WHERE parent = 1|"},
      // Option 1 leaves the references of relations not marked as the
      // user's.
      {"delete, references left", [&](KAdpSqlBatch* b) { return adp_obj_delete_sql(con_, b, &s, 1, 1); }, "DELETE FROM table_site WHERE objid = 1|DELETE FROM mtm_site1_contact0 WHERE site2contact = 1|"},
  };
  for (const auto& r : rows) EXPECT_EQ(text(r.call), r.expected) << r.what;
  // The create must add nothing to this list for a case whose values all appear in the insert text
  // itself.
  EXPECT_TRUE(long_texts.empty());
  dbs_obj_free_local("test", a_case);
}

}  // namespace
