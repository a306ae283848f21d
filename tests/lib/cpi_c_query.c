/* A host application written in C on a CRM database: it logs in, creates a
 * ticket whose amount it sets from a decimal record, commits, queries every
 * ticket in title order, walks the query's object collection with the
 * collection calls and reads each ticket's fields. The decimal crosses in
 * the user's form, so the program runs under any locale; the caller checks
 * with plain SQL that 42.75 was stored. Built as C99 with strict
 * prototypes, so the headers it includes must be plain C.
 *
 *   cpi_c_query SOCKET DATABASE LOGIN PASSWORD
 *
 * Prints a line "title|count" per ticket found, in the query's order, for
 * the caller to compare with the table; exit status 0 when every call and
 * check went through, 1 otherwise (the failed checks and the client's
 * alerts on standard error). */
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "core/cmn/cmn_dec_rec.h"
#include "core/utl/utl_col_read.h"

#include "cpi_c_check.h"
#include "cpi_c_values.h"

#define NEW_TITLE "Written from C"
#define NEW_AMOUNT "42.75"
#define MAX_FOUND 64


static void create_ticket(long con) {
  long state = 0;
  void* ticket = NULL;
  cmn_ty_decimal amount;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_obj_create(state, "ticket", 0, &ticket) == 0 && ticket != NULL);
  if (ticket == NULL) return;
  decimal_of(NEW_AMOUNT, &amount);
  CHECK(cpi_obj_set_field(ticket, "title", NEW_TITLE, 0) == 0);
  CHECK(cpi_obj_set_field(ticket, "opened", "05/06/2004 10:11:12", 0) == 0);
  CHECK(cpi_obj_set_field(ticket, "amount", &amount, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* Reads and prints one ticket's fields; checks the amount of the one this
 * program wrote. */
static void print_ticket(void* ticket) {
  const char* title = NULL;
  long count = -1;
  const cmn_ty_decimal* amount = NULL;
  CHECK(cpi_obj_get_field(ticket, "title", 0, &title, NULL) == 0 && title != NULL);
  CHECK(cpi_obj_get_field(ticket, "count", 0, &count, NULL) == 0);
  CHECK(cpi_obj_get_field(ticket, "amount", 0, &amount, NULL) == 0 && amount != NULL);
  if (title == NULL || amount == NULL) return;
  if (strcmp(title, NEW_TITLE) == 0) {
    char written[sizeof amount->text];
    user_form(NEW_AMOUNT, written, sizeof written);
    CHECK(strcmp(amount->text, written) == 0);
    CHECK(amount->precision == 4 && amount->scale == 2);
  }
  printf("%s|%ld\n", title, count);
}

/* Every ticket by title: the level's objects are the collection's, in
 * order, each element's slot holding the object handle. */
static void query_tickets(long con) {
  long state = 0, n = 0, in_col = -1, i;
  cpi_ty_trav_map map;
  cpi_ty_forder by_title = {"title", 1};
  cpi_ty_qry_result* result = NULL;
  void** objects = NULL;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  CHECK(cpi_qry_trav_map_init(1, &map) == 0);
  map.type_name = "ticket";
  map.order_count = 1;
  map.orders = &by_title;
  CHECK(cpi_qry_traverse_map(con, state, NULL, 1, &map, 0, &result) == 0 && result != NULL);
  if (result == NULL) return;
  CHECK(cpi_qry_get_result(result, 0, 0, &n, &objects) == 0);
  CHECK(utl_col_num((utl_ty_col*)result->objects_col, &in_col) == 0);
  CHECK(in_col == n && n > 0 && n <= MAX_FOUND);
  for (i = 0; i < in_col && i < MAX_FOUND; ++i) {
    void* element = NULL;
    CHECK(utl_col_ith((utl_ty_col*)result->objects_col, i, &element) == 0 && element != NULL);
    if (element == NULL) continue;
    CHECK(*(void**)element == objects[i]);
    print_ticket(*(void**)element);
  }
  {
    void* element = NULL;
    CHECK(utl_col_ith((utl_ty_col*)result->objects_col, in_col, &element) != 0);
  }
  CHECK(cpi_qry_free_results(result) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* The host's steps on its connection. */
static void steps(long con) {
  create_ticket(con);
  query_tickets(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_query", steps); }
