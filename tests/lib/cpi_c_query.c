/* A host application written in C on a CRM database: it logs in, creates a
 * ticket whose amount it sets from a decimal record, sets decimal records
 * of each kind of precision and scale on tickets of their own (some
 * refused), queries tickets with their notes and the notes' tickets
 * (checking the order of each level), queries every ticket in title order,
 * walks the query's object collection with the collection calls and reads
 * each ticket's fields. The decimals cross in the user's form, so the
 * program runs under any locale; the caller checks with plain SQL that
 * 42.75 and each decimal was stored as it should be. Built as C99 with
 * strict prototypes, so the headers it includes must be plain C.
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
#include "client/cpi_rel.h"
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
#define REFUSED_VALUE 0x700027L /* a value its field cannot hold */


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

/* Tickets with their notes, and each note's ticket again: level 1 lists
 * the notes of each ticket of level 0 in level 0's order, each ticket's in
 * level 1's order, with nothing between them (a ticket without notes adds
 * none); level 2 lists each note's ticket, the handle level 0 holds. */
static void query_levels(long con) {
  static const char* const notes[][2] = {{"order A", "a2"}, {"order A", "a1"}, {"order B", "b3"},
                                         {"order B", "b1"}, {"order B", "b2"}};
  static const char* const listed[] = {"b1", "b2", "b3", "a1", "a2"};
  const cpi_ty_fcond orders = {CPI_OP_STARTS_WITH, "title", "order "};
  cpi_ty_forder by_title = {"title", 0}, by_text = {"text", 1};
  cpi_ty_trav_map map[3];
  cpi_ty_qry_result* result = NULL;
  void *ticket[3] = {NULL, NULL, NULL}, *note = NULL;
  void **level0 = NULL, **level1 = NULL, **level2 = NULL;
  long state = 0, n0 = 0, n1 = 0, n2 = 0, i;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  for (i = 0; i < 3; ++i) {
    const char* titles[] = {"order A", "order B", "order C"};
    CHECK(cpi_obj_create(state, "ticket", 0, &ticket[i]) == 0);
    CHECK(cpi_obj_set_field(ticket[i], "title", titles[i], 0) == 0);
  }
  for (i = 0; i < 5; ++i) {
    CHECK(cpi_obj_create(state, "note", 0, &note) == 0);
    CHECK(cpi_obj_set_field(note, "text", notes[i][1], 0) == 0);
    CHECK(cpi_rel_objs(state, note, ticket[notes[i][0][6] - 'A'], "note2ticket", 1) == 0);
  }
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  CHECK(cpi_state_create(con, 0, &state) == 0);
  cpi_qry_trav_map_init(3, map);
  map[0].type_name = "ticket";
  map[0].cond_count = 1;
  map[0].conds = (cpi_ty_fcond*)&orders;
  map[0].order_count = 1;
  map[0].orders = &by_title; /* descending: C, B, A */
  for (i = 1; i < 3; ++i) {
    map[i].kind = CPI_KIND_RELATED;
    map[i].parent = i - 1;
  }
  map[1].rel_name = "ticket2note";
  map[1].order_count = 1;
  map[1].orders = &by_text;
  map[2].rel_name = "note2ticket";
  CHECK(cpi_qry_traverse_map(con, state, NULL, 3, map, 0, &result) == 0);
  CHECK(cpi_qry_get_result(result, 0, 0, &n0, &level0) == 0 && n0 == 3);
  CHECK(cpi_qry_get_result(result, 1, 0, &n1, &level1) == 0 && n1 == 5);
  CHECK(cpi_qry_get_result(result, 2, 0, &n2, &level2) == 0 && n2 == 5);
  for (i = 0; n1 == 5 && n2 == 5 && n0 == 3 && i < 5; ++i) {
    const char* text = NULL;
    CHECK(cpi_obj_get_field(level1[i], "text", 0, &text, NULL) == 0 && strcmp(text, listed[i]) == 0);
    CHECK(level2[i] == level0[i < 3 ? 1 : 2]); /* order B, then order A */
  }
  CHECK(cpi_qry_free_results(result) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* A decimal record as a host fills it, and what the amount column holds
 * after it was set on a ticket whose amount read 1.5: its own value when
 * taken, else 1.50. The record's precision is not read; its scale is the
 * digits of the text after the mark: a text with a digit other than 0 past
 * it is refused (never rounded), a scale below 0 takes the text as it is,
 * and the column's own scale rounds what is taken. */
struct decimal_case {
  const char* text; /* written with '.' */
  long precision, scale;
  const char* stored;
};

static const struct decimal_case decimal_cases[] = {
    {"123.45", 2, 2, "123.45"},  {"123.45", 5, 0, "1.50"}, {"123.45", 5, 1, "1.50"},
    {"123.40", 5, 1, "123.40"},  {"123.45", 0, -1, "123.45"}, {"12.345", 5, 3, "12.35"},
    {"7", 0, 0, "7.00"},
};

static void write_decimals(long con) {
  size_t i;
  long state = 0;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  for (i = 0; i < sizeof decimal_cases / sizeof decimal_cases[0]; ++i) {
    const struct decimal_case* c = &decimal_cases[i];
    cmn_ty_decimal former, given;
    char title[32];
    void* ticket = NULL;
    long status;
    sprintf(title, "decimal %u", (unsigned)i);
    decimal_of("1.5", &former);
    memset(&given, 0, sizeof given);
    user_form(c->text, given.text, sizeof given.text);
    given.precision = c->precision;
    given.scale = c->scale;
    CHECK(cpi_obj_create(state, "ticket", 0, &ticket) == 0);
    CHECK(cpi_obj_set_field(ticket, "title", title, 0) == 0);
    CHECK(cpi_obj_set_field(ticket, "amount", &former, 0) == 0);
    status = cpi_obj_set_field(ticket, "amount", &given, 0);
    if (strcmp(c->stored, "1.50") != 0) {
      CHECK(status == 0);
    } else {
      static const char* const amount[] = {"amount"};
      void* values[1];
      char words[96];
      values[0] = &given;
      sprintf(words, "'%s' for field 'amount'", given.text);
      refused_with(status, REFUSED_VALUE, words, title);
      sprintf(words, "record's scale %ld would round it", c->scale);
      refused_with(cpi_obj_set_mult_fields(ticket, 1, amount, values, 0), REFUSED_VALUE, words, title);
    }
  }
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
}

/* The host's steps on its connection. */
static void steps(long con) {
  create_ticket(con);
  write_decimals(con);
  query_levels(con);
  query_tickets(con);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_query", steps); }
