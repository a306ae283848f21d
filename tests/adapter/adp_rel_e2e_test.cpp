// Whole saves end to end: the store queues creates, updates, deletes,
// relates and unrelates and runs them with dbs_rel_do_batch on the run's
// MariaDB server (Oracle dialect); the rows, link rows and foreign keys are
// checked by SQL on a second connection after each step, and the objects
// are found again through the store's relation reads and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "adapter/adp_msg.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_rel.h"
#include "adapter/adp_rel_e2e.h"
#include "adapter/adp_rel_int.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_trn.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"
#include "store/dbs_db.h"
#include "store/dbs_fld.h"
#include "store/dbs_main.h"
#include "store/dbs_qry.h"
#include "store/dbs_rel.h"

namespace {

constexpr long kCreatedFlag = 2;
constexpr long kIds = 594;
constexpr long kPointers = 517;

// Adds two views of the relations: related() asks the store, links() reads the link table by SQL.
// A test that compares both notices when a write and a read are wrong in the same way.
class AdpRelE2e : public adp_rel_e2e {
 protected:
  // The numbers of the ids the store reads by a relation of the id.
  std::vector<long> related(obj_id id, const char* name) {
    utl_ty_col* ids = nullptr;
    // The collection holds the ids themselves, not pointers to them, which is why an element is
    // cast straight to obj_id below.
    EXPECT_EQ(utl_col_make("test", kIds, 8, 8, 0, 0, &ids), 0);
    EXPECT_EQ(dbs_rel_get_oid_from_oid(cid_, &id, rel(id.type, name), 0, ids), 0) << name << alerts();
    std::vector<long> out;
    long n = 0;
    utl_col_num(ids, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      utl_col_ith(ids, i, &e);
      out.push_back(static_cast<obj_id*>(e)->num);
    }
    utl_col_free("test", ids);
    // The order in which the store returns ids is not tested, so both sides of a comparison are in
    // ascending order.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string links() {
    std::string out;
    // The rows come in topic order. Person 5 linked to topics 8 and 9 gives "5-8 5-9 ", and the
    // expected text has to join its pairs in that same order.
    for (const auto& r : db_.query("select person2topic, topic2person from mtm_person1_topic0 order by topic2person"))
      out += r[0] + "-" + r[1] + " ";
    return out;
  }
  static std::string pair(const obj_id& p, const obj_id& t) {
    // The trailing blank matches the one links() puts after each row, so pairs can simply be
    // joined.
    return std::to_string(p.num) + "-" + std::to_string(t.num) + " ";
  }
  long level() {
    long l = 0;
    adp_trn_appl_level(&l);
    return l;
  }
};

// One story in four saves and a delete, each building on the rows of the one before. The order of
// the steps therefore matters: the firm removed at the end is the one made at the start.
TEST_F(AdpRelE2e, TheMainRoadOfSavesReadsAndDeletes) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id f{}, p{}, t1{}, t2{};
  dbs_ty_lobj* firm = fresh(kFirm, "name", "Acme", &f);
  dbs_ty_lobj* person = fresh(kPerson, "name", "Pat", &p);
  dbs_ty_lobj* red = fresh(kTopic, "label", "red", &t1);
  dbs_ty_lobj* blue = fresh(kTopic, "label", "blue", &t2);
  // The second argument is 1 for a new object and 0 for one whose row exists.
  for (dbs_ty_lobj* o : {firm, person, red, blue}) ASSERT_EQ(dbs_obj_add_to_batch(o, 1), 0);
  queue(p, "person2firm", f, 1);
  queue(p, "person2topic", t1, 1);
  // This link is queued from the topic's side and the one above from the person's. Both must end
  // up with the person in person2topic, which the check of links() shows.
  queue(t2, "topic2person", p, 1);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(level(), 0);
  // The key went into the person's insert: no separate update.
  EXPECT_EQ(cell("name", "table_person", p.num), "Pat");
  EXPECT_EQ(cell("person2firm", "table_person", p.num), std::to_string(f.num));
  EXPECT_EQ(cell("name", "table_firm", f.num), "Acme");
  EXPECT_EQ(links(), pair(p, t1) + pair(p, t2));
  // Had the relate run by itself, the log would hold an update of table_person after the insert.
  EXPECT_EQ(count_lines("update table_person"), 0);

