// The index of a state's object entries: after each way the object array
// changes (entries appended, removed, freed, an id or a handle written in
// place, a promotion from a child, a checkpoint's rollback, a save that
// gives ids, undoes them or lets go of its objects), every look-up by key,
// by id and by handle answers what a walk of the array from its first entry
// answers, where several entries match too, the reads by number (made
// before the change) answer the entries there in order, and the index kept
// through the change agrees with the array without being read again.
#include <functional>
#include <string>
#include <vector>

#include "client/client_fixture.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

// What a state holds before a row's change: two new accounts (no id), the
// accounts 5 and 6 read, and a second object of row 5 (two entries of one
// id).
struct filled {
  ost_ty_state* s = nullptr;
  dbs_ty_lobj* new1 = nullptr;
  dbs_ty_lobj* new2 = nullptr;
  dbs_ty_lobj* row5 = nullptr;
  dbs_ty_lobj* row6 = nullptr;
  dbs_ty_lobj* row5_again = nullptr;
  std::vector<long> gone_keys;  // probes for entries that left
  std::vector<obj_id> gone_ids;
  std::vector<const dbs_ty_lobj*> gone_handles;
};

class ost_obj_index_test : public client_test {
 protected:
  void SetUp() override {
    client_test::SetUp();
    for (long n = 5; n <= 9; ++n) seed(ACCOUNT, n, "a" + std::to_string(n));
  }

  filled fill() {
    filled f;
    f.s = new_state();
    EXPECT_EQ(ost_obj_create("t", f.s, ACCOUNT, &f.new1), 0);
    EXPECT_EQ(ost_obj_create("t", f.s, ACCOUNT, &f.new2), 0);
    f.row5 = read(ACCOUNT, 5);
    f.row6 = read(ACCOUNT, 6);
    f.row5_again = read(ACCOUNT, 5);
    EXPECT_EQ(ost_obj_add_local(f.s, f.row5, nullptr), 0);
    EXPECT_EQ(ost_obj_add_local(f.s, f.row6, nullptr), 0);
    EXPECT_EQ(ost_obj_add(f.s, f.row5_again, 0), 0);
    EXPECT_EQ(f.s->num_objects, 5);
    return f;
  }

  // Notes the entry of the handle as one that is about to leave.
  static void leaving(filled& f, dbs_ty_lobj* h) {
    const long i = ost_obj_index_of_handle(f.s, h);
    ASSERT_GE(i, 0);
    f.gone_keys.push_back(f.s->object_array[i].key);
    f.gone_ids.push_back(f.s->object_array[i].id);
    f.gone_handles.push_back(h);
  }

  // The walk the look-ups stand for: the first entry the probe matches (a
  // long array's slots of removed entries, marked gone, match nothing).
  static long walk(ost_ty_state* s, long key, const obj_id& id, const dbs_ty_lobj* handle) {
    const ost_ty_obj_entry probe{key, id, const_cast<dbs_ty_lobj*>(handle), 0};
    for (long i = 0; i < s->num_objects; ++i)
      if (!(s->object_array[i].flags & OST_OBJ_GONE) && ost_obj_entry_cmp(&probe, &s->object_array[i]) == 0) return i;
    return -1;
  }

  static void expect_found_as_walked(const filled& f) {
    ost_ty_state* s = f.s;
    std::vector<long> keys = f.gone_keys;
    std::vector<obj_id> ids = f.gone_ids;
    std::vector<const dbs_ty_lobj*> handles = f.gone_handles;
    for (long i = 0; i < s->num_objects; ++i) {
      if (s->object_array[i].flags & OST_OBJ_GONE) continue;
      keys.push_back(s->object_array[i].key);
      ids.push_back(s->object_array[i].id);
      handles.push_back(s->object_array[i].handle);
    }
    keys.push_back(999999);
    ids.push_back(obj_id{ACCOUNT, 777, 0});
    for (long k : keys) EXPECT_EQ(ost_obj_index_of(s, k, obj_id{}, nullptr), walk(s, k, obj_id{}, nullptr)) << k;
    for (const obj_id& id : ids)
      EXPECT_EQ(ost_obj_index_of(s, -1, id, nullptr), walk(s, -1, id, nullptr)) << id.num;
    for (const dbs_ty_lobj* h : handles) {
      EXPECT_EQ(ost_obj_index_of_handle(s, const_cast<dbs_ty_lobj*>(h)), walk(s, -1, obj_id{}, h));
      EXPECT_EQ(ost_obj_index_of(s, -1, obj_id{}, const_cast<dbs_ty_lobj*>(h)), walk(s, -1, obj_id{}, h));
    }
    expect_numbered_as_walked(s);
  }

