// The counted list behind a state's look-ups by number: after its keys
// move (the positions of a compacted collection), the items there answer
// by number in the same order under their new keys, hidden ones stay
// hidden and can come back, and dropped ones are gone for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/ost/ost_rank.h"

namespace {

using key = ost_rank_list::key;

// The keys of the items there, by number.
std::vector<key> keys_there(const ost_rank_list& list) {
  std::vector<key> out;
  key k = 0;
  for (long n = 0; list.nth(n, &k); ++n) out.push_back(k);
  return out;
}

TEST(OstRankList, ItemsKeepTheirOrderAndStatesWhenTheirKeysMove) {
  struct move_case {
    const char* what;
    long items;
    long drop_every;  // all but every n-th item dropped before the move (0: none)
    long hide_every;  // every n-th item hidden
  };
  const move_case cases[] = {
      {"a short list, nothing dropped", 10, 0, 3},
      {"a long list, half dropped", 300, 2, 7},
      {"most dropped (the list rebuilt before the move)", 200, 10, 0},
  };
  for (const move_case& c : cases) {
    ost_rank_list list;
    for (long i = 0; i < c.items; ++i) ASSERT_TRUE(list.push(static_cast<key>(10 * i), &c)) << c.what;
    std::vector<key> expected;  // the new keys of the items there
    std::vector<key> hidden;
    for (long i = 0; i < c.items; ++i) {
      const key k = static_cast<key>(10 * i);
      if (c.drop_every && i % c.drop_every != c.drop_every - 1) {
        list.drop(k);
        continue;
      }
      if (c.hide_every && i % c.hide_every == 0) {
        ASSERT_TRUE(list.set(k, false)) << c.what;
        hidden.push_back(k / 10 + 1);
        continue;
      }
      expected.push_back(k / 10 + 1);
    }
    ASSERT_TRUE(list.rekey([](key k) { return k / 10 + 1; })) << c.what;
    EXPECT_EQ(keys_there(list), expected) << c.what;
    EXPECT_EQ(list.count(), static_cast<long>(expected.size())) << c.what;
    for (key k : hidden) EXPECT_TRUE(list.set(k, true)) << c.what << ", key " << k;
    EXPECT_EQ(list.count(), static_cast<long>(expected.size() + hidden.size())) << c.what;
    // A dropped item's key answers nothing, old or new.
    if (c.drop_every > 1) {
      EXPECT_FALSE(list.set(1, true)) << c.what;
      EXPECT_FALSE(list.set(0, true)) << c.what;
    }
    key k = 0;
    const void* value = nullptr;
    if (list.nth(0, &k, &value)) {
      EXPECT_EQ(value, &c) << c.what;
    }
  }
}

// A move that would give two items one key, or make two pass each other,
// is refused and leaves every item where it was; a push below the last key
// is refused, and an insert puts the item in its place (a dropped item of
// the key back, or the items behind it moved up).
TEST(OstRankList, RefusedMovesAndPushesLoseNoItem) {
  struct case_t {
    const char* what;
    key (*move)(key);
  };
  const case_t cases[] = {
      {"two keys made one", [](key k) { return k / 20; }},
      {"the order turned round", [](key k) { return 1000 - k; }},
  };
  for (const case_t& c : cases) {
    ost_rank_list list;
    for (key k = 0; k < 100; k += 10) ASSERT_TRUE(list.push(k)) << c.what;
    list.drop(30);
    const std::vector<key> before = keys_there(list);
    EXPECT_FALSE(list.rekey(c.move)) << c.what;
    EXPECT_EQ(keys_there(list), before) << c.what;
    EXPECT_EQ(list.count(), 9) << c.what;
  }
  struct put_t {
    const char* what;
    key k;
    bool insert;    // insert, else push
    bool accepted;
  };
  const put_t puts[] = {
      {"a push of the last key", 90, false, false},
      {"a push below the last key", 55, false, false},
      {"a push above the last key", 95, false, true},
      {"an insert of a key there", 40, true, false},
      {"an insert of a dropped key", 30, true, true},
      {"an insert between two keys", 55, true, true},
      {"an insert before the first", 5, true, true},
  };
  for (const put_t& p : puts) {
    ost_rank_list list;
    for (key k = 10; k < 100; k += 10) ASSERT_TRUE(list.push(k)) << p.what;
    list.drop(30);
    std::vector<key> expected = keys_there(list);
    const bool got = p.insert ? list.insert(p.k) : list.push(p.k);
    EXPECT_EQ(got, p.accepted) << p.what;
    if (got) {
      expected.push_back(p.k);
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(keys_there(list), expected) << p.what;
    EXPECT_EQ(list.count(), static_cast<long>(expected.size())) << p.what;
  }
}

}  // namespace
