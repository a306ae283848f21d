// The shared pieces of cpi_scale_bench (cpi_scale_tickets.h).
#include "cpi_scale_tickets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/cpi_utl.h"

// Runs the bench's ticket queries and stops the process at the first call or count that is not as
// expected, so that no figure is taken from a partial set. Both query functions build their
// conditions and go through one traversal, which checks the size of each level before handing back
// the result. A ticket set keeps that result together with the handles and ids read from it, until
// its free().
void cpi_scale_fail(const char* what, long status) {
  std::fprintf(stderr, "cpi_scale_bench: %s failed (0x%lx)\n", what, status);
  cpi_alert_print(stderr, 0);
  std::exit(1);
}

void cpi_scale_check(long status, const char* what) {
  if (status != 0) cpi_scale_fail(what, status);
}

namespace {

// The traversal of `tickets` tickets chosen by `conds` (with their notes
// when `levels` is 2), each level's count checked.
cpi_ty_qry_result* traverse(long con, long state, long tickets, long levels, int32_t cond_count, cpi_ty_fcond* conds,
                            std::vector<void*>* objects) {
  // Both entries are filled whatever `levels` is, which must be 1 or 2: with 1 the call is told of
  // the ticket entry alone.
  cpi_ty_trav_map map[2]{};
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "ticket";
  map[0].cond_count = cond_count;
  map[0].conds = conds;
  map[1].kind = CPI_KIND_RELATED;
  map[1].parent = 0;
  map[1].rel_name = "ticket2note";
  cpi_ty_qry_result* result = nullptr;
  cpi_scale_check(cpi_qry_traverse_map(con, state, nullptr, levels, map, 0, &result), "cpi_qry_traverse_map");
  for (long l = 0; l < levels; ++l) {
    long n = 0;
    void** found = nullptr;
    cpi_scale_check(cpi_qry_get_result(result, l, 0, &n, &found), "cpi_qry_get_result");
    // The count found goes out in the status's place, in hex: 999 tickets instead of 1,000 end the
    // run with 0x3e7.
    if (n != tickets) cpi_scale_fail("the count of a level", n);
    // Only the handles are copied, and `objects` must have room for `levels` vectors.
    if (objects) objects[l].assign(found, found + n);
  }
  return result;
}

}  // namespace

cpi_ty_qry_result* cpi_scale_tickets(long con, long state, long tickets, long levels, std::vector<void*>* objects) {
  const std::string count = std::to_string(tickets);
  cpi_ty_fcond by_count{CPI_OP_EQUAL, "count", count.c_str()};
  return traverse(con, state, tickets, levels, 1, &by_count, objects);
}

cpi_ty_qry_result* cpi_scale_ticket_slice(long con, long state, long set, long first_id, long tickets,
                                          std::vector<void*>* objects) {
  // The upper bound is exclusive: first_id 2000001 with 1,000 tickets gives ids 2000001 to
  // 2001000, `to` being 2001001. The strings must outlive the traversal, as the conditions point
  // into them.
  const std::string count = std::to_string(set), from = std::to_string(first_id),
                    to = std::to_string(first_id + tickets);
  cpi_ty_fcond conds[3]{{CPI_OP_EQUAL, "count", count.c_str()},
                        {CPI_OP_GREATER_EQUAL, "objid", from.c_str()},
                        {CPI_OP_LESS, "objid", to.c_str()}};
  return traverse(con, state, tickets, 2, 3, conds, objects);
}

void cpi_scale_ticket_set::load(long con, long state, long n) {
  std::vector<void*> levels[2];
  // The pointer is overwritten, so a set loaded before needs its free() first.
  result = cpi_scale_tickets(con, state, n, 2, levels);
  keep(levels);
}

void cpi_scale_ticket_set::load_slice(long con, long state, long set, long first_id, long n) {
  std::vector<void*> levels[2];
  result = cpi_scale_ticket_slice(con, state, set, first_id, n, levels);
  keep(levels);
}

void cpi_scale_ticket_set::free() {
  if (result) cpi_scale_check(cpi_qry_free_results(result), "cpi_qry_free_results");
  // Makes a second free() do nothing; the vectors keep their old handles until the next load.
  result = nullptr;
}

namespace {

std::vector<cpi_ty_objid> ids_of(const std::vector<void*>& objects) {
  std::vector<cpi_ty_objid> ids(objects.size());
  for (size_t i = 0; i < objects.size(); ++i)
    cpi_scale_check(cpi_obj_id(objects[i], &ids[i], nullptr, nullptr, nullptr), "cpi_obj_id");
  return ids;
}

}  // namespace

// Tickets and notes are paired by position alone, in the order the query gave them.
void cpi_scale_ticket_set::keep(const std::vector<void*>* levels) {
  tickets = levels[0];
  notes = levels[1];
  ticket_ids = ids_of(tickets);
  note_ids = ids_of(notes);
}
