// Collections: making, storing, searching, sorting, copying and freeing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/core_fixture.h"
#include "core/osl/osl_mem.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_col_near.h"
#include "core/utl/utl_mem.h"
#include "core/utl/utl_msg.h"

namespace {

// Type numbers handed to utl_col_make. Elements of this type are read back as long and lie
// directly in the slots, while those of the string type below are reached through pointers held in
// the slots.
constexpr long kLong = 512;
constexpr long kString = 516;
constexpr long kPair = 649;       // two longs, no compare procedure of its own here
constexpr long kNoCompare = 525;  // fixed size, no compare procedure
constexpr long kZeroSize = 523;   // no size, no length procedure

struct pair_rec {
  long a;
  long b;
};

// The utility layer, with the built-in methods of strings and longs where
// the registry lacks them.
class UtlColEnv : public core_utl_env {
 public:
  // The base environment is set up first; the two installs then add the string methods and the
  // long comparison that sorting and searching by type rely on in these tests.
  void SetUp() override {
    core_utl_env::SetUp();
    core_install_string_methods();
    core_install_long_compare();
  }
};

// Registers the environment while the program's static objects are initialised, before main runs
// the tests. The variable exists to make that call happen at namespace scope; googletest owns the
// object from then on and deletes it itself.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new UtlColEnv);

// Fixture that keeps the handles a test has made in made_ and frees them in release. A collection
// obtained in some other way than make, for example from utl_col_copy, has to be pushed onto made_
// by the test or freed there.
class UtlCol : public core_utl_test {
 protected:
  void release() override {
    // The extend override and the checking switch outlive a single collection, so a test that
    // changed them would influence the next one if they were not put back to 0 here.
    utl_col_set_extend_num_override(0);
    utl_col_set_checking(0);
    // Frees run in the order of made_. A source whose free is refused while a reference copy lives
    // must therefore stand behind that copy in the list, or be freed by the test itself.
    for (utl_ty_col* c : made_) utl_col_free(nullptr, c);
  }
  // Returns null when the make fails, after recording the failure; a null handle is not added to
  // made_. The small default capacity of 4 lets tests reach the growth path with few elements.
  utl_ty_col* make(long type, long options = 0, long capacity = 4, long extend = 4) {
    utl_ty_col* c = nullptr;
    EXPECT_EQ(utl_col_make(nullptr, type, capacity, extend, 0, options, &c), 0);
    if (c) made_.push_back(c);
    return c;
  }
  // Frees a collection made here now (it is then no longer freed at the end).
  long free_now(utl_ty_col* c) {
    // The handle is forgotten before the free is tried, so release cannot free it twice. When the
    // free is refused or merely drops a reference, the caller has to push the handle back onto
    // made_.
    made_.erase(std::remove(made_.begin(), made_.end(), c), made_.end());
    return utl_col_free(nullptr, c);
  }
  // Copies the values out through utl_col_ith, so the result stays valid when the collection's
  // array later moves or the collection is freed. If the count cannot be read, n stays 0 and the
  // vector is empty.
  std::vector<long> longs(utl_ty_col* c) {
    std::vector<long> v;
    long n = 0;
    utl_col_num(c, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      EXPECT_EQ(utl_col_ith(c, i, &e), 0);
      v.push_back(*static_cast<long*>(e));
    }
    return v;
  }
  std::vector<std::string> strings(utl_ty_col* c) {
    std::vector<std::string> v;
    long n = 0;
    utl_col_num(c, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      EXPECT_EQ(utl_col_ith(c, i, &e), 0);
      // A gap in a string collection is a null pointer, from which no std::string may be built;
      // the marker text makes such gaps visible in comparisons.
      v.push_back(e ? static_cast<const char*>(e) : "<null>");
    }
    return v;
  }
  // A failed ASSERT leaves this helper but not the calling test, which goes on with fewer
  // elements. The address passed is that of the loop variable, so the collection has to copy the
  // value during the push.
  void push_longs(utl_ty_col* c, std::initializer_list<long> values) {
    for (long v : values) ASSERT_EQ(utl_col_push(c, &v, nullptr), 0);
  }
  std::vector<utl_ty_col*> made_;
};

TEST_F(UtlCol, MakeDefaultsAndRefusals) {
  utl_ty_col* c = nullptr;
  // The capacity of 0 asks for the default, which is read back below as 5. The 77 is the caller's
  // own word, returned unchanged by utl_col_get_ext.
  ASSERT_EQ(utl_col_make(nullptr, kLong, 0, 3, 77, 0, &c), 0);
  made_.push_back(c);
  long type, count, cap, ext, slot, flags, word;
  ASSERT_EQ(utl_col_info(c, &type, &count, &cap, &ext, &slot, &flags), 0);
  EXPECT_EQ(type, kLong);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cap, 5);
  EXPECT_EQ(ext, 3);
  EXPECT_EQ(slot, static_cast<long>(sizeof(long)));
  EXPECT_EQ(flags, UTL_COL_IN_SLOT);
  ASSERT_EQ(utl_col_get_ext(c, &word), 0);
  EXPECT_EQ(word, 77);

  utl_ty_col* none = nullptr;
  // An extend of 0 is refused even though the capacity is usable, and the output handle stays
  // null, as it does after the other refusals below.
  EXPECT_EQ(utl_col_make(nullptr, kLong, 4, 0, 0, 0, &none), UTL_BAD_ARG);
  EXPECT_EQ(none, nullptr);

