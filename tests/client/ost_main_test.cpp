// Object-state start-up: the registered types, the message list, the
// operator table, and the dumps by exact text.
#include <cstring>
#include <string>
#include <vector>

#include "client/client_fixture.h"
#include "client/ost/ost_comm.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_main.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/loc/loc_str.h"
#include "core/utl/utl_col.h"

namespace {

using ost_main_test = client_test;

// Turns a pointer into signed decimal text, the form the dumps print handles and arrays in, so
// expected lines can be built from addresses known only at run time. A null pointer gives "0".
std::string dec(const void* p) { return std::to_string(reinterpret_cast<long>(p)); }

// Each registered type must carry the size of the struct the code really uses. A field added to
// one of these records without its registration following makes the sizes differ here.
TEST_F(ost_main_test, TheSixTypesAreOurRecords) {
  struct row {
    long type, size;
  };
  for (const row& r : std::vector<row>{{OST_TY_STATE, sizeof(ost_ty_state)},
                                       {OST_TY_OBJ, sizeof(ost_ty_obj_entry)},
                                       {OST_TY_COND, sizeof(ost_ty_cond)},
                                       {OST_TY_REL, sizeof(ost_ty_rel_entry)},
                                       {OST_TY_WORK, sizeof(ost_ty_work_item)},
                                       {OST_TY_PERM, sizeof(ost_ty_perm_rel)}}) {
    // Starts at -1, which no sizeof can equal, so a lookup that answers 0 but leaves the size
    // unset still fails the comparison.
    long size = -1;
    cmn_ty_compare_proc compare = nullptr;
    cmn_ty_print_proc print = nullptr;
    ASSERT_EQ(cmn_typ_info(r.type, nullptr, nullptr, nullptr, &size, nullptr, &compare, nullptr, &print), 0);
    EXPECT_EQ(size, r.size) << r.type;
    // A compare procedure is demanded for two of the types and a print procedure for three. For
    // the others nothing is asserted either way, so giving them one breaks no test.
    if (r.type == OST_TY_OBJ || r.type == OST_TY_PERM) {
      EXPECT_NE(compare, nullptr) << r.type;
    }
    if (r.type == OST_TY_OBJ || r.type == OST_TY_REL || r.type == OST_TY_PERM) {
      EXPECT_NE(print, nullptr) << r.type;
    }
  }
}

// Pins a sample of the messages by position. Inserting or removing one in the middle of the list
// shifts the later indexes and fails the rows after it.
TEST_F(ost_main_test, MessageListTextsAndArgumentCounts) {
  const loc_ty_slist* slot = loc_str_slot(OST_SUBSYS);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->first_id, OST_FIRST_ID);
  EXPECT_EQ(slot->last_id, OST_LAST_ID);
  struct row {
    long index, nargs;
    const char* text;
  };
  for (const row& r : std::vector<row>{
           {0, 1, "Invalid size for object state application data block (%ld)."},
           {14, 0, "You cannot remove an object from a checkpointed OST state."},
           {15, 0, "An invalid OST state was passed to the OST subsystem.\n"},
           {18, 3, "Cannot relate %s NULL HANDLE and %sID (in state '%s')"},
           {22, 3, "Unexpected char '%c' (%ld) found in query statement on line %ld.\n"},
           {30, 4, "Could not convert value '%s' to a %s as needed when comparing with field '%s' of object type '%s'.\n"},
           {32, 3, "Object with id (0x%x/0x%x) already exists in OST state %ld.\n"},
           {33, 3, "The object of type '%s' and id %ld is held by object state %ld: the state frees it.\n"},
           {34, 3,
            "The %s of traversal map number %ld are not valid (count %ld): a count is not below 0, nor above 0 "
            "without its array.\n"},
           {37, 2, "Object '%lx' is held by query result %ld: freeing the result frees it.\n"},
       }) {
    const char* text = nullptr;
    // A message's status code is the subsystem base plus its index, so index 14 is looked up as
    // 0x200000e.
    ASSERT_EQ(cmn_alrt_get_msg(0x2000000 + r.index, &text), 0) << r.index;
    EXPECT_STREQ(text, r.text);
    // The argument table has two entries per message with the count in the first: index 18 reads
    // args[36] and expects 3, one for each conversion in its text.
    EXPECT_EQ(slot->args[2 * r.index], r.nargs) << r.index;
  }
}

