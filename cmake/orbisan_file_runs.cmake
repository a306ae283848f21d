# Test files whose cases run only in their file's runs ("Shuffled.<name>",
# and "Shuffled.de.<name>" when the German pass lists the file), not each
# in a process of its own as well. Each of their cases starts a private
# MariaDB server with the demo database and runs the agent as a child
# process, so a case is already apart from the others whatever process
# runs it: its own process would only run it a second time.
set(ORBISAN_FILE_RUNS_ONLY
    agent_agent_children_demo_test
    agent_agent_column_values_demo_test
    agent_agent_cost_demo_test
    agent_agent_create_requests_demo_test
    agent_agent_dates_demo_test
    agent_agent_demo_test
    agent_agent_key_column_demo_test
    agent_agent_keys_demo_test
    agent_agent_last_day_demo_test
    agent_agent_log_demo_test
    agent_agent_login_demo_test
    agent_agent_missing_link_demo_test
    agent_agent_number_column_demo_test
    agent_agent_number_keys_demo_test
    agent_agent_operator_demo_test
    agent_agent_options_demo_test
    agent_agent_own_types_demo_test
    agent_agent_poll_rows_demo_test
    agent_agent_reads_demo_test
    agent_agent_reference_demo_test
    agent_agent_related_demo_test
    agent_agent_request_faults_demo_test
    agent_agent_round_trip_demo_test
    agent_agent_round_trip_seeded_demo_test
    agent_agent_rows_demo_test
    agent_agent_shared_field_demo_test
    agent_agent_shared_table_test
    agent_agent_start_faults_demo_test
    agent_agent_start_names_demo_test
    agent_agent_starts_demo_test
    agent_agent_text_demo_test
    agent_agent_time_forms_demo_test
    agent_agent_unreadable_demo_test
    agent_agent_values_demo_test
    agent_agent_writes_demo_test)

# The programs whose whole run ("Whole.<program>", cmake/orbisan.cmake) the
# suite holds: the connector's, whose tests share the broker framework's
# process-wide state (its types, properties, journal, handlers), at a small
# cost. -DORBISAN_WHOLE_RUNS=ALL gives every program of several test files
# its whole run (about as long again as its files' shuffled runs together:
# too long for CI on two cores).
set(ORBISAN_WHOLE_RUNS "connector_tests_1;connector_tests_2" CACHE STRING
    "Test programs run whole once more, shuffled (ALL: every program of several test files)")

# Test files left out of their program's whole run ("Whole.<program>",
# cmake/orbisan.cmake) and run in their file's runs alone: their tests
# choose what a process does once, at its first use (the multibyte
# library's locale data, GC_LOCALEDIR), which a test of another file before
# them has already chosen in a whole run. The class library's locale
# registry starts the multibyte library at the first locale look-up and
# keeps it, and a test program holds the library, so it finds the build's
# locale data only through GC_LOCALEDIR set then: these files' tests need
# real code pages (UTF-8, Latin-1) where the other files' run on the
# built-in English.
set(ORBISAN_WHOLE_RUN_APART
    adapter_adp_charset_ora_test
    adapter_adp_loc_test
    store_dbs_fld_chars_test)

# Sets `var` to the GoogleTest filter that leaves out the test suites of
# the listed files among FILES (test files of suite SUITE): "-" and one
# pattern per suite (a parameterised suite's tests carry its instance's
# prefix), or "*" when no file is listed.
function(orbisan_file_runs_filter var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUITE" "FILES")
  set(patterns)
  foreach(t ${arg_FILES})
    get_filename_component(stem ${t} NAME_WE)
    if(NOT ${arg_SUITE}_${stem} IN_LIST ORBISAN_FILE_RUNS_ONLY)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY ORBISAN_FILE_RUNS_FOUND ${arg_SUITE}_${stem})
    file(STRINGS ${t} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" name "${line}")
      list(APPEND patterns "${name}.*" "*/${name}.*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  if(patterns)
    string(JOIN ":" filter ${patterns})
    set(${var} "-${filter}" PARENT_SCOPE)
  else()
    set(${var} "*" PARENT_SCOPE)
  endif()
endfunction()

# Every listed file must exist: a renamed file fails the configuration
# instead of running its cases twice unnoticed.
function(orbisan_file_runs_finish)
  orbisan_listed_tests_found(ORBISAN_FILE_RUNS_ONLY ORBISAN_FILE_RUNS_FOUND "which is no test file")
  orbisan_listed_tests_found(ORBISAN_WHOLE_RUN_APART ORBISAN_FILE_RUNS_FOUND "which is no test file")
endfunction()
