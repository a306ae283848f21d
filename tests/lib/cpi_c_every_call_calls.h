/* The calls of tests/lib/cpi_c_every_call.c, one for each function the
 * installed headers declare, each with plausible arguments from the state's
 * handles (null and 0 where the state has none). A call that answers no
 * status answers here what the table checks: its value, or 1 for a table
 * or type name given. Plain C99. */
#ifndef CPI_C_EVERY_CALL_CALLS_H
#define CPI_C_EVERY_CALL_CALLS_H

#include "cpi_c_every_call_ctx.h"

/* Wraps each library function in a one-argument shape, so that one table can hold them all as
   function pointers and run them against the same handles. Handles come from the context that
   every_session fills, while most outputs go to locals and are dropped: what is answered is the
   status, or a value folded to a number. Some wrappers free a handle, log out or disconnect, so
   what they leave in the context must not be used afterwards in the same process. Wrappers that
   receive a block or a query result of their own free it after saving the status. */
#define ASSET_TYPE 4201L
#define EMPLOYEE_TYPE 13L
#define SITE_TYPE 11L

/* Visitor for call_qry_object_apply. It leaves stop unwritten and answers 0, so a nonzero status
   from that call cannot start here. */
static long every_obj_proc(void* object, long level, long index, void* args, long* stop) {
  (void)object, (void)level, (void)index, (void)args, (void)stop;
  return 0;
}

/* The same do-nothing visitor for call_qry_field_apply, whose callback also gets the field's name,
   value and type. */
static long every_field_proc(void* object, long level, long index, void* arg, const char* name, void* value,
                             long type, long* stop) {
  (void)object, (void)level, (void)index, (void)arg, (void)name, (void)value, (void)type, (void)stop;
  return 0;
}

/* The assets, in the state, from the stored asset (cached: the state's
 * object as the root) or from none. */
static long every_query(struct every_ctx* c, int cached) {
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  long st;
  /* The init comes before type_name is set, because the map is indeterminate stack memory until
     then and a later init could overwrite the name. */
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "asset";
  /* Both forms pass the same map and state and differ in the root. With the stale connection and
     stale state of the logged-out case the table expects the alert about 'tstate', not the one
     about the connection id. */
  st = cached ? cpi_qry_traverse_map_cached(c->con, c->state, c->stored, 1, &map, 0, &result)
              : cpi_qry_traverse_map(c->con, c->state, NULL, 1, &map, 0, &result);
  /* result starts as NULL, so a call that fails without writing it skips the free. The status is
     already in st, so the free cannot replace it. */
  if (result != NULL) cpi_qry_free_results(result);
  return st;
}

static long call_main_init(struct every_ctx* c) {
  (void)c;
  return cpi_main_init();
}

static long call_main_term(struct every_ctx* c) {
  (void)c;
  return cpi_main_term();
}

static long call_main_set_init_done(struct every_ctx* c) {
  (void)c;
  /* Writes back the flag just read, so the started or stopped condition stays as the state left
     it, whether that is 0 or 1. */
  return cpi_main_set_init_done(cpi_main_is_init_done());
}

static long call_main_is_init_done(struct every_ctx* c) {
  (void)c;
  /* This is a value, not a status: 0 is expected when fresh or logged out, 1 when refused, cut or
     live. */
  return cpi_main_is_init_done();
}

static long call_main_is_remote(struct every_ctx* c) {
  (void)c;
  return cpi_main_is_remote();
}

static long call_table_get_res_table(struct every_ctx* c) {
  (void)c;
  /* A pointer cannot be compared with a fixed number in the table, so it is folded to 1 for a
     table and 0 for null. */
  return cpi_table_get_res_table(10600) != NULL ? 1 : 0;
}

static long call_obj_make(struct every_ctx* c) {
  (void)c;
  void* o = NULL;
  return cpi_obj_make("asset", 0, &o);
}

static long call_obj_free(struct every_ctx* c) {
  /* Leaves c->made dangling. Null is accepted too: the table expects 0 in every state. */
  return cpi_obj_free(c->made);
}

static long call_obj_free_not_in_state(struct every_ctx* c) {
  /* Unlike call_obj_free this depends on the state handle: null state and null object are expected
     to pass, but the state of an ended session is refused. */
  return cpi_obj_free_not_in_state(c->state, c->made);
}

static long call_obj_add(struct every_ctx* c) {
  /* Uses c->made because it belongs to no state yet. Before a session both handles are null, and
     the expected alert names 'tstate', so the state is checked before the object. */
  return cpi_obj_add(c->state, c->made, 0);
}