  // The reads by number, of every type and of the entries' type, answer the
  // entries there in the order of the array, and nothing past them.
  static void expect_numbered_as_walked(ost_ty_state* s) {
    for (long type : {-1L, static_cast<long>(ACCOUNT), static_cast<long>(LEDGER)}) {
      std::vector<long> walked;
      for (long i = 0; i < s->num_objects; ++i) {
        const ost_ty_obj_entry& e = s->object_array[i];
        if (!(e.flags & OST_OBJ_GONE) && (type == -1 || (e.id.type & DBS_OID_TYPE_MASK) == type)) walked.push_back(i);
      }
      EXPECT_EQ(ost_obj_index_count(s, type), static_cast<long>(walked.size())) << type;
      for (size_t n = 0; n <= walked.size(); ++n)
        EXPECT_EQ(ost_obj_index_nth(s, type, static_cast<long>(n)), n < walked.size() ? walked[n] : -1)
            << "type " << type << ", number " << n;
    }
  }
};

// A child whose changed copy of row 6 the closing promotes into the state.
void promote_from_child(filled& f) {
  ost_ty_state* child = nullptr;
  ASSERT_EQ(ost_state_create(nullptr, f.s->db_con, 0, nullptr, nullptr, 0, &child), 0);
  ASSERT_EQ(ost_state_link_child(f.s, child), 0);
  dbs_ty_lobj* copy = f.row6;
  ASSERT_EQ(ost_obj_get_mod_byhndl(child, &copy, 0), 0);
  ASSERT_NE(copy, f.row6);
  ASSERT_EQ(ost_obj_get(child, copy, OST_OBJ_GET_CHANGE), 0);
  f.gone_handles.push_back(f.row6);  // replaced by the copy, and freed
  long cancelled = -1;
  ASSERT_EQ(ost_state_close(child, 0, &cancelled), 0);
  ASSERT_EQ(cancelled, 0);
  const long at = ost_obj_index_of_handle(f.s, copy);
  ASSERT_GE(at, 0);
  ASSERT_EQ(f.s->object_array[at].id.num, 6);
}

