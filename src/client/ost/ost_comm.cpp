// The community fetch: the map's depths, the top level and each further
// depth as one step, the level results and the clean-up.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "client/ost/ost_comm_int.h"
#include "client/ost/ost_hold.h"
#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_state.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

constexpr long k_extent = 10;
constexpr long k_merge = 2;

// The SQL log's line that opens the batch of one depth.
std::string level_line(long depth) { return "STARTING community batch level " + std::to_string(depth); }

// Puts the objects from `from` to n in the order of their levels, keeping
// the order within a level.
void settle_order(ost_comm_ctx& c, long from, long n) {
  // Object and level are paired so that both arrays move together: objects a, b, c with the levels
  // 2, 0, 2 become b, a, c with 0, 2, 2.
  std::vector<std::pair<long, void*>> slice;
  for (long i = from; i < n; ++i) slice.emplace_back(c.result_level[static_cast<size_t>(i)], ost_ptr_ith(c.result, i));
  std::stable_sort(slice.begin(), slice.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (long i = from; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(c.result, i, &slot);
    *static_cast<void**>(slot) = slice[static_cast<size_t>(i - from)].second;
    c.result_level[static_cast<size_t>(i)] = slice[static_cast<size_t>(i - from)].first;
  }
}

}  // namespace

long ost_comm_init() {
  return cmn_typ_install(OST_TY_WORK, -1, -1, nullptr, sizeof(ost_ty_work_item), nullptr, nullptr, nullptr,
                         nullptr);
}

long ost_rel_community_init_trav(long count, ost_ty_trav_level* levels) {
  for (long i = 0; i < count; ++i) levels[i] = ost_ty_trav_level{-1, -1, 0, 0, nullptr, 0, nullptr, 0};
  return 0;
}

// Each object once, in the order of its first place: a duplicate (one
// object standing at several places) is cleared where it stands again.
long ost_rel_community_free_col(const char* owner, utl_ty_col* col) {
  if (!col) return 0;
  const long n = ost_col_count(col);
  std::unordered_set<const dbs_ty_lobj*> freed;
  freed.reserve(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    void* slot = nullptr;
    utl_col_ith(col, i, &slot);
    auto** h = static_cast<dbs_ty_lobj**>(slot);
    // Empty slots are expected: ost_comm_release clears those of objects that belong to the state.
    if (!*h) continue;
    if (!freed.insert(*h).second) {
      *h = nullptr;
      continue;
    }
    dbs_obj_free_local(owner, *h);
  }
  return utl_col_free(owner, col);
}

long ost_comm_prepare(ost_comm_ctx& c, const char* proc) {
  if (!(c.options & OST_REL_COMMUNE_GET_ALL_HNDLS)) {
    osl_print_mes("ONLY OST_REL_COMMUNE_GET_ALL_HNDLS option is supported OST_REL_GET_COMMUNITY!\n");
    return 1;
  }
  c.depth.assign(static_cast<size_t>(c.nlevels > 0 ? c.nlevels : 0), 0);
  for (long i = 0; i < c.nlevels; ++i) {
    // The depth is one more than the number of steps up to the root. With from_index -1, 0 and 1,
    // the levels 0, 1 and 2 get the depths 1, 2 and 3. A level may stand before its parent in the
    // map, since each chain is walked in full.
    long d = 1;
    long steps = 0;
    for (long p = c.levels[i].from_index; p != -1; p = c.levels[p].from_index) {
      // Must come before the loop's own step, which reads levels[p].
      if (p < -1 || p >= c.nlevels) {
        osl_print_mes("%s: invalid from_index %ld\n", proc, p);
        return 1;
      }
      // A chain without a circle visits each level at most once, so more steps than levels proves
      // a circle; without this test the walk would not end.
      if (++steps > c.nlevels) {
        osl_print_mes("%s: circular traversal map\n", proc);
        return 1;
      }
      ++d;
    }
    c.depth[static_cast<size_t>(i)] = d;
    if ((c.levels[i].flags & OST_LVL_IDS_ONLY) && !c.ids) return ost_alrt(proc, OST_NULL_OBJID);
  }
  // The caller's results are cleared only once the whole map has been accepted, so a bad map
  // leaves them untouched.
  for (long i = 0; i < c.nlevels; ++i) c.results[i] = ost_ty_level_result{0, 0, 0, nullptr};
  return utl_col_make(proc, CMN_TYP_VOID_P, k_extent, k_extent, 0, 0, &c.result);
}

