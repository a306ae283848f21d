/* A host application written in C on a CRM database: it sets whole-number
 * fields through the client interface with values wider than the fields
 * hold (a long field holds 32 bits, a short one 16, though the interface
 * takes a C long) and checks that each is refused with an alert naming the
 * field and the value, while the values the fields hold are taken. It
 * commits the ticket and queries every ticket after; the caller checks with
 * plain SQL that no refused value was written.
 *
 *   cpi_c_ranges SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call and check went through, 1 otherwise (the
 * failed checks and the client's alerts on standard error). */
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_check.h"

#define TITLE "Ranges from C"
#define BAD_VALUE 0x700027L


struct range_case {
  const char* field;
  long value;
  int refused;
  const char* shown; /* the value as the alert names it */
};

static const struct range_case cases[] = {
    {"count", 3000000000L, 1, "'3000000000'"},
    {"count", -2147483649L, 1, "'-2147483649'"},
    {"count", 9223372036854775807L, 1, "'9223372036854775807'"},
    {"count", 2147483647L, 0, NULL},
    {"grade", 32768L, 1, "'32768'"},
    {"grade", -32769L, 1, "'-32769'"},
    {"grade", -32768L, 0, NULL},
};

/* One case through one of the two set calls: refused with the alert that
 * names the value and the field, or taken. */
static void set_one(void* ticket, const struct range_case* c, int several) {
  char text[2048];
  char field[64];
  long status;
  if (several) {
    const char* names[1];
    void* values[1];
    names[0] = c->field;
    values[0] = (void*)c->value;
    status = cpi_obj_set_mult_fields(ticket, 1, names, values, 0);
  } else {
    status = cpi_obj_set_field(ticket, c->field, &c->value, 0);
  }
  if (!c->refused) {
    CHECK(status == 0);
    return;
  }
  if (status != BAD_VALUE) fprintf(stderr, "%s = %ld: status 0x%lx\n", c->field, c->value, status);
  CHECK(status == BAD_VALUE);
  top_alert(text, sizeof text);
  snprintf(field, sizeof field, "field '%s' of 'ticket'", c->field);
  if (strstr(text, c->shown) == NULL || strstr(text, field) == NULL) fprintf(stderr, "the alert: %s\n", text);
  CHECK(strstr(text, c->shown) != NULL && strstr(text, field) != NULL);
  CHECK(cpi_alert_clear() == 0);
}

static void write_ticket(long con) {
  long state = 0;
  void* ticket = NULL;
  size_t i;
  int several;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "ticket", 0, &ticket) == 0 && ticket != NULL);
  if (ticket == NULL) return;
  CHECK(cpi_obj_set_field(ticket, "title", TITLE, 0) == 0);
  for (several = 0; several < 2; ++several)
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) set_one(ticket, &cases[i], several);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* Every ticket still reads: the query gives the fixture's three and this
 * program's one. */
static void query_tickets(long con) {
  long state = 0, n = 0;
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  void** objects = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_qry_trav_map_init(1, &map) == 0);
  map.type_name = "ticket";
  CHECK(cpi_qry_traverse_map(con, state, NULL, 1, &map, 0, &result) == 0 && result != NULL);
  if (result == NULL) return;
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &objects) == 0);
  CHECK(n == 4);
  CHECK(cpi_qry_free_results(result) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* The host's steps on its connection. */
static void steps(long con) {
  write_ticket(con);
  query_tickets(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_ranges", steps); }