static long call_obj_update(struct every_ctx* c) {
  return cpi_obj_update(c->state, c->stored, 0);
}

static long call_obj_create(struct every_ctx* c) {
  void* o = NULL;
  return cpi_obj_create(c->state, "asset", 0, &o);
}

static long call_obj_delete(struct every_ctx* c) {
  /* Expected to succeed even with the connection cut, where call_state_commit is expected to fail. */
  return cpi_obj_delete(c->state, c->stored, 2);
}

static long call_obj_remove(struct every_ctx* c) {
  return cpi_obj_remove(c->state, c->object);
}

static long call_obj_set_modified(struct every_ctx* c) {
  return cpi_obj_set_modified(c->state, c->stored);
}

static long call_obj_find_byid(struct every_ctx* c) {
  void* o = NULL;
  /* The id is passed by address, so the pointer is never null, even where the state has no asset. */
  return cpi_obj_find_byid(c->state, &c->asset_id, 0, &o);
}

static long call_obj_find_obj_hdl_in_state(struct every_ctx* c) {
  long found = 0;
  return cpi_obj_find_obj_hdl_in_state(c->state, c->object, 0, &found);
}

static long call_obj_find_related_in_state(struct every_ctx* c) {
  cpi_ty_qry_result* r = NULL;
  /* r stays NULL unless the library hands back a result, which is then this function's to free. */
  long st = cpi_obj_find_related_in_state(c->state, c->object, "asset2location", 0, &r);
  if (r != NULL) cpi_qry_free_results(r);
  return st;
}

static long call_obj_set_field(struct every_ctx* c) {
  return cpi_obj_set_field(c->object, "label", "set", 0);
}

static long call_obj_set_field_inf(struct every_ctx* c) {
  return cpi_obj_set_field_inf(c->object, "label", "set", 0, 1);
}

static long call_obj_set_mult_fields(struct every_ctx* c) {
  const char* names[1] = {"label"};
  /* The cast drops const because the array holds void pointers. The text is a string literal, so
     nothing may write through it. */
  void* values[1] = {(void*)"set"};
  return cpi_obj_set_mult_fields(c->object, 1, names, values, 0);
}

static long call_obj_get_field(struct every_ctx* c) {
  /* The library writes through an untyped pointer, so the local's type must match the field's: a
     long for "pieces". */
  long pieces = 0, type = 0;
  return cpi_obj_get_field(c->stored, "pieces", 0, &pieces, &type);
}

static long call_obj_get_mult_fields(struct every_ctx* c) {
  const char* names[1] = {"pieces"};
  /* The count of 1 passed below must match the length of both names and values. */
  long values[1] = {0}, flags = 0;
  return cpi_obj_get_mult_fields(c->stored, 1, names, 0, values, &flags);
}

static long call_obj_copy(struct every_ctx* c) {
  void* copy = NULL;
  long st = cpi_obj_copy(c->stored, &copy, 0);
  /* Frees the copy, not c->stored, and still answers the status of the copying. */
  if (copy != NULL) cpi_obj_free(copy);
  return st;
}

static long call_obj_id(struct every_ctx* c) {
  cpi_ty_objid id;
  long saved = 0, number = 0;
  const char* type = NULL;
  return cpi_obj_id(c->stored, &id, &saved, &type, &number);
}

static long call_obj_num_fields(struct every_ctx* c) {
  long n = 0;
  return cpi_obj_num_fields(c->stored, 0, &n);
}

static long call_obj_exists(struct every_ctx* c) {
  long exists = 0;
  /* Needs the database: the cut state expects the lost-connection alert here, while reading a
     field of the same object passes. */
  return cpi_obj_exists(c->stored, 0, &exists);
}

static long call_obj_dump(struct every_ctx* c) {
  return cpi_obj_dump(c->stored, c->sink);
}

static long call_obj_check_minmax_date(struct every_ctx* c) {
  long is_date = 0, kind = 0;
  return cpi_obj_check_minmax_date(c->stored, "bought", 0, &is_date, &kind);
}

static long call_obj_get_field_ids(struct every_ctx* c) {
  (void)c;
  const char* names[1] = {"label"};
  long ids[1], types[1];
  /* Takes a type number and no object, so the table expects it to depend on the session alone. */
  return cpi_obj_get_field_ids(ASSET_TYPE, 1, names, ids, types);
}

static long call_obj_transform(struct every_ctx* c) {
  return cpi_obj_transform(c->stored, NULL, c->object, NULL);
}

