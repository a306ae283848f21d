/* The table of tests/lib/cpi_c_every_call.c: for each call the guide's
 * answer in each state (fresh, refused, logged out, cut, live): the status,
 * or the value a call answers, and the words of the alert it pushes on top
 * (none: it pushes nothing, and the alert the state left stays on top).
 * Plain C99. */
#ifndef CPI_C_EVERY_CALL_ROWS_H
#define CPI_C_EVERY_CALL_ROWS_H

#include "cpi_c_every_call_calls.h"

/* Holds the expected behaviour as data: one row per call, with one answer for each state. Position
   is the link, since entry i of a row's answers belongs to entry i of every_states, so the order
   fresh, refused, logged-out, cut, live must be the same everywhere. A state is built by its
   prepare function, then by prepare_each in the process of each call, before the row's function
   runs on the context. Adding a state means changing this count, every_states, the macros that
   spell out five answers and the rows written out by hand; an answer left out becomes zero and
   null, which reads as OK. */
enum { EVERY_STATES = 5 };

/* One expected outcome. The number and the alert are independent: a call may answer 0 and still
   push an alert, or answer a plain value with one. */
struct every_answer {
  /* Holds whatever the wrapper returns, so 0 is success for a status but "no" or "none" for a
     value. */
  long status;
  /* A fragment of the alert's text, such as "is invalid", not necessarily the whole of it. NULL
     means that the call pushes nothing. */
  const char* words;
};

/* Ties a wrapper to its answers. The name is plain text that the compiler does not check against
   the function pointer, so keep the two in step. */
struct every_row {
  const char* name;
  long (*call)(struct every_ctx*);
  /* Set to 1 for cpi_alert_clear alone, after which the state's kept alert cannot be expected on
     the stack. */
  int clears; /* empties the alert stack, as asked */
  /* Indexed like every_states: answers[3] is the cut state's. */
  struct every_answer answers[EVERY_STATES];
};

/* Describes how one column of the table comes about and which alert should outlast a call that
   pushes nothing. */
struct every_state {
  const char* name;
  /* NULL where there is nothing to do, as for fresh. */
  void (*prepare)(struct every_ctx*);      /* once, in the state's process */
  /* Needed by live alone: a connection opened here belongs to the call's own process and is not
     shared with others. */
  void (*prepare_each)(struct every_ctx*); /* in each call's process */
  /* NULL where the state leaves no alert to look for. */
  const char* kept_alert;                  /* the alert the state leaves on the stack */
};

/* Cut and live share every_cut, so they hold the same kinds of handle and the same host alert.
   They differ in the reconnect alone, which is why a row that says LOST for cut can say OK for
   live. */
static const struct every_state every_states[EVERY_STATES] = {
    {"fresh", NULL, NULL, NULL},
    {"refused", every_refused, NULL, REFUSED_LOGIN_ALERT},
    {"logged-out", every_logged_out, NULL, NULL},
    {"cut", every_cut, NULL, HOST_ALERT},
    {"live", every_cut, every_reconnect, HOST_ALERT},
};

/* The answers. */
#define OK {0, NULL}
/* VALUE(0) expands to the same pair as OK; the separate name tells the reader that the 0 is an
   answer, not a success status. */
#define VALUE(v) {v, NULL}
/* Success that nevertheless leaves a new alert on top, for the calls whose purpose is to push one. */
#define PUSHED(words) {0, words}
/* For cpi_obj_typename, which has no status to return: the value shows that no name came back, and
   the words are those of NO_SESSION. */
#define NAMED(v) {v, "A login session must be established"}
/* A second login while a session exists, expected even when its connection is closed. */
#define EXISTS {0x2c00005L, "A database session has already been established"}
/* Expected in every state, with or without a session. */
#define NOT_SET {0x2c0000bL, "Option '3' is not set"}
/* The live answer to switching to a login that does not exist. */
#define NO_LOGIN {0x2c00020L, "The login name cannot be found"}
/* Expected when reverting a user without an earlier switch. */
#define NO_SWITCH {0x600006L, "Data type 0 is invalid"}
/* A null state has its own code in cpi_state_get_dbid, where most state calls give BAD_STATE. */
#define NULL_STATE {0x2c0001cL, "Cannot get connection ID from NULL transaction state"}
/* The state of an ended session as cpi_state_install_callback and cpi_state_get_dbid report it;
   other calls give BAD_STATE for it. */