  // Found again: ids by both relations from both sides, the relatedness
  // tests, the related objects and the store's relation queries.
  EXPECT_EQ(related(p, "person2topic"), (std::vector<long>{t1.num, t2.num}));
  EXPECT_EQ(related(t1, "topic2person"), (std::vector<long>{p.num}));
  EXPECT_EQ(related(p, "person2firm"), (std::vector<long>{f.num}));
  EXPECT_EQ(related(f, "firm2person"), (std::vector<long>{p.num}));
  char yes = 0;
  // The two relatedness tests take different roads: the first compares a key in the person's row,
  // the second looks for a link row, asked from the topic's side.
  EXPECT_EQ(dbs_rel_related_remote_id_to_id(cid_, &p, rel(kPerson, "person2firm"), &f, 0, &yes), 0);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(dbs_rel_related_remote_id_to_id(cid_, &t2, rel(kTopic, "topic2person"), &p, 0, &yes), 0);
  EXPECT_EQ(yes, 1);
  dbs_ty_lobj* stored_firm = stored(&f);
  ASSERT_NE(stored_firm, nullptr);
  utl_ty_col* objs = nullptr;
  char got = 0;
  ASSERT_EQ(dbs_rel_get_remote(cid_, stored_firm, rel(kFirm, "firm2person"), 0, &objs, &got), 0) << alerts();
  long n = 0;
  utl_col_num(objs, &n);
  EXPECT_EQ(n, 1);
  // Frees the objects read together with their collection; they are not in objects_, so the
  // fixture would not free them.
  dbs_obj_free_local_col(nullptr, objs);
  // No conditions are given, so the relation to the firm alone decides which persons are counted.
  adp_ty_qry persons{kPerson, 0, nullptr, 0};
  long count = 0;
  EXPECT_EQ(dbs_qry_relation_num(cid_, &f, rel(kFirm, "firm2person"), &persons, &count), 0) << alerts();
  EXPECT_EQ(count, 1);

  // Update with a relate folded into the row's update.
  dbs_ty_lobj* pat = stored(&p);
  ASSERT_NE(pat, nullptr);
  const char* renamed = "Pat B";
  ASSERT_EQ(dbs_fld_set_by_name(pat, "name", &renamed), 0);
  obj_id f2{};
  dbs_ty_lobj* other = fresh(kFirm, "name", "Bolt", &f2);
  ASSERT_EQ(dbs_obj_add_to_batch(pat, 0), 0);
  ASSERT_EQ(dbs_obj_add_to_batch(other, 1), 0);
  // The firm related to is itself created in this batch, and the key replaces the one to the first
  // firm.
  queue(p, "person2firm", f2, 1);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(cell("name || '/' || person2firm", "table_person", p.num), "Pat B/" + std::to_string(f2.num));

  // Unrelates: the link row and the key; the change date of the person.
  ASSERT_TRUE(db_.run("update table_person set upd_date = null;"));
  // The link is taken away from the person's side, the key from the firm's. The date was set to
  // null just before, so any value found afterwards was written by this save.
  queue(p, "person2topic", t1, 0);
  queue(f2, "firm2person", p, 0);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(links(), pair(p, t2));
  EXPECT_EQ(cell("person2firm", "table_person", p.num), "-");
  EXPECT_NE(cell("upd_date", "table_person", p.num), "-");

  // Deletes clear the references to the deleted rows.
  queue(p, "person2firm", f, 1);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(cell("person2firm", "table_person", p.num), std::to_string(f.num));
  // Both deletes run in one batch. The firm leaves a key behind and the topic a link row: the key
  // must become null while the person stays, and the link row must go.
  ASSERT_EQ(dbs_obj_delete_in_batch(stored_firm, 0), 0);
  dbs_ty_lobj* stored_tag = stored(&t2);
  ASSERT_NE(stored_tag, nullptr);
  ASSERT_EQ(dbs_obj_delete_in_batch(stored_tag, 0), 0);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  // An empty text means that the row is gone; the "-" on the next check means that the person is
  // there with a null key.
  EXPECT_EQ(cell("name", "table_firm", f.num), "");
  EXPECT_EQ(cell("person2firm", "table_person", p.num), "-");
  EXPECT_EQ(links(), "");
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(dbs_db_logout(cid_), 0);
  // The session has ended, so the fixture must not use it for a rollback.
  cid_ = nullptr;
}

