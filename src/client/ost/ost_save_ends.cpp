// Before a client interface commit: the ends of the relations it would
// write, each known to have a row, to get one from this commit, or looked up
// in the database; a relation whose end has no row refuses the commit.
#include "client/ost/ost_save_ends.h"

#include <map>
#include <vector>

#include "client/ost/ost_int.h"
#include "client/ost/ost_msg.h"
#include "client/ost/ost_obj_index.h"
#include "client/ost/ost_rel.h"
#include "client/ost/ost_state.h"
#include "schema/typ_rel.h"
#include "store/dbs_obj.h"

namespace {

enum class row { kept, none, ask };

// One end of a pending relate.
struct rel_end {
  long entry;
  bool from;
  obj_id id;
};

// What this commit does to the row of an end: an entry of the state marked
// for a change is inserted or updated (a delete leaves no row), and one a
// query in the state read has its row; any other end has a row only when
// its number names one.
row row_of(ost_ty_state* s, dbs_ty_lobj* handle, const obj_id& id) {
  long at = handle ? ost_obj_index_find_handle(s, handle) : -1;
  if (at < 0 && ost_oid_has_number(id)) at = ost_obj_index_find_id(s, id);
  if (at >= 0) {
    const long flags = s->object_array[at].flags;
    if ((flags & OST_OBJ_MODIFIED) && (flags & OST_OBJ_DELETE)) return row::none;
    if (flags & (OST_OBJ_MODIFIED | OST_OBJ_READ)) return row::kept;
  }
  return ost_oid_has_number(id) ? row::ask : row::none;
}

long refuse(const ost_ty_state* s, const rel_end& end) {
  const ost_ty_rel_entry& e = s->rel_array[end.entry];
  const obj_id from = ost_rel_from_id(e), to = ost_rel_to_id(e);
  const char* name = typ_sch_get_rel_name(from.type & DBS_OID_TYPE_MASK, nullptr, e.rel);
  return ost_alrt("ost_save_check_ends", OST_END_NO_ROW, name ? name : "", ost_end_text(from).c_str(),
                  ost_end_text(to).c_str(), ost_end_text(end.id).c_str());
}

// Whether each end asked about has a row, one look-up per type of the
// distinct numbers asked.
long look_up(ost_ty_state* s, const std::vector<rel_end>& asked, std::vector<char>* found) {
  std::map<long, std::map<long, char>> by_type;  // type -> number -> found
  for (const rel_end& end : asked) by_type[end.id.type & DBS_OID_TYPE_MASK][end.id.num] = 0;
  for (auto& [type, rows] : by_type) {
    std::vector<long> numbers;
    for (const auto& number : rows) numbers.push_back(number.first);
    std::vector<char> there(numbers.size(), 0);
    if (long st = dbs_obj_exist_many(s->db_con, type, numbers.data(), static_cast<long>(numbers.size()), there.data()))
      return st;
    for (size_t i = 0; i < numbers.size(); ++i) rows[numbers[i]] = there[i];
  }
  found->clear();
  for (const rel_end& end : asked) found->push_back(by_type[end.id.type & DBS_OID_TYPE_MASK][end.id.num]);
  return 0;
}

}  // namespace

long ost_save_check_ends(ost_ty_state* s) {
  if (long st = ost_state_check(s)) return st;
  std::vector<rel_end> asked;
  for (long i = 0; i < s->num_relations; ++i) {
    const ost_ty_rel_entry& e = s->rel_array[i];
    if (!(e.flags & OST_REL_RELATE)) continue;
    const rel_end ends[] = {{i, true, ost_rel_from_id(e)}, {i, false, ost_rel_to_id(e)}};
    for (const rel_end& end : ends) {
      dbs_ty_lobj* handle = end.from ? ((e.flags & OST_REL_FROM_HNDL) ? e.from_handle : nullptr)
                                     : ((e.flags & OST_REL_TO_HNDL) ? e.to_handle : nullptr);
      const row r = row_of(s, handle, end.id);
      if (r == row::none) return refuse(s, end);
      if (r == row::ask) asked.push_back(end);
    }
  }
  if (asked.empty()) return 0;
  std::vector<char> found;
  if (long st = look_up(s, asked, &found)) return st;
  for (size_t i = 0; i < asked.size(); ++i)
    if (!found[i]) return refuse(s, asked[i]);
  return 0;
}