  EXPECT_EQ(utl_col_make(nullptr, kZeroSize, 4, 4, 0, 0, &none), UTL_ZERO_SIZE_TYPE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(core_top_alert_text(), "Data type 'schema' has zero-sized elements; use cmn_typ_install.\n");

  // The type number is not a usable one; the test fixes that the make fails and yields no handle,
  // not which status it returns.
  EXPECT_NE(utl_col_make(nullptr, 99999, 4, 4, 0, 0, &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(UtlCol, StringsHoldPointersToPoolCopies) {
  utl_ty_col* c = make(kString);
  long slot = 0, flags = 0;
  // utl_col_info accepts null for the values the caller does not want, which many tests here use
  // to read a single property.
  utl_col_info(c, nullptr, nullptr, nullptr, nullptr, &slot, &flags);
  EXPECT_EQ(slot, static_cast<long>(sizeof(void*)));
  EXPECT_EQ(flags & UTL_COL_IN_SLOT, 0);
  utl_ty_pool* pool = nullptr;
  ASSERT_EQ(utl_col_get_pool(c, &pool), 0);
  ASSERT_NE(pool, nullptr);
  char text[] = "alpha";
  void* stored = nullptr;
  ASSERT_EQ(utl_col_push(c, text, &stored), 0);
  text[0] = 'X';  // the collection keeps its own copy
  EXPECT_STREQ(static_cast<char*>(stored), "alpha");
  long inside = 0;
  // Six bytes are the five letters of "alpha" and its terminator, so the whole stored string must
  // lie in the pool.
  ASSERT_EQ(utl_pl_contains(pool, stored, 6, &inside), 0);
  EXPECT_EQ(inside, 1);
  // A null string has no length to copy, so a push refuses it. Gaps in a string collection arise
  // by storing past the end instead.
  EXPECT_EQ(utl_col_push(c, nullptr, nullptr), UTL_BAD_ELEM_SIZE);
}

TEST_F(UtlCol, ExtendOverrideAppliesAndNegativeIsRefused) {
  ASSERT_EQ(utl_col_set_extend_num_override(3), 0);
  utl_ty_col* c = make(kLong, 0, 2, 50);
  long ext = 0;
  utl_col_info(c, nullptr, nullptr, nullptr, &ext, nullptr, nullptr);
  // The override is applied when the collection is made: the requested extend of 50 becomes 3.
  EXPECT_EQ(ext, 3);
  testing::internal::CaptureStderr();
  utl_col_set_extend_num_override(-4);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "--Error in utl_col_set_extend_num_override.  override = -4\n");
  utl_ty_col* d = make(kLong, 0, 2, 50);
  utl_col_info(d, nullptr, nullptr, nullptr, &ext, nullptr, nullptr);
  // The refused -4 left the earlier override of 3 in force, so the second collection gets 3 as
  // well, and not the 50 it asked for.
  EXPECT_EQ(ext, 3);
}

TEST_F(UtlCol, IthAndLastBounds) {
  utl_ty_col* c = make(kLong);
  // Both outputs start with values that are wrong for an empty collection, so the checks show that
  // utl_col_last overwrites them with -1 and null while still returning 0.
  long idx = 7;
  void* e = &idx;
  ASSERT_EQ(utl_col_last(c, &idx, &e), 0);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(e, nullptr);
  push_longs(c, {10, 20, 30});
  // With three elements the valid indexes are 0 to 2, so the count itself is the first one
  // refused.
  EXPECT_EQ(utl_col_ith(c, 3, &e), UTL_BAD_INDEX);
  EXPECT_EQ(core_top_alert_text(), "The given index 3 is out of range for the list (it has 3 elements).\n");
  EXPECT_EQ(utl_col_ith(c, -1, &e), UTL_BAD_INDEX);
  ASSERT_EQ(utl_col_last(c, &idx, &e), 0);
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(*static_cast<long*>(e), 30);
}

TEST_F(UtlCol, StoringPastTheEndZeroesTheGap) {
  utl_ty_col* c = make(kLong, 0, 2, 2);
  long v = 99;
  void* stored = nullptr;
  // Position 10 in an empty collection gives a count of 11: slots 0 to 9 form the gap and read as
  // zero, and slot 10 holds the 99.
  ASSERT_EQ(utl_col_insert_at(c, &v, 10, &stored), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99}));
  long cap = 0;
  utl_col_info(c, nullptr, nullptr, &cap, nullptr, nullptr, nullptr);
  // The array grows to just what the position needs. Steps of the extend, 2, from a capacity of 2
  // would have ended at 12.
  EXPECT_EQ(cap, 11);
  EXPECT_EQ(*static_cast<long*>(stored), 99);
  // a null element stores zeros
  ASSERT_EQ(utl_col_insert_at(c, nullptr, 0, nullptr), 0);
  ASSERT_EQ(utl_col_insert_at(c, &v, 1, nullptr), 0);
  EXPECT_EQ(longs(c)[0], 0);
  EXPECT_EQ(longs(c)[1], 99);
}

TEST_F(UtlCol, StringGapsAreNullAndSearchesPassThem) {
  utl_ty_col* c = make(kString, UTL_COL_OPT_KEEP_SORTED);
  ASSERT_EQ(utl_col_insert_at(c, "m", 3, nullptr), 0);
  EXPECT_EQ(strings(c), (std::vector<std::string>{"<null>", "<null>", "<null>", "m"}));
  long idx = 0;
  // The search meets three null slots before it reaches "m" and must not hand them to a string
  // comparison.
  ASSERT_EQ(utl_col_find(c, "m", &idx), 0);
  EXPECT_EQ(idx, 3);
  ASSERT_EQ(utl_col_insert(c, "a", nullptr), 0);
  // Null slots order before every string here, so "a" goes to index 3, after the gap and before
  // "m", rather than to the front.
  EXPECT_EQ(strings(c), (std::vector<std::string>{"<null>", "<null>", "<null>", "a", "m"}));
}

TEST_F(UtlCol, InsertingAnElementOfTheSameCollectionWhileItGrows) {
  utl_ty_col* c = make(kLong, 0, 1, 1);
  push_longs(c, {5});
  void* e = nullptr;
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(utl_col_ith(c, 0, &e), 0);
    // With capacity 1 and extend 1 the array fills up again and again. The value behind e must be
    // taken before the old array is given up, otherwise the push would read released memory.
    ASSERT_EQ(utl_col_push(c, e, nullptr), 0);  // the array moves while e points into it
  }
  EXPECT_EQ(longs(c), std::vector<long>(7, 5));

  // opening a slot before the element moves it up by one slot (and the full
  // array moves too): the element inserted is still the one given
  utl_ty_col* d = make(kLong, 0, 3, 1);
  push_longs(d, {1, 2, 3});
  ASSERT_EQ(utl_col_ith(d, 2, &e), 0);
  // The element given is the 3 in slot 2. Once the slots have moved up, slot 2 holds the 2, so
  // reading through e after the shift would insert the wrong value at the front.
  ASSERT_EQ(utl_col_insert_expand(d, e, 0, nullptr), 0);
  EXPECT_EQ(longs(d), (std::vector<long>{3, 1, 2, 3}));
  ASSERT_EQ(utl_col_ith(d, 3, &e), 0);
  // Here the element lies exactly at the position being opened, so it is itself among the slots
  // that move up.
  ASSERT_EQ(utl_col_insert_expand(d, e, 3, nullptr), 0);
  EXPECT_EQ(longs(d), (std::vector<long>{3, 1, 2, 3, 3}));
  ASSERT_EQ(utl_col_ith(d, 1, &e), 0);
  ASSERT_EQ(utl_col_insert_at(d, e, 1, nullptr), 0);  // an element stored onto itself
  // The count stays at five: utl_col_insert_at writes into the given slot and shifts nothing,
  // unlike utl_col_insert_expand.
  EXPECT_EQ(longs(d), (std::vector<long>{3, 1, 2, 3, 3}));
}

// One set of options with the status and the element count expected after a second insert of a
// value the collection already holds.
struct dup_case {
  long options;
  long status;
  long count_after;
};

class UtlColDup : public UtlCol, public ::testing::WithParamInterface<dup_case> {};

TEST_P(UtlColDup, SecondEqualElement) {
  const dup_case& p = GetParam();
  utl_ty_col* c = make(kLong, p.options);
  // Two variables with the same value, so that a duplicate is recognised by comparing the elements
  // and not by their address.
  long v = 4, w = 4;
  ASSERT_EQ(utl_col_insert(c, &v, nullptr), 0);
  long idx = -5;
  void* stored = nullptr;
  EXPECT_EQ(utl_col_insert_ret_index(c, &w, &stored, &idx), p.status);
  long n = 0;
  utl_col_num(c, &n);
  EXPECT_EQ(n, p.count_after);
  if (p.status == UTL_DUPLICATE) {
    EXPECT_EQ(core_top_alert_text(), "Cannot add a duplicate entry to this collection.\n");
  }
  if (p.status == 0) {
    // The index started at -5, so this shows it was set on success. That includes the dropped
    // duplicate, where the count stays 1 and the outputs have to refer to the element already
    // there.
    EXPECT_GE(idx, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*static_cast<long*>(stored), 4);
  }
}

// Refusing duplicates alone gives UTL_DUPLICATE; adding the drop option turns the same insert into
// a success that stores nothing, with status 0 and count 1. Keeping the collection sorted does not
// change whether duplicates are allowed.
INSTANTIATE_TEST_SUITE_P(Options, UtlColDup,
                         ::testing::Values(dup_case{0, 0, 2},
                                           dup_case{UTL_COL_OPT_NO_DUPLS, UTL_DUPLICATE, 1},
                                           dup_case{UTL_COL_OPT_NO_DUPLS | UTL_COL_OPT_DROP_DUPLS, 0, 1},
                                           dup_case{UTL_COL_OPT_NO_DUPLS | UTL_COL_OPT_KEEP_SORTED,
                                                    UTL_DUPLICATE, 1},
                                           dup_case{UTL_COL_OPT_KEEP_SORTED, 0, 2}));

TEST_F(UtlCol, SetDuplsTogglesTheRefusal) {
  utl_ty_col* c = make(kLong);
  EXPECT_EQ(utl_col_allows_dupls(c), 1);
  utl_col_set_dupls(c, 0);
  EXPECT_EQ(utl_col_allows_dupls(c), 0);
  long v = 1;
  ASSERT_EQ(utl_col_insert(c, &v, nullptr), 0);
  EXPECT_EQ(utl_col_insert(c, &v, nullptr), UTL_DUPLICATE);
  // The setting governs later inserts, so it can be changed on a collection that already has
  // elements; the equal value refused just before is now accepted.
  utl_col_set_dupls(c, 1);
  EXPECT_EQ(utl_col_insert(c, &v, nullptr), 0);
}

TEST_F(UtlCol, KeepSortedStaysInOrderAndReportsWhereTheElementIs) {
  // Twelve values with eight distinct ones: 3 and 9 occur twice and 5 three times, so both the
  // kept and the dropped duplicates are exercised.
  const std::vector<long> seq = {5, 3, 9, 3, 1, 7, 5, 5, 0, 12, -4, 9};
  for (long options : {UTL_COL_OPT_KEEP_SORTED, UTL_COL_OPT_KEEP_SORTED | UTL_COL_OPT_NO_DUPLS |
                                                    UTL_COL_OPT_DROP_DUPLS}) {
    // A capacity and extend of 2 make the array grow several times while elements are being placed
    // in the middle.
    utl_ty_col* c = make(kLong, options, 2, 2);
    std::vector<long> expect;
    for (long v : seq) {
      long idx = -1;
      void* stored = nullptr;
      ASSERT_EQ(utl_col_insert_ret_index(c, &v, &stored, &idx), 0);
      // The vector models the expected contents: a value is added unless duplicates are dropped
      // and it is already present. Sorting the model after each step gives the order the
      // collection must show.
      if (!(options & UTL_COL_OPT_NO_DUPLS) ||
          std::find(expect.begin(), expect.end(), v) == expect.end())
        expect.push_back(v);
      std::sort(expect.begin(), expect.end());
      EXPECT_EQ(longs(c), expect) << "after inserting " << v;
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(*static_cast<long*>(stored), v);
      // The reported index is checked by the value found there. Among equal elements the exact
      // position is left open: with 5, 5, 5 any of the three indexes passes.
      EXPECT_EQ(longs(c)[idx], v);
      EXPECT_EQ(utl_col_is_sorted(c), 1);
    }
  }
}