// The objects linked to one object, read through the link table from
// either side of the relation, sorted by the text field given.
TEST_F(AdpRelE2e, LinkedObjectsAreReadFromEitherSide) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id p{}, q{}, t1{}, t2{};
  dbs_ty_lobj* pat = fresh(kPerson, "name", "Pat", &p);
  dbs_ty_lobj* quinn = fresh(kPerson, "name", "Quinn", &q);
  dbs_ty_lobj* red = fresh(kTopic, "label", "red", &t1);
  dbs_ty_lobj* blue = fresh(kTopic, "label", "blue", &t2);
  // All four objects and three links go in one save. Pat has both topics and Quinn has blue alone,
  // so each of the four reads below has a different answer.
  for (dbs_ty_lobj* o : {pat, quinn, red, blue}) ASSERT_EQ(dbs_obj_add_to_batch(o, 1), 0);
  queue(p, "person2topic", t1, 1);
  queue(p, "person2topic", t2, 1);
  queue(q, "person2topic", t2, 1);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  auto linked = [&](obj_id* from, long from_type, long to_type, const char* relation, const char* field) {
    typ_sch_srec* schema = nullptr;
    typ_sch_srec* other = nullptr;
    EXPECT_EQ(adp_sch_shandle_find(from_type, &schema), 0);
    EXPECT_EQ(adp_sch_shandle_find(to_type, &other), 0);
    const long r = rel(from_type, relation);
    // The call is told which end of the relation it starts from. The side is read from the schema
    // entry and not assumed from the type.
    const char primary = schema->rels[r].side == 'p' ? 1 : 0;
    utl_ty_col* objs = nullptr;
    EXPECT_EQ(utl_col_make("test", 517, 4, 4, 0, 0, &objs), 0);
    // The starting object is read back from the database, so the result does not rest on the local
    // copy that was saved.
    EXPECT_EQ(adp_rel_get_obj_mtm(cid_, stored(from), schema, other, r, 0, primary, objs), 0) << alerts();
    std::vector<std::string> texts;
    long n = 0;
    utl_col_num(objs, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      EXPECT_EQ(utl_col_ith(objs, i, &e), 0);
      long v = 0, type = 0;
      EXPECT_EQ(dbs_fld_get_by_name(*static_cast<dbs_ty_lobj**>(e), field, &v, &type), 0);
      // The value of a text field comes back as a long holding the address of the text. It is
      // copied into a string here, before the objects are freed below.
      texts.push_back(reinterpret_cast<const char*>(v));
    }
    dbs_obj_free_local_col(nullptr, objs);
    // Sorted here by text, so "blue" comes before "red" although red was linked first.
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  EXPECT_EQ(linked(&p, kPerson, kTopic, "person2topic", "label"), (std::vector<std::string>{"blue", "red"}));
  EXPECT_EQ(linked(&q, kPerson, kTopic, "person2topic", "label"), (std::vector<std::string>{"blue"}));
  EXPECT_EQ(linked(&t2, kTopic, kPerson, "topic2person", "name"), (std::vector<std::string>{"Pat", "Quinn"}));
  EXPECT_EQ(linked(&t1, kTopic, kPerson, "topic2person", "name"), (std::vector<std::string>{"Pat"}));
}

TEST_F(AdpRelE2e, EmptyQueuesWriteNothingAndLeaveTheLevel) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  // The transaction is opened by the test, at level 1. An empty save must neither commit nor roll
  // back what its caller began, so the level has to be 1 afterwards.
  ASSERT_EQ(adp_trn_begin(cid_), 0);
  // Counted after the begin, so that anything logged by the begin itself is not taken for a line
  // of the save.
  const long before = log_lines().size();
  EXPECT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0);
  EXPECT_EQ(level(), 1);
  EXPECT_EQ(static_cast<long>(log_lines().size()), before);
  EXPECT_EQ(adp_trn_commit(cid_), 0);
}

