// Objects in a state: keys, the entry compare rules, get options, adding
// one object in each mode, collections, access through ancestors, removing,
// freeing, conditions and descriptions.
#include <string>
#include <vector>

#include "client/client_fixture.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

// Puts objects into states over an in-memory store and checks what becomes of the entries. Rows
// are seeded and read into objects, a state takes the objects in, and the checks then compare
// statuses, entry flags, keys, printed text or the stored rows. The static helpers find an entry
// through its object's handle, so they depend on the same look-ups that the state's calls use.
// Objects that stay outside a state are freed by hand, while those that entered are left to the
// state. Where two states are linked, the child is ended before its parent.
class ost_obj_test : public client_test {
 protected:
  // Answers -1 when no entry holds the handle. That value has every bit set, so compare the result
  // as a whole: a test of a single flag would pass for a missing entry.
  static long flags_of(ost_ty_state* s, dbs_ty_lobj* h) {
    long i = ost_obj_index_of_handle(s, h);
    return i < 0 ? -1 : s->object_array[i].flags;
  }
  static long key_of(ost_ty_state* s, dbs_ty_lobj* h) {
    // The status of the look-up is dropped. Starting from -1, the value that means "no key" to the
    // look-ups, keeps an untouched result apart from the real keys, which start at 1.
    long key = -1;
    ost_obj_find_byhandle(s, h, 0, &key, nullptr);
    return key;
  }
  static utl_ty_col* handles(std::vector<dbs_ty_lobj*> list) {
    utl_ty_col* col = nullptr;
    EXPECT_EQ(utl_col_make("t", CMN_TYP_VOID_P, 5, 5, 0, 0, &col), 0);
    // The elements are pointers, so the push takes the address of the pointer and not the handle
    // itself. A handle listed twice is pushed twice; the caller frees the collection.
    for (dbs_ty_lobj* h : list) utl_col_push(col, &h, nullptr);
    return col;
  }
};

TEST_F(ost_obj_test, KeysStartAtOneAndAreNeverReused) {
  // The key counter outlives a state and is shared between tests, so it is reset here; without
  // this the exact numbers below would depend on which tests ran before.
  ost_obj_set_next_key(1);
  ost_ty_state* s = new_state();
  std::vector<dbs_ty_lobj*> made(3);
  for (auto& h : made) ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &h), 0);
  EXPECT_EQ(key_of(s, made[0]), 1);
  EXPECT_EQ(key_of(s, made[2]), 3);
  // The entry with the highest key leaves. A counter worked out from the entries present would now
  // hand out 3 again, but the next object gets 4.
  ASSERT_EQ(ost_obj_remove(s, made[2], 1), 0);
  dbs_ty_lobj* next = nullptr;
  ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &next), 0);
  EXPECT_EQ(key_of(s, next), 4);
  // A second state continues the same count: the first one used 1 to 4, so its first object gets
  // 5.
  ost_ty_state* other = new_state();
  ASSERT_EQ(ost_obj_create("t", other, ACCOUNT, &next), 0);
  EXPECT_EQ(key_of(other, next), 5);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
  EXPECT_EQ(ost_state_abort(other, 0), 0);
}

TEST_F(ost_obj_test, EntryCompareRules) {
  // These addresses are made up and must not be followed; the compare may look at the pointer
  // values alone.
  dbs_ty_lobj* h1 = reinterpret_cast<dbs_ty_lobj*>(0x10);
  dbs_ty_lobj* h2 = reinterpret_cast<dbs_ty_lobj*>(0x20);
  const ost_ty_obj_entry entry{7, {ACCOUNT | 0x20000, 40, 0}, h1, 0};
  struct row {
    const char* what;
    ost_ty_obj_entry probe;
    long result;
  };
  // A probe with a key is decided by the key: 3 against 7 gives -1, 9 gives 1. With key -1 a
  // nonzero id number decides together with the type, so 40 matches although the handle is h2 and
  // the last id field is 5. With number 0 the handle decides. Without a key a mismatch gives 1,
  // which says "different" and gives no order.
  for (const row& r : std::vector<row>{
           {"same key", {7, {}, nullptr, 0}, 0},
           {"lower key", {3, {}, nullptr, 0}, -1},
           {"higher key", {9, {}, nullptr, 0}, 1},
           {"number and type, high bits ignored", {-1, {ACCOUNT, 40, 5}, h2, 0}, 0},
           {"other number", {-1, {ACCOUNT, 41, 0}, h1, 0}, 1},
           {"other type", {-1, {CONTACT, 40, 0}, h1, 0}, 1},
           {"no number: by handle", {-1, {ACCOUNT, 0, 0}, h1, 0}, 0},
           {"no number, other handle", {-1, {ACCOUNT, 0, 0}, h2, 0}, 1},
       }) {
    EXPECT_EQ(ost_obj_entry_cmp(&r.probe, &entry), r.result) << r.what;
  }
}