static long call_obj_typename(struct every_ctx* c) {
  (void)c;
  /* The null test comes first because strcmp must not get NULL. Without a session the first call
     answers NULL, the second is skipped and the result is 0; with one, the name equals "asset" and
     the result is 1. */
  return cpi_obj_typename(ASSET_TYPE) != NULL && strcmp(cpi_obj_typename(ASSET_TYPE), "asset") == 0 ? 1 : 0;
}

static long call_obj_get_obj_type(struct every_ctx* c) {
  long type = 0;
  return cpi_obj_get_obj_type(c->stored, &type);
}

static long call_obj_get_field_length(struct every_ctx* c) {
  (void)c;
  long length = 0;
  return cpi_obj_get_field_length("asset", "label", &length);
}

static long call_obj_get_path_value(struct every_ctx* c) {
  void* text = NULL;
  long found = 0;
  return cpi_obj_get_path_value(c->stored, "label", '(', ')', &text, &found);
}

static long call_obj_to_conds(struct every_ctx* c) {
  /* The null conditions argument is deliberate input: with a session the table expects the alert
     for parameter '2', 'conds'. Without one the session alert comes first, although the object is
     null or stale as well. */
  return cpi_obj_to_conds(c->object, NULL, 0);
}

static long call_obj_check_dirty(struct every_ctx* c) {
  long dirty = 0;
  return cpi_obj_check_dirty(c->object, "label", &dirty);
}

static long call_obj_field_rounded(struct every_ctx* c) {
  long rounded = 0;
  return cpi_obj_field_rounded(c->stored, "price", &rounded);
}

static long call_obj_allocate(struct every_ctx* c) {
  void* block = NULL;
  return cpi_obj_allocate(c->stored, 16, &block);
}

static long call_obj_take_field(struct every_ctx* c) {
  long taken = 0;
  return cpi_obj_take_field(c->con, "asset", c->asset_id.id_number, "label", c->label, "taken", &taken);
}

static long call_obj_first_numbers(struct every_ctx* c) {
  /* The 4 passed below is the capacity of numbers, so change both together. */
  long numbers[4], n = 0;
  return cpi_obj_first_numbers(c->con, "asset", "label", c->label, 0, NULL, 4, numbers, &n);
}

static long call_qry_trav_map_init(struct every_ctx* c) {
  (void)c;
  cpi_ty_trav_map map;
  return cpi_qry_trav_map_init(1, &map);
}

static long call_qry_traverse_map(struct every_ctx* c) {
  (void)c;
  return every_query(c, 0);
}

static long call_qry_traverse_map_cached(struct every_ctx* c) {
  (void)c;
  return every_query(c, 1);
}

static long call_qry_get_result(struct every_ctx* c) {
  long n = 0;
  void** objects = NULL;
  /* Reads the result every_session kept in c->result, which was queried without a state. */
  return cpi_qry_get_result(c->result, 0, 0, &n, &objects);
}

static long call_qry_free_results(struct every_ctx* c) {
  /* Leaves c->result dangling. Null and a result of an ended session are both expected to answer
     0. */
  return cpi_qry_free_results(c->result);
}

static long call_qry_object_apply(struct every_ctx* c) {
  return cpi_qry_object_apply(c->result, NULL, NULL, 2, every_obj_proc, NULL, NULL, NULL);
}

static long call_qry_field_apply(struct every_ctx* c) {
  return cpi_qry_field_apply(c->stored, NULL, every_field_proc, NULL);
}

static long call_rel_objs(struct every_ctx* c) {
  /* This and the next three wrappers name the two ends as object and object, object and id, id and
     object, and id and id. */
  return cpi_rel_objs(c->state, c->object, c->location, "asset2location", 1);
}

static long call_rel_toid(struct every_ctx* c) {
  return cpi_rel_toid(c->state, c->object, &c->location_id, "asset2location", 1);
}

static long call_rel_fromid(struct every_ctx* c) {
  /* The location comes first here, so the relation is named from its side: "location2asset"
     instead of "asset2location". */
  return cpi_rel_fromid(c->state, &c->location_id, c->object, "location2asset", 1);
}

static long call_rel_ids(struct every_ctx* c) {
  return cpi_rel_ids(c->state, &c->asset_id, &c->location_id, "asset2location", 1);
}

static long call_sess_login(struct every_ctx* c) {
  long con = 0;
  /* The new connection id goes to a local, so c->con survives. Where a session already exists, cut
     or live, the login is expected to be refused. */
  return cpi_sess_login(c->login[0], c->login[1], c->login[2], c->login[3], 0, &con);
}

static long call_sess_login_with_options(struct every_ctx* c) {
  long con = 0;
  return cpi_sess_login_with_options(c->login[0], c->login[1], c->login[2], c->login[3], 0, &con, ".");
}