TEST_F(AdpRelE2e, SixtyStatementsRunInThreeSubBatchesOfOneTransaction) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  // Set-up has fixed a value, and the configuration is read only when none is remembered. Without
  // this line the "0" set next would go unnoticed.
  adp_rel_max_per_batch_forget();
  ASSERT_EQ(osl_sys_set_config_string("MAX_PER_BATCH", "0", 0), 0);
  for (int i = 0; i < 60; ++i) {
    obj_id id{};
    ASSERT_EQ(dbs_obj_add_to_batch(fresh(kPerson, "name", ("p" + std::to_string(i)).c_str(), &id), 1), 0);
  }
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(value("select count(*) from table_person"), "60");
  // A configured 0 gives 25. Sixty inserts then split into 25, 25 and 10, which makes the three
  // starts and three ends checked below.
  EXPECT_EQ(count_lines("MAX SQL STATEMENTS PER BATCH: 25"), 1);
  EXPECT_EQ(count_lines("STARTING SINGLE SQL BATCH"), 3);
  EXPECT_EQ(count_lines("SINGLE SQL BATCH DONE"), 3);
  // The value is read once per process.
  ASSERT_EQ(osl_sys_set_config_string("MAX_PER_BATCH", "-4", 0), 0);
  obj_id id{};
  // One more save with the new setting in place: no second line about the maximum may appear, and
  // the value must still be 25.
  ASSERT_EQ(dbs_obj_add_to_batch(fresh(kPerson, "name", "last", &id), 1), 0);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(count_lines("MAX SQL STATEMENTS PER BATCH"), 1);
  EXPECT_EQ(adp_rel_max_per_batch_value(), 25);
  // The setting belongs to the process, so it is emptied for the tests that follow.
  osl_sys_set_config_string("MAX_PER_BATCH", "", 0);
}

TEST_F(AdpRelE2e, AFailingLastSubBatchLeavesNothingOfTheSave) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  // Fifty persons fill the first two sub-batches of 25 exactly, which pushes the two topics into
  // the third.
  for (int i = 0; i < 50; ++i) {
    obj_id id{};
    ASSERT_EQ(dbs_obj_add_to_batch(fresh(kPerson, "name", ("p" + std::to_string(i)).c_str(), &id), 1), 0);
  }
  // Two topics of one label: the unique index refuses the second, in the
  // third sub-batch.
  obj_id a{}, b{};
  ASSERT_EQ(dbs_obj_add_to_batch(fresh(kTopic, "label", "same", &a), 1), 0);
  ASSERT_EQ(dbs_obj_add_to_batch(fresh(kTopic, "label", "same", &b), 1), 0);
  EXPECT_NE(dbs_rel_do_batch(cid_, 1, 0), 0);
  dbs_trn_rollback(cid_);
  // Two sub-batches had finished when the third failed. The empty tables below therefore show that
  // they had not been committed on their own.
  EXPECT_EQ(count_lines("SINGLE SQL BATCH DONE"), 2);
  EXPECT_EQ(value("select count(*) from table_person"), "0");
  EXPECT_EQ(value("select count(*) from table_topic"), "0");
  // A failed save must also drop its queues; otherwise the next save would run these statements
  // again.
  EXPECT_EQ(adp_rel_queue(), nullptr);
  EXPECT_EQ(adp_obj_queue(), nullptr);
}

TEST_F(AdpRelE2e, AFailingRelateLeavesNothing) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id p{}, t{}, f{};
  // The person and the topic are stored beforehand, outside the save, so they remain and the
  // person's key can be checked after the failure.
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kPerson, "name", "Pat", &p), &p), 0);
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kTopic, "label", "red", &t), &t), 0);
  ASSERT_EQ(dbs_obj_add_to_batch(fresh(kFirm, "name", "Acme", &f), 1), 0);
  queue(p, "person2firm", f, 1);
  queue(p, "person2topic", t, 1);
  // Without its table the link row cannot be written. The new firm and the person's key, which
  // belong to the same save, must disappear with it.
  ASSERT_TRUE(db_.run("drop table mtm_person1_topic0;"));
  EXPECT_NE(dbs_rel_do_batch(cid_, 1, 0), 0);
  dbs_trn_rollback(cid_);
  EXPECT_EQ(cell("name", "table_firm", f.num), "");
  EXPECT_EQ(cell("person2firm", "table_person", p.num), "-");
}

