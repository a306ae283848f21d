// A model of what the client interface promises a host (the guide's
// "Handles and their lives", "Relations" and the calls' entries), for the
// random sequences of calls of cpi_host_model_test.cc: every handle the
// host was given (its owners: the states that hold it as one of their
// objects or as a relation's end, the query result without a state that
// holds it, none for the host's own), every state's pending relations, and
// every row of the two types of docs/own_type.sql (a location; an asset at
// one location or none). Each call's expected answer and its effect are
// here; the test makes the call and compares.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace model {

enum type_t { kLocation = 0, kAsset = 1 };

constexpr long kHeldByState = 0x2000021;
constexpr long kNotRelated = 0x2000023;
constexpr long kNotInState = 0x2000024;
constexpr long kHeldByResult = 0x2000025;
constexpr long kEndNoRow = 0x2000026;
constexpr long kInvalidObject = 0x2c0000d;
constexpr long kBadIndex = 0x2c0001b;
// cpi_obj_set_modified of an object the state does not hold as one of its
// objects.
constexpr long kNotMarked = 1;

struct object {
  void* handle = nullptr;
  type_t type = kAsset;
  long num = 0;             // its id number, 0 before its first commit
  bool valid = true;
  std::set<int> entries;    // states holding it as one of their objects
  std::set<int> ends;       // states holding it as a relation's end
  int result = -1;          // the open result without a state holding it
  int created_in = -1;      // the state whose commit inserts it
};

// A relation's end: an object by handle, or else an id number.
struct end {
  int obj = -1;
  long num = 0;
};

struct pending {
  end asset;
  end location;
  bool relate = true;
};

struct state {
  long id = 0;
  bool live = true;
  std::vector<pending> rels;
};

struct result {
  void* handle = nullptr;
  bool open = true;
};

class world {
 public:
  std::vector<object> objs;
  std::vector<state> states;
  std::vector<result> results;
  std::map<long, long> assets;  // live asset rows: id number -> its location's (0: none)
  std::set<long> locations;     // live location rows
  std::vector<long> given[2];   // every id number the commits gave, per type
  std::vector<int> ended;       // objects in the order they ended
  long links_written = 0;       // relates the commits wrote

  int add_object(void* handle, type_t type, long num);
  bool row_alive(type_t type, long num) const;
  // The id number an end names now (an object by handle: its number).
  long num_of(const end& e) const;
  // The ends' identity: an id number when there is one, else the handle.
  std::pair<long, long> key_of(const end& e) const;
  bool holds(int s, int o) const;
  // The objects the state holds, each once.
  long count(int s) const;
  // The objects alive, in the order they came.
  const std::set<int>& valid_objects() const { return live_; }

  // The state's pending entry of the pair, or -1.
  int find_pending(int s, const end& asset, const end& location) const;
  // A relate or unrelate of the pair in the state: the expected answer; on
  // 0 its effect is applied (the ends by handle held by the state).
  long relate(int s, const end& asset, const end& location, bool relate);
  long free_object(int o);
  long remove(int s, int o);
  void add(int s, int o);
  // The end of an object that leaves `s` or its result: freed when no
  // owner is left.
  void let_go(int o);
  void rollback(int s);
  void free_result(int r);
  // A delete at once of the object's row through the handle: the row goes
  // (a location's assets lose their link); the object leaves every state
  // with the relations that name it by handle, and ends unless its result
  // holds it.
  void delete_now(int o);
  // Whether a pending unrelate of any live state names the row.
  bool unrelate_names(type_t type, long num) const;
  // The commit's expected answer: 0, or kEndNoRow when a pending relate has
  // an end with no row.
  long commit_expect(int s) const;
  // The state's first pending relate with an end without a row, or -1.
  int refused_relate(int s) const;
  // The objects the state's commit inserts.
  std::vector<int> inserted_by(int s) const;
  // The commit's effect on the rows, once the inserted objects have their
  // numbers.
  void commit_apply(int s);
  // What a commit or a delete at once left as text, for a failure.
  std::string rows_text() const;

 private:
  bool has_row(int s, const end& e) const;
  void end_object(int o);

  std::set<int> live_;
};

}  // namespace model
