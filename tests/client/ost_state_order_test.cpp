// A state taken apart in any order and read by index: objects removed or
// freed and relations cancelled in a shuffled order (long states, whose
// collections keep slots of what left until they compact), with objects
// created and relations made between; after each step the objects by index
// (of every type and of each) are the rest in the order they came, the
// counts and look-ups agree, and a walk of the arrays after the state
// settles meets those entries alone, in that order. The ends a state's
// relations hold come after its own objects in the order first named, and
// are found by id.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "client/client_fixture.h"
#include "client/ost/ost_hold.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_rel_index.h"
#include "client/ost/ost_state.h"
#include "client/ost/ost_state_held.h"
#include "store/dbs_obj.h"

namespace {

// Past the length below which a collection moves its entries on a removal
// (64), so that removals leave slots and compact.
constexpr long kObjects = 300;
constexpr long kTaken = 260;
constexpr unsigned kSeed = 138;

class ost_state_order_test : public client_test {
 protected:
  static long type_of(const dbs_ty_lobj* o) {
    long type = 0;
    dbs_obj_type(const_cast<dbs_ty_lobj*>(o), &type);
    return type;
  }

  // The state's objects by index (of `type`, -1 every type) are `expected`,
  // in order, and none past them; its count agrees.
  static void expect_listed(ost_ty_state* s, long type, const std::vector<dbs_ty_lobj*>& expected,
                            const std::string& when) {
    std::vector<dbs_ty_lobj*> want;
    for (dbs_ty_lobj* o : expected)
      if (type == -1 || type_of(o) == type) want.push_back(o);
    long count = -1;
    ASSERT_EQ(ost_state_count(s, type, &count), 0);
    EXPECT_EQ(count, static_cast<long>(want.size())) << when << ", type " << type;
    for (size_t i = 0; i <= want.size(); ++i) {
      dbs_ty_lobj* h = nullptr;
      long found = 0;
      ASSERT_EQ(ost_state_get_obj_by_index(s, static_cast<long>(i), type, &h, &found), 0);
      if (i == want.size()) {
        EXPECT_EQ(found, 0) << when << ": an object past the last, type " << type;
      } else {
        ASSERT_EQ(found, 1) << when << ": index " << i << ", type " << type;
        ASSERT_EQ(h, want[i]) << when << ": index " << i << ", type " << type;
      }
    }
  }

  static void expect_state(ost_ty_state* s, const std::vector<dbs_ty_lobj*>& model, const std::string& when) {
    for (long type : {-1L, ACCOUNT, CONTACT}) expect_listed(s, type, model, when);
    EXPECT_TRUE(ost_obj_index_agrees(s)) << when;
  }