TEST_F(AdpRelE2e, AConditionalUpdateThatChangesNoRowFailsTheSave) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id p{}, f{};
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kPerson, "name", "Pat", &p), &p), 0);
  struct {
    const char* expected_name;
    long status;
    const char* person_after;
    const char* firm_after;
  } rows[] = {{"Nobody", 0x70002d, "Pat", ""}, {"Pat", 0, "Kim", "Zed"}};
  for (const auto& r : rows) {
    dbs_ty_lobj* pat = stored(&p);
    ASSERT_NE(pat, nullptr);
    const char* name = "Kim";
    ASSERT_EQ(dbs_fld_set_by_name(pat, "name", &name), 0);
    ASSERT_EQ(dbs_obj_add_to_batch(pat, 0), 0);
    // A new firm is made on each pass, so f is the number of this pass's firm when the cells are
    // checked.
    dbs_ty_lobj* firm = fresh(kFirm, "name", "Zed", &f);
    ASSERT_EQ(dbs_obj_add_to_batch(firm, 1), 0);
    // The condition compares the stored name with the expected one; the text travels as an address
    // inside a long. It has to stay alive until the batch has run, as do the objects it is queued
    // with.
    adp_ty_qry_pcond cond{2, ADP_OPR_EQ, reinterpret_cast<long>(r.expected_name), 0};
    // An entry ties a condition to the queued object by the object's address, so it must be the
    // same pointer that was added to the batch above.
    long entry[3] = {reinterpret_cast<long>(pat), 1, reinterpret_cast<long>(&cond)};
    utl_ty_col* conds = nullptr;
    ASSERT_EQ(utl_col_make("test", kIds, 1, 1, 0, 0, &conds), 0);
    ASSERT_EQ(utl_col_push(conds, entry, nullptr), 0);
    ASSERT_EQ(dbs_obj_cond_add_to_batch(conds), 0);
    // The collection is gone before the batch runs, so the queue cannot go on relying on it.
    utl_col_free("test", conds);
    EXPECT_EQ(dbs_rel_do_batch(cid_, 1, 0), r.status) << r.expected_name;
    if (r.status != 0) {
      // The server's raise (-20899) comes back as the stale-object alert,
      // its own alerts taken off; the save's transaction is already ended
      // and nothing of it is written.
      long code = 0;
      // The alert on top is what a caller sees first, and it must agree with the status returned.
      cmn_alrt_top(nullptr, &code, nullptr);
      EXPECT_EQ(code, 0x70002d) << alerts();
      long n = 0;
      cmn_alrt_num(nullptr, &n);
      for (long i = 0; i < n; ++i) {
        long c = 0;
        cmn_alrt_ith(nullptr, i, &c, nullptr);
        EXPECT_NE(c, ADP_DB_ERROR) << alerts();
      }
      long level = -1;
      adp_trn_appl_level(&level);
      EXPECT_EQ(level, 0);
      // Read before the rollback below, so the unchanged rows are the work of the save itself and
      // not of the test's own rollback.
      EXPECT_EQ(cell("name", "table_person", p.num), r.person_after) << r.expected_name;
      EXPECT_EQ(cell("name", "table_firm", f.num), r.firm_after) << r.expected_name;
      dbs_trn_rollback(cid_);
    }
    EXPECT_EQ(cell("name", "table_person", p.num), r.person_after) << r.expected_name;
    EXPECT_EQ(cell("name", "table_firm", f.num), r.firm_after) << r.expected_name;
  }
}

TEST_F(AdpRelE2e, ALongTextIsWrittenAfterItsBatch) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  // The text is 40000 characters long, and the length is read back from the server, so a text cut
  // short on the way would show.
  const std::string text(40000, 'x');
  obj_id id{};
  dbs_ty_lobj* t = fresh(40, "title", "long", &id);
  const char* notes = text.c_str();
  ASSERT_EQ(dbs_fld_set_by_name(t, "notes", &notes), 0);
  ASSERT_EQ(dbs_obj_add_to_batch(t, 1), 0);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(value("select length(notes) from table_ticket where objid = " + std::to_string(id.num)), "40000");
}