TEST_F(ost_obj_test, GetOptionsSetTheEntryFlags) {
  seed(ACCOUNT, 5, "a");
  struct row {
    const char* what;
    bool present;
    long options, flags;
  };
  // The expected words add up: 0x005 for an entry taken for change, plus 0x040 for delete, gives
  // 0x045. The two further delete modes together add 0x300, which makes 0x345. An add without the
  // change option leaves 0, while a plain get of an entry already there does mark it.
  for (const row& r : std::vector<row>{
           {"read-only add of a new entry", false, OST_OBJ_GET_ADD, 0},
           {"add for change", false, OST_OBJ_GET_ADD | OST_OBJ_GET_CHANGE, 0x005},
           {"delete of a new entry", false, OST_OBJ_GET_ADD | OST_OBJ_GET_CHANGE | OST_OBJ_GET_DELETE, 0x045},
           {"present, plain get marks modified", true, 0, 0x005},
           {"present, option 2 alone leaves it", true, OST_OBJ_GET_NOMOD, 0x001},
           {"present, options 2 and 8 mark it", true, OST_OBJ_GET_NOMOD | OST_OBJ_GET_CHANGE, 0x005},
           {"present, delete modes", true, OST_OBJ_GET_DELETE | OST_OBJ_GET_DEL1 | OST_OBJ_GET_DEL2, 0x345},
       }) {
    ost_ty_state* s = new_state();
    dbs_ty_lobj* o = read(ACCOUNT, 5);
    if (r.present) {
      // An object added this way starts at 0x001, as the row with option 2 alone shows, so the
      // other rows for present objects build on that value.
      ASSERT_EQ(ost_obj_add_local(s, o, nullptr), 0);
    }
    ASSERT_EQ(ost_obj_get(s, o, r.options), 0) << r.what;
    // The whole word is compared, so a stray extra flag fails the row as well as a missing one.
    EXPECT_EQ(flags_of(s, o), r.flags) << r.what;
    EXPECT_EQ(ost_state_abort(s, 0), 0);
  }
}