std::vector<obj_id> ost_comm_found(ost_comm_ctx& c, long level) {
  std::vector<obj_id> out;
  const bool ids = c.levels[level].flags & OST_LVL_IDS_ONLY;
  // Entry i of the owner list names the level of entry i in the matching collection. The two must
  // grow and be reordered together, or objects would be credited to the wrong level.
  const std::vector<long>& owners = ids ? c.ids_level : c.result_level;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] != level) continue;
    if (ids) {
      void* e = nullptr;
      utl_col_ith(c.ids, static_cast<long>(i), &e);
      out.push_back(*static_cast<obj_id*>(e));
    } else {
      out.push_back(ost_oid_of(static_cast<dbs_ty_lobj*>(ost_ptr_ith(c.result, static_cast<long>(i)))));
    }
  }
  return out;
}

// Entries before from belong to shallower depths and stay where they are, so the positions already
// worked out for them remain right.
long ost_comm_settle(ost_comm_ctx& c, long from) {
  // The objects of one level stand together, in the order of the levels;
  // a batch that found them so (one level, or levels in order) stays as it is.
  long n = ost_col_count(c.result);
  const auto levels_begin = c.result_level.begin();
  if (!std::is_sorted(levels_begin + from, levels_begin + n)) {
    settle_order(c, from, n);
    c.dups.clear();  // the places moved: the index is made again
  }
  for (long l = 0; l < c.nlevels; ++l) {
    const bool ids = c.levels[l].flags & OST_LVL_IDS_ONLY;
    const std::vector<long>& owners = ids ? c.ids_level : c.result_level;
    // First place and count describe a level fully because its objects stand together. With the
    // owners 0, 0, 2, 1, 1, level 1 gets the count 2 and the place 3; the list as a whole need not
    // be sorted, only each batch.
    auto first = std::find(owners.begin(), owners.end(), l);
    ost_ty_level_result& r = c.results[l];
    r.count = static_cast<int32_t>(std::count(owners.begin(), owners.end(), l));
    r.fetch_word1 = first == owners.end() ? 0 : static_cast<int32_t>(first - owners.begin());
  }
  return 0;
}

void ost_comm_release(ost_comm_ctx& c, bool failed) {
  // After a success the collection already belongs to the caller and c.result is null; only the
  // work lists are left to clear.
  if (failed && c.result) {
    if (c.state) {
      // Objects the state holds are the state's.
      long n = ost_col_count(c.result);
      for (long i = 0; i < n; ++i) {
        void* slot = nullptr;
        utl_col_ith(c.result, i, &slot);
        auto** h = static_cast<dbs_ty_lobj**>(slot);
        // Clearing the slot keeps the call below from freeing an object the state still uses.
        if (*h && ost_hold_by(*h, c.state)) *h = nullptr;
      }
    }
    ost_rel_community_free_col("ost_rel_community", c.result);
    c.result = nullptr;
  }
  c.work.clear();
  c.cond_store.clear();
  c.desc_store.clear();
}