TEST_F(AdpRelE2e, RelatingALinkedPairAgainKeepsItsOneRow) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id p{}, t{};
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kPerson, "name", "Pat", &p), &p), 0);
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kTopic, "label", "red", &t), &t), 0);
  // The second pass queues a link that already exists. It must succeed, and not fail on or add a
  // second row for the pair.
  for (int i = 0; i < 2; ++i) {
    queue(p, "person2topic", t, 1);
    ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
    EXPECT_EQ(links(), pair(p, t));
  }
  // The same through the direct relate.
  EXPECT_EQ(dbs_rel_relate_id_to_id(cid_, &p, rel(kPerson, "person2topic"), &t), 0) << alerts();
  EXPECT_EQ(links(), pair(p, t));
}

TEST_F(AdpRelE2e, OfflineRelatesAndUnrelatesWriteTheirChangeRows) {
  ASSERT_NE(login(kCreatedFlag | DBS_HDR_ROAMER), nullptr);
  // All three objects are created before the relates, so their rows start at dev 0 and the
  // versions below count the relates and unrelates alone.
  obj_id p{}, t{}, f{};
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kPerson, "name", "Pat", &p), &p), 0);
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kTopic, "label", "red", &t), &t), 0);
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kFirm, "name", "Acme", &f), &f), 0);
  const std::string fn = std::to_string(f.num);
  queue(p, "person2firm", f, 1);
  // The caller supplies the id of the link row here; its number 77 is found again as objid further
  // down.
  queue(p, "person2topic", t, 1, obj_id{100000002, 77, 0});
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  // One change row is expected for two relates: the key change of the person is recorded, and the
  // link row leaves no entry here. For a firm with number 12 the detail would read "1 person2firm
  // 2 12", the 2 being the length of the number.
  EXPECT_EQ(db_.query("select row_id, row_ver, prev_row_ver, table_name, tx_detail from de_updates"),
            (testdb::rows{{std::to_string(p.num), "1", "0", "table_person",
                           "1 person2firm " + std::to_string(fn.size()) + " " + fn}}));
  EXPECT_EQ(cell("dev || '/' || person2firm", "table_person", p.num), "1/" + fn);
  // The link row carries a version too and starts at 1.
  EXPECT_EQ(db_.query("select objid, dev from mtm_person1_topic0"), (testdb::rows{{"77", "1"}}));
  ASSERT_TRUE(db_.run("delete from de_updates;"));
  // The first change row was deleted above, so the query after this save sees the row of the
  // unrelate alone. Its version is 2, one above the version left by the relate.
  queue(p, "person2firm", f, 0);
  queue(p, "person2topic", t, 0);
  ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
  EXPECT_EQ(db_.query("select row_ver, tx_detail from de_updates"),
            (testdb::rows{{"2", "1 person2firm 4 NULL"}}));
  // The inner coalesce turns the cleared key into -1, so that the version and the null key can be
  // checked in one text.
  EXPECT_EQ(cell("dev || '/' || coalesce(person2firm, -1)", "table_person", p.num), "2/-1");
  EXPECT_EQ(value("select count(*) from mtm_person1_topic0"), "0");
}

