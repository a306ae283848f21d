// The index of a state's relation entries by their pair: after each way the
// relation array changes (relates and unrelates by handle, by id and by
// key, a second handle of one row, cancels, an unrelate put before the
// relate that moves its key, a free of an end, a checkpoint's rollback, ids
// given to new ends by another state's save),
// every entry's pair and moving relate are found where a walk of the array
// finds them. And a relate or unrelate meeting a pending entry of its pair
// by another handle holds that handle as the state's end. One end named by
// many relations: each entry in its end's list once, through frees in any
// order and the free of the end itself. An id given and taken back (a
// failed save's undo) re-keys the entries of every state naming the object.
// The
// state's pending entries from an object merge into its related objects in
// their order, the gone slots of cancels among them.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "client/client_fixture.h"
#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel.h"
#include "core/utl/utl_col.h"
#include "client/ost/ost_rel_index.h"
#include "client/ost/ost_state.h"
#include "store/dbs_obj.h"

namespace {

class ost_rel_index_test : public client_test {
 protected:
  void SetUp() override {
    client_test::SetUp();
    seed(ACCOUNT, 7, "acme");
    seed(ACCOUNT, 9, "other");
    for (long n = 20; n <= 23; ++n) seed(CONTACT, n, "c" + std::to_string(n));
  }