namespace {

// The root's own item and one item per level under the root.
void top_items(ost_comm_ctx& c, bool with_root) {
  // The root's item carries level -1, which matches no level of the map, so the root is not
  // counted in any level's result.
  if (with_root) c.work.push_back({-1, nullptr, c.root.type & DBS_OID_TYPE_MASK, c.root, c.root.num, 1, 0, 1});
  for (long i = 0; i < c.nlevels; ++i) {
    const ost_ty_trav_level& l = c.levels[i];
    if (l.from_index != -1) continue;
    // A one-object level puts its relation and type into the item itself; the other form has -1
    // and 0 there and relies on the level's description.
    if (l.flags & OST_LVL_ONE_OBJECT)
      c.work.push_back({i, &l, l.rel, c.root, l.type_id, 1, 0, 1});
    else
      c.work.push_back({i, &l, -1, c.root, 0, 1, static_cast<char>((l.flags & OST_LVL_IDS_ONLY) ? 1 : 0), 0});
  }
}

// Gives 0 for an empty map, so the loop over the further depths does not run.
long max_depth(const ost_comm_ctx& c) {
  long d = 0;
  for (long x : c.depth) d = std::max(d, x);
  return d;
}

long finish(ost_comm_ctx& c, const char* proc, utl_ty_col** out) {
  // Without a state nothing is registered, and the caller alone holds the objects.
  if (c.state) {
    const long merge = (c.options & OST_COMM_NO_MERGE) ? 0 : k_merge;
    if (long st = ost_obj_add_col_option(c.state, c.result, nullptr, merge | OST_ADD_COL_READ))
      return st;
  }
  void* array = nullptr;
  long n = 0;
  // Read after the objects were added to the state, since the level results below point into this
  // array. Those pointers hold only as long as the collection is neither changed nor freed.
  utl_col_get_array(c.result, &array, &n);
  for (long l = 0; l < c.nlevels; ++l) {
    ost_ty_level_result& r = c.results[l];
    r.fetch_word2 = 1;
    const bool ids = c.levels[l].flags & OST_LVL_IDS_ONLY;
    // A level with the place 3 gets the address of the fourth entry. Levels that fetch ids only
    // get null, as their entries are in the ids collection, where fetch_word1 is the index.
    r.objects = (r.count > 0 && !ids) ? static_cast<void**>(array) + r.fetch_word1 : nullptr;
    if (r.count == 0) r.fetch_word1 = 0;
  }
  (void)proc;
  *out = c.result;
  // The collection is the caller's from here on. On the error return above it is still set, so the
  // release frees it.
  c.result = nullptr;
  return 0;
}

}  // namespace

long ost_rel_mixed_community(KAdpConnId* con, ost_ty_state* state, const obj_id* root, long nlevels,
                             const ost_ty_trav_level* levels, long options, ost_ty_level_result* results,
                             utl_ty_col** out, utl_ty_col* ids) {
  static const char* const kProc = "ost_rel_community";
  *out = nullptr;
  if (state) {
    if (long st = ost_state_check(state)) return st;
  }
  ost_comm_ctx c{con, state, root ? *root : obj_id{}, nlevels, levels, options, results};
  c.ids = ids;
  // The failure may come before the collection was made; the release copes with a null one.
  if (long st = ost_comm_prepare(c, kProc)) {
    ost_comm_release(c, true);
    return st;
  }
  ost_sql_log_con(con, "\nSTART OF ost_rel_community");
  ost_sql_log_con(con, "STARTING top-level community batch");
  top_items(c, (options & OST_COMM_ROOT_ITEM) && state && ost_oid_has_number(c.root));
  long st = ost_comm_step(c);
  if (st == 0) st = ost_comm_settle(c, 0);
  // Depths run in order because a level's parents are the objects found one depth earlier. All
  // levels of a depth share one step, so a map of ten levels and depth 3 takes three steps.
  for (long d = 2; st == 0 && d <= max_depth(c); ++d) {
    ost_sql_log_con(con, level_line(d).c_str());
    // Taken before the step, so that the settling reorders only what this depth adds.
    const long from = ost_col_count(c.result);
    for (long l = 0; l < nlevels; ++l) {
      if (c.depth[static_cast<size_t>(l)] != d) continue;
      const ost_ty_trav_level& lv = levels[l];
      // One item is made for each parent found: three objects on level 0 give three items for a
      // level below it. A parent level that found nothing adds none.
      for (const obj_id& parent : ost_comm_found(c, lv.from_index))
        c.work.push_back({l, &lv, -1, parent, 0, 1, static_cast<char>((lv.flags & OST_LVL_IDS_ONLY) ? 1 : 0), 0});
    }
    st = ost_comm_step(c);
    if (st == 0) st = ost_comm_settle(c, from);
  }
  if (st == 0) st = finish(c, kProc, out);
  ost_comm_release(c, st != 0);
  if (st == 0) ost_sql_log_con(con, "FINISHED WITH ost_rel_community\n");
  return st;
}

// Passes no ids collection, so a map with an ids-only level is refused with OST_NULL_OBJID.
long ost_rel_community(KAdpConnId* con, ost_ty_state* state, const obj_id* root, long nlevels,
                       const ost_ty_trav_level* levels, long options, ost_ty_level_result* results,
                       utl_ty_col** out) {
  return ost_rel_mixed_community(con, state, root, nlevels, levels, options, results, out, nullptr);
}