TEST_F(ost_main_test, OperatorTable) {
  struct row {
    long op;
    const char* text;
    long str, col;
  };
  // IN is the one sampled operator that expects a column as well as a string. The rows with null
  // text, 13 and 40, skip the table lookup and pin only what the two predicates answer for those
  // numbers.
  for (const row& r : std::vector<row>{{0, ">", 0, 0}, {4, "=", 0, 0}, {5, "!=", 0, 0}, {6, "LIKE", 1, 0},
                                       {8, "SOUNDS LIKE", 1, 0}, {9, "IN", 1, 1}, {10, "IS NOT NULL", 0, 0},
                                       {12, "NOT &", 1, 0}, {13, nullptr, 1, 0}, {40, nullptr, 1, 0}}) {
    if (r.text) {
      EXPECT_STREQ(op_info[r.op].text, r.text);
    }
    EXPECT_EQ(ost_rel_op_expects_str(r.op), r.str) << r.op;
    EXPECT_EQ(ost_rel_op_expects_col(r.op), r.col) << r.op;
  }
}

TEST_F(ost_main_test, StateDumpByExactText) {
  seed(ACCOUNT, 5, "acme");
  ost_ty_state* s = new_state("dumped");
  dbs_ty_lobj* a = read(ACCOUNT, 5);
  long key_a = 0;
  ASSERT_EQ(ost_obj_add_local(s, a, &key_a), 0);
  obj_id c9{CONTACT, 9, 0}, a5{ACCOUNT, 5, 0};
  // The contact is named by id only and never read into the state, so the dump shows the FROM side
  // by its handle and the TO side as not in the state.
  ASSERT_EQ(ost_obj_relate_id_byhndl(s, a, &c9, ACCOUNT2CONTACT), 0);
  ASSERT_EQ(ost_rel_perm_cache_one(s, &a5, ACCOUNT2CONTACT, &c9), 0);
  // An ASSERT inside the lambda returns from the lambda alone, so after a failed dump the test
  // goes on and compares whatever text was written.
  std::string text = core_written_to([&](FILE* f) { ASSERT_EQ(ost_state_dump(f, 2, "t", 0, s), 0); });
  std::string want = "  STATE 'dumped':\n"
                     "    Num_objects  1, object_array  " + dec(s->object_array) + ", col  " + dec(s->object_col) + "\n";
  // The opening must match from the first character, indent of 2 included. The lines listed after
  // it may stand anywhere in the text, so their order is not checked.
  EXPECT_EQ(text.substr(0, want.size()), want);
  for (const std::string& line : std::vector<std::string>{
           "Object key " + std::to_string(key_a) + ", obj ('account'/0x5), handle " + dec(a) + "\n",
           " NOT MODIFIED, ORIGINAL\n",
           "    Num_relations  1, rel_array  " + dec(s->rel_array) + ", col  " + dec(s->rel_col) + "\n",
           "RELATE by relation (0='account2contact')\n",
           " FROM handle " + dec(a) + "=(account/5) PERM OBJ NOT MODIFIED\n",
           " TO ID (0x15/0x9) PERM OBJECT NOT IN STATE\n",
           "    Num_cached_permanent_relations  1, array  " + dec(s->perm_rel_array) + ", col  " +
               dec(s->perm_rel_col) + "\n",
           " RELATION (0='account2contact')\n",
           "  FROM 'account' ID=(0x14/0x5) PERM OBJ NOT MODIFIED\n",
           "  TO 'contact' ID=(0x15/0x9) PERM OBJECT NOT IN STATE\n",
           "    condition col  " + dec(s->cond_col) + "\n",
           "    Application_data_at 0, size   0\n",
           "    Parent_ptr  0, child  0, sibling  0, next  " + dec(s->next) + "\n",
           "    STATE_CALLBACKS:\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  EXPECT_EQ(ost_state_get_dump(), nullptr);
  EXPECT_EQ(ost_state_abort(s, 0), 0);
}

TEST_F(ost_main_test, CallbacksAndChildrenInTheDump) {
  // The lambda captures nothing, which lets it convert to the plain function pointer the triple
  // holds.
  ost_ty_cb_triple t{OST_CB_SAVE_OBJECT, [](ost_ty_state*, long, long, long, long, long*) { return 0L; }, 0};
  ost_ty_state* parent = nullptr;
  ASSERT_EQ(ost_state_create(nullptr, con(), 1, &t, nullptr, 0, &parent), 0);
  ost_ty_state* child = new_state("kid");
  ASSERT_EQ(ost_state_link_child(parent, child), 0);
  std::string text = core_written_to([&](FILE* f) { ASSERT_EQ(ost_state_dump_all(f, 0, "all", 1), 0); });
  // The 50 characters are a newline, 20 stars, a newline, the 27-character title and its newline.
  // A longer title needs a new count; the closing check's 23 is made up the same way, from 20
  // stars and three newlines.
  EXPECT_EQ(text.substr(0, 50), "\n********************\nDUMP OF OBJECT STATES 'all'\n");
  EXPECT_NE(text.find("STATE '<null>':\n"), std::string::npos);
  // Slot 13 is where the save-object callback given at creation ends up, and the dump prints its
  // address in decimal.
  EXPECT_NE(text.find("   CB[SAVE OBJECT]: " + std::to_string(reinterpret_cast<long>(parent->callbacks[13])) + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("  CHILDREN_STATES:\n   STATE 'kid':\n"), std::string::npos);
  // The child is dumped once, under its parent.
  EXPECT_EQ(text.find("STATE 'kid'"), text.rfind("STATE 'kid'"));
  EXPECT_EQ(text.substr(text.size() - 23), "\n********************\n\n");
  EXPECT_EQ(ost_state_abort(child, 0), 0);
  EXPECT_EQ(ost_state_abort(parent, 0), 0);
}

TEST_F(ost_main_test, TraversalDumpByExactText) {
  utl_ty_col* in = nullptr;
  ASSERT_EQ(utl_col_make("t", CMN_TYP_LONG, 4, 4, 0, 0, &in), 0);
  for (long v : {3, 4}) utl_col_push(in, &v, nullptr);
  // The value is one long whose meaning follows the operator: a string's address for LIKE (6), the
  // number itself for >= (1), a column's address for IN (9). The column therefore has to stay
  // allocated until the dump has read it.
  ost_ty_trav_cond conds[] = {
      {F_NAME, 6, reinterpret_cast<long>("a%")}, {F_SIZE, 1, 10}, {F_SIZE, 9, reinterpret_cast<long>(in)}};
  ost_ty_trav_order orders[] = {{F_NAME, 1}, {F_SIZE, 0}};
  // The first level has no relation and no source level (both -1), so it is a query and must name
  // its type. Later levels give a relation and the index of the level they start from, and leave
  // the type 0: level 2 starts from level 1's contacts.
  ost_ty_trav_level map[] = {
      {-1, -1, 0, 3, conds, 2, orders, ACCOUNT},
      {ACCOUNT2CONTACT, 0, 0, 0, nullptr, 0, nullptr, 0},
      {CONTACT2TAG, 1, 0, 0, nullptr, 0, nullptr, 0},
  };
  std::string text = core_written_to([&](FILE* f) { ASSERT_EQ(ost_rel_dump_trav(f, 1, nullptr, 3, map, 0, 0), 0); });
  EXPECT_EQ(text,
            " 0) SIMPLE QUERY of type 'account'.\n"
            "   SORT BY:\n"
            "     name DESCENDING\n"
            "     size ASCENDING\n"
            "   CONDITIONS:\n"
            "     name LIKE 'a%'\n"
            "     size >= 10\n"
            "     size IN (3,4)\n"
            "   1) FROM 'account' TO 'contact' via relation 'account2contact'.\n"
            "     2) FROM 'contact' TO 'tag' via relation 'contact2tag'.\n");
  long types[3] = {};
  // Types of related levels are worked out by following the relations: account, then contact
  // through the first relation, then tag through the second.
  ASSERT_EQ(ost_rel_trav_make_types(nullptr, 3, map, 0, types), 0);
  EXPECT_EQ(types[2], TAG);
  utl_col_free("t", in);
}

TEST_F(ost_main_test, InitTravLevels) {
  ost_ty_trav_level levels[2];
  // Filled with a nonzero pattern first, so a field the initializer skips shows up instead of
  // passing as a lucky zero.
  std::memset(levels, 0x5a, sizeof levels);
  ASSERT_EQ(ost_rel_community_init_trav(2, levels), 0);
  for (const auto& l : levels) {
    // Unset is -1 because 0 is a real value for both: relation 0 is account2contact, and index 0
    // is the first level.
    EXPECT_EQ(l.rel, -1);
    EXPECT_EQ(l.from_index, -1);
    // The OR is 0 only when all four fields are 0, so one leftover bit in any of them fails the
    // check.
    EXPECT_EQ(l.flags | l.ncond | l.norder | l.type_id, 0);
    EXPECT_EQ(l.conds, nullptr);
  }
}

}  // namespace