TEST_F(UtlCol, KeepSortedStringsAfterAnUnsortedStart) {
  utl_ty_col* c = make(kString);
  for (const char* s : {"pear", "apple", "fig"}) ASSERT_EQ(utl_col_push(c, s, nullptr), 0);
  // Switching the option on sorts the elements already present at once; it does not wait for the
  // next insert.
  ASSERT_EQ(utl_col_set_sorted(c, 1), 0);
  EXPECT_EQ(strings(c), (std::vector<std::string>{"apple", "fig", "pear"}));
  ASSERT_EQ(utl_col_push(c, "banana", nullptr), 0);  // a push does not keep the order
  EXPECT_EQ(utl_col_is_sorted(c), 0);
  long idx = -1;
  void* stored = nullptr;
  // The pushed "banana" stands at the end, out of order. The insert has to restore the order
  // before it looks for a place, since a binary search over unsorted elements could put "cherry"
  // anywhere.
  ASSERT_EQ(utl_col_insert_ret_index(c, "cherry", &stored, &idx), 0);
  EXPECT_EQ(strings(c), (std::vector<std::string>{"apple", "banana", "cherry", "fig", "pear"}));
  EXPECT_EQ(idx, 2);
  EXPECT_STREQ(static_cast<char*>(stored), "cherry");
  utl_col_set_sorted(c, 0);
  ASSERT_EQ(utl_col_insert(c, "aaa", nullptr), 0);
  // With the option off again an insert appends, so "aaa" stays last although it would sort first.
  EXPECT_EQ(strings(c).back(), "aaa");
}

TEST_F(UtlCol, NoDuplicatesSortedCollectionInsertsAtTheReportedSpot) {
  utl_ty_col* c = make(kLong, UTL_COL_OPT_NO_DUPLS);
  push_longs(c, {2, 4, 6});
  // Duplicates are refused but keeping sorted was not asked for. The explicit sort puts the
  // collection in the sorted state that the insert below then preserves.
  ASSERT_EQ(utl_col_sort(c, nullptr, nullptr), 0);
  long idx = -1, spot = -1;
  void* e = nullptr;
  long key = 5;
  ASSERT_EQ(utl_col_find_spot(c, &key, &idx, &e, &spot), 0);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(e, nullptr);
  // The absent key 5 belongs between 4 at index 1 and 6 at index 2, so the spot is 2: the place
  // where an insert keeps the order.
  EXPECT_EQ(spot, 2);
  ASSERT_EQ(utl_col_insert_ret_index(c, &key, nullptr, &idx), 0);
  EXPECT_EQ(idx, 2);
  EXPECT_EQ(longs(c), (std::vector<long>{2, 4, 5, 6}));
  key = 9;
  ASSERT_EQ(utl_col_insert_ret_index(c, &key, nullptr, &idx), 0);
  // 9 is larger than the four elements 2, 4, 5 and 6, so its spot is the end, index 4.
  EXPECT_EQ(idx, 4);
}

// Values in the order they are pushed, the key to search for, and whether an equal element exists.
struct bs_case {
  std::vector<long> values;
  long key;
  bool found;
};

class UtlColBsearch : public UtlCol, public ::testing::WithParamInterface<bs_case> {};

TEST_P(UtlColBsearch, FindsAnEqualElementOrReportsAbsence) {
  const bs_case& p = GetParam();
  utl_ty_col* c = make(kLong);
  for (long v : p.values) ASSERT_EQ(utl_col_push(c, &v, nullptr), 0);
  long idx = 99;
  // Starts non-null, so that a null after the search shows the output was cleared for an absent
  // key.
  void* e = &idx;
  ASSERT_EQ(utl_col_bsearch(c, &p.key, &idx, &e), 0);
  std::vector<long> sorted = p.values;
  std::sort(sorted.begin(), sorted.end());
  // For an empty collection neither the order nor the sorted mark is examined; what counts there
  // is the plain "not found" answer with status 0.
  if (!p.values.empty()) {
    EXPECT_EQ(longs(c), sorted);  // an unsorted collection is sorted first
    EXPECT_EQ(utl_col_is_sorted(c), 1);
  }
  if (p.found) {
    ASSERT_GE(idx, 0);
    EXPECT_EQ(*static_cast<long*>(e), p.key);
    // With equal elements the search may stop at any of them. For 4, 1, 4, 1, 4, 1 the sorted
    // order is 1, 1, 1, 4, 4, 4, and for key 1 each index from 0 to 2 is accepted.
    EXPECT_EQ(sorted[idx], p.key);
  } else {
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(e, nullptr);
  }
}

// The rows cover the edges of a binary search: no element, one element, the first, middle and last
// element, keys below, between and above the values, all elements equal, and runs of equal
// elements.
INSTANTIATE_TEST_SUITE_P(
    Table, UtlColBsearch,
    ::testing::Values(bs_case{{}, 3, false}, bs_case{{3}, 3, true}, bs_case{{3}, 4, false},
                      bs_case{{9, 1, 5, 3, 7}, 1, true}, bs_case{{9, 1, 5, 3, 7}, 9, true},
                      bs_case{{9, 1, 5, 3, 7}, 5, true}, bs_case{{9, 1, 5, 3, 7}, 4, false},
                      bs_case{{9, 1, 5, 3, 7}, 10, false}, bs_case{{9, 1, 5, 3, 7}, 0, false},
                      bs_case{{2, 2, 2, 2}, 2, true}, bs_case{{4, 1, 4, 1, 4, 1}, 1, true},
                      bs_case{{4, 1, 4, 1, 4, 1}, 4, true}, bs_case{{4, 1, 4, 1, 4, 1}, 2, false}));

TEST_F(UtlCol, BsearchOfStrings) {
  utl_ty_col* c = make(kString);
  for (const char* s : {"delta", "alpha", "charlie", "bravo", "alpha"}) ASSERT_EQ(utl_col_push(c, s, nullptr), 0);
  long idx = -1;
  void* e = nullptr;
  ASSERT_EQ(utl_col_bsearch(c, "charlie", &idx, &e), 0);
  // The search sorts first: alpha, alpha, bravo, charlie, delta, which puts "charlie" at index 3.
  EXPECT_EQ(idx, 3);
  EXPECT_STREQ(static_cast<char*>(e), "charlie");
  ASSERT_EQ(utl_col_bsearch(c, "echo", &idx, &e), 0);
  EXPECT_EQ(idx, -1);
  ASSERT_EQ(utl_col_bsearch(c, "alpha", &idx, &e), 0);
  EXPECT_TRUE(idx == 0 || idx == 1);
}

// Orders by b and breaks ties by a. It compares instead of subtracting, since a difference of two
// longs may overflow. The argument must point to a long, because it counts the calls on every
// comparison.
long by_b_then_a(const void* x, const void* y, void* arg) {
  const auto* p = static_cast<const pair_rec*>(x);
  const auto* q = static_cast<const pair_rec*>(y);
  ++*static_cast<long*>(arg);
  if (p->b != q->b) return p->b < q->b ? -1 : 1;
  return p->a < q->a ? -1 : (p->a > q->a ? 1 : 0);
}

