// The holders of objects: which live state holds an object follows its
// entries (added, removed, freed, restored by a checkpoint's rollback, and
// the state's end), and a state lets go of an object another owner still
// holds (another live state, the keeper) without freeing it. A state holds
// the objects its client-interface relation entries name by handle until
// it ends, or until the object is freed out of it.
#include "client/client_fixture.h"
#include "client/ost/ost_hold.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "store/dbs_obj.h"

namespace {

class ost_hold_test : public client_test {
 protected:
  void SetUp() override {
    client_test::SetUp();
    seed(ACCOUNT, 5, "a");
  }
  void TearDown() override {
    ost_hold_set_keeper(nullptr);
    client_test::TearDown();
  }
};

const dbs_ty_lobj* g_kept = nullptr;
bool keep_one(const dbs_ty_lobj* object) { return object == g_kept; }

TEST_F(ost_hold_test, TheHolderFollowsTheEntries) {
  ost_ty_state* s = new_state();
  dbs_ty_lobj* o = read(ACCOUNT, 5);
  EXPECT_EQ(ost_hold_state_of(o), nullptr);
  ASSERT_EQ(ost_obj_add_local(s, o, nullptr), 0);
  EXPECT_EQ(ost_hold_state_of(o), s);
  ASSERT_EQ(ost_obj_remove(s, o, 0), 0);
  EXPECT_EQ(ost_hold_state_of(o), nullptr);
  // Back in, checkpointed; an object added after the checkpoint leaves with
  // the rollback (freed, no other owner), the one from before stays.
  ASSERT_EQ(ost_obj_add_local(s, o, nullptr), 0);
  ASSERT_EQ(ost_state_checkpoint(s), 0);
  seed(ACCOUNT, 6, "b");
  dbs_ty_lobj* later = read(ACCOUNT, 6);
  ASSERT_EQ(ost_obj_add_local(s, later, nullptr), 0);
  EXPECT_EQ(ost_hold_state_of(later), s);
  ASSERT_EQ(ost_state_rollback(s), 0);
  EXPECT_FALSE(dbs_obj_is_live(later));
  EXPECT_EQ(ost_hold_state_of(later), nullptr);
  EXPECT_EQ(ost_hold_state_of(o), s);
  ASSERT_EQ(ost_state_abort(s, 0), 0);
  EXPECT_EQ(ost_hold_state_of(o), nullptr);
}

// Each way a state lets go of an object (its end, ost_obj_free, a remove
// that frees): freed when no other owner holds it, kept for the other live
// state or the keeper, which frees it in its turn.
TEST_F(ost_hold_test, AStateLetsGoOfAnObjectAnotherOwnerHolds) {
  enum class let_go { abort, free, remove_freeing };
  enum class other { none, state, keeper };
  struct row {
    const char* what;
    let_go how;
    other owner;
  };
  for (const row& r : std::vector<row>{{"abort, no other owner", let_go::abort, other::none},
                                       {"abort, another state", let_go::abort, other::state},
                                       {"abort, the keeper", let_go::abort, other::keeper},
                                       {"free, another state", let_go::free, other::state},
                                       {"free, the keeper", let_go::free, other::keeper},
                                       {"free, no other owner", let_go::free, other::none},
                                       {"remove freeing, another state", let_go::remove_freeing, other::state},
                                       {"remove freeing, the keeper", let_go::remove_freeing, other::keeper}}) {
    ost_ty_state* s = new_state();
    ost_ty_state* t = r.owner == other::state ? new_state() : nullptr;
    dbs_ty_lobj* o = read(ACCOUNT, 5);
    ASSERT_EQ(ost_obj_add_local(s, o, nullptr), 0) << r.what;
    if (t) {
      ASSERT_EQ(ost_obj_add_local(t, o, nullptr), 0) << r.what;
    }
    if (r.owner == other::keeper) {
      g_kept = o;
      ost_hold_set_keeper(keep_one);
    }
    long let_go_status = 0;
    if (r.how == let_go::abort) let_go_status = ost_state_abort(s, 0);
    if (r.how == let_go::free) let_go_status = ost_obj_free(s, o);
    if (r.how == let_go::remove_freeing) let_go_status = ost_obj_remove(s, o, 1);
    EXPECT_EQ(let_go_status, 0) << r.what;
    EXPECT_EQ(dbs_obj_is_live(o), r.owner != other::none) << r.what;
    if (r.how != let_go::abort) {
      EXPECT_EQ(ost_state_abort(s, 0), 0) << r.what;
    }
    if (t) {
      EXPECT_EQ(ost_hold_state_of(o), t) << r.what;
      EXPECT_EQ(ost_state_abort(t, 0), 0) << r.what;
      EXPECT_FALSE(dbs_obj_is_live(o)) << r.what;
    }
    if (r.owner == other::keeper) {
      ost_hold_set_keeper(nullptr);
      EXPECT_EQ(ost_hold_state_of(o), nullptr) << r.what;
      EXPECT_EQ(dbs_obj_free_local("t", o), 0) << r.what;
    }
  }
  EXPECT_EQ(live_states(), 0);
}

// The objects a relation entry of the client interface names by handle
// are the state's from the relate on: a save that writes the entry, a
// cancelling unrelate, a checkpoint's rollback and another owner letting go
// leave them to the state, whose end frees them; ost_obj_free of one frees
// it once. The state layer's own relate (the rule builder's) holds nothing.
TEST_F(ost_hold_test, ARelationsEndsAreTheStatesUntilItEnds) {
  enum class then { save, cancel, checkpoint_rollback, other_state_ends, obj_free, own_relate };
  struct row {
    const char* what;
    then step;
  };
  seed(CONTACT, 8, "ann");
  for (const row& r : std::vector<row>{{"saved", then::save},
                                       {"cancelled", then::cancel},
                                       {"a checkpoint rolled back", then::checkpoint_rollback},
                                       {"another state holding it ends", then::other_state_ends},
                                       {"freed in the state", then::obj_free},
                                       {"the state layer's own relate", then::own_relate}}) {
    ost_ty_state* s = new_state();
    dbs_ty_lobj* a = read(ACCOUNT, 5);
    dbs_ty_lobj* c = read(CONTACT, 8);
    const ost_rel_end from{a, obj_id{}}, to{nullptr, obj_id{CONTACT, 8, 0}};
    if (r.step == then::checkpoint_rollback) {
      ASSERT_EQ(ost_state_checkpoint(s), 0) << r.what;
    }
    if (r.step == then::other_state_ends) {
      ost_ty_state* t = new_state();
      ASSERT_EQ(ost_obj_add_local(t, a, nullptr), 0) << r.what;
      ASSERT_EQ(ost_rel_add_ends(s, from, to, ACCOUNT2CONTACT, OST_KIND_RELATE), 0) << r.what;
      ASSERT_EQ(ost_state_abort(t, 0), 0) << r.what;
    } else if (r.step == then::own_relate) {
      ASSERT_EQ(ost_obj_relate_byhndl(s, a, c, ACCOUNT2CONTACT), 0) << r.what;
    } else {
      ASSERT_EQ(ost_rel_add_ends(s, from, to, ACCOUNT2CONTACT, OST_KIND_RELATE), 0) << r.what;
    }
    if (r.step == then::save) {
      EXPECT_EQ(ost_state_save(s, 0), 0) << r.what;
    }
    if (r.step == then::cancel) {
      ASSERT_EQ(ost_rel_add_ends(s, from, to, ACCOUNT2CONTACT, OST_KIND_UNRELATE), 0) << r.what;
      EXPECT_EQ(s->num_relations, 0) << r.what;
    }
    if (r.step == then::checkpoint_rollback) {
      EXPECT_EQ(ost_state_rollback(s), 0) << r.what;
    }
    if (r.step == then::obj_free) {
      EXPECT_EQ(ost_obj_free(s, a), 0) << r.what;
      EXPECT_FALSE(dbs_obj_is_live(a)) << r.what;
      EXPECT_EQ(s->num_relations, 0) << r.what;
    } else if (r.step == then::own_relate) {
      EXPECT_EQ(ost_hold_state_of(a), nullptr) << r.what;
      EXPECT_EQ(ost_hold_state_of(c), nullptr) << r.what;
    } else {
      EXPECT_EQ(ost_hold_state_of(a), s) << r.what;
      EXPECT_TRUE(dbs_obj_is_live(a)) << r.what;
    }
    EXPECT_EQ(ost_hold_state_of(c), nullptr) << r.what;
    ASSERT_EQ(ost_state_abort(s, 0), 0) << r.what;
    EXPECT_EQ(ost_hold_state_of(a), nullptr) << r.what;
    EXPECT_EQ(dbs_obj_is_live(a), r.step == then::own_relate) << r.what;
    if (r.step == then::own_relate) {
      EXPECT_EQ(dbs_obj_free_local("t", a), 0) << r.what;
    }
    EXPECT_EQ(dbs_obj_free_local("t", c), 0) << r.what;
  }
  EXPECT_EQ(live_states(), 0);
}

// An object a state's relation names by handle, freed out of that state
// while another state holds it (as a delete at once does in each state
// holding it, the deleting one first): the state lets go of it with the
// relation, so the other state's free of it frees it, and once.
TEST_F(ost_hold_test, AnEndFreedOutOfItsStateIsNoLongerItsToFree) {
  seed(CONTACT, 8, "ann");
  ost_ty_state* s = new_state();
  ost_ty_state* t = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 5);
  const ost_rel_end from{a, obj_id{}}, to{nullptr, obj_id{CONTACT, 8, 0}};
  ASSERT_EQ(ost_rel_add_ends(s, from, to, ACCOUNT2CONTACT, OST_KIND_RELATE), 0);
  ASSERT_EQ(ost_obj_add_local(t, a, nullptr), 0);
  ASSERT_EQ(ost_obj_free(s, a), 0);
  EXPECT_TRUE(dbs_obj_is_live(a));
  EXPECT_EQ(s->num_relations, 0);
  EXPECT_FALSE(ost_hold_by(a, s));
  EXPECT_FALSE(ost_hold_is_end(s, a));
  EXPECT_EQ(ost_hold_state_of(a), t);
  ASSERT_EQ(ost_obj_free(t, a), 0);
  EXPECT_FALSE(dbs_obj_is_live(a));
  EXPECT_EQ(ost_hold_state_of(a), nullptr);
  ASSERT_EQ(ost_state_abort(s, 0), 0);
  ASSERT_EQ(ost_state_abort(t, 0), 0);
  EXPECT_EQ(live_states(), 0);
}

}  // namespace