TEST_F(ost_obj_test, GetWithoutAddPrintsAndAddsNothing) {
  ost_ty_state* s = new_state();
  dbs_ty_lobj* o = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, ACCOUNT, &o), 0);
  // Without the add option an object the state does not hold is refused with status 1, and the
  // entry count below shows that the refusal left nothing behind.
  std::string out = messages([&] { EXPECT_EQ(ost_obj_get(s, o, OST_OBJ_GET_CHANGE), 1); });
  EXPECT_EQ(out, "ost_obj_get: cannot get obj (not in state; use OST_OBJ_GET_ADD option)\n");
  EXPECT_EQ(s->num_objects, 0);
  // The object never entered the state, so the state's abort will not free it.
  dbs_obj_free_local("t", o);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, DeleteModesReachTheBatch) {
  seed(ACCOUNT, 5, "a");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* o = read(ACCOUNT, 5);
  ASSERT_EQ(ost_obj_add_local(s, o, nullptr), 0);
  // This only marks the entry; the row leaves the store when the save runs the batch, so the
  // checks on the store have to come after it.
  ASSERT_EQ(ost_obj_delete(s, o, OST_OBJ_GET_DEL2), 0);
  ASSERT_EQ(ost_state_save(s, 0), 0);
  auto del = adp_double::calls_of("adp_obj_delete_in_batch");
  ASSERT_EQ(del.size(), 1u);
  // The double records arguments as text, hence the string. The delete mode chosen on the entry
  // must arrive here as 2.
  EXPECT_EQ(del[0].args[1], "2");
  EXPECT_FALSE(adp_mem::has_row({ACCOUNT, 5, 0}));
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, AddingTheSameObjectTwiceKeepsOneEntry) {
  seed(ACCOUNT, 5, "a");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* first = read(ACCOUNT, 5);
  long key = 0;
  ASSERT_EQ(ost_obj_add_local(s, first, &key), 0);
  struct row {
    const char* what;
    long mode, status;
    bool given_freed;
  };
  for (const row& r : std::vector<row>{{"mode 0", OST_ADD_KEEP_GIVEN, 0, false},
                                       {"mode 1", OST_ADD_KEEP_STATE, 0, false},
                                       {"modes 1 and 2", OST_ADD_KEEP_STATE | OST_ADD_FREE_GIVEN, 0, true},
                                       {"mode 4", OST_ADD_REFUSE, OST_DUP_OBJECT, false}}) {
    // Each row reads a new object of row 5, so its handle differs from the held one and the
    // duplicate can be recognized by its id alone.
    dbs_ty_lobj* again = read(ACCOUNT, 5);
    long got = -1;
    EXPECT_EQ(ost_obj_add_one(s, again, &got, OST_OBJ_MODIFIABLE, r.mode), r.status) << r.what;
    // The key of the entry already held comes back in every mode, even when the add is refused.
    EXPECT_EQ(got, key) << r.what;
    EXPECT_EQ(s->num_objects, 1) << r.what;
    // With modes 1 and 2 together the call has already freed the given object, and freeing it
    // again here would be a double free. In the other modes it still belongs to the caller.
    if (!r.given_freed) dbs_obj_free_local("t", again);
  }
  // The alert comes from the refusing row, the last in the table. The id is printed in
  // hexadecimal, the state as its address in decimal.
  EXPECT_EQ(core_top_alert_text(), "Object with id (0x14/0x5) already exists in OST state " +
                                       std::to_string(reinterpret_cast<long>(s)) + ".\n");
  // The same handle again is nothing to do.
  long got = -1;
  // Even the refusing mode accepts this: a duplicate is another object of the same row, not the
  // same handle given again.
  EXPECT_EQ(ost_obj_add_one(s, first, &got, 0, OST_ADD_REFUSE), 0);
  EXPECT_EQ(got, key);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, AddingACollectionMergesDuplicatesWithOptionTwo) {
  seed(ACCOUNT, 5, "a");
  seed(ACCOUNT, 6, "b");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* held = read(ACCOUNT, 5);
  ASSERT_EQ(ost_obj_add_local(s, held, nullptr), 0);
  dbs_ty_lobj* dup = read(ACCOUNT, 5);
  dbs_ty_lobj* other = read(ACCOUNT, 6);
  // The duplicate stands in the list twice, before and after a new object, so merging must work
  // for a repeated handle too.
  utl_ty_col* in = handles({dup, other, dup});
  utl_ty_col* keys = nullptr;
  ASSERT_EQ(ost_obj_add_col_option(s, in, &keys, 2), 0);
  // The collection is rewritten in place: both slots of the duplicate now name the object the
  // state held before. A caller must go on with these handles and not with the ones it put in.
  EXPECT_EQ(ost_ptr_ith(in, 0), held);
  EXPECT_EQ(ost_ptr_ith(in, 1), other);
  EXPECT_EQ(ost_ptr_ith(in, 2), held);
  EXPECT_EQ(s->num_objects, 2);
  // There is one key for each slot given, not for each entry: three keys for two entries, since
  // slots 0 and 2 share one.
  EXPECT_EQ(ost_col_count(keys), 3);
  EXPECT_EQ(core_num_alerts(), 0);
  utl_col_free("t", in);
  utl_col_free("t", keys);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, AddingUpTheChainOfAncestors) {
  seed(ACCOUNT, 5, "a");
  seed(ACCOUNT, 6, "b");
  ost_ty_state* parent = new_state("parent");
  ost_ty_state* child = new_state("child");
  // The link has to exist before the adds below, because the child looks for the row in its
  // ancestors through it.
  ASSERT_EQ(ost_state_link_child(parent, child), 0);
  dbs_ty_lobj* in_parent = read(ACCOUNT, 5);
  long parent_key = 0;
  ASSERT_EQ(ost_obj_add_local(parent, in_parent, &parent_key), 0);
  // Found in the parent: the child takes an entry with the parent's key.
  dbs_ty_lobj* copy = read(ACCOUNT, 5);
  long key = 0;
  ASSERT_EQ(ost_obj_add_local(child, copy, &key), 0);
  // One object keeps one key along the chain, which is what lets a child and its parent speak of
  // the same entry by key.
  EXPECT_EQ(key, parent_key);
  EXPECT_EQ(parent->num_objects, 1);
  // Found nowhere: an entry in the child and one without handle in the parent.
  dbs_ty_lobj* fresh = read(ACCOUNT, 6);
  ASSERT_EQ(ost_obj_add_local(child, fresh, &key), 0);
  ASSERT_EQ(parent->num_objects, 2);
  // The parent's new entry reserves the same key, but its handle is null while the object lives in
  // the child. Code that walks a parent's entries must expect such a null handle.
  EXPECT_EQ(parent->object_array[1].key, key);
  EXPECT_EQ(parent->object_array[1].handle, nullptr);
  EXPECT_EQ(child->object_array[1].handle, fresh);
  // Read-only access by key from the child finds the parent's object.
  dbs_ty_lobj* h = nullptr;
  long out_key = 0;
  // The key is enough to name the object, so the id may be null here.
  ASSERT_EQ(ost_obj_get_readonly(child, parent_key, nullptr, 0, &h, &out_key), 0);
  EXPECT_EQ(out_key, parent_key);
  EXPECT_EQ(ost_obj_find_root(child), parent);
  EXPECT_EQ(ost_state_abort(child, 0), 0);
  // Ending the child also clears the parent's pointer to it, so the parent can be ended next
  // without meeting a dead state.
  EXPECT_EQ(parent->child, nullptr);
  EXPECT_EQ(ost_state_abort(parent, 0), 0);
}