static long call_sess_logout(struct every_ctx* c) {
  /* Ends the session behind every handle in the context. It is expected to succeed on a cut
     connection too. */
  return cpi_sess_logout(c->con);
}

static long call_sess_ping(struct every_ctx* c) {
  return cpi_sess_ping(c->con);
}

static long call_sess_use(struct every_ctx* c) {
  return cpi_sess_use(c->con);
}

static long call_sess_reconnect(struct every_ctx* c) {
  (void)c;
  return cpi_sess_reconnect();
}

static long call_sess_disconnect(struct every_ctx* c) {
  (void)c;
  return cpi_sess_disconnect();
}

static long call_sess_set_option(struct every_ctx* c) {
  cpi_ty_opt_value v;
  /* Zeroes the whole value, so no indeterminate bytes reach the library whichever part it reads. */
  memset(&v, 0, sizeof v);
  return cpi_sess_set_option(c->con, CPI_OPT_MSG_MODE, &v);
}

static long call_sess_get_option(struct every_ctx* c) {
  cpi_ty_opt_value v;
  /* v is left unset because the table expects "not set" in every state and nothing reads it
     afterwards. */
  return cpi_sess_get_option(c->con, CPI_OPT_MSG_MODE, &v);
}

static long call_sess_switch_user(struct every_ctx* c) {
  /* The made-up "nobody such" makes the live state expect a login that cannot be found; on a cut
     connection the lookup fails earlier, with the lost connection. */
  return cpi_sess_switch_user(c->login[2], "nobody such", c->con);
}

static long call_sess_revert_user(struct every_ctx* c) {
  (void)c;
  char name[128];
  /* No switch comes before this, so even with a session the table expects a failure. */
  return cpi_sess_revert_user(name);
}

static long call_sess_validate_user(struct every_ctx* c) {
  long valid = 0;
  return cpi_sess_validate_user(c->login[2], c->login[3], 0, &valid);
}

static long call_sess_dspch_flush_cache(struct every_ctx* c) {
  (void)c;
  return cpi_sess_dspch_flush_cache();
}

static long call_sess_acpt_flush_cache(struct every_ctx* c) {
  (void)c;
  return cpi_sess_acpt_flush_cache();
}

static long call_state_create(struct every_ctx* c) {
  long state = 0;
  /* Keeps the new state in a local, leaving c->state alone. */
  return cpi_state_create(c->con, 0, &state);
}

static long call_state_commit(struct every_ctx* c) {
  return cpi_state_commit(c->state);
}

static long call_state_rollback(struct every_ctx* c) {
  return cpi_state_rollback(c->state);
}

static long call_state_dump(struct every_ctx* c) {
  return cpi_state_dump(c->state, c->sink);
}

static long call_state_install_callback(struct every_ctx* c) {
  /* A null state passes here but an ended one is refused, with a different code from the 'tstate'
     alert most state calls give. */
  return cpi_state_install_callback(c->state, 1, NULL);
}

static long call_state_get_dbid(struct every_ctx* c) {
  long con = 0;
  return cpi_state_get_dbid(c->state, &con);
}

static long call_state_count(struct every_ctx* c) {
  long n = 0;
  return cpi_state_count(c->state, "asset", &n);
}

static long call_state_get_obj_by_index(struct every_ctx* c) {
  void* o = NULL;
  /* Index 0 exists in a live session because every_session puts assets in the state. */
  return cpi_state_get_obj_by_index(c->state, 0, "asset", &o);
}

static long call_str_init(struct every_ctx* c) {
  (void)c;
  return cpi_str_init();
}

static long call_utl_obj_check(struct every_ctx* c) {
  /* The 1 and "obj" return in the alert for a null object, as "Parameter number '1', 'obj'". The
     two checks below pass their own names the same way. */
  return cpi_utl_obj_check(c->stored, 1, "obj");
}

static long call_utl_objid_check(struct every_ctx* c) {
  /* The id is plain data, not a handle, so after a logout it is still expected to pass; the empty
     id from before a session is refused. */
  return cpi_utl_objid_check(&c->asset_id, 1, "objid");
}

static long call_utl_state_check(struct every_ctx* c) {
  return cpi_utl_state_check(c->state, 1, "tstate");
}

static long call_utl_conid_check(struct every_ctx* c) {
  return cpi_utl_conid_check(c->con);
}

static long call_utl_type_code_check(struct every_ctx* c) {
  (void)c;
  /* Two equal codes, so there is no mismatch to report. */
  return cpi_utl_type_code_check(42, 42);
}