// The same writes as in the queued test, but each call does its work at once and by itself.
// Nothing is queued, and the level must be back at 0 after them.
TEST_F(AdpRelE2e, DirectRelatesAndUnrelatesById) {
  ASSERT_NE(login(kCreatedFlag | DBS_HDR_ROAMER), nullptr);
  obj_id p{}, t{}, f{};
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kPerson, "name", "Pat", &p), &p), 0);
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kTopic, "label", "red", &t), &t), 0);
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kFirm, "name", "Acme", &f), &f), 0);
  const std::string fn = std::to_string(f.num);
  // The change row comes first, then the key, the version and the date.
  ASSERT_TRUE(db_.run("update table_person set upd_date = null;"));
  // The person comes first although it is the foreign side; the relation index, taken from the
  // person's type, tells the call which row holds the key.
  ASSERT_EQ(dbs_rel_relate_id_to_id(cid_, &p, rel(kPerson, "person2firm"), &f), 0) << alerts();
  EXPECT_EQ(db_.query("select row_ver, tx_detail from de_updates"),
            (testdb::rows{{"1", "1 person2firm " + std::to_string(fn.size()) + " " + fn}}));
  EXPECT_EQ(cell("dev || '/' || person2firm", "table_person", p.num), "1/" + fn);
  EXPECT_NE(cell("upd_date", "table_person", p.num), "-");
  // A link row with an id of the link-row type.
  ASSERT_EQ(dbs_rel_relate_id_to_id(cid_, &t, rel(kTopic, "topic2person"), &p), 0) << alerts();
  // No link id was passed, so the call had to supply one; the test checks that it is above 0, not
  // which number it is.
  EXPECT_EQ(value("select count(*) from mtm_person1_topic0 where objid > 0 and dev = 1"), "1");
  EXPECT_EQ(level(), 0);
  // Undone from the other side than it was made: the firm is named first, and the person's row
  // still loses its key.
  ASSERT_EQ(dbs_rel_unrelate_id_to_id(cid_, &f, rel(kFirm, "firm2person"), &p), 0) << alerts();
  EXPECT_EQ(cell("person2firm", "table_person", p.num), "-");
  // Just one id is given, so every link of the person by this relation goes.
  ASSERT_EQ(dbs_rel_unrelate_from_id(cid_, &p, rel(kPerson, "person2topic")), 0) << alerts();
  EXPECT_EQ(value("select count(*) from mtm_person1_topic0"), "0");
  // Starts at 1, so the 0 expected below must have been written by the call.
  char yes = 1;
  EXPECT_EQ(dbs_rel_related_remote_id_to_id(cid_, &p, rel(kPerson, "person2firm"), &f, 0, &yes), 0);
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(level(), 0);
}

TEST_F(AdpRelE2e, LocalObjectsAreRelatedTestedAndUnrelated) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id p{}, t{}, f{}, f2{};
  dbs_ty_lobj* person = fresh(kPerson, "name", "Pat", &p);
  dbs_ty_lobj* topic = fresh(kTopic, "label", "red", &t);
  dbs_ty_lobj* firm = fresh(kFirm, "name", "Acme", &f);
  dbs_ty_lobj* other = fresh(kFirm, "name", "Bolt", &f2);
  const std::pair<dbs_ty_lobj*, obj_id*> made[] = {{person, &p}, {topic, &t}, {firm, &f}, {other, &f2}};
  // Stored one by one and not through the queue, since the calls below read and change rows that
  // must already exist.
  for (const auto& [o, id] : made) ASSERT_EQ(dbs_obj_create(cid_, o, id), 0) << alerts();
  const long firm2person = rel(kFirm, "firm2person");
  const long person2topic = rel(kPerson, "person2topic");
  // Whether a firm is pointed to, whether a pair is related.
  auto pointed_to = [&](dbs_ty_lobj* o) {
    char yes = 9;
    EXPECT_EQ(adp_rel_pk_related_non_mtm(cid_, o, firm2person, &yes), 0) << alerts();
    return yes;
  };
  // Tests one given pair, for key and link relations alike; the index has to come from the type of
  // the first object.
  auto related = [&](dbs_ty_lobj* a, long rel_id, dbs_ty_lobj* b) {
    char yes = 9;
    EXPECT_EQ(adp_rel_related_remote(cid_, a, rel_id, b, 0, &yes), 0) << alerts();
    return yes;
  };
  // Asked before any relate, this proves that a later 1 comes from the relate and was not the
  // answer from the start.
  EXPECT_EQ(pointed_to(firm), 0);
  ASSERT_TRUE(db_.run("update table_person set upd_date = null;"));
  ASSERT_EQ(adp_rel_relate_remote(cid_, firm, firm2person, person), 0) << alerts();
  EXPECT_EQ(cell("person2firm", "table_person", p.num), std::to_string(f.num));
  EXPECT_NE(cell("upd_date", "table_person", p.num), "-");
  ASSERT_EQ(adp_rel_relate_remote(cid_, person, person2topic, topic), 0) << alerts();
  EXPECT_EQ(links(), pair(p, t));
  EXPECT_EQ(related(firm, firm2person, person), 1);
  // The person does hold a key, but to the first firm. The test must compare the number and not be
  // content with a key that is not null.
  EXPECT_EQ(related(other, firm2person, person), 0);
  EXPECT_EQ(related(person, person2topic, topic), 1);
  EXPECT_EQ(pointed_to(firm), 1);
  EXPECT_EQ(pointed_to(other), 0);
  // The form that takes an id must agree with the one that takes the object.
  char yes = 9;
  EXPECT_EQ(adp_rel_pk_related_id_non_mtm(cid_, &f, firm2person, &yes), 0);
  EXPECT_EQ(yes, 1);
  // The person holds the key: nothing points to it by this relation.
  EXPECT_EQ(adp_rel_pk_related_id_non_mtm(cid_, &p, rel(kPerson, "person2firm"), &yes), ADP_REL_BAD_SIDE);
  // The unrelate writes the person's change date too.
  ASSERT_TRUE(db_.run("update table_person set upd_date = null;"));
  ASSERT_EQ(adp_rel_unrelate_remote(cid_, firm, firm2person, person), 0) << alerts();
  EXPECT_EQ(cell("person2firm", "table_person", p.num), "-");
  EXPECT_NE(cell("upd_date", "table_person", p.num), "-");
  ASSERT_EQ(adp_rel_unrelate_remote(cid_, person, person2topic, topic), 0) << alerts();
  EXPECT_EQ(links(), "");
  // Every question is asked again after the unrelates, and each must have turned back to 0.
  EXPECT_EQ(related(firm, firm2person, person), 0);
  EXPECT_EQ(related(person, person2topic, topic), 0);
  EXPECT_EQ(pointed_to(firm), 0);
  EXPECT_EQ(level(), 0);
}

