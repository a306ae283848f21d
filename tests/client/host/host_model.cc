/*
 * Simulates objects, pending relations and stored rows in plain containers, so that a test can
 * work out each answer without a database. Objects, states and results are named by their index in
 * vectors, and a set of live indexes tells which objects have not ended. Relation calls edit only
 * a state's pending list; a commit is first judged against the rows and then applied to them.
 * Between those two steps the caller must give inserted objects their id numbers, since applying
 * looks numbers up through the handles.
 */
#include "client/host/host_model.h"

#include <algorithm>

namespace model {

int world::add_object(void* handle, type_t type, long num) {
  object o;
  o.handle = handle;
  o.type = type;
  o.num = num;
  objs.push_back(o);
  live_.insert(static_cast<int>(objs.size()) - 1);
  return static_cast<int>(objs.size()) - 1;
}

// The entry stays in objs, so indexes kept elsewhere remain right; only live_ shrinks, which is
// why loops that may end objects walk a copy of it.
void world::end_object(int o) {
  objs[o].valid = false;
  live_.erase(o);
  ended.push_back(o);
}

bool world::row_alive(type_t type, long num) const {
  if (num == 0) return false;
  return type == kAsset ? assets.count(num) > 0 : locations.count(num) > 0;
}

long world::num_of(const end& e) const { return e.obj >= 0 ? objs[e.obj].num : e.num; }

// The leading 0 or 1 keeps numbers and indexes apart: id 5 gives (0, 5), an unnumbered object at
// index 5 gives (1, 5). An object numbered 192 and the bare id 192 both give (0, 192), so a call
// by id can cancel one by handle.
std::pair<long, long> world::key_of(const end& e) const {
  const long num = num_of(e);
  return num != 0 ? std::make_pair(0L, num) : std::make_pair(1L, static_cast<long>(e.obj));
}

bool world::holds(int s, int o) const { return objs[o].entries.count(s) > 0 || objs[o].ends.count(s) > 0; }

long world::count(int s) const {
  long n = 0;
  for (int o : live_)
    if (holds(s, o)) ++n;
  return n;
}

int world::find_pending(int s, const end& asset, const end& location) const {
  const std::vector<pending>& rels = states[s].rels;
  for (size_t i = 0; i < rels.size(); ++i)
    if (key_of(rels[i].asset) == key_of(asset) && key_of(rels[i].location) == key_of(location))
      return static_cast<int>(i);
  return -1;
}

long world::relate(int s, const end& asset, const end& location, bool relate) {
  std::vector<pending>& rels = states[s].rels;
  const int i = find_pending(s, asset, location);
  if (i >= 0) {
    // A pending entry of the pair: the opposite cancels out, the same is
    // there already.
    if (rels[i].relate != relate) rels.erase(rels.begin() + i);
  } else if (relate) {
    rels.push_back({asset, location, true});
  } else {
    // Only the stored row counts here, not other pending entries: with 191 stored at 3 and a
    // relate to 4 pending, an unrelate from 3 is still accepted. The test for 0 matters because a
    // row without a location holds 0 and would otherwise match.
    const long a = num_of(asset), l = num_of(location);
    auto row = assets.find(a);
    if (a == 0 || l == 0 || row == assets.end() || row->second != l) return kNotRelated;
    rels.push_back({asset, location, false});
  }
  // Reached also when two entries cancelled out, so the state holds the handles even with nothing
  // left pending; a refusal returns earlier and holds nothing.
  for (const end* e : {&asset, &location})
    if (e->obj >= 0) objs[e->obj].ends.insert(s);
  return 0;
}

long world::free_object(int o) {
  object& x = objs[o];
  if (!x.valid) return kInvalidObject;
  if (!x.entries.empty() || !x.ends.empty()) return kHeldByState;
  if (x.result >= 0) return kHeldByResult;
  end_object(o);
  return 0;
}

// The object stays valid even with no owner left, as let_go is not called, and a hold as a
// relation's end is untouched.
long world::remove(int s, int o) {
  object& x = objs[o];
  if (!x.entries.count(s)) return kNotInState;
  x.entries.erase(s);
  if (x.created_in == s) x.created_in = -1;  // never inserted now
  return 0;
}

void world::add(int s, int o) { objs[o].entries.insert(s); }

void world::let_go(int o) {
  object& x = objs[o];
  if (x.valid && x.entries.empty() && x.ends.empty() && x.result < 0) end_object(o);
}

void world::rollback(int s) {
  states[s].live = false;
  states[s].rels.clear();
  // let_go erases from live_, which would invalidate an iterator over the set itself.
  const std::set<int> alive = live_;
  for (int o : alive) {
    object& x = objs[o];
    if (!holds(s, o)) continue;
    x.entries.erase(s);
    x.ends.erase(s);
    if (x.created_in == s) x.created_in = -1;
    let_go(o);
  }
}

void world::free_result(int r) {
  results[r].open = false;
  const std::set<int> alive = live_;
  for (int o : alive) {
    if (objs[o].result != r) continue;
    objs[o].result = -1;
    let_go(o);
  }
}

void world::delete_now(int o) {
  object& x = objs[o];
  if (x.type == kAsset) {
    assets.erase(x.num);
  } else {
    locations.erase(x.num);
    for (auto& row : assets)
      if (row.second == x.num) row.second = 0;
  }
  // Entries naming the row by id alone stay pending, so a relate among them makes a later commit
  // answer kEndNoRow.
  for (state& st : states) {
    std::vector<pending>& rels = st.rels;
    rels.erase(std::remove_if(rels.begin(), rels.end(),
                              [o](const pending& p) { return p.asset.obj == o || p.location.obj == o; }),
               rels.end());
  }
  x.entries.clear();
  x.ends.clear();
  let_go(o);
}

bool world::unrelate_names(type_t type, long num) const {
  for (const state& st : states) {
    if (!st.live) continue;
    for (const pending& p : st.rels)
      if (!p.relate && num_of(type == kAsset ? p.asset : p.location) == num) return true;
  }
  return false;
}

bool world::has_row(int s, const end& e) const {
  if (e.obj < 0) return false;
  const object& x = objs[e.obj];
  return x.created_in == s && x.entries.count(s) > 0;  // this commit inserts it
}

int world::refused_relate(int s) const {
  const std::vector<pending>& rels = states[s].rels;
  for (size_t i = 0; i < rels.size(); ++i) {
    const pending& p = rels[i];
    if (!p.relate) continue;
    if ((!has_row(s, p.asset) && !row_alive(kAsset, num_of(p.asset))) ||
        (!has_row(s, p.location) && !row_alive(kLocation, num_of(p.location))))
      return static_cast<int>(i);
  }
  return -1;
}

long world::commit_expect(int s) const { return refused_relate(s) >= 0 ? kEndNoRow : 0; }

std::vector<int> world::inserted_by(int s) const {
  std::vector<int> out;
  for (int o : live_)
    if (objs[o].created_in == s && objs[o].entries.count(s)) out.push_back(o);
  return out;
}

void world::commit_apply(int s) {
  // Unrelates first (an unrelate of a key a relate moves is written before
  // it), each clearing only its own pair's link; then the relates in order.
  for (const pending& p : states[s].rels) {
    if (p.relate) continue;
    auto row = assets.find(num_of(p.asset));
    if (row != assets.end() && row->second == num_of(p.location)) row->second = 0;
  }
  // A later relate of the same asset overwrites the earlier one, yet both count in links_written.
  // The subscript also adds the row of a newly inserted asset.
  for (const pending& p : states[s].rels)
    if (p.relate) {
      assets[num_of(p.asset)] = num_of(p.location);
      ++links_written;
    }
  states[s].rels.clear();
}

// Gives, for example, "assets: 190@3 192@0; locations: 3 4", where @0 means no location.
std::string world::rows_text() const {
  std::string text = "assets:";
  for (const auto& row : assets) text += " " + std::to_string(row.first) + "@" + std::to_string(row.second);
  text += "; locations:";
  for (long l : locations) text += " " + std::to_string(l);
  return text;
}

}  // namespace model