  // Entries of the relation array that are no gone slot, by their contact's
  // id number.
  static std::vector<long> pending_contacts(ost_ty_state* s) {
    std::vector<long> out;
    for (long i = 0; i < s->num_relations; ++i)
      if (!(s->rel_array[i].flags & OST_REL_GONE)) out.push_back(s->rel_array[i].to_id.num);
    return out;
  }
};

// Objects of two types created, then all but a few removed (or freed) in a
// shuffled order, a new one created after every tenth: the rest keep the
// order they came in; the removed are found by nothing; a checkpoint (a
// walk) leaves the array holding exactly the rest.
TEST_F(ost_state_order_test, ObjectsTakenInRandomOrderLeaveTheRestInTheirOrder) {
  enum class how { remove, free };
  for (how way : {how::remove, how::free}) {
    const std::string what = way == how::remove ? "ost_obj_remove" : "ost_obj_free";
    ost_ty_state* s = new_state();
    std::vector<dbs_ty_lobj*> model;
    auto create = [&](long n) {
      dbs_ty_lobj* o = nullptr;
      ASSERT_EQ(ost_obj_create("t", s, n % 2 ? CONTACT : ACCOUNT, &o), 0);
      model.push_back(o);
    };
    for (long n = 0; n < kObjects; ++n) create(n);
    std::vector<dbs_ty_lobj*> order = model;
    std::shuffle(order.begin(), order.end(), std::mt19937(kSeed));
    for (long step = 0; step < kTaken; ++step) {
      dbs_ty_lobj* o = order[static_cast<size_t>(step)];
      model.erase(std::find(model.begin(), model.end(), o));
      if (way == how::remove) {
        ASSERT_EQ(ost_obj_remove(s, o, 0), 0) << what;
        EXPECT_LT(ost_obj_index_of_handle(s, o), 0) << what;
        dbs_obj_free_local("t", o);
      } else {
        ASSERT_EQ(ost_obj_free(s, o), 0) << what;
      }
      if (step % 10 == 9) create(step);
      if (step % 13 == 0 || step + 1 == kTaken) expect_state(s, model, what + " step " + std::to_string(step));
    }
    ASSERT_EQ(ost_state_checkpoint(s), 0);
    ASSERT_EQ(s->num_objects, static_cast<long>(model.size())) << what;
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(s->object_array[i].handle, model[i]) << what << " " << i;
    expect_state(s, model, what + " after the checkpoint");
    EXPECT_EQ(ost_state_abort(s, 0), 0);
  }
}

// Relates by id cancelled in a shuffled order, some pairs related again
// between: the rest stay pending in the order they came, each found by its
// pair, and a checkpoint leaves the array holding exactly them.
TEST_F(ost_state_order_test, CancelsInRandomOrderLeaveTheRestPendingInTheirOrder) {
  seed(ACCOUNT, 7, "acme");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  std::vector<long> model;
  for (long n = 0; n < kObjects; ++n) {
    const obj_id c{CONTACT, 1000 + n, 0};
    ASSERT_EQ(ost_obj_relate_id_byhndl(s, a, &c, ACCOUNT2CONTACT), 0);
    model.push_back(c.num);
  }
  std::vector<long> order = model;
  std::shuffle(order.begin(), order.end(), std::mt19937(kSeed));
  for (long step = 0; step < kTaken; ++step) {
    const obj_id c{CONTACT, order[static_cast<size_t>(step)], 0};
    ASSERT_EQ(ost_obj_unrelate_id_byhndl(s, a, &c, ACCOUNT2CONTACT), 0);
    model.erase(std::find(model.begin(), model.end(), c.num));
    if (step % 17 == 16) {  // the pair cancelled before this one, related again
      const obj_id again{CONTACT, order[static_cast<size_t>(step - 1)], 0};
      ASSERT_EQ(ost_obj_relate_id_byhndl(s, a, &again, ACCOUNT2CONTACT), 0);
      model.push_back(again.num);
    }
    if (step % 11 == 0 || step + 1 == kTaken) {
      EXPECT_EQ(pending_contacts(s), model) << "step " << step;
      EXPECT_TRUE(ost_rel_index_agrees(s)) << "step " << step;
    }
  }
  long kind = 0;
  const obj_id cancelled{CONTACT, order[0], 0};
  ASSERT_EQ(ost_rel_pending_kind(s, ost_rel_end_of(a, nullptr), ost_rel_end_of(nullptr, &cancelled), ACCOUNT2CONTACT,
                                 &kind),
            0);
  EXPECT_EQ(kind, 0) << "a cancelled pair is pending";
  ASSERT_EQ(ost_state_checkpoint(s), 0);
  EXPECT_EQ(s->num_relations, static_cast<long>(model.size()));
  EXPECT_EQ(pending_contacts(s), model);
  EXPECT_TRUE(ost_rel_index_agrees(s));
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// Objects named by handle in many pending relations (some in two), freed in
// a shuffled order: each free takes out exactly the relations naming the
// object (found through the index's table of ends, not a walk), the rest
// stay pending in their order, and the index agrees with a walk.
TEST_F(ost_state_order_test, FreesInRandomOrderTakeOutTheRelationsNamingEachObject) {
  seed(ACCOUNT, 7, "acme");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  dbs_ty_lobj* b = nullptr;
  ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &b), 0);
  using pair = std::pair<dbs_ty_lobj*, dbs_ty_lobj*>;
  std::vector<pair> model;
  std::vector<dbs_ty_lobj*> contacts;
  for (long n = 0; n < kObjects; ++n) {
    dbs_ty_lobj* c = nullptr;
    ASSERT_EQ(ost_obj_create("t", s, CONTACT, &c), 0);
    contacts.push_back(c);
    for (dbs_ty_lobj* account : {a, b}) {
      if (account == b && n % 3 != 0) continue;
      ASSERT_EQ(ost_rel_add_ends(s, {account, obj_id{}}, {c, obj_id{}}, ACCOUNT2CONTACT, OST_KIND_RELATE), 0);
      model.emplace_back(account, c);
    }
  }
  auto pending = [&] {
    std::vector<pair> out;
    for (long i = 0; i < s->num_relations; ++i)
      if (!(s->rel_array[i].flags & OST_REL_GONE)) out.emplace_back(s->rel_array[i].from_handle, s->rel_array[i].to_handle);
    return out;
  };
  std::shuffle(contacts.begin(), contacts.end(), std::mt19937(kSeed));
  for (long step = 0; step < kTaken; ++step) {
    dbs_ty_lobj* c = contacts[static_cast<size_t>(step)];
    ASSERT_EQ(ost_obj_free(s, c), 0) << "step " << step;
    model.erase(std::remove_if(model.begin(), model.end(), [&](const pair& p) { return p.second == c; }), model.end());
    if (step % 11 == 0 || step + 1 == kTaken) {
      EXPECT_EQ(pending(), model) << "step " << step;
      EXPECT_TRUE(ost_rel_index_agrees(s)) << "step " << step;
    }
  }
  ASSERT_EQ(ost_state_checkpoint(s), 0);
  EXPECT_EQ(s->num_relations, static_cast<long>(model.size()));
  EXPECT_EQ(pending(), model);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// The ends a state's relations name by handle come after its own objects,
// in the order first named; an end added to the state is listed among its
// objects, and in its old place again once removed; an end is found by its
// id; one freed is listed and found no more.
TEST_F(ost_state_order_test, EndsComeAfterTheObjectsInTheOrderNamed) {
  for (long n = 20; n <= 23; ++n) seed(CONTACT, n, "c" + std::to_string(n));
  seed(ACCOUNT, 7, "acme");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* own = nullptr;
  ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &own), 0);
  dbs_ty_lobj* a = read(ACCOUNT, 7);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  dbs_ty_lobj* c[4] = {read(CONTACT, 20), read(CONTACT, 21), read(CONTACT, 22), read(CONTACT, 23)};
  for (long i : {2, 0, 3, 1})
    ASSERT_EQ(ost_rel_add_ends(s, {a, obj_id{}}, {c[i], obj_id{}}, ACCOUNT2CONTACT, OST_KIND_RELATE), 0);
  auto listed = [&](long type) {
    std::vector<dbs_ty_lobj*> out;
    for (long i = 0;; ++i) {
      dbs_ty_lobj* h = nullptr;
      long found = 0;
      EXPECT_EQ(ost_state_held_by_index(s, i, type, &h, &found), 0);
      if (!found) return out;
      out.push_back(h);
    }
  };
  using list = std::vector<dbs_ty_lobj*>;
  EXPECT_EQ(listed(-1), (list{own, a, c[2], c[0], c[3], c[1]}));
  EXPECT_EQ(listed(CONTACT), (list{c[2], c[0], c[3], c[1]}));
  EXPECT_EQ(listed(ACCOUNT), (list{own, a}));
  ASSERT_EQ(ost_obj_add_local(s, c[0], nullptr), 0);
  EXPECT_EQ(listed(-1), (list{own, a, c[0], c[2], c[3], c[1]}));
  EXPECT_EQ(listed(CONTACT), (list{c[0], c[2], c[3], c[1]}));
  ASSERT_EQ(ost_obj_remove(s, c[0], 0), 0);
  EXPECT_EQ(listed(-1), (list{own, a, c[2], c[0], c[3], c[1]}));
  dbs_ty_lobj* found = nullptr;
  ASSERT_EQ(ost_state_find_held_byid(s, obj_id{CONTACT, 23, 0}, &found), 0);
  EXPECT_EQ(found, c[3]);
  ASSERT_EQ(ost_obj_free(s, c[3]), 0);
  EXPECT_EQ(listed(-1), (list{own, a, c[2], c[0], c[1]}));
  ASSERT_EQ(ost_state_find_held_byid(s, obj_id{CONTACT, 23, 0}, &found), 0);
  EXPECT_EQ(found, nullptr);
  ASSERT_EQ(ost_state_find_held_byid(s, obj_id{CONTACT, 21, 0}, &found), 0);
  EXPECT_EQ(found, c[1]);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

}  // namespace
