// The shared pieces of cpi_scale_bench (cpi_scale_tickets.h).
#include "cpi_scale_tickets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/cpi_utl.h"

void cpi_scale_fail(const char* what, long status) {
  std::fprintf(stderr, "cpi_scale_bench: %s failed (0x%lx)\n", what, status);
  cpi_alert_print(stderr, 0);
  std::exit(1);
}

void cpi_scale_check(long status, const char* what) {
  if (status != 0) cpi_scale_fail(what, status);
}

cpi_ty_qry_result* cpi_scale_tickets(long con, long state, long tickets, long levels, std::vector<void*>* objects) {
  const std::string count = std::to_string(tickets);
  cpi_ty_fcond by_count{CPI_OP_EQUAL, "count", count.c_str()};
  cpi_ty_trav_map map[2]{};
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "ticket";
  map[0].cond_count = 1;
  map[0].conds = &by_count;
  map[1].kind = CPI_KIND_RELATED;
  map[1].parent = 0;
  map[1].rel_name = "ticket2note";
  cpi_ty_qry_result* result = nullptr;
  cpi_scale_check(cpi_qry_traverse_map(con, state, nullptr, levels, map, 0, &result), "cpi_qry_traverse_map");
  for (long l = 0; l < levels; ++l) {
    long n = 0;
    void** found = nullptr;
    cpi_scale_check(cpi_qry_get_result(result, l, 0, &n, &found), "cpi_qry_get_result");
    if (n != tickets) cpi_scale_fail("the count of a level", n);
    if (objects) objects[l].assign(found, found + n);
  }
  return result;
}