#define ENDED_STATE {0x200000fL, "An invalid OST state was passed to the OST subsystem"}
#define NO_SESSION {0x2c0000aL, "A login session must be established"}
/* Marks the calls that need the server. A call expected to be OK when cut manages without the open
   connection. */
#define LOST {0x70002eL, "The connection to the database server is lost"}
/* Joins adjacent string literals, so the argument must be a literal: PARAM("'1', 'obj'") gives
   "Parameter number '1', 'obj'". The quoted number is the one the alert shows, which can differ
   from the argument's place: cpi_obj_id takes the object first, yet its row has '2'. */
#define PARAM(words) {0x2c00009L, "Parameter number " words}
/* For an object of an ended session. A null object gets PARAM instead, with another code. */
#define BAD_OBJECT {0x2c0000dL, "is invalid"}
/* Covers both a null state and an ended one, with the same code as PARAM. */
#define BAD_STATE {0x2c00009L, "Parameter number '1', 'tstate' is invalid"}
/* For a result of an ended session; a null one gets PARAM. */
#define BAD_RESULT {0x2c00008L, "The results-col passed in is invalid"}
/* Leaves out the id itself, since a connection id is not known when the table is written. */
#define BAD_CON {0x2c00004L, "is not valid"}
/* The same answer in every state. */
#define ANY(a) {a, a, a, a, a}
/* No session before the login, after a refused one and after the logout. */
#define SESSION(cut, live) {NO_SESSION, NO_SESSION, NO_SESSION, cut, live}
/* A handle: none (null, 0) before a session, one of the ended session after
 * the logout. */
#define HANDLE(none, ended, cut, live) {none, none, ended, cut, live}
/* A connection id: 0 before a session, the ended session's after the
 * logout. */
#define CON_ID(cut, live) {NO_SESSION, NO_SESSION, BAD_CON, cut, live}
/* The library's modules started (1) or not (0): a refused login leaves them
 * started to hold its alerts, the logout stops them. */
#define STARTED {VALUE(0), VALUE(1), VALUE(0), VALUE(1), VALUE(1)}

/* HANDLE repeats its first argument for the two states before a session: for
   cpi_obj_free_not_in_state, HANDLE(OK, BAD_STATE, OK, OK) becomes OK, OK, BAD_STATE, OK, OK. Pass
   answers to these macros by name, because braces do not protect commas: ANY({0, NULL}) would
   count as two arguments. Where no macro fits, as for the logins, the five answers are written out
   in state order. */
