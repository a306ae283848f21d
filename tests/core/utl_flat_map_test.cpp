// The open-addressed map behind the state's indexes: every entry found
// with its value after any mix of inserts and removals, across growth,
// halving and runs that wrap around the table's end, with a spread hash
// and with one that sends many keys to the same few slots, in a table of
// its own mapping and back; a probe meets every key of its hash; and keys
// rewritten in place (what their hash does not read) or a table made room
// for at once are found as before; an erase whose halving finds no memory
// throws nothing and leaves every other entry found.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>
#include <utility>

#include "core/utl/utl_flat_map.h"

namespace {

struct spread_hash {
  size_t operator()(long k) const { return static_cast<size_t>(k); }
};
// Eight hash values in all: long runs, removals shifting entries back
// across many slots.
struct crowded_hash {
  size_t operator()(long k) const { return static_cast<size_t>(k % 8); }
};

template <class Map>
void expect_same(const Map& map, const std::map<long, long>& model, long keys) {
  ASSERT_EQ(map.size(), model.size());
  for (long k = 1; k <= keys; ++k) {
    const long* v = map.find(k);
    auto it = model.find(k);
    ASSERT_EQ(v != nullptr, it != model.end()) << "key " << k;
    if (v) {
      EXPECT_EQ(*v, it->second) << "key " << k;
    }
  }
  std::map<long, long> walked;
  map.for_each([&](long k, long v) { walked.emplace(k, v); });
  EXPECT_EQ(walked, model);
}

template <class Hash>
void run_random(unsigned seed, long keys, int steps) {
  utl_flat_map<long, long, Hash> map;
  std::map<long, long> model;
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> key(1, keys);
  for (int step = 0; step < steps; ++step) {
    const long k = key(random);
    // Grow for a while, then mostly shrink, so the table doubles and halves.
    const bool put = (step / 2000) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
    if (put) {
      bool added = false;
      map.get(k, &added) = step;
      EXPECT_EQ(added, model.count(k) == 0);
      model[k] = step;
    } else {
      EXPECT_EQ(map.erase(k), model.erase(k) == 1);
    }
    if (step % 500 == 0) expect_same(map, model, keys);
  }
  expect_same(map, model, keys);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(1), nullptr);
}

TEST(UtlFlatMap, AgreesWithAnOrderedMapAfterAnyInsertsAndRemovals) {
  for (unsigned seed : {1u, 7u, 42u}) {
    run_random<spread_hash>(seed, 3000, 20000);
    run_random<crowded_hash>(seed, 300, 8000);
  }
}

// Past 2 MiB a table is a mapping of its own; halving brings it back to
// the heap.
TEST(UtlFlatMap, ATableGrownPastItsOwnMappingAndBackKeepsItsEntries) {
  utl_flat_map<long, long, spread_hash> map;
  constexpr long kKeys = 300000;
  for (long k = 1; k <= kKeys; ++k) map[k] = -k;
  ASSERT_EQ(map.size(), static_cast<size_t>(kKeys));
  for (long k = 1; k <= kKeys; ++k) ASSERT_EQ(*map.find(k), -k) << "key " << k;
  for (long k = 1; k <= kKeys; ++k)
    if (k % 1000 != 0) {
      ASSERT_TRUE(map.erase(k)) << "key " << k;
    }
  ASSERT_EQ(map.size(), static_cast<size_t>(kKeys / 1000));
  for (long k = 1000; k <= kKeys; k += 1000) EXPECT_EQ(*map.find(k), -k) << "key " << k;
  EXPECT_EQ(map.find(999), nullptr);
  utl_flat_map<long, long, spread_hash> moved = std::move(map);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(*moved.find(kKeys), -kKeys);
}

TEST(UtlFlatMap, AProbeMeetsEveryKeyOfItsHash) {
  utl_flat_map<long, long, crowded_hash> map;
  for (long k = 1; k <= 200; ++k) map[k] = k * 10;
  for (long k = 3; k <= 200; k += 5) map.erase(k);
  for (size_t h = 0; h < 8; ++h) {
    std::set<long> met, expected;
    map.probe(h, [&](long k, long v) {
      EXPECT_EQ(v, k * 10);
      if (crowded_hash{}(k) == h) met.insert(k);
    });
    for (long k = 1; k <= 200; ++k)
      if (crowded_hash{}(k) == h && k % 5 != 3) expected.insert(k);
    EXPECT_EQ(met, expected) << "hash " << h;
  }
  utl_flat_map<long, long, crowded_hash> empty;
  empty.probe(0, [](long, long) { ADD_FAILURE() << "an empty map has no entries"; });
}

// A key whose hash reads its first half alone: the second half may be
// rewritten in place (as the state's indexes move an entry's position).
struct half_key {
  long value;
  long tag;
  bool operator==(const half_key& o) const { return value == o.value && tag == o.tag; }
};
struct half_hash {
  size_t operator()(const half_key& k) const { return static_cast<size_t>(k.value % 8); }
};

TEST(UtlFlatMap, KeysRewrittenInPlaceAndARoomyTableAreFoundAsBefore) {
  struct room_case {
    const char* what;
    size_t reserved;  // 0: none
  };
  for (const room_case& c : {room_case{"grown as they came", 0}, room_case{"made room for first", 5000}}) {
    utl_flat_map<half_key, long, half_hash> map;
    if (c.reserved) map.reserve(c.reserved);
    for (long v = 1; v <= 3000; ++v) map[{v, v}] = -v;
    for (long v = 2; v <= 3000; v += 2) map.erase({v, v});
    // Every tag moves to twice itself: distinct still, never zero.
    map.rewrite([](half_key& k, long& value) {
      k.tag *= 2;
      value -= 1;
    });
    ASSERT_EQ(map.size(), 1500u) << c.what;
    for (long v = 1; v <= 3000; v += 2) {
      const long* found = map.find({v, 2 * v});
      ASSERT_NE(found, nullptr) << c.what << ", value " << v;
      EXPECT_EQ(*found, -v - 1) << c.what;
      EXPECT_EQ(map.find({v, v}), nullptr) << c.what << ", value " << v;
    }
  }
}

// A table of its own mapping (large) halved by an erase while the process
// may map nothing more: in a child process, whose address space is capped
// below what it uses. The erase answers true, throws nothing, and the
// entries left are all found in the table it kept.
TEST(UtlFlatMap, AnEraseWithoutRoomToHalveThrowsNothing) {
  static_assert(noexcept(std::declval<utl_flat_map<long, long, spread_hash>&>().erase(1L)));
  constexpr long kKeys = 140000;  // a table of 2^19 slots, halved below 65,536 keys
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    {
      utl_flat_map<long, long, spread_hash> map;
      for (long k = 1; k <= kKeys; ++k) map[k] = k * 3;
      rlimit none{0, 0};
      getrlimit(RLIMIT_AS, &none);
      none.rlim_cur = 1;
      setrlimit(RLIMIT_AS, &none);
      try {
        for (long k = 1; k <= kKeys - 1000; ++k)
          if (!map.erase(k)) code = 1;
      } catch (...) {
        code = 2;
      }
      for (long k = kKeys - 999; k <= kKeys && code == 0; ++k)
        if (const long* v = map.find(k); !v || *v != k * 3) code = 3;
      if (code == 0 && map.size() != 1000u) code = 4;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: an erase missed its key, 2: an erase threw, 3: an entry lost, 4: wrong size";
}

}  // namespace