  static void expect_agrees(ost_ty_state* s, const char* after) {
    EXPECT_TRUE(ost_rel_index_agrees(s)) << "after " << after;
  }
};

TEST_F(ost_rel_index_test, FindsWhatAWalkFindsAfterEachChange) {
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  dbs_ty_lobj* b = read(ACCOUNT, 9);
  dbs_ty_lobj* c20 = read(CONTACT, 20);
  dbs_ty_lobj* c20_again = read(CONTACT, 20);
  dbs_ty_lobj* c21 = read(CONTACT, 21);
  dbs_ty_lobj* fresh = nullptr;
  long a_key = 0;
  ASSERT_EQ(ost_obj_add_local(s, a, &a_key), 0);
  ASSERT_EQ(ost_obj_add_local(s, c20, nullptr), 0);
  ASSERT_EQ(ost_obj_create("t", s, CONTACT, &fresh), 0);
  const obj_id aid{ACCOUNT, 7, 0}, c20id{CONTACT, 20, 0}, c22id{CONTACT, 22, 0}, c23id{CONTACT, 23, 0};
  const struct {
    const char* what;
    std::function<long()> change;
    long entries;  // after the change
  } steps[] = {
      {"a relate by handles", [&] { return ost_obj_relate_byhndl(s, a, c20, ACCOUNT2CONTACT); }, 1},
      {"the same pair by a second handle", [&] { return ost_obj_relate_byhndl(s, a, c20_again, ACCOUNT2CONTACT); }, 1},
      {"the same pair by id", [&] { return ost_obj_relate_id_byhndl(s, a, &c20id, ACCOUNT2CONTACT); }, 1},
      {"a relate to a new contact", [&] { return ost_obj_relate_byhndl(s, b, fresh, ACCOUNT2CONTACT); }, 2},
      {"a relate from the contact's side", [&] { return ost_obj_relate_byhndl(s, c21, b, CONTACT2ACCOUNT); }, 3},
      {"a relate by ids", [&] { return ost_obj_relate_id_to_id(s, &aid, &c22id, ACCOUNT2CONTACT); }, 4},
      // The contact's key moves to b: its unrelate from a goes before.
      {"an unrelate the relate moves", [&] { return ost_obj_unrelate_id_byhndl(s, b, &c23id, ACCOUNT2CONTACT); }, 5},
      {"the moving relate", [&] { return ost_obj_relate_id_byhndl(s, a, &c23id, ACCOUNT2CONTACT); }, 6},
      {"an unrelate before it", [&] { return ost_obj_unrelate_hndl_byid(s, &c23id, b, CONTACT2ACCOUNT); }, 7},
      {"a cancel by a second handle", [&] { return ost_obj_unrelate_byhndl(s, a, c20_again, ACCOUNT2CONTACT); }, 6},
      {"a cancel of the relate by ids", [&] { return ost_obj_unrelate_id_byhndl(s, a, &c22id, ACCOUNT2CONTACT); }, 5},
      // The key family appends its unrelate.
      {"an unrelate by ids", [&] { return ost_obj_unrelate_id_to_id(s, &aid, &c23id, ACCOUNT2CONTACT); }, 6},
      {"a relate by key", [&] { return ost_obj_relate_id(s, a_key, &c22id, ACCOUNT2CONTACT); }, 7},
      {"the new contact freed", [&] { return ost_obj_free(s, fresh); }, 6},
      {"the relates cancelled in turn", [&] { return ost_obj_unrelate_byhndl(s, c21, b, CONTACT2ACCOUNT); }, 5},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(step.change(), 0) << step.what;
    EXPECT_EQ(s->num_relations, step.entries) << step.what;
    expect_agrees(s, step.what);
  }
  // The unrelate was put before the relate that moves the contact's key.
  long unrelate_at = -1, relate_at = -1;
  for (long i = 0; i < s->num_relations; ++i) {
    const ost_ty_rel_entry& e = s->rel_array[i];
    if (ost_rel_to_id(e).num != 23 && ost_rel_from_id(e).num != 23) continue;
    if ((e.flags & OST_REL_UNRELATE) && unrelate_at < 0) unrelate_at = i;
    if (e.flags & OST_REL_RELATE) relate_at = i;
  }
  EXPECT_GE(unrelate_at, 0);
  EXPECT_LT(unrelate_at, relate_at);
  ASSERT_EQ(ost_state_checkpoint(s), 0);
  ASSERT_EQ(ost_obj_relate_id_byhndl(s, b, &c22id, ACCOUNT2CONTACT), 0);
  expect_agrees(s, "a relate after the checkpoint");
  ASSERT_EQ(ost_state_rollback(s), 0);
  expect_agrees(s, "the checkpoint's rollback");
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// Entries appended and cancelled in a long run: the index kept through it
// agrees with the array at every hundredth step.
TEST_F(ost_rel_index_test, AgreesThroughALongRunOfRelatesAndCancels) {
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  constexpr long kPairs = 600;
  for (long n = 0; n < kPairs; ++n) {
    const obj_id c{CONTACT, 1000 + n, 0};
    ASSERT_EQ(ost_obj_relate_id_byhndl(s, a, &c, ACCOUNT2CONTACT), 0);
    if (n % 100 == 0) expect_agrees(s, "relates");
  }
  // Every third pair cancelled, oldest first, then the rest newest first.
  for (long n = 0; n < kPairs; n += 3) {
    const obj_id c{CONTACT, 1000 + n, 0};
    ASSERT_EQ(ost_obj_unrelate_id_byhndl(s, a, &c, ACCOUNT2CONTACT), 0);
    if (n % 99 == 0) expect_agrees(s, "cancels oldest first");
  }
  // A long array keeps the slots of cancelled entries (marked gone) until
  // they outnumber the rest.
  long pending = 0;
  for (long i = 0; i < s->num_relations; ++i) pending += (s->rel_array[i].flags & OST_REL_GONE) ? 0 : 1;
  EXPECT_EQ(pending, kPairs - kPairs / 3);
  for (long n = kPairs - 1; n >= 0; --n) {
    if (n % 3 == 0) continue;
    const obj_id c{CONTACT, 1000 + n, 0};
    ASSERT_EQ(ost_obj_unrelate_id_byhndl(s, a, &c, ACCOUNT2CONTACT), 0);
  }
  EXPECT_EQ(s->num_relations, 0);
  expect_agrees(s, "every cancel");
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// A new contact related by handle in one state, saved by the state that
// made it: its id now names the same end, so an unrelate by id cancels the
// pending relate.
TEST_F(ost_rel_index_test, AnEndGivenAnIdByAnotherStatesSaveIsFoundByIt) {
  ost_ty_state* maker = new_state();
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  dbs_ty_lobj* fresh = nullptr;
  ASSERT_EQ(ost_obj_create("t", maker, CONTACT, &fresh), 0);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  ASSERT_EQ(ost_obj_relate_byhndl(s, a, fresh, ACCOUNT2CONTACT), 0);
  expect_agrees(s, "the relate of the new contact");
  ASSERT_EQ(ost_state_save(maker, 0), 0);
  const obj_id given = ost_oid_of(fresh);
  ASSERT_NE(given.num, 0);
  expect_agrees(s, "the maker's save");
  ASSERT_EQ(ost_obj_unrelate_id_byhndl(s, a, &given, ACCOUNT2CONTACT), 0);
  EXPECT_EQ(s->num_relations, 0);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
  EXPECT_EQ(ost_state_abort(maker, 0), 0);
}

// The client interface's relate or unrelate that meets a pending entry of
// its pair (there already, or cancelling it) holds the handles it was
// given, whichever entry the matching kept.
TEST_F(ost_rel_index_test, AMatchedCallHoldsTheHandlesItWasGiven) {
  seed_fk(20, 7);
  const struct {
    const char* what;
    long first, second;
  } cases[] = {
      {"relate, relate", OST_KIND_RELATE, OST_KIND_RELATE},
      {"relate, cancelling unrelate", OST_KIND_RELATE, OST_KIND_UNRELATE},
      {"unrelate, unrelate", OST_KIND_UNRELATE, OST_KIND_UNRELATE},
      {"unrelate, cancelling relate", OST_KIND_UNRELATE, OST_KIND_RELATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ost_ty_state* s = new_state();
    dbs_ty_lobj* a = read(ACCOUNT, 7);
    dbs_ty_lobj* a_again = read(ACCOUNT, 7);
    dbs_ty_lobj* c1 = read(CONTACT, 20);
    dbs_ty_lobj* c2 = read(CONTACT, 20);
    auto call = [&](dbs_ty_lobj* from, dbs_ty_lobj* to, long kind) {
      const ost_rel_end f = ost_rel_end_of(from, nullptr), t = ost_rel_end_of(to, nullptr);
      if (kind == OST_KIND_RELATE) return ost_rel_add_ends(s, f, t, ACCOUNT2CONTACT, kind);
      return ost_rel_unrelate_pair(s, f, t, ACCOUNT2CONTACT, "account2contact");
    };
    ASSERT_EQ(call(a, c1, c.first), 0);
    ASSERT_EQ(call(a_again, c2, c.second), 0);
    for (dbs_ty_lobj* h : {a, a_again, c1, c2}) EXPECT_TRUE(ost_hold_is_end(s, h));
    EXPECT_EQ(s->num_relations, c.first == c.second ? 1 : 0);
    // The state's end frees them all (no other owner holds them).
    EXPECT_EQ(ost_state_abort(s, 0), 0);
  }
}

// One account named by many relations (more than a short collection holds,
// so that frees leave gone slots): its contacts freed in a shuffled order,
// with relates between, each step agreeing with a walk; then the account
// itself freed takes every relation naming it, and no other.
TEST_F(ost_rel_index_test, OneEndNamedByManyRelationsKeepsEachEntryOnce) {
  for (const unsigned seed_of_order : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed_of_order);
    ost_ty_state* s = new_state();
    dbs_ty_lobj* a = read(ACCOUNT, 7);
    dbs_ty_lobj* b = read(ACCOUNT, 9);
    ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
    ASSERT_EQ(ost_obj_add_local(s, b, nullptr), 0);
    constexpr long kContacts = 150;
    std::vector<dbs_ty_lobj*> contacts(kContacts);
    for (long i = 0; i < kContacts; ++i) {
      ASSERT_EQ(ost_obj_create("t", s, CONTACT, &contacts[static_cast<size_t>(i)]), 0);
      ASSERT_EQ(ost_obj_relate_byhndl(s, i % 5 ? a : b, contacts[static_cast<size_t>(i)], ACCOUNT2CONTACT), 0);
    }
    expect_agrees(s, "the relates");
    std::vector<long> order(kContacts);
    for (long i = 0; i < kContacts; ++i) order[static_cast<size_t>(i)] = i;
    std::mt19937 random(seed_of_order);
    std::shuffle(order.begin(), order.end(), random);
    long left = kContacts, to_a = kContacts - kContacts / 5;
    for (size_t k = 0; k < order.size() / 2; ++k) {
      const long i = order[k];
      ASSERT_EQ(ost_obj_free(s, contacts[static_cast<size_t>(i)]), 0);
      --left;
      if (i % 5) --to_a;
      if (k % 10 == 0) {  // a fresh contact related to the account between frees
        dbs_ty_lobj* more = nullptr;
        ASSERT_EQ(ost_obj_create("t", s, CONTACT, &more), 0);
        ASSERT_EQ(ost_obj_relate_byhndl(s, a, more, ACCOUNT2CONTACT), 0);
        ++left;
        ++to_a;
      }
      if (k % 7 == 0) expect_agrees(s, "a free");
      std::vector<long> naming;
      ost_rel_index_naming(s, a, &naming);
      ASSERT_EQ(static_cast<long>(naming.size()), to_a);
    }
    long pending = 0;
    for (long i = 0; i < s->num_relations; ++i) pending += (s->rel_array[i].flags & OST_REL_GONE) ? 0 : 1;
    EXPECT_EQ(pending, left);
    // The account's free takes the relations naming it; b's stay.
    ASSERT_EQ(ost_obj_free(s, a), 0);
    expect_agrees(s, "the account's free");
    pending = 0;
    for (long i = 0; i < s->num_relations; ++i) pending += (s->rel_array[i].flags & OST_REL_GONE) ? 0 : 1;
    EXPECT_EQ(pending, left - to_a);
    std::vector<long> naming;
    ost_rel_index_naming(s, b, &naming);
    EXPECT_EQ(static_cast<long>(naming.size()), left - to_a);
    EXPECT_EQ(ost_state_abort(s, 0), 0);
  }
}

// A new contact related by handle in two states; its maker's save gives it
// an id, then fails and takes it back: each state's entries are keyed by
// the handle again, so an unrelate by handle cancels the pending relate (a
// third state naming other objects agrees all along). Without the re-key
// at the undo an entry would stay filed under an id its object no longer
// has, and the unrelate would be recorded beside the relate.
TEST_F(ost_rel_index_test, AnIdTakenBackByAFailedSaveRekeysTheEntriesNamingIt) {
  ost_ty_state* maker = new_state();
  ost_ty_state* s1 = new_state();
  ost_ty_state* s2 = new_state();
  ost_ty_state* other = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  dbs_ty_lobj* b = read(ACCOUNT, 9);
  dbs_ty_lobj* c20 = read(CONTACT, 20);
  dbs_ty_lobj* fresh = nullptr;
  ASSERT_EQ(ost_obj_create("t", maker, CONTACT, &fresh), 0);
  ASSERT_EQ(ost_obj_relate_byhndl(s1, a, fresh, ACCOUNT2CONTACT), 0);
  ASSERT_EQ(ost_obj_relate_byhndl(s2, b, fresh, ACCOUNT2CONTACT), 0);
  ASSERT_EQ(ost_obj_relate_byhndl(other, a, c20, ACCOUNT2CONTACT), 0);
  ASSERT_EQ(ost_state_db_fail(1), 0);
  EXPECT_NE(ost_state_save(maker, 0), 0);
  ost_state_db_fail(0);
  EXPECT_EQ(ost_oid_of(fresh).num, 0) << "the failed save took the id back";
  for (ost_ty_state* s : {s1, s2, other}) expect_agrees(s, "the failed save");
  ASSERT_EQ(ost_obj_unrelate_byhndl(s1, a, fresh, ACCOUNT2CONTACT), 0);
  EXPECT_EQ(s1->num_relations, 0);
  ASSERT_EQ(ost_state_save(maker, 0), 0);
  const obj_id given = ost_oid_of(fresh);
  ASSERT_NE(given.num, 0);
  for (ost_ty_state* s : {s1, s2, other}) expect_agrees(s, "the save");
  ASSERT_EQ(ost_obj_unrelate_id_byhndl(s2, b, &given, ACCOUNT2CONTACT), 0);
  EXPECT_EQ(s2->num_relations, 0);
  for (ost_ty_state* s : {other, s2, s1, maker}) EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// The related objects of an account in a state (without the database) are
// its pending relates in their order, after cancels that left gone slots
// before and among them.
TEST_F(ost_rel_index_test, PendingRelatesMergeInTheirOrderPastGoneSlots) {
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  dbs_ty_lobj* b = read(ACCOUNT, 9);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  constexpr long kContacts = 120;
  std::vector<dbs_ty_lobj*> contacts(kContacts);
  for (long i = 0; i < kContacts; ++i) {
    ASSERT_EQ(ost_obj_create("t", s, CONTACT, &contacts[static_cast<size_t>(i)]), 0);
    ASSERT_EQ(ost_obj_relate_byhndl(s, i % 2 ? a : b, contacts[static_cast<size_t>(i)], ACCOUNT2CONTACT), 0);
  }
  std::vector<dbs_ty_lobj*> expected;
  for (long i = 0; i < kContacts; ++i) {
    if (i % 2 == 0) continue;
    if (i % 3 == 0) ASSERT_EQ(ost_obj_unrelate_byhndl(s, a, contacts[static_cast<size_t>(i)], ACCOUNT2CONTACT), 0);
    else expected.push_back(contacts[static_cast<size_t>(i)]);
  }
  long gone = 0;
  for (long i = 0; i < s->num_relations; ++i) gone += (s->rel_array[i].flags & OST_REL_GONE) ? 1 : 0;
  ASSERT_GT(gone, 0) << "the cancels left gone slots";
  utl_ty_col* related = nullptr;
  ASSERT_EQ(ost_obj_get_rel_byhndl(s, a, ACCOUNT2CONTACT, OST_RELS_NO_DB, &related), 0);
  ASSERT_NE(related, nullptr);
  long n = 0;
  utl_col_num(related, &n);
  std::vector<dbs_ty_lobj*> got;
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(related, i, &slot);
    got.push_back(*static_cast<dbs_ty_lobj**>(slot));
  }
  EXPECT_EQ(got, expected);
  ost_obj_free_related(s, related);
  utl_col_free("test", related);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

}  // namespace