static const struct every_row every_rows[] = {
    {"cpi_main_init", call_main_init, 0, ANY(OK)},
    {"cpi_main_term", call_main_term, 0, ANY(OK)},
    {"cpi_main_set_init_done", call_main_set_init_done, 0, ANY(OK)},
    {"cpi_main_is_init_done", call_main_is_init_done, 0, STARTED},
    {"cpi_main_is_remote", call_main_is_remote, 0, ANY(OK)},
    {"cpi_table_get_res_table", call_table_get_res_table, 0, STARTED},
    {"cpi_obj_make", call_obj_make, 0, SESSION(OK, OK)},
    {"cpi_obj_free", call_obj_free, 0, ANY(OK)},
    {"cpi_obj_free_not_in_state", call_obj_free_not_in_state, 0, HANDLE(OK, BAD_STATE, OK, OK)},
    {"cpi_obj_add", call_obj_add, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_update", call_obj_update, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_create", call_obj_create, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_delete", call_obj_delete, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_remove", call_obj_remove, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_set_modified", call_obj_set_modified, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_find_byid", call_obj_find_byid, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_find_obj_hdl_in_state", call_obj_find_obj_hdl_in_state, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_find_related_in_state", call_obj_find_related_in_state, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_obj_set_field", call_obj_set_field, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_set_field_inf", call_obj_set_field_inf, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_set_mult_fields", call_obj_set_mult_fields, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_get_field", call_obj_get_field, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_get_mult_fields", call_obj_get_mult_fields, 0, HANDLE(PARAM("'2', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_copy", call_obj_copy, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_id", call_obj_id, 0, HANDLE(PARAM("'2', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_num_fields", call_obj_num_fields, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_exists", call_obj_exists, 0, HANDLE(PARAM("'2', 'obj'"), BAD_OBJECT, LOST, OK)},
    {"cpi_obj_dump", call_obj_dump, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_check_minmax_date", call_obj_check_minmax_date, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_get_field_ids", call_obj_get_field_ids, 0, SESSION(OK, OK)},
    {"cpi_obj_transform", call_obj_transform, 0, HANDLE(PARAM("'1', 'source'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_typename", call_obj_typename, 0, {NAMED(0), NAMED(0), NAMED(0), VALUE(1), VALUE(1)}},
    {"cpi_obj_get_obj_type", call_obj_get_obj_type, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_get_field_length", call_obj_get_field_length, 0, SESSION(OK, OK)},
    {"cpi_obj_get_path_value", call_obj_get_path_value, 0, HANDLE(PARAM("'1', 'root_obj_hdl'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_to_conds", call_obj_to_conds, 0, SESSION(PARAM("'2', 'conds'"), PARAM("'2', 'conds'"))},
    {"cpi_obj_check_dirty", call_obj_check_dirty, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_field_rounded", call_obj_field_rounded, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_allocate", call_obj_allocate, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_obj_take_field", call_obj_take_field, 0, CON_ID(LOST, OK)},
    {"cpi_obj_first_numbers", call_obj_first_numbers, 0, CON_ID(LOST, OK)},
    {"cpi_qry_trav_map_init", call_qry_trav_map_init, 0, ANY(OK)},
    {"cpi_qry_traverse_map", call_qry_traverse_map, 0, {NO_SESSION, NO_SESSION, BAD_STATE, LOST, OK}},
    {"cpi_qry_traverse_map_cached", call_qry_traverse_map_cached, 0, {NO_SESSION, NO_SESSION, BAD_STATE, LOST, OK}},
    {"cpi_qry_get_result", call_qry_get_result, 0, HANDLE(PARAM("'1', 'results_col'"), BAD_RESULT, OK, OK)},
    {"cpi_qry_free_results", call_qry_free_results, 0, ANY(OK)},
    {"cpi_qry_object_apply", call_qry_object_apply, 0, HANDLE(PARAM("'1', 'results_col'"), BAD_RESULT, OK, OK)},
    {"cpi_qry_field_apply", call_qry_field_apply, 0, HANDLE(PARAM("'1', 'object'"), BAD_OBJECT, OK, OK)},
    {"cpi_rel_objs", call_rel_objs, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_rel_toid", call_rel_toid, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_rel_fromid", call_rel_fromid, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_rel_ids", call_rel_ids, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_sess_login", call_sess_login, 0, {OK, OK, OK, EXISTS, EXISTS}},
    {"cpi_sess_login_with_options", call_sess_login_with_options, 0, {OK, OK, OK, EXISTS, EXISTS}},
    {"cpi_sess_logout", call_sess_logout, 0, SESSION(OK, OK)},
    {"cpi_sess_ping", call_sess_ping, 0, CON_ID(LOST, OK)},
    {"cpi_sess_use", call_sess_use, 0, ANY(OK)},
    {"cpi_sess_reconnect", call_sess_reconnect, 0, SESSION(OK, OK)},
    {"cpi_sess_disconnect", call_sess_disconnect, 0, ANY(OK)},
    {"cpi_sess_set_option", call_sess_set_option, 0, SESSION(OK, OK)},
    {"cpi_sess_get_option", call_sess_get_option, 0, ANY(NOT_SET)},
    {"cpi_sess_switch_user", call_sess_switch_user, 0, SESSION(LOST, NO_LOGIN)},
    {"cpi_sess_revert_user", call_sess_revert_user, 0, SESSION(NO_SWITCH, NO_SWITCH)},
    {"cpi_sess_validate_user", call_sess_validate_user, 0, SESSION(OK, OK)},
    {"cpi_sess_dspch_flush_cache", call_sess_dspch_flush_cache, 0, ANY(OK)},
    {"cpi_sess_acpt_flush_cache", call_sess_acpt_flush_cache, 0, ANY(OK)},
    {"cpi_state_create", call_state_create, 0, CON_ID(OK, OK)},
    {"cpi_state_commit", call_state_commit, 0, HANDLE(BAD_STATE, BAD_STATE, LOST, OK)},
    {"cpi_state_rollback", call_state_rollback, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_state_dump", call_state_dump, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_state_install_callback", call_state_install_callback, 0, HANDLE(OK, ENDED_STATE, OK, OK)},
    {"cpi_state_get_dbid", call_state_get_dbid, 0, HANDLE(NULL_STATE, ENDED_STATE, OK, OK)},
    {"cpi_state_count", call_state_count, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_state_get_obj_by_index", call_state_get_obj_by_index, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_str_init", call_str_init, 0, ANY(OK)},
    {"cpi_utl_obj_check", call_utl_obj_check, 0, HANDLE(PARAM("'1', 'obj'"), BAD_OBJECT, OK, OK)},
    {"cpi_utl_objid_check", call_utl_objid_check, 0, HANDLE(PARAM("'1', 'objid'"), OK, OK, OK)},
    {"cpi_utl_state_check", call_utl_state_check, 0, HANDLE(BAD_STATE, BAD_STATE, OK, OK)},
    {"cpi_utl_conid_check", call_utl_conid_check, 0, CON_ID(OK, OK)},
    {"cpi_utl_type_code_check", call_utl_type_code_check, 0, ANY(OK)},
    {"cpi_alert_print", call_alert_print, 0, ANY(OK)},
    {"cpi_alert_clear", call_alert_clear, 1, ANY(OK)},
    {"cpi_alert_row_refused", call_alert_row_refused, 0, ANY(VALUE(0))},
    {"cpi_alert_refused_type", call_alert_refused_type, 0, ANY(OK)},
    {"cpi_alert_push", call_alert_push, 0, ANY(PUSHED("ID '77' is not valid"))},
    {"cpi_alert_push_message", call_alert_push_message, 0, ANY(PUSHED("a host's alert"))},
    {"cpi_utl_get_msg", call_utl_get_msg, 0, ANY(OK)},
    {"cpi_utl_set_msg_mode", call_utl_set_msg_mode, 0, ANY(OK)},
    {"cpi_utl_set_stdout", call_utl_set_stdout, 0, ANY(OK)},
    {"cpi_utl_current_time", call_utl_current_time, 0, SESSION(LOST, OK)},
    {"cpi_utl_current_time_bin", call_utl_current_time_bin, 0, SESSION(LOST, OK)},
    {"cpi_utl_num_gen", call_utl_num_gen, 0, SESSION(LOST, OK)},
    {"cpi_utl_id_assign", call_utl_id_assign, 0, ANY(OK)},
    {"cpi_utl_empl_available", call_utl_empl_available, 0, SESSION(LOST, OK)},
    {"cpi_utl_site_in_business", call_utl_site_in_business, 0, SESSION(LOST, OK)},
    {"cpi_utl_copy", call_utl_copy, 0, ANY(OK)},
    {"cpi_utl_zero", call_utl_zero, 0, ANY(OK)},
    {"cpi_utl_match_field_in_col", call_utl_match_field_in_col, 0, ANY(OK)},
    {"cpi_utl_sort_col_by_field", call_utl_sort_col_by_field, 0, ANY(OK)},
    {"cpi_utl_mem_alloc", call_utl_mem_alloc, 0, ANY(OK)},
    {"cpi_utl_mem_free", call_utl_mem_free, 0, ANY(OK)},
    {"cpi_utl_get_connection_id", call_utl_get_connection_id, 0, ANY(OK)},
};

/* Derived from the array, so an added row is counted without another change. */
static const size_t every_row_count = sizeof every_rows / sizeof every_rows[0];

#endif