static long call_alert_print(struct every_ctx* c) {
  return cpi_alert_print(c->sink, 0);
}

static long call_alert_clear(struct every_ctx* c) {
  (void)c;
  return cpi_alert_clear();
}

static long call_alert_row_refused(struct every_ctx* c) {
  (void)c;
  /* Answers a value, not a status: the expected 0 means no for the given code. */
  return cpi_alert_row_refused(0x2c00009L);
}

static long call_alert_refused_type(struct every_ctx* c) {
  (void)c;
  return cpi_alert_refused_type("asset");
}

static long call_alert_push(struct every_ctx* c) {
  (void)c;
  /* The 77 fills the message, giving "ID '77' is not valid". The call itself answers 0 although it
     pushes an alert. */
  return cpi_alert_push("host", 0x2c00004L, 1, 77L);
}

static long call_alert_push_message(struct every_ctx* c) {
  (void)c;
  return cpi_alert_push_message("a host's alert");
}

static long call_utl_get_msg(struct every_ctx* c) {
  (void)c;
  const char* text = NULL;
  /* Looks up the text of a code without pushing it: the table expects no new alert. */
  return cpi_utl_get_msg(0x2c00009L, 0, &text);
}

static long call_utl_set_msg_mode(struct every_ctx* c) {
  (void)c;
  return cpi_utl_set_msg_mode(0);
}

static long call_utl_set_stdout(struct every_ctx* c) {
  (void)c;
  return cpi_utl_set_stdout(NULL);
}

static long call_utl_current_time(struct every_ctx* c) {
  (void)c;
  /* No length is passed, so the buffer must have the library's own size. */
  char text[CPI_TIME_TEXT_SIZE];
  return cpi_utl_current_time(text);
}

static long call_utl_current_time_bin(struct every_ctx* c) {
  (void)c;
  /* Raw storage for the struct, aligned as long. It must stay at least as large as struct clktime,
     since no size is passed. */
  long words[16];
  return cpi_utl_current_time_bin((struct clktime*)(void*)words);
}

static long call_utl_num_gen(struct every_ctx* c) {
  (void)c;
  char number[32];
  return cpi_utl_num_gen("Site ID", 32, number);
}

static long call_utl_id_assign(struct every_ctx* c) {
  cpi_ty_objid to;
  /* Copies even the empty id that call_utl_objid_check refuses. */
  return cpi_utl_id_assign(&c->asset_id, &to);
}

static long call_utl_empl_available(struct every_ctx* c) {
  (void)c;
  cpi_ty_objid user = {EMPLOYEE_TYPE, 0, 0}; /* number 0: available, nothing read */
  long flag = 0;
  /* The cut state still expects the lost connection, so number 0 does not spare the call a
     connection. */
  return cpi_utl_empl_available(&user, 0, NULL, &flag);
}

static long call_utl_site_in_business(struct every_ctx* c) {
  (void)c;
  cpi_ty_objid site = {SITE_TYPE, 0, 0}; /* number 0: open, nothing read */
  long flag = 0;
  return cpi_utl_site_in_business(&site, NULL, &flag);
}

static long call_utl_copy(struct every_ctx* c) {
  (void)c;
  /* "abc" and its terminator fill exactly the 4 bytes copied. */
  char from[4] = "abc", to[4];
  return cpi_utl_copy(to, from, 4);
}

static long call_utl_zero(struct every_ctx* c) {
  (void)c;
  char block[4];
  return cpi_utl_zero(block, 4);
}

static long call_utl_match_field_in_col(struct every_ctx* c) {
  (void)c;
  long index = 0;
  void* o = NULL;
  /* A null collection is expected to answer 0, not a parameter alert. */
  return cpi_utl_match_field_in_col(NULL, "label", "x", &index, &o);
}

static long call_utl_sort_col_by_field(struct every_ctx* c) {
  (void)c;
  return cpi_utl_sort_col_by_field(NULL, "label");
}

static long call_utl_mem_alloc(struct every_ctx* c) {
  (void)c;
  void* block = NULL;
  long st = cpi_utl_mem_alloc("host", 16, &block);
  /* Freed under the same "host" name it was allocated with, after the status is saved. */
  if (block != NULL) cpi_utl_mem_free("host", block);
  return st;
}

static long call_utl_mem_free(struct every_ctx* c) {
  (void)c;
  return cpi_utl_mem_free("host", NULL);
}

static long call_utl_get_connection_id(struct every_ctx* c) {
  (void)c;
  long con = 0;
  return cpi_utl_get_connection_id(&con);
}

#endif
