# The German pass: the shuffled run of each test file that moves numbers
# through the real stack runs once more with LC_ALL=de_DE.UTF-8 (decimal
# comma, '.' as the group mark), as the ctest test "Shuffled.de.<name>"
# beside "Shuffled.<name>", in the same ctest run. After login the CRM's
# region takes the environment's locale for the whole process, so these
# runs show every number text from the broker, the database, a file or the
# operator that is read or written in the process locale instead of C.
#
# Listed here: the runs that reach MariaDB in a process that has the
# host's locale (a login through the client, the agent's own process, or
# any program linking orbisan_testdb: it takes the environment's number
# form at start, as the region would), and the client's tests that start
# the region over the adapter double. A program that does neither stays in
# the C locale whatever LC_ALL says (the connector's tests on the client
# double, the store's and schema's on the adapter double), so a second run
# of it would test nothing new; tests that set their locale themselves
# (parameterised on it) need no second run either. The C host on
# a CRM database has its second run beside its first
# (SharedLibrary.de.CHostQuery). `ctest -L locale_de` runs the pass alone.
set(ORBISAN_LOCALE_PASS
    # The client through liborbisan.so, and its services with the real
    # adapter, on a CRM database.
    client_host_e2e
    client_host_checks
    client_svc_e2e
    # The agent and the real connector on the demo database (the values
    # test runs under both locales itself).
    agent_agent_demo_test
    agent_agent_options_demo_test
    agent_agent_log_demo_test
    agent_agent_text_demo_test
    agent_agent_shared_table_test
    # The adapter and the Oracle-dialect service on the test server.
    adapter_adp_bar_db_test adapter_adp_bar_ora_test adapter_adp_batch_ora_test adapter_adp_cfg_test
    adapter_adp_charset_ora_test adapter_adp_copy_ora_test adapter_adp_db_ora_test
    adapter_adp_dbhdr_e2e_test adapter_adp_dsvc_find_test adapter_adp_e2e_test adapter_adp_ids_ora_test
    adapter_adp_ind_ora_test adapter_adp_ind_srv_test adapter_adp_indmk_ora_test adapter_adp_names_ora_test
    adapter_adp_obj_col_e2e_test adapter_adp_obj_copy_e2e_test adapter_adp_obj_e2e_test
    adapter_adp_obj_fk_e2e_test adapter_adp_obj_take_e2e_test adapter_adp_proc_ora_test
    adapter_adp_qry_cells_test adapter_adp_qry_e2e_test adapter_adp_rel_e2e_test adapter_adp_sce_add_db_test
    adapter_adp_sce_srv_test adapter_adp_sch_cat_ora_test adapter_adp_sch_del_ora_test
    adapter_adp_sch_e2e_test adapter_adp_stp_ora_test adapter_adp_trn_e2e_test adapter_adp_uniq_ora_test
    adapter_adp_upg_e2e_test adapter_adp_view_ora_test adapter_adp_view_read_e2e_test
    adapter_ds_ora_block_test adapter_ds_ora_lift_test adapter_ds_ora_rows_test adapter_ds_ora_svc_test
    adapter_ds_ora_upg_test
    # The SQL Server dialect's procedure calls, checked by their exact text.
    adapter_adp_proc_mssql_test
    # The client interface over the adapter double, with the region
    # started: decimals and conditions cross in the user's form there.
    client_cpi_obj_test client_cpi_obj_words_test client_cpi_qry_test client_cpi_qry_xform_test
    client_cpi_qry_memfail_test client_cpi_rel_test client_cpi_state_test client_cpi_utl_test
    client_com_rbld_rule_test
    # The user context's statements on the test server.
    bo_bo_usr_db_test)
set(ORBISAN_LOCALE_PASS_NAME de_DE.UTF-8)
set(ORBISAN_LOCALE_PASS_POINT ",")

# Adds "Shuffled.de.<name>" running COMMAND... when <name> is listed; the
# environment and fixtures are those of the first run, with the locale and
# the fixture that proves it is installed.
function(orbisan_locale_pass_add name environment fixtures)
  if(NOT name IN_LIST ORBISAN_LOCALE_PASS)
    return()
  endif()
  add_test(NAME Shuffled.de.${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(Shuffled.de.${name} PROPERTIES
                       ENVIRONMENT "${environment};LC_ALL=${ORBISAN_LOCALE_PASS_NAME}"
                       FIXTURES_REQUIRED "${fixtures};GermanLocale" COST 100 LABELS locale_de)
  set_property(GLOBAL APPEND PROPERTY ORBISAN_LOCALE_PASS_ADDED ${name})
endfunction()

# The fixture "GermanLocale": fails (and so fails the pass) when the locale
# is not installed with its decimal comma. Every listed run must exist: a
# renamed or removed test file fails the configuration here instead of
# leaving the pass silently shorter.
function(orbisan_locale_pass_finish)
  add_test(NAME GermanLocale.Installed
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/testdb/testdb_locale.sh ${ORBISAN_LOCALE_PASS_NAME}
                   ${ORBISAN_LOCALE_PASS_POINT})
  set_tests_properties(GermanLocale.Installed PROPERTIES FIXTURES_SETUP GermanLocale LABELS locale_de)
  orbisan_listed_tests_found(ORBISAN_LOCALE_PASS ORBISAN_LOCALE_PASS_ADDED "which is no shuffled test run")
endfunction()
