// What each call of the installed headers needs of the session before it
// runs: one row a call, the functions liborbisan.so exports as cpi_* (the
// list tests/lib/orb_exports.txt keeps; SharedLibrary.GateTable finds the
// two lists alike and every session or connection row gated).
//   none        serves in every state: the login itself, the alerts and
//               messages, memory and ids, and the library's own start;
//   handle      its object, state, query result or connection id speaks
//               for the session: the call's own check refuses one of an
//               ended session (0x2c0000d, '1' 'tstate', 0x2c00008,
//               0x2c00004), a null one with its parameter alert and
//               connection id 0 with 0x2c0000a;
//   session     without a session: 0x2c0000a, before the call reads
//               anything;
//   connection  as session, and while cpi_sess_disconnect has closed the
//               session's connection (until cpi_sess_reconnect): 0x70002e.
#pragma once

// clang-format off
#define CPI_GATE_CALLS(X) \
  X(cpi_main_init, none) \
  X(cpi_main_term, none) \
  X(cpi_main_set_init_done, none) \
  X(cpi_main_is_init_done, none) \
  X(cpi_main_is_remote, none) \
  X(cpi_table_get_res_table, none) \
  X(cpi_obj_make, session) \
  X(cpi_obj_free, handle) \
  X(cpi_obj_free_not_in_state, handle) \
  X(cpi_obj_add, handle) \
  X(cpi_obj_update, handle) \
  X(cpi_obj_create, handle) \
  X(cpi_obj_delete, handle) \
  X(cpi_obj_remove, handle) \
  X(cpi_obj_set_modified, handle) \
  X(cpi_obj_find_byid, handle) \
  X(cpi_obj_find_obj_hdl_in_state, handle) \
  X(cpi_obj_find_related_in_state, handle) \
  X(cpi_obj_set_field, handle) \
  X(cpi_obj_set_field_inf, handle) \
  X(cpi_obj_set_mult_fields, handle) \
  X(cpi_obj_get_field, handle) \
  X(cpi_obj_get_mult_fields, handle) \
  X(cpi_obj_copy, handle) \
  X(cpi_obj_id, handle) \
  X(cpi_obj_num_fields, handle) \
  X(cpi_obj_exists, handle) \
  X(cpi_obj_dump, handle) \
  X(cpi_obj_check_minmax_date, handle) \
  X(cpi_obj_get_field_ids, session) \
  X(cpi_obj_transform, handle) \
  X(cpi_obj_typename, session) \
  X(cpi_obj_get_obj_type, handle) \
  X(cpi_obj_get_field_length, session) \
  X(cpi_obj_get_path_value, handle) \
  X(cpi_obj_to_conds, session) \
  X(cpi_obj_check_dirty, handle) \
  X(cpi_obj_field_rounded, handle) \
  X(cpi_obj_allocate, handle) \
  X(cpi_obj_take_field, handle) \
  X(cpi_obj_first_numbers, handle) \
  X(cpi_qry_trav_map_init, none) \
  X(cpi_qry_traverse_map, handle) \
  X(cpi_qry_traverse_map_cached, handle) \
  X(cpi_qry_get_result, handle) \
  X(cpi_qry_free_results, handle) \
  X(cpi_qry_object_apply, handle) \
  X(cpi_qry_field_apply, handle) \
  X(cpi_rel_objs, handle) \
  X(cpi_rel_toid, handle) \
  X(cpi_rel_fromid, handle) \
  X(cpi_rel_ids, handle) \
  X(cpi_sess_login, none) \
  X(cpi_sess_login_with_options, none) \
  X(cpi_sess_logout, handle) \
  X(cpi_sess_ping, handle) \
  X(cpi_sess_use, none) \
  X(cpi_sess_reconnect, session) \
  X(cpi_sess_disconnect, none) \
  X(cpi_sess_set_option, handle) \
  X(cpi_sess_get_option, none) \
  X(cpi_sess_switch_user, connection) \
  X(cpi_sess_revert_user, session) \
  X(cpi_sess_validate_user, session) \
  X(cpi_sess_dspch_flush_cache, none) \
  X(cpi_sess_acpt_flush_cache, none) \
  X(cpi_state_create, handle) \
  X(cpi_state_commit, handle) \
  X(cpi_state_rollback, handle) \
  X(cpi_state_dump, handle) \
  X(cpi_state_install_callback, handle) \
  X(cpi_state_get_dbid, handle) \
  X(cpi_state_count, handle) \
  X(cpi_state_get_obj_by_index, handle) \
  X(cpi_str_init, none) \
  X(cpi_utl_obj_check, handle) \
  X(cpi_utl_objid_check, none) \
  X(cpi_utl_state_check, handle) \
  X(cpi_utl_conid_check, handle) \
  X(cpi_utl_type_code_check, none) \
  X(cpi_alert_print, none) \
  X(cpi_alert_clear, none) \
  X(cpi_alert_row_refused, none) \
  X(cpi_alert_refused_type, none) \
  X(cpi_alert_push, none) \
  X(cpi_alert_push_message, none) \
  X(cpi_utl_get_msg, none) \
  X(cpi_utl_set_msg_mode, none) \
  X(cpi_utl_set_stdout, none) \
  X(cpi_utl_current_time, connection) \
  X(cpi_utl_current_time_bin, connection) \
  X(cpi_utl_num_gen, connection) \
  X(cpi_utl_id_assign, none) \
  X(cpi_utl_empl_available, connection) \
  X(cpi_utl_site_in_business, connection) \
  X(cpi_utl_copy, none) \
  X(cpi_utl_zero, none) \
  X(cpi_utl_match_field_in_col, none) \
  X(cpi_utl_sort_col_by_field, none) \
  X(cpi_utl_mem_alloc, none) \
  X(cpi_utl_mem_free, none) \
  X(cpi_utl_get_connection_id, none)
// clang-format on