TEST_F(ost_obj_test, ReadOnlyAndModifiableAccessMessages) {
  seed(ACCOUNT, 5, "a");
  ost_ty_state* s = new_state("access");
  dbs_ty_lobj* h = nullptr;
  long key = 0;
  obj_id none{};
  // Key -1 and an id with number 0 together name no object, so the call has nothing to look up or
  // read.
  std::string out = messages([&] { EXPECT_EQ(ost_obj_get_readonly(s, -1, &none, 0, &h, &key), 1); });
  EXPECT_EQ(out, "ost_obj_get_readonly: cannot add NULL object\n");
  out = messages([&] { EXPECT_EQ(ost_obj_get_readonly(s, 99, nullptr, 0, &h, &key), 1); });
  EXPECT_EQ(out, "ost_obj_get_readonly: cannot get non-existing key 99\n");
  obj_id id{ACCOUNT, 5, 0};
  // The row is not in the state yet; it is read by id and gets an entry with no flags, as
  // read-only access does not make it modifiable.
  ASSERT_EQ(ost_obj_get_readonly(s, -1, &id, 0, &h, &key), 0);
  EXPECT_EQ(name_of(h), "a");
  EXPECT_EQ(flags_of(s, h), 0);
  // Held for change by a child elsewhere: the id words are printed.
  s->object_array[0].flags = OST_OBJ_CHILD_HELD;
  out = messages([&] { EXPECT_EQ(ost_obj_get_modifiable(s, key, nullptr, 0, &h, &key), 1); });
  EXPECT_EQ(out, "ost_obj_get_modifiable: object id (0x14/0x5) is modified by another child state\n");
  out = messages([&] { EXPECT_EQ(ost_obj_set_modified(s, 42, 1), 1); });
  EXPECT_EQ(out, "ost_obj_set_modified: cannot find object w/key=42 in state 'access'\n");
  // This time the key exists, but the entry is held for a child and is not modifiable, so the
  // refusal carries a different text from that of a missing key.
  out = messages([&] { EXPECT_EQ(ost_obj_set_modified(s, key, 1), 1); });
  EXPECT_EQ(out, "ost_obj_set_modified: cannot set modifiable flag of object w/key=" + std::to_string(key) +
                     " in state 'access'\n");
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// The relations that name the object by its handle leave with it; one that
// names its row by id stays (the commit checks that row).
TEST_F(ost_obj_test, FreeTakesTheObjectAndTheRelationsNamingItsHandleOut) {
  seed(ACCOUNT, 5, "a");
  seed(CONTACT, 6, "c");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* a = read(ACCOUNT, 5);
  dbs_ty_lobj* c = read(CONTACT, 6);
  ASSERT_EQ(ost_obj_add_local(s, a, nullptr), 0);
  ASSERT_EQ(ost_obj_add_local(s, c, nullptr), 0);
  obj_id cid{CONTACT, 6, 0};
  ASSERT_EQ(ost_obj_relate_byhndl(s, a, c, ACCOUNT2CONTACT), 0);
  obj_id aid{ACCOUNT, 5, 0}, other{ACCOUNT, 77, 0};
  // Row 77 is not seeded. The relation is accepted all the same, as adding it does not check that
  // the row exists.
  ASSERT_EQ(ost_obj_relate_hndl_byid(s, &other, c, ACCOUNT2CONTACT), 0);
  // This relation names the same contact row as the object c, but by id and not by handle, which
  // is what decides whether it survives the free.
  ASSERT_EQ(ost_obj_relate_id_to_id(s, &cid, &aid, CONTACT2ACCOUNT), 0);
  ASSERT_EQ(s->num_relations, 3);
  // Of the three relations the first two name the handle of c and go with it, leaving the one
  // built from two ids.
  ASSERT_EQ(ost_obj_free(s, c), 0);
  EXPECT_EQ(s->num_objects, 1);
  ASSERT_EQ(s->num_relations, 1);
  EXPECT_TRUE(s->rel_array[0].flags & OST_REL_FROM_ID);
  EXPECT_TRUE(ost_oid_same(s->rel_array[0].from_id, cid));
  // Free remote deletes the row at once.
  ASSERT_EQ(ost_obj_free_remote(s, a), 0);
  EXPECT_FALSE(adp_mem::has_row({ACCOUNT, 5, 0}));
  EXPECT_EQ(s->num_objects, 0);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, ConditionsNeedAnObjectOfTheState) {
  ost_ty_state* s = new_state();
  dbs_ty_lobj* o = nullptr;
  ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &o), 0);
  dbs_ty_lobj* stranger = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, ACCOUNT, &stranger), 0);
  // The first and third conditions start with the same word, 1, so the removal below shows how
  // many of them go.
  ost_ty_cond c1{{1, 10, 11}}, c2{{2, 20, 21}}, c3{{1, 30, 31}};
  std::string out = messages([&] { EXPECT_EQ(ost_obj_cond_add(s, stranger, &c1), 1); });
  EXPECT_EQ(out, "nope - obj_hdl not in state!\n");
  for (auto* c : {&c1, &c2, &c3}) ASSERT_EQ(ost_obj_cond_add(s, o, c), 0);
  // One condition leaves although two start with 1. Of c1, c2 and c3 the first goes, so two remain
  // and c2 moves to position 0.
  ASSERT_EQ(ost_obj_cond_remove(s, 1), 0);
  ASSERT_EQ(ost_col_count(s->cond_col), 2);
  void* e = nullptr;
  utl_col_ith(s->cond_col, 0, &e);
  EXPECT_EQ(static_cast<ost_ty_cond*>(e)->words[1], 20);
  ASSERT_EQ(ost_state_checkpoint(s), 0);
  // While a checkpoint is open, removing a condition is refused with its own status.
  EXPECT_EQ(ost_obj_cond_remove(s, 2), OST_REMOVE_CKPT);
  // The checkpoint is closed before the save.
  ASSERT_EQ(ost_state_commit(s, 0), 0);
  // The save hands the conditions to the batch.
  ASSERT_EQ(ost_state_save(s, 0), 0);
  // Two conditions are left, but the batch is given them in a single call.
  EXPECT_EQ(calls("adp_obj_cond_add_to_batch"), 1);
  dbs_obj_free_local("t", stranger);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, Descriptions) {
  seed(ACCOUNT, 5, "a");
  ost_ty_state* s = new_state();
  dbs_ty_lobj* perm = read(ACCOUNT, 5);
  ASSERT_EQ(ost_obj_add_local(s, perm, nullptr), 0);
  dbs_ty_lobj* temp = nullptr;
  ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &temp), 0);
  // A second object of row 5. Its row is known to the state, yet the object is described as
  // outside, because a given handle is looked up as a handle and not by its id.
  dbs_ty_lobj* outside = read(ACCOUNT, 5);
  dbs_ty_lobj* outside_temp = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, ACCOUNT, &outside_temp), 0);
  obj_id id5{ACCOUNT, 5, 0};
  struct row {
    ost_ty_state* state;
    dbs_ty_lobj* handle;
    const obj_id* id;
    const char* text;
  };
  // A missing state is answered first, even with a valid handle. An object with an id reads as
  // PERM and one without as TEMP, and a created object counts as modified from the start. The id
  // is used when no handle is given.
  for (const row& r : std::vector<row>{{nullptr, perm, nullptr, "NO STATE GIVEN"},
                                       {s, perm, nullptr, "PERM OBJ NOT MODIFIED"},
                                       {s, temp, nullptr, "TEMP OBJ MODIFIED"},
                                       {s, nullptr, &id5, "PERM OBJ NOT MODIFIED"},
                                       {s, outside, nullptr, "PERM OBJECT NOT IN STATE"},
                                       {s, outside_temp, nullptr, "TEMP OBJECT NOT IN STATE"}}) {
    const char* text = nullptr;
    // Every row returns 0, the missing state and the objects outside included, so a caller has to
    // read the text to learn the outcome.
    ASSERT_EQ(ost_obj_get_desc(r.state, r.handle, r.id, &text), 0);
    EXPECT_STREQ(text, r.text);
  }
  dbs_obj_free_local("t", outside);
  dbs_obj_free_local("t", outside_temp);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