TEST_F(ost_obj_index_test, EveryLookUpAnswersAsTheWalkAfterEachChange) {
  struct row {
    const char* what;
    std::function<void(filled&)> change;
    bool kept;  // the index goes through the change without being read again
  };
  const std::vector<row> rows{
      {"create", [](filled& f) {
         dbs_ty_lobj* o = nullptr;
         ASSERT_EQ(ost_obj_create("t", f.s, ACCOUNT, &o), 0);
       }, true},
      {"add a read object", [](filled& f) { ASSERT_EQ(ost_obj_add_local(f.s, read(ACCOUNT, 7), nullptr), 0); },
       true},
      {"add one held already", [](filled& f) { ASSERT_EQ(ost_obj_add_local(f.s, f.row6, nullptr), 0); }, true},
      {"add a collection, one new and one held", [](filled& f) {
         utl_ty_col* col = nullptr;
         ASSERT_EQ(utl_col_make("t", CMN_TYP_VOID_P, 5, 5, 0, 0, &col), 0);
         dbs_ty_lobj* fresh = read(ACCOUNT, 8);
         utl_col_push(col, &fresh, nullptr);
         utl_col_push(col, &f.new1, nullptr);
         ASSERT_EQ(ost_obj_add_col(f.s, col, nullptr), 0);
         utl_col_free("t", col);
       }, true},
      {"get with add", [](filled& f) { ASSERT_EQ(ost_obj_add(f.s, read(ACCOUNT, 9), 0), 0); }, true},
      {"remove the first", [](filled& f) {
         leaving(f, f.new1);
         ASSERT_EQ(ost_obj_remove(f.s, f.new1, 1), 0);
       }, true},
      {"remove one in the middle", [](filled& f) {
         leaving(f, f.row5);
         ASSERT_EQ(ost_obj_remove(f.s, f.row5, 1), 0);
       }, true},
      {"free the first of two entries of one row", [](filled& f) {
         leaving(f, f.row5);
         ASSERT_EQ(ost_obj_free(f.s, f.row5), 0);
         EXPECT_EQ(ost_obj_index_of(f.s, -1, obj_id{ACCOUNT, 5, 0}, nullptr), ost_obj_index_of_handle(f.s, f.row5_again));
       }, true},
      {"free the last", [](filled& f) {
         leaving(f, f.row5_again);
         ASSERT_EQ(ost_obj_free(f.s, f.row5_again), 0);
       }, true},
      {"an id written by get-into", [](filled& f) {
         obj_id id{ACCOUNT, 7, 0};
         ASSERT_EQ(ost_obj_get_into(f.s, f.new2, &id, 0), 0);
       }, true},
      {"a handle written by a child's promotion", promote_from_child, true},
      {"checkpoint, create, rollback", [](filled& f) {
         ASSERT_EQ(ost_state_checkpoint(f.s), 0);
         dbs_ty_lobj* o = nullptr;
         ASSERT_EQ(ost_obj_create("t", f.s, ACCOUNT, &o), 0);
         f.gone_handles.push_back(o);
         ASSERT_EQ(ost_state_rollback(f.s), 0);
       }, false},
      {"a save giving ids", [](filled& f) { ASSERT_EQ(ost_state_save(f.s, 0), 0); }, true},
      {"a failed save taking its ids back", [](filled& f) {
         adp_double::fail_from("adp_rel_do_batch", 1, DUP_KEY);
         ASSERT_EQ(ost_state_save(f.s, 0), DUP_KEY);
         adp_double::fail_from("adp_rel_do_batch", 1000, DUP_KEY);
         ASSERT_EQ(f.s->object_array[0].id.num, 0);
       }, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    filled f = fill();
    // Look-ups before the change make the index.
    expect_found_as_walked(f);
    r.change(f);
    if (r.kept) {
      EXPECT_TRUE(ost_obj_index_agrees(f.s));
    }
    expect_found_as_walked(f);
    EXPECT_TRUE(ost_obj_index_agrees(f.s));
    EXPECT_EQ(ost_state_abort(f.s, 0), 0);
  }
}

// An entry written behind the index's back (its handle, its key): the
// look-up that meets it does not mend the index; the state's calls are
// refused with OST_INDEX_FAULT from then on, the self-check fails, and the
// state can still be ended.
TEST_F(ost_obj_index_test, DriftIsAFaultNeverMendedByALookUp) {
  struct row {
    const char* what;
    std::function<long(filled&)> drift;  // answers the look-up that meets it
  };
  const std::vector<row> rows{
      {"a handle written without a word", [](filled& f) {
         const long at = ost_obj_index_of_handle(f.s, f.row6);
         f.s->object_array[at].handle = f.row5_again;
         const long found = ost_obj_index_of_handle(f.s, f.row6);
         f.s->object_array[at].handle = f.row6;  // written back: the fault stays
         return found;
       }},
      {"a key written without a word", [](filled& f) {
         const long key = f.s->object_array[0].key;
         f.s->object_array[0].key = key + 1000;
         const long found = ost_obj_index_of(f.s, key, obj_id{}, nullptr);
         f.s->object_array[0].key = key;
         return found;
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    filled f = fill();
    expect_found_as_walked(f);
    ASSERT_EQ(ost_state_check(f.s), 0);
    EXPECT_EQ(r.drift(f), -1);  // what the walk found: no entry matched then
    EXPECT_FALSE(ost_obj_index_agrees(f.s));
    EXPECT_EQ(ost_state_check(f.s), OST_INDEX_FAULT);
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(ost_obj_create("t", f.s, ACCOUNT, &o), OST_INDEX_FAULT);
    EXPECT_EQ(ost_state_abort(f.s, 0), 0);
  }
}

// Many entries appended and removed in turns: positions far from the ends
// stay right.
TEST_F(ost_obj_index_test, ManyAppendsAndRemovalsInTurns) {
  filled f = fill();
  std::vector<dbs_ty_lobj*> made;
  for (long round = 0; round < 6; ++round) {
    for (long i = 0; i < 40; ++i) {
      dbs_ty_lobj* o = nullptr;
      ASSERT_EQ(ost_obj_create("t", f.s, ACCOUNT, &o), 0);
      made.push_back(o);
    }
    for (size_t i = round; i < made.size(); i += 7)
      if (made[i]) {
        leaving(f, made[i]);
        ASSERT_EQ(ost_obj_remove(f.s, made[i], 1), 0);
        made[i] = nullptr;
      }
    EXPECT_TRUE(ost_obj_index_agrees(f.s)) << round;
  }
  expect_found_as_walked(f);
  EXPECT_EQ(ost_state_abort(f.s, 0), 0);
}

// A save of ledger objects lets go of them: the array is emptied at once,
// and the look-ups find none of them.
TEST_F(ost_obj_index_test, ASaveThatLetsGoOfItsObjects) {
  ost_ty_state* s = new_state();
  filled f;
  f.s = s;
  for (int i = 0; i < 3; ++i) {
    dbs_ty_lobj* l = nullptr;
    ASSERT_EQ(ost_obj_create("t", s, LEDGER, &l), 0);
    set_name(l, "entry");
    f.gone_handles.push_back(l);
  }
  expect_found_as_walked(f);
  ASSERT_EQ(ost_state_save(s, 0), 0);
  ASSERT_EQ(s->num_objects, 0);
  expect_found_as_walked(f);
  EXPECT_TRUE(ost_obj_index_agrees(s));
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

}  // namespace
