// What the cases of cpi_scale_bench share: a failed call ends the run with
// the client's alerts, and the query of one set of the bench database's
// tickets.
#pragma once

#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"

[[noreturn]] void cpi_scale_fail(const char* what, long status);
// A call that answered other than 0 ends the run.
void cpi_scale_check(long status, const char* what);

// The tickets of the set of `tickets` (those whose count is that number),
// with their notes when `levels` is 2, queried into `state` (0: without a
// state). Each level holds `tickets` objects (checked); with `objects`,
// level l's are copied into objects[l].
cpi_ty_qry_result* cpi_scale_tickets(long con, long state, long tickets, long levels,
                                     std::vector<void*>* objects = nullptr);
// The tickets of the set of `set` tickets whose ids run from `first_id`
// for `tickets` ids, with their notes, queried into `state`: each level
// holds `tickets` objects (checked), copied into objects[0] and objects[1].
cpi_ty_qry_result* cpi_scale_ticket_slice(long con, long state, long set, long first_id, long tickets,
                                          std::vector<void*>* objects);

// The tickets of one set and their notes (note i of ticket i), with their
// ids, as one query gave them.
struct cpi_scale_ticket_set {
  cpi_ty_qry_result* result = nullptr;
  std::vector<void*> tickets, notes;
  std::vector<cpi_ty_objid> ticket_ids, note_ids;

  // The set of `n` tickets, queried into `state` (0: without a state).
  void load(long con, long state, long n);
  // `n` tickets of the set of `set` tickets whose ids run from `first_id`.
  void load_slice(long con, long state, long set, long first_id, long n);
  void free();

 private:
  void keep(const std::vector<void*>* levels);
};