// By handle: the parent's read-only object becomes a modifiable copy in the
// child, and the parent's entry is held for that child (no other child may
// change it); the state's own read-only object just becomes modifiable; a
// handle that no state of the chain holds is refused.
TEST_F(ost_obj_test, ModifiableByHandleUpTheChain) {
  seed(ACCOUNT, 5, "a");
  seed(ACCOUNT, 6, "b");
  ost_ty_state* parent = new_state("parent");
  ost_ty_state* child = new_state("child");
  ASSERT_EQ(ost_state_link_child(parent, child), 0);
  dbs_ty_lobj* held = nullptr;
  long key = 0;
  obj_id id{ACCOUNT, 5, 0};
  ASSERT_EQ(ost_obj_get_readonly(parent, -1, &id, 0, &held, &key), 0);
  ASSERT_EQ(flags_of(parent, held), 0);
  dbs_ty_lobj* h = held;
  // The handle is passed in and out: it enters as the parent's object and comes back as the
  // child's copy. Keeping the old handle would mean changing the parent's object.
  ASSERT_EQ(ost_obj_get_mod_byhndl(child, &h, 0), 0);
  EXPECT_NE(h, held);
  EXPECT_EQ(name_of(h), "a");
  // The copy may be changed but is not marked as changed yet; that takes a further get with the
  // change option.
  EXPECT_EQ(flags_of(child, h), OST_OBJ_MODIFIABLE);
  EXPECT_EQ(flags_of(parent, held), OST_OBJ_CHILD_HELD);
  dbs_ty_lobj* own = nullptr;
  obj_id other{ACCOUNT, 6, 0};
  ASSERT_EQ(ost_obj_get_readonly(child, -1, &other, 0, &own, &key), 0);
  dbs_ty_lobj* same = own;
  ASSERT_EQ(ost_obj_get_mod_byhndl(child, &same, 0), 0);
  EXPECT_EQ(same, own);
  EXPECT_EQ(flags_of(child, own), OST_OBJ_MODIFIABLE);
  // Row 5 is held along the chain, but through other objects. The search goes by handle, so this
  // one is not found.
  dbs_ty_lobj* outside = read(ACCOUNT, 5);
  dbs_ty_lobj* given = outside;
  const std::string out = messages([&] { EXPECT_EQ(ost_obj_get_mod_byhndl(child, &given, 0), 1); });
  EXPECT_EQ(out, "ost_obj_get_mod_byhndl: cannot find object w/handle=" +
                     std::to_string(reinterpret_cast<long>(outside)) + " in state 'child'\n");
  // A refused call leaves the caller's handle as it was.
  EXPECT_EQ(given, outside);
  dbs_obj_free_local("t", outside);
  EXPECT_EQ(ost_state_abort(child, 0), 0);
  EXPECT_EQ(ost_state_abort(parent, 0), 0);
}