TEST_F(UtlCol, SortWithAProcedureAndItsArgument) {
  utl_ty_col* c = make(kPair);
  for (pair_rec r : {pair_rec{1, 30}, pair_rec{2, 10}, pair_rec{3, 20}, pair_rec{0, 10}})
    ASSERT_EQ(utl_col_push(c, &r, nullptr), 0);
  long calls = 0;
  ASSERT_EQ(utl_col_sort(c, by_b_then_a, &calls), 0);
  // A count above zero shows that the caller's argument reached the compare procedure.
  EXPECT_GT(calls, 0);
  std::vector<long> as;
  for (long i = 0; i < 4; ++i) {
    void* e = nullptr;
    utl_col_ith(c, i, &e);
    as.push_back(static_cast<pair_rec*>(e)->a);
  }
  // Records 2 and 0 share b = 10, so a decides and 0 comes first; b = 20 and b = 30 follow with
  // records 3 and 1.
  EXPECT_EQ(as, (std::vector<long>{0, 2, 3, 1}));
  ASSERT_EQ(utl_col_sort_inverse(c, by_b_then_a, &calls), 0);
  as.clear();
  for (long i = 0; i < 4; ++i) {
    void* e = nullptr;
    utl_col_ith(c, i, &e);
    as.push_back(static_cast<pair_rec*>(e)->a);
  }
  // The inverse sort turns the whole comparison round, ties included, so the result is the exact
  // reverse of the first one.
  EXPECT_EQ(as, (std::vector<long>{1, 3, 2, 0}));
  // The sorted mark is also set after an inverse sort; it tells that a sort has been done, not in
  // which direction.
  EXPECT_EQ(utl_col_is_sorted(c), 1);
}

TEST_F(UtlCol, SortByTypeAndInverse) {
  utl_ty_col* c = make(kString);
  for (const char* s : {"b", "c", "a", "b"}) ASSERT_EQ(utl_col_push(c, s, nullptr), 0);
  // A null procedure stands for the comparison registered for the element type.
  ASSERT_EQ(utl_col_sort(c, nullptr, nullptr), 0);
  EXPECT_EQ(strings(c), (std::vector<std::string>{"a", "b", "b", "c"}));
  ASSERT_EQ(utl_col_sort_inverse(c, nullptr, nullptr), 0);
  EXPECT_EQ(strings(c), (std::vector<std::string>{"c", "b", "b", "a"}));
}

TEST_F(UtlCol, SortWithoutACompareProcedure) {
  utl_ty_col* c = make(kNoCompare);
  short s1 = 2, s2 = 1;
  ASSERT_EQ(utl_col_push(c, &s1, nullptr), 0);
  EXPECT_EQ(utl_col_sort(c, nullptr, nullptr), 0);  // one element: only marked sorted
  EXPECT_EQ(utl_col_is_sorted(c), 1);
  ASSERT_EQ(utl_col_push(c, &s2, nullptr), 0);
  EXPECT_EQ(utl_col_sort(c, nullptr, nullptr), UTL_NO_COMPARE);
  EXPECT_EQ(core_top_alert_text(), "You must supply a comparison routine for data type 'field schema'.\n");
  // The second push took away the mark set above, and the refused sort must not set it again.
  EXPECT_EQ(utl_col_is_sorted(c), 0);
}

// The outer sort's compare procedure sorts another collection each time it is
// called; the outer sort must still use its own procedure and direction.
struct nested_arg {
  utl_ty_col* inner;
  // Counts the inner sorts that succeeded, so the test can tell that nesting really took place.
  long inner_sorts;
};

// Descending, the opposite of the outer order, so that any mix-up of the two procedures shows in
// the results.
long inner_desc(const void* x, const void* y, void*) {
  long a = *static_cast<const long*>(x), b = *static_cast<const long*>(y);
  return a > b ? -1 : (a < b ? 1 : 0);
}