TEST_F(AdpRelE2e, ARelatednessTestOfAMissingRowIsAnAlert) {
  ASSERT_NE(login(kCreatedFlag), nullptr);
  obj_id f{};
  ASSERT_EQ(dbs_obj_create(cid_, fresh(kFirm, "name", "Acme", &f), &f), 0);
  // An id of the right type whose row was never written. The key would be read from that row, so
  // with no row the call returns an alert code, which differs from an existing person with a null
  // key: there the status is 0 and the answer is 0.
  obj_id ghost{kPerson, 999999, 0};
  char yes = 1;
  EXPECT_EQ(dbs_rel_related_remote_id_to_id(cid_, &ghost, rel(kPerson, "person2firm"), &f, 0, &yes), 0x600016);
}

TEST_F(AdpRelE2e, TheCombineOptimisationWritesTheRelatesOfOneRowInOneUpdate) {
  ASSERT_NE(login(kCreatedFlag | DBS_HDR_ROAMER), nullptr);
  const struct {
    // Two relates of one person need two updates without the optimisation, so there are two change
    // rows and the version ends at 2. With it they share one update: one change row, version 1.
    // One number can therefore check both.
    char combine;
    long change_rows;
  } rows[] = {{0, 2}, {1, 1}};
  for (const auto& r : rows) {
    // New objects on each pass, so the person's version starts from 0 again.
    obj_id p{}, f1{}, f2{};
    ASSERT_EQ(dbs_obj_create(cid_, fresh(kPerson, "name", "Pat", &p), &p), 0);
    ASSERT_EQ(dbs_obj_create(cid_, fresh(kFirm, "name", "Acme", &f1), &f1), 0);
    ASSERT_EQ(dbs_obj_create(cid_, fresh(kFirm, "name", "Bolt", &f2), &f2), 0);
    // Removes the change rows of the pass before, so that the count belongs to this save.
    ASSERT_TRUE(db_.run("delete from de_updates;"));
    adp_rel_set_combine_optimize(r.combine);
    // Both keys lie in the same row of table_person but in different columns, which is what lets
    // them be written by one update.
    queue(p, "person2firm", f1, 1);
    queue(p, "person2owner", f2, 1);
    ASSERT_EQ(dbs_rel_do_batch(cid_, 1, 0), 0) << alerts();
    EXPECT_EQ(cell("person2firm || '/' || person2owner", "table_person", p.num),
              std::to_string(f1.num) + "/" + std::to_string(f2.num));
    // The setting is printed as a number, since a char of 0 or 1 would not be readable in a
    // failure message.
    EXPECT_EQ(value("select count(*) from de_updates"), std::to_string(r.change_rows)) << int(r.combine);
    EXPECT_EQ(cell("dev", "table_person", p.num), std::to_string(r.change_rows)) << int(r.combine);
  }
}

}  // namespace