TEST_F(ost_obj_test, ClosingAChildPromotesItsChangesToTheParent) {
  seed(ACCOUNT, 5, "a");
  ost_ty_state* parent = new_state("parent");
  ost_ty_state* child = new_state("child");
  ASSERT_EQ(ost_state_link_child(parent, child), 0);
  dbs_ty_lobj* h = nullptr;
  long key = 0;
  obj_id id{ACCOUNT, 5, 0};
  ASSERT_EQ(ost_obj_get_modifiable(child, -1, &id, 0, &h, &key), 0);
  // Being modifiable is not enough for the change to count, so the entry is marked modified as
  // well before the child closes.
  ASSERT_EQ(ost_obj_get(child, h, OST_OBJ_GET_CHANGE), 0);
  set_name(h, "changed in child");
  long cancelled = -1;
  ASSERT_EQ(ost_state_close(child, 0, &cancelled), 0);
  EXPECT_EQ(cancelled, 0);
  // A closed state is no longer accepted by the calls, so the child gets no abort at the end of
  // this test.
  EXPECT_EQ(ost_state_check(child), OST_BAD_STATE);
  // The key obtained in the child finds the entry in the parent. The empty id and null handle
  // leave the key as the one thing to match.
  long i = ost_obj_index_of(parent, key, obj_id{}, nullptr);
  ASSERT_GE(i, 0);
  // The object itself moves up, not a copy of it, so the handle taken in the child stays usable
  // after the close.
  EXPECT_EQ(parent->object_array[i].handle, h);
  EXPECT_TRUE(parent->object_array[i].flags & OST_OBJ_MODIFIED);
  // The child's batch wrote nothing: the parent's save writes the change.
  EXPECT_EQ(adp_mem::field_text(id, F_NAME), "a");
  ASSERT_EQ(ost_state_save(parent, 0), 0);
  EXPECT_EQ(adp_mem::field_text(id, F_NAME), "changed in child");
  EXPECT_EQ(ost_state_abort(parent, 0), 0);
}