long outer_asc(const void* x, const void* y, void* arg) {
  auto* n = static_cast<nested_arg*>(arg);
  // The inner sort runs to its end in the middle of the outer one. Whatever the collection layer
  // remembers about the current sort, such as procedure, argument and direction, must be back in
  // place when the outer sort continues.
  if (utl_col_sort(n->inner, inner_desc, nullptr) == 0) ++n->inner_sorts;
  long a = *static_cast<const long*>(x), b = *static_cast<const long*>(y);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TEST_F(UtlCol, NestedSortKeepsEachSortsProcedure) {
  utl_ty_col* outer = make(kLong);
  utl_ty_col* inner = make(kLong);
  push_longs(outer, {8, 3, 9, 1, 4, 7, 2, 6, 5, 0});
  push_longs(inner, {1, 5, 2, 4, 3});
  nested_arg arg{inner, 0};
  ASSERT_EQ(utl_col_sort(outer, outer_asc, &arg), 0);
  EXPECT_GT(arg.inner_sorts, 0);
  EXPECT_EQ(longs(outer), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(longs(inner), (std::vector<long>{5, 4, 3, 2, 1}));
  // and an inverse outer sort around an ascending inner one
  ASSERT_EQ(utl_col_sort_inverse(outer, outer_asc, &arg), 0);
  // Each inner sort is a plain one, begun while the outer one is inverse. The run from 9 down to 0
  // shows that the direction of the outer sort survives them.
  EXPECT_EQ(longs(outer), (std::vector<long>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

// Receives the searched key first and the element second, and compares their absolute values.
long cmp_abs(const void* key, const void* e, void*) {
  long a = std::labs(*static_cast<const long*>(key)), b = std::labs(*static_cast<const long*>(e));
  return a < b ? -1 : (a > b ? 1 : 0);
}

TEST_F(UtlCol, LinearFindsWithTypeOrGivenProcedure) {
  utl_ty_col* c = make(kLong);
  push_longs(c, {4, -7, 9, 7});
  long key = 7, idx = 0;
  void* e = nullptr;
  ASSERT_EQ(utl_col_find_it(c, &key, &idx, &e), 0);
  // The type's own comparison tells 7 from -7, so the match is the last element.
  EXPECT_EQ(idx, 3);
  ASSERT_EQ(utl_col_custom_find_it(c, &key, cmp_abs, &idx, &e), 0);
  // By absolute value -7 matches too, and the search takes the first match from the front, index 1
  // and not 3.
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(*static_cast<long*>(e), -7);
  key = 5;
  ASSERT_EQ(utl_col_find(c, &key, &idx), 0);
  // An absent key is no error for a search: the status is 0 and the index is -1.
  EXPECT_EQ(idx, -1);
}

// One removal from the list 1, 2, 3, 4. by_element decides whether key_or_index is a value to look
// for or a position. The name becomes part of the test's name, so it must be unique and consist of
// letters, digits and underscores.
struct rm_case {
  const char* name;
  bool by_element;
  long key_or_index;
  long status;
  std::vector<long> after;
};

class UtlColRemove : public UtlCol, public ::testing::WithParamInterface<rm_case> {};

TEST_P(UtlColRemove, Table) {
  const rm_case& p = GetParam();
  utl_ty_col* c = make(kLong);
  push_longs(c, {1, 2, 3, 4});
  long key = p.key_or_index;
  // An index of -1 asks utl_col_remove to look the element up; otherwise the element is null and
  // the index decides.
  long st = p.by_element ? utl_col_remove(c, &key, -1) : utl_col_remove(c, nullptr, p.key_or_index);
  EXPECT_EQ(st, p.status);
  EXPECT_EQ(longs(c), p.after);
}

// The negative row uses -2, because -1 together with a null element has a status of its own,
// UTL_REMOVE_NULL. Refused removals must leave all four elements.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtlColRemove,
    ::testing::Values(rm_case{"first", false, 0, 0, {2, 3, 4}}, rm_case{"middle", false, 2, 0, {1, 2, 4}},
                      rm_case{"last", false, 3, 0, {1, 2, 3}},
                      rm_case{"past_end", false, 4, UTL_BAD_ARG, {1, 2, 3, 4}},
                      rm_case{"negative", false, -2, UTL_BAD_ARG, {1, 2, 3, 4}},
                      rm_case{"by_value", true, 3, 0, {1, 2, 4}},
                      rm_case{"absent", true, 8, UTL_NO_ELEM_REMOVE, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// A removal that moves the nearer side: the elements keep their order
// whichever end it takes them from, the slots it leaves before the array
// come back when the collection grows or is reset, and the whole
// allocation goes with the free (the sanitizers and the memory layer's
// checks see a block freed that was not the one allocated).
TEST_F(UtlCol, RemoveNearKeepsTheOrderAndTheSlotsItLeaves) {
  utl_ty_col* c = make(kLong, 0, 6, 2);
  push_longs(c, {1, 2, 3, 4, 5, 6});
  // Going by the nearer side, removals at index 0 of six, 1 of five and 0 of three leave three
  // free slots before the array, and the removal of the last of four leaves one behind it. The two
  // elements then occupy the middle of six slots.
  const struct {
    long index;
    std::vector<long> after;
  } steps[] = {{0, {2, 3, 4, 5, 6}}, {1, {2, 4, 5, 6}}, {3, {2, 4, 5}}, {0, {4, 5}}};
  for (const auto& s : steps) {
    ASSERT_EQ(utl_col_remove_near(c, s.index), 0);
    EXPECT_EQ(longs(c), s.after);
  }
  EXPECT_EQ(utl_col_remove_near(c, 2), UTL_BAD_ARG);
  EXPECT_EQ(utl_col_remove_near(c, -1), UTL_BAD_ARG);
  // Six slots in all: four appended fit, the slots left before taken back
  // (no slot past the elements reads anything but zero).
  push_longs(c, {7, 8, 9, 10});
  // Four more elements fill all six slots, which works without a larger array only if the elements
  // first move back to the start.
  EXPECT_EQ(longs(c), (std::vector<long>{4, 5, 7, 8, 9, 10}));
  push_longs(c, {11});
  EXPECT_EQ(longs(c), (std::vector<long>{4, 5, 7, 8, 9, 10, 11}));
  long capacity = 0;
  ASSERT_EQ(utl_col_info(c, nullptr, nullptr, &capacity, nullptr, nullptr, nullptr), 0);
  EXPECT_GE(capacity, 7);
  // Leaves free slots in front of an emptied collection; after the reset the next push must still
  // arrive at index 0.
  ASSERT_EQ(utl_col_remove_near(c, 1), 0);
  ASSERT_EQ(utl_col_remove_near(c, 0), 0);
  ASSERT_EQ(utl_col_reset(c), 0);
  push_longs(c, {12});
  EXPECT_EQ(longs(c), (std::vector<long>{12}));
  // Removing the sole element is a case of its own: there is nothing to move on either side, and
  // the pushes that follow must start a normal list.
  ASSERT_EQ(utl_col_remove_near(c, 0), 0);
  push_longs(c, {13, 14, 15});
  ASSERT_EQ(utl_col_remove_near(c, 0), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{14, 15}));
  EXPECT_EQ(free_now(c), 0);
}

// Room for one more grows a full collection by half its size (its extend
// at the least), and nothing while it has room.
TEST_F(UtlCol, RoomForOneGrowsByHalfItsSize) {
  utl_ty_col* c = make(kLong, 0, 4, 2);
  long capacity = 0;
  auto capacity_now = [&] {
    EXPECT_EQ(utl_col_info(c, nullptr, nullptr, &capacity, nullptr, nullptr, nullptr), 0);
    return capacity;
  };
  // Half the capacity is rounded down: 4 + 2 = 6, 6 + 3 = 9, 9 + 4 = 13, 13 + 6 = 19. The last row
  // goes on through 28, 42, 63 and 94 to 141, the first capacity that holds 100 elements.
  const struct {
    long count;     // elements before the call
    long capacity;  // after it
  } steps[] = {{0, 4}, {3, 4}, {4, 6}, {6, 9}, {9, 13}, {13, 19}, {100, 141}};
  for (const auto& s : steps) {
    for (long v = static_cast<long>(longs(c).size()); v < s.count; ++v) {
      // Asking for room before each push means the push always finds a free slot, so its own
      // growth by the extend never mixes into the capacities checked here.
      ASSERT_EQ(utl_col_room_for_one(c), 0);
      ASSERT_EQ(utl_col_push(c, &v, nullptr), 0);
    }
    ASSERT_EQ(utl_col_room_for_one(c), 0);
    EXPECT_EQ(capacity_now(), s.capacity) << "with " << s.count;
  }
  EXPECT_EQ(longs(c)[99], 99);
}

TEST_F(UtlCol, RemoveNeedsAnElementOrAnIndex) {
  utl_ty_col* c = make(kLong);
  push_longs(c, {1});
  // With neither an element nor an index there is nothing to remove, which is reported differently
  // from an element that is not found.
  EXPECT_EQ(utl_col_remove(c, nullptr, -1), UTL_REMOVE_NULL);
  EXPECT_EQ(core_top_alert_text(), "Cannot use utl_col_remove with both element supplied as NULL and index as -1.\n");
  long key = 5;
  EXPECT_EQ(utl_col_remove(c, &key, -1), UTL_NO_ELEM_REMOVE);
}

TEST_F(UtlCol, ExpandPopSwap) {
  utl_ty_col* c = make(kLong, 0, 2, 1);
  push_longs(c, {1, 2, 3});
  long v = 9;
  // Opens a slot at index 1 and moves 2 and 3 up. The collection is full at this point or nearly
  // so, given its extend of 1.
  ASSERT_EQ(utl_col_insert_expand(c, &v, 1, nullptr), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{1, 9, 2, 3}));
  v = 8;
  ASSERT_EQ(utl_col_insert_obj(c, &v, 0), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{8, 1, 9, 2, 3}));
  ASSERT_EQ(utl_col_swap(c, 0, 4), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{3, 1, 9, 2, 8}));
  // With five elements index 4 is the last one, so 5 is refused.
  EXPECT_EQ(utl_col_swap(c, 0, 5), UTL_BAD_ARG);
  ASSERT_EQ(utl_col_pop(c), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{3, 1, 9, 2}));
  utl_col_reset(c);
  // Popping an empty collection succeeds and changes nothing.
  EXPECT_EQ(utl_col_pop(c), 0);
  EXPECT_TRUE(longs(c).empty());
}

TEST_F(UtlCol, SortedFlagReadAndMarked) {
  utl_ty_col* c = make(kLong);
  // A new collection does not count as sorted, even though it is empty.
  EXPECT_EQ(utl_col_is_sorted(c), 0);
  // The argument states whether the collection is unsorted: 0 makes utl_col_is_sorted answer 1,
  // and 1 makes it answer 0.
  utl_col_mark_unsorted(c, 0);
  EXPECT_EQ(utl_col_is_sorted(c), 1);
  utl_col_mark_unsorted(c, 1);
  EXPECT_EQ(utl_col_is_sorted(c), 0);
}

TEST_F(UtlCol, AppendKeepsEveryElement) {
  utl_ty_col* a = make(kLong);
  utl_ty_col* b = make(kLong, 0, 2, 1);
  push_longs(a, {1, 2, 3});
  push_longs(b, {7, 8});
  // The first collection is the source and the second the target, whose elements stay in front.
  ASSERT_EQ(utl_col_append(a, b), 0);
  EXPECT_EQ(longs(b), (std::vector<long>{7, 8, 1, 2, 3}));
  EXPECT_EQ(longs(a), (std::vector<long>{1, 2, 3}));
  // Appended to itself, the collection grows while it is being read. The number to copy must be
  // fixed beforehand: five elements become ten, and the loop does not chase its own end.
  ASSERT_EQ(utl_col_append(b, b), 0);
  EXPECT_EQ(longs(b), (std::vector<long>{7, 8, 1, 2, 3, 7, 8, 1, 2, 3}));

  utl_ty_col* s = make(kString);
  utl_ty_col* t = make(kString);
  ASSERT_EQ(utl_col_push(s, "x", nullptr), 0);
  ASSERT_EQ(utl_col_push(s, "y", nullptr), 0);
  ASSERT_EQ(utl_col_push(t, "w", nullptr), 0);
  ASSERT_EQ(utl_col_append(s, t), 0);
  EXPECT_EQ(strings(t), (std::vector<std::string>{"w", "x", "y"}));
  EXPECT_EQ(utl_col_append(s, a), UTL_BAD_ELEM_TYPE);
}

TEST_F(UtlCol, ReferenceCopyOfPointerSlotsBlocksFreeingItsSource) {
  utl_ty_col* src = make(kString);
  ASSERT_EQ(utl_col_push(src, "one", nullptr), 0);
  ASSERT_EQ(utl_col_push(src, "two", nullptr), 0);
  utl_ty_col* ref = nullptr;
  ASSERT_EQ(utl_col_copy_ref(nullptr, src, &ref), 0);
  made_.push_back(ref);
  long flags = 0;
  utl_col_info(src, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
  // Strings are shared through their pointers, so the source is marked as referenced and the copy
  // as a reference copy; the checks below rest on these two marks.
  EXPECT_TRUE(flags & UTL_COL_HAS_REF);
  utl_col_info(ref, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
  EXPECT_TRUE(flags & UTL_COL_REF_COPY);
  EXPECT_FALSE(flags & UTL_COL_HAS_REF);
  EXPECT_EQ(strings(ref), (std::vector<std::string>{"one", "two"}));
  void* e0 = nullptr;
  void* r0 = nullptr;
  utl_col_ith(src, 0, &e0);
  utl_col_ith(ref, 0, &r0);
  EXPECT_EQ(e0, r0);  // shared elements

  // read-only
  void* p = nullptr;
  EXPECT_EQ(utl_col_push(ref, "x", nullptr), UTL_REF_READONLY);
  EXPECT_EQ(utl_col_pop(ref), UTL_REF_READONLY);
  EXPECT_EQ(utl_col_remove(ref, nullptr, 0), UTL_REF_READONLY);
  EXPECT_EQ(utl_col_alloc(ref, 4, nullptr, &p), UTL_REF_READONLY);
  EXPECT_EQ(core_top_alert_text().rfind("A reference collection (", 0), 0u);
  // a reference copy of a reference copy is refused
  utl_ty_col* refref = nullptr;
  EXPECT_EQ(utl_col_copy_ref(nullptr, ref, &refref), UTL_COPY_OF_REF);
  EXPECT_EQ(refref, nullptr);

  // A reset would release the strings that the copy's slots still point to, so it is refused just
  // like the free below.
  EXPECT_EQ(utl_col_reset(src), UTL_RESET_HAS_REF);
  EXPECT_EQ(free_now(src), UTL_FREE_HAS_REF);
  // free_now dropped the handle although the free was refused. Pushing it back puts it behind ref,
  // so the copy would be freed first at the end of the test.
  made_.push_back(src);
  EXPECT_EQ(strings(src), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(free_now(ref), 0);
  EXPECT_EQ(free_now(src), 0);  // freed once, after its copy
}

TEST_F(UtlCol, TwoReferenceCopiesMustBothGoBeforeTheSource) {
  utl_ty_col* src = make(kString);
  ASSERT_EQ(utl_col_push(src, "a", nullptr), 0);
  utl_ty_col* r1 = nullptr;
  utl_ty_col* r2 = nullptr;
  ASSERT_EQ(utl_col_copy_ref(nullptr, src, &r1), 0);
  ASSERT_EQ(utl_col_copy_ref(nullptr, src, &r2), 0);
  made_.push_back(r2);
  EXPECT_EQ(free_now(r1), 0);
  // One copy is gone but the other still shares the strings. A source that merely remembered
  // having a copy, without counting, could be released too early here.
  EXPECT_EQ(free_now(src), UTL_FREE_HAS_REF);
  EXPECT_EQ(strings(r2), (std::vector<std::string>{"a"}));
  made_.push_back(src);
  // resetting the second copy makes it independent and writable
  ASSERT_EQ(utl_col_reset(r2), 0);
  ASSERT_EQ(utl_col_push(r2, "b", nullptr), 0);
  // The reset ended the second copy's tie to the source, so nothing holds the source any longer.
  EXPECT_EQ(free_now(src), 0);
  EXPECT_EQ(strings(r2), (std::vector<std::string>{"b"}));
}

TEST_F(UtlCol, ReferenceCopyOfElementsInSlotsIsIndependentOfItsSource) {
  utl_ty_col* src = make(kLong, UTL_COL_OPT_NO_DUPLS);
  push_longs(src, {3, 1, 2});
  utl_ty_col* ref = make(kLong);
  push_longs(ref, {42});
  ASSERT_EQ(utl_col_copy_ref(nullptr, src, &ref), 0);  // the held collection is reused
  EXPECT_EQ(longs(ref), (std::vector<long>{3, 1, 2}));
  long flags = 0;
  utl_col_info(src, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
  // Longs lie in the slots and are copied with them, so no pointer leads back into the source and
  // it can be freed at will.
  EXPECT_FALSE(flags & UTL_COL_HAS_REF);
  utl_col_info(ref, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
  // The copy takes over the source's refusal of duplicates, although the collection reused for it
  // had been made without that option. The 42 it held is gone.
  EXPECT_EQ(flags, UTL_COL_IN_SLOT | UTL_COL_NO_DUPLS | UTL_COL_REF_COPY);
  EXPECT_EQ(free_now(src), 0);
  EXPECT_EQ(longs(ref), (std::vector<long>{3, 1, 2}));
  utl_ty_col* other = make(kString);
  // A collection supplied as the target must have the source's element type: strings cannot go
  // into one made for longs.
  EXPECT_EQ(utl_col_copy_ref(nullptr, other, &ref), UTL_BAD_ELEM_TYPE);
}

TEST_F(UtlCol, IndependentCopies) {
  utl_ty_col* src = make(kString, UTL_COL_OPT_KEEP_SORTED);
  for (const char* s : {"k", "b", "x"}) ASSERT_EQ(utl_col_insert(src, s, nullptr), 0);
  utl_ty_col* copy = nullptr;
  ASSERT_EQ(utl_col_copy(nullptr, src, &copy), 0);
  made_.push_back(copy);
  void* a = nullptr;
  void* b = nullptr;
  utl_col_ith(src, 0, &a);
  utl_col_ith(copy, 0, &b);
  // The two addresses differ because the copy has duplicated the string itself and not just the
  // pointer to it.
  EXPECT_NE(a, b);
  long flags = 0;
  utl_col_info(copy, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
  EXPECT_EQ(flags & (UTL_COL_SORTED | UTL_COL_KEEP_SORTED), UTL_COL_SORTED | UTL_COL_KEEP_SORTED);
  EXPECT_EQ(free_now(src), 0);  // no reference: the copy owns its own elements
  EXPECT_EQ(strings(copy), (std::vector<std::string>{"b", "k", "x"}));
  ASSERT_EQ(utl_col_insert(copy, "c", nullptr), 0);
  // The copy also inherits the rule to keep sorted, so "c" goes between "b" and "k".
  EXPECT_EQ(strings(copy), (std::vector<std::string>{"b", "c", "k", "x"}));

  utl_ty_col* longs_src = make(kLong, UTL_COL_OPT_POOL | UTL_COL_OPT_NO_DUPLS | UTL_COL_OPT_DROP_DUPLS);
  push_longs(longs_src, {5, 6});
  utl_ty_col* ref = nullptr;
  ASSERT_EQ(utl_col_copy_ref(nullptr, longs_src, &ref), 0);
  made_.push_back(ref);
  utl_ty_col* lcopy = nullptr;
  ASSERT_EQ(utl_col_copy(nullptr, ref, &lcopy), 0);  // a reference copy copies too
  made_.push_back(lcopy);
  EXPECT_EQ(longs(lcopy), (std::vector<long>{5, 6}));
  utl_col_info(lcopy, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
  // The duplicate settings pass from the source through the reference copy into the new one, but
  // the reference mark does not: this copy can be changed.
  EXPECT_EQ(flags, UTL_COL_IN_SLOT | UTL_COL_NO_DUPLS | UTL_COL_DROP_DUPLS);
  long five = 5;
  ASSERT_EQ(utl_col_insert(lcopy, &five, nullptr), 0);  // dropped silently
  EXPECT_EQ(longs(lcopy), (std::vector<long>{5, 6}));
  push_longs(lcopy, {7});
  EXPECT_EQ(longs(longs_src), (std::vector<long>{5, 6}));
  utl_ty_pool* pool = nullptr;
  utl_col_get_pool(lcopy, &pool);
  // The pool option of the first source carries through both copies.
  EXPECT_NE(pool, nullptr);
}

TEST_F(UtlCol, ReferenceCountDelaysTheFree) {
  utl_ty_col* c = make(kLong);
  ASSERT_EQ(utl_col_add_ref(c), 0);
  long refs = 0;
  utl_col_get_ref(c, &refs);
  // A collection starts with one reference, held by its maker, and utl_col_add_ref makes it two.
  EXPECT_EQ(refs, 2);
  utl_col_set_ref(c, 0);  // ignored
  utl_col_get_ref(c, &refs);
  EXPECT_EQ(refs, 2);
  ASSERT_EQ(free_now(c), 0);
  // The first free merely took the count from 2 to 1. The handle goes back onto the list so that
  // release performs the free that ends it.
  made_.push_back(c);
  EXPECT_EQ(utl_col_check(c), 0);  // still alive
  EXPECT_EQ(utl_col_free(nullptr, nullptr), 0);
}

TEST_F(UtlCol, CheckRecognisesInvalidHandles) {
  EXPECT_EQ(utl_col_check(nullptr), UTL_BAD_LIST);
  EXPECT_EQ(core_top_alert_text(), "An invalid list was detected (at 0).\n");
  utl_col_set_checking(1);
  utl_ty_col* c = make(kLong);
  EXPECT_EQ(utl_col_check(c), 0);
  EXPECT_EQ(utl_col_check_all(), 0);
  ASSERT_EQ(free_now(c), 0);
  long n = 0;
  EXPECT_EQ(utl_col_num(c, &n), UTL_BAD_LIST);  // a freed handle, never read
  // A zeroed structure that utl_col_make did not produce must be told apart from a real
  // collection.
  utl_ty_col fake{};
  EXPECT_EQ(utl_col_check(&fake), UTL_BAD_LIST);
}

// Shows the two ways to end utl_col_apply early: a nonzero result stops it and becomes its return
// value, while setting *stop ends it with the result 0.
long sum_until(utl_ty_col*, void* e, long index, long type, void* arg, long* stop) {
  EXPECT_EQ(type, kLong);
  auto* acc = static_cast<long*>(arg);
  long v = *static_cast<long*>(e);
  if (v < 0) return 5000 + index;
  *acc += v;
  if (*acc >= 6) *stop = 1;
  return 0;
}

// Tests for a nonzero remainder, not for 1, because in C++ a negative odd number leaves -1.
long take_odd(utl_ty_col*, void* e, long, long, void*, long* take) {
  *take = (*static_cast<long*>(e) % 2) ? 1 : 0;
  return 0;
}

TEST_F(UtlCol, ApplyStopsOnRequestOrResult) {
  utl_ty_col* c = make(kLong);
  push_longs(c, {1, 2, 3, 4, 5});
  long acc = 0;
  EXPECT_EQ(utl_col_apply(c, sum_until, &acc), 0);
  // 1 + 2 + 3 reaches 6 and asks for the stop, so 4 and 5 are not added.
  EXPECT_EQ(acc, 6);
  utl_ty_col* d = make(kLong);
  push_longs(d, {1, -1, 100});
  acc = 0;
  // The -1 at index 1 returns 5000 + 1, and the 100 after it is not visited.
  EXPECT_EQ(utl_col_apply(d, sum_until, &acc), 5001);
  EXPECT_EQ(acc, 1);
}

TEST_F(UtlCol, SelectMakesOrFillsTheResult) {
  utl_ty_col* c = make(kLong);
  push_longs(c, {1, 2, 3, 4, 5});
  utl_ty_col* r = nullptr;
  ASSERT_EQ(utl_col_select(c, &r, take_odd, nullptr), 0);
  made_.push_back(r);
  EXPECT_EQ(longs(r), (std::vector<long>{1, 3, 5}));
  ASSERT_EQ(utl_col_select(c, &r, take_odd, nullptr), 0);
  // A result collection that already exists is added to and not emptied first.
  EXPECT_EQ(longs(r), (std::vector<long>{1, 3, 5, 1, 3, 5}));
  utl_ty_col* other = make(kPair);
  EXPECT_EQ(utl_col_select(c, &other, take_odd, nullptr), UTL_BAD_ELEM_TYPE);
}

TEST_F(UtlCol, FillAndReserveSlots) {
  utl_ty_col* c = make(kLong, 0, 2, 2);
  const long data[3] = {7, 8, 9};
  ASSERT_EQ(utl_col_fill(c, 3, 1, data), 0);
  // Three values stored from position 1 leave slot 0 as a zeroed gap.
  EXPECT_EQ(longs(c), (std::vector<long>{0, 7, 8, 9}));
  ASSERT_EQ(utl_col_fill(c, 1, 0, data), 0);
  // Filling existing positions overwrites them in place; the count and the other values stay.
  EXPECT_EQ(longs(c), (std::vector<long>{7, 7, 8, 9}));
  void* slot = nullptr;
  ASSERT_EQ(utl_col_reserve(c, 3, 3, &slot), 0);
  // The pointer leads to position 3, the first of the reserved slots, so entry 2 is index 5. The 9
  // already at position 3 is kept, and the new slot 4 reads as zero.
  static_cast<long*>(slot)[2] = 11;
  EXPECT_EQ(longs(c), (std::vector<long>{7, 7, 8, 9, 0, 11}));
  utl_ty_col* s = make(kString);
  // Raw fill data is refused for strings, whose slots hold pointers, though reserving slots in
  // such a collection is allowed.
  EXPECT_EQ(utl_col_fill(s, 1, 0, data), 1);
  ASSERT_EQ(utl_col_reserve(s, 2, 0, &slot), 0);
  long n = 0;
  utl_col_num(s, &n);
  EXPECT_EQ(n, 2);
}

// Requests whose sizes or positions lie near the largest long: each is refused
// with the too-large alert before any size is computed, and the collection is
// left exactly as it was.
struct huge_case {
  // Used in failure messages and not as a test name, so it may contain spaces.
  const char* what;
  long type;
  std::function<long(utl_ty_col*)> call;
};

class UtlColHuge : public UtlCol, public ::testing::WithParamInterface<huge_case> {};

TEST_P(UtlColHuge, RefusedAndTheCollectionKept) {
  const huge_case& h = GetParam();
  utl_ty_col* c = make(h.type, 0, 4, 4);
  if (h.type == kLong) push_longs(c, {5, 6});
  else {
    ASSERT_EQ(utl_col_push(c, "five", nullptr), 0);
    ASSERT_EQ(utl_col_push(c, "six", nullptr), 0);
  }
  long type = 0, count = 0, capacity = 0, extend = 0, slot = 0, flags = 0;
  ASSERT_EQ(utl_col_info(c, &type, &count, &capacity, &extend, &slot, &flags), 0);
  void* array = nullptr;
  utl_col_get_array(c, &array, nullptr);
  // Clears alerts left from the setup, so that the single alert expected below comes from the
  // refused call.
  cmn_alrt_clear(nullptr);

  EXPECT_EQ(h.call(c), UTL_TOO_LARGE) << h.what;
  EXPECT_EQ(core_num_alerts(), 1) << h.what;
  EXPECT_EQ(core_top_alert_text().rfind("The number of bytes of memory requested (", 0), 0u) << h.what;

  long count2 = 0, capacity2 = 0, flags2 = 0;
  ASSERT_EQ(utl_col_info(c, nullptr, &count2, &capacity2, nullptr, nullptr, &flags2), 0);
  EXPECT_EQ(count2, count) << h.what;
  EXPECT_EQ(capacity2, capacity) << h.what;
  EXPECT_EQ(flags2, flags) << h.what;
  void* array2 = nullptr;
  utl_col_get_array(c, &array2, nullptr);
  // The same array address shows that the refusal came before any reallocation, not after one that
  // was undone.
  EXPECT_EQ(array2, array) << h.what;
  if (h.type == kLong) EXPECT_EQ(longs(c), (std::vector<long>{5, 6})) << h.what;
  else EXPECT_EQ(strings(c), (std::vector<std::string>{"five", "six"})) << h.what;
}

constexpr long kMax = std::numeric_limits<long>::max();
// Stands at namespace scope so that the lambdas below, which capture nothing, can pass its
// address.
const long kSeven = 7;

// Some rows would overflow when a count and a position or capacity are added. The "quarter" row
// does not: LONG_MAX / 4 / 8 slots of 8 bytes are about LONG_MAX / 4 bytes, which fits in a long
// and is still refused.
INSTANTIATE_TEST_SUITE_P(
    NearLongMax, UtlColHuge,
    ::testing::Values(
        huge_case{"extend to LONG_MAX", kLong, [](utl_ty_col* c) { return utl_col_extend(c, kMax); }},
        huge_case{"extend to LONG_MAX - 1", kLong, [](utl_ty_col* c) { return utl_col_extend(c, kMax - 1); }},
        huge_case{"extend past a quarter of memory", kLong,
                  [](utl_ty_col* c) { return utl_col_extend(c, kMax / 4 / 8); }},
        huge_case{"insert at LONG_MAX", kLong,
                  [](utl_ty_col* c) { return utl_col_insert_at(c, &kSeven, kMax, nullptr); }},
        huge_case{"insert a string at LONG_MAX", kString,
                  [](utl_ty_col* c) { return utl_col_insert_at(c, "x", kMax, nullptr); }},
        huge_case{"insert-expand at LONG_MAX", kLong,
                  [](utl_ty_col* c) { return utl_col_insert_expand(c, &kSeven, kMax, nullptr); }},
        huge_case{"fill 2 at LONG_MAX - 1", kLong,
                  [](utl_ty_col* c) { return utl_col_fill(c, 2, kMax - 1, nullptr); }},
        huge_case{"fill LONG_MAX at 1", kLong,
                  [](utl_ty_col* c) { return utl_col_fill(c, kMax, 1, nullptr); }},
        huge_case{"reserve LONG_MAX at 1", kLong,
                  [](utl_ty_col* c) {
                    void* slot = nullptr;
                    return utl_col_reserve(c, kMax, 1, &slot);
                  }},
        huge_case{"reserve LONG_MAX at 0", kString,
                  [](utl_ty_col* c) {
                    void* slot = nullptr;
                    return utl_col_reserve(c, kMax, 0, &slot);
                  }},
        huge_case{"reserve 0 at LONG_MAX", kLong, [](utl_ty_col* c) {
                    // Reserving nothing still needs the slot at the position itself, and LONG_MAX
                    // + 1 slots cannot be expressed.
                    void* slot = nullptr;
                    return utl_col_reserve(c, 0, kMax, &slot);
                  }}));

// A reserved slot always lies inside the array, also when nothing is reserved
// beyond it.
TEST_F(UtlCol, ReservedSlotIsInsideTheArray) {
  utl_ty_col* c = make(kLong, 0, 2, 2);
  // Positions 0 and 1 fit the capacity of 2; positions 2 and 9 require growth even though the
  // requested count is 0.
  for (long position : {0L, 1L, 2L, 9L}) {
    void* slot = nullptr;
    ASSERT_EQ(utl_col_reserve(c, 0, position, &slot), 0) << position;
    long capacity = 0;
    void* array = nullptr;
    utl_col_info(c, nullptr, nullptr, &capacity, nullptr, nullptr, nullptr);
    utl_col_get_array(c, &array, nullptr);
    EXPECT_GT(capacity, position);
    EXPECT_EQ(slot, static_cast<long*>(array) + position);
    *static_cast<long*>(slot) = position;  // the sanitizer sees any write outside
  }
}

TEST_F(UtlCol, AllocFromThePoolNearLongMax) {
  utl_ty_col* c = make(kLong, UTL_COL_OPT_POOL);
  void* p = nullptr;
  cmn_alrt_clear(nullptr);
  // The pool hands out these blocks at multiples of 8. Rounding LONG_MAX - 2 up to such a multiple
  // would pass LONG_MAX, so the size has to be refused before the rounding.
  EXPECT_EQ(utl_col_alloc4(c, kMax - 2, nullptr, &p), UTL_TOO_LARGE);
  EXPECT_EQ(utl_col_alloc(c, kMax, nullptr, &p), UTL_TOO_LARGE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(core_num_alerts(), 2);
  // The two refusals have not harmed the pool, which still serves an ordinary request.
  ASSERT_EQ(utl_col_alloc4(c, 8, nullptr, &p), 0);
}

// Storing an element that lies in the collection's own array copies it aside
// first; that copy's memory comes from the heap cover, and running out of it
// is the out-of-memory alert with the collection unchanged.
TEST_F(UtlCol, CopyAsideOfAnOwnElementRunsOutOfMemoryAsAnAlert) {
  utl_ty_col* c = make(kLong, 0, 8, 4);  // no growth needed
  push_longs(c, {1, 2, 3, 4});
  void* first = nullptr;
  ASSERT_EQ(utl_col_ith(c, 0, &first), 0);
  cmn_alrt_clear(nullptr);
  osl_mem_reset_fail_num();  // the next allocation fails
  long st = utl_col_push(c, first, nullptr);
  // Failing is switched off before the checks, whose own work may need memory; the status was
  // saved first.
  osl_mem_disable_fail_mode();
  EXPECT_EQ(st, UTL_NO_MEMORY);
  EXPECT_EQ(core_num_alerts(), 1);
  EXPECT_EQ(longs(c), (std::vector<long>{1, 2, 3, 4}));
  // The pointer is still good because the failed push did not move the array, and with a capacity
  // of 8 this one need not move it either.
  ASSERT_EQ(utl_col_push(c, first, nullptr), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{1, 2, 3, 4, 1}));
}

TEST_F(UtlCol, AllocFromTheCollectionsPool) {
  utl_ty_col* plain = make(kLong);
  void* p = nullptr;
  EXPECT_EQ(utl_col_alloc(plain, 8, nullptr, &p), UTL_NO_POOL);
  EXPECT_EQ(core_top_alert_text(), "You cannot allocate a string from a collection that has no string pool.\n");
  utl_ty_col* c = make(kLong, UTL_COL_OPT_POOL);
  ASSERT_EQ(utl_col_alloc(c, 4, "abc", &p), 0);
  EXPECT_STREQ(static_cast<char*>(p), "abc");
  for (int i = 0; i < 5; ++i) {
    // Three bytes are no multiple of 8, so five requests in a row show that each block is aligned
    // anew and not packed behind the last.
    ASSERT_EQ(utl_col_alloc4(c, 3, nullptr, &p), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    *static_cast<long*>(p) = i;  // an aligned record (no sanitizer complaint)
  }
  char* s = nullptr;
  ASSERT_EQ(utl_col_alloc_string(c, "text", &s), 0);
  EXPECT_STREQ(s, "text");
}

TEST_F(UtlCol, AllocationFailuresLeaveTheCollectionUsable) {
  // Capacity 1 is used up by the first element, so the second push has to allocate and meets the
  // forced failure.
  utl_ty_col* c = make(kLong, 0, 1, 1);
  push_longs(c, {1});
  osl_mem_reset_fail_num();  // the next allocation fails
  long v = 2;
  EXPECT_EQ(utl_col_push(c, &v, nullptr), UTL_NO_MEMORY);
  osl_mem_disable_fail_mode();
  EXPECT_EQ(longs(c), (std::vector<long>{1}));
  EXPECT_EQ(utl_col_push(c, &v, nullptr), 0);
  EXPECT_EQ(longs(c), (std::vector<long>{1, 2}));

  // making and filling collections while allocations fail in turn: every
  // failure is reported, nothing leaks, and the successes are whole
  core_expect_runs_under_failing_memory(16, [&] {
    utl_ty_col* s = nullptr;
    long st = utl_col_make(nullptr, kString, 2, 2, 0, 0, &s);
    if (st == 0) {
      st = utl_col_push(s, "abc", nullptr);
      if (st == 0) {
        EXPECT_EQ(strings(s), (std::vector<std::string>{"abc"}));
      }
      // The collection is freed whether or not the push succeeded; a failed push must leave it in
      // a state that can be freed.
      EXPECT_EQ(utl_col_free(nullptr, s), 0);
    } else {
      // A make that fails part of the way must release what it had obtained and leave the handle
      // null, since the caller then has nothing to free.
      EXPECT_EQ(s, nullptr);
    }
    return st;
  });
}

TEST_F(UtlCol, RegistryFieldAccessOfACollectionField) {
  utl_ty_col* src = make(kLong);
  utl_ty_col* dst = make(kLong);
  push_longs(src, {4, 5});
  push_longs(dst, {9});
  cmn_ty_method_proc set = nullptr;
  cmn_ty_method_proc get = nullptr;
  // The registry keeps methods under one general procedure type; cmn_typ_proc_as turns each back
  // into its real signature before the call.
  ASSERT_EQ(cmn_typ_find_single_method(518, CMN_MTH_SET, &set, nullptr), 0);
  ASSERT_EQ(cmn_typ_find_single_method(518, CMN_MTH_GET, &get, nullptr), 0);
  // Entry 3 is the one the test varies later: with 517 the get succeeds, with 512 it returns 1.
  long spec[6] = {0, 518, 0, 517, 0, 0};
  utl_ty_col* cell = dst;
  ASSERT_EQ(cmn_typ_proc_as<cmn_ty_set_proc>(set)(&cell, spec, src), 0);
  // The set method replaces the elements of the collection the cell points to; it does not put the
  // source's handle into the cell, so dst itself shows the new values.
  EXPECT_EQ(longs(dst), (std::vector<long>{4, 5}));
  utl_ty_col* out = nullptr;
  long allocated = 7;
  ASSERT_EQ(cmn_typ_proc_as<cmn_ty_get_proc>(get)(&cell, spec, sizeof(out), &out, &allocated), 0);
  // The get method hands out the field's own collection, not a copy, so the caller must not free
  // it separately.
  EXPECT_EQ(out, dst);
  spec[3] = 512;
  EXPECT_EQ(cmn_typ_proc_as<cmn_ty_get_proc>(get)(&cell, spec, sizeof(out), &out, &allocated), 1);
  ASSERT_EQ(cmn_typ_proc_as<cmn_ty_set_proc>(set)(&cell, spec, nullptr), 0);
  // A null source empties the field's collection but keeps the collection itself, which is used
  // again right below.
  EXPECT_TRUE(longs(dst).empty());
  // a source of another element type is refused and the target kept
  push_longs(dst, {6});
  utl_ty_col* strs = make(kString);
  ASSERT_EQ(utl_col_push(strs, "s", nullptr), 0);
  EXPECT_EQ(cmn_typ_proc_as<cmn_ty_set_proc>(set)(&cell, spec, strs), UTL_BAD_ELEM_TYPE);
  EXPECT_EQ(longs(dst), (std::vector<long>{6}));
  // and setting a collection to itself keeps its elements
  ASSERT_EQ(cmn_typ_proc_as<cmn_ty_set_proc>(set)(&cell, spec, dst), 0);
  // Emptying the target before reading the source would lose the elements when both are the same
  // collection.
  EXPECT_EQ(longs(dst), (std::vector<long>{6}));
}

}  // namespace