// Closing a child hands its pending relations to the parent in their order:
// nothing is written by the child, the parent's save writes them.
TEST_F(ost_obj_test, ClosingAChildPromotesItsRelationsToTheParent) {
  seed(ACCOUNT, 5, "a");
  seed(CONTACT, 8, "ann");
  seed(CONTACT, 9, "bob");
  ost_ty_state* parent = new_state("parent");
  ost_ty_state* child = new_state("child");
  ASSERT_EQ(ost_state_link_child(parent, child), 0);
  const obj_id account{ACCOUNT, 5, 0}, ann{CONTACT, 8, 0}, bob{CONTACT, 9, 0};
  // One relation is added and one taken away, so that both kinds and their order can be checked in
  // the parent.
  ASSERT_EQ(ost_obj_relate_id_to_id(child, &account, &ann, ACCOUNT2CONTACT), 0);
  ASSERT_EQ(ost_obj_unrelate_id_to_id(child, &account, &bob, ACCOUNT2CONTACT), 0);
  long cancelled = -1;
  ASSERT_EQ(ost_state_close(child, 0, &cancelled), 0);
  EXPECT_EQ(calls("adp_rel_add_to_batch"), 0);
  ASSERT_EQ(parent->num_relations, 2);
  EXPECT_TRUE(parent->rel_array[0].flags & OST_REL_RELATE);
  EXPECT_EQ(ost_rel_to_id(parent->rel_array[0]).num, 8);
  EXPECT_TRUE(parent->rel_array[1].flags & OST_REL_UNRELATE);
  EXPECT_EQ(ost_rel_to_id(parent->rel_array[1]).num, 9);
  ASSERT_EQ(ost_state_save(parent, 0), 0);
  // The relation is stored as a foreign key on the contact's row, so it is read from ann and holds
  // the account's number, 5.
  EXPECT_EQ(adp_mem::fk_of(ann, "contact2account"), 5);
  // Taking a relation away goes through the same batch call as adding one, which makes two calls.
  EXPECT_EQ(calls("adp_rel_add_to_batch"), 2);
  EXPECT_EQ(ost_state_abort(parent, 0), 0);
}

TEST_F(ost_obj_test, GetIntoReadsTheRowIntoTheEntrysObject) {
  seed(ACCOUNT, 5, "stored", 42);
  ost_ty_state* s = new_state();
  dbs_ty_lobj* o = nullptr;
  ASSERT_EQ(ost_obj_create("t", s, ACCOUNT, &o), 0);
  // A created object starts out modified. Clearing that first makes sure the flag checked at the
  // end was set by the read with the change option.
  ASSERT_EQ(ost_obj_set_modified(s, key_of(s, o), 0), 0);
  obj_id id{ACCOUNT, 5, 0};
  // The object keeps its handle and its content is replaced by the row's, while the entry's id
  // number goes from 0 to 5.
  ASSERT_EQ(ost_obj_get_into(s, o, &id, OST_OBJ_GET_CHANGE), 0);
  EXPECT_EQ(name_of(o), "stored");
  EXPECT_EQ(long_of(o, F_SIZE), 42);
  EXPECT_EQ(s->object_array[0].id.num, 5);
  EXPECT_EQ(flags_of(s, o), OST_OBJ_MODIFIABLE | OST_OBJ_MODIFIED);
  dbs_ty_lobj* stranger = nullptr;
  ASSERT_EQ(dbs_obj_make(nullptr, ACCOUNT, &stranger), 0);
  // The target must already have an entry in the state; an object from outside is refused with
  // status 1.
  EXPECT_EQ(ost_obj_get_into(s, stranger, &id, 0), 1);
  dbs_obj_free_local("t", stranger);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_obj_test, FindByKeyInTheRootStateWithOptionOne) {
  ost_ty_state* parent = new_state("parent");
  ost_ty_state* child = new_state("child");
  ASSERT_EQ(ost_state_link_child(parent, child), 0);
  dbs_ty_lobj* o = nullptr;
  ASSERT_EQ(ost_obj_create("t", parent, ACCOUNT, &o), 0);
  const long key = key_of(parent, o);
  dbs_ty_lobj* h = nullptr;
  // With option 0 the child alone is searched. A key not found still returns 0, so callers must
  // test the handle for null and not rely on the status.
  ASSERT_EQ(ost_obj_find_bykey(child, key, 0, nullptr, &h), 0);
  EXPECT_EQ(h, nullptr);
  // Option 1 extends the search to the root of the chain, where the same key finds the parent's
  // object.
  ASSERT_EQ(ost_obj_find_bykey(child, key, 1, nullptr, &h), 0);
  EXPECT_EQ(h, o);
  EXPECT_EQ(ost_state_abort(child, 0), 0);
  EXPECT_EQ(ost_state_abort(parent, 0), 0);
}

}  // namespace
